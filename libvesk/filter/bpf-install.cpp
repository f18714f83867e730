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
    /* The form every packet runs: prepared once, here. */
    bpf_prepared *prepared = bpf_prepare(copy, program->length);
    if (prepared == nullptr) {
        free(copy);
        format_errno_message(handle->errbuf, sizeof handle->errbuf, ENOMEM, "malloc");
        return -1;
    }
    release_filter_program(handle);
    handle->fcode.length = program->length;
    handle->fcode.instructions = copy;
    handle->fprepared = prepared;
    return 0;
}

extern "C" uint32_t run_filter_program(const vesk_t *handle, const unsigned char *packet, uint32_t wire_length,
                                       uint32_t captured_length)
{
    if (handle->fprepared != nullptr)
        return bpf_run_prepared(handle->fprepared, packet, wire_length, captured_length);
    return bpf_filter_checked(handle->fcode.instructions, handle->fcode.length, packet, wire_length,
                              captured_length);
}

extern "C" void release_filter_program(vesk_t *handle)
{
    bpf_prepared_free(handle->fprepared);
    handle->fprepared = nullptr;
    vesk_freecode(&handle->fcode);
}
