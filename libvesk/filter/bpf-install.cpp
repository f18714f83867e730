/* Installing a program on a handle, and releasing a program.
 *
 * input: a handle and a caller's program; output: the handle's private,
 * validated copy in fcode; entry points: install_filter_program,
 * vesk_freecode (exported).
 *
 * The copy is allocated before the old program goes, so a failure at any
 * step leaves the handle with the program it had. */
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "filter/bpf-int.h"
#include "vesk-int.h"

void *(*bpf_copy_allocator)(size_t size) = malloc;

extern "C" VESK_API void vesk_freecode(bpf_program *program)
{
    if (program == nullptr)
        return;
    program->length = 0;
    free(program->instructions);
    program->instructions = nullptr;
}

extern "C" int install_filter_program(vesk_t *handle, bpf_program *program)
{
    if (program == nullptr || program->length > 0x7FFFFFFFu ||
        !bpf_validate(program->instructions, int(program->length))) {
        vesk_copy_text(handle->errbuf, sizeof handle->errbuf, "BPF program is not valid");
        return -1;
    }
    const size_t bytes = size_t(program->length) * sizeof(bpf_instruction);
    errno = 0;
    auto *copy = static_cast<bpf_instruction *>(bpf_copy_allocator(bytes));
    if (copy == nullptr) {
        format_errno_message(handle->errbuf, sizeof handle->errbuf, errno != 0 ? errno : ENOMEM, "malloc");
        return -1;
    }
    memcpy(copy, program->instructions, bytes);
    vesk_freecode(&handle->fcode);
    handle->fcode.length = program->length;
    handle->fcode.instructions = copy;
    return 0;
}
