// Compiles arbitrary text for a few link types: the compiler must never
// crash, read out of bounds or leak, whatever the text.
#include <cstdint>
#include <cstring>
#include <string>

#include "numeric_resolver.h"
#include "vesk-int.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const int linktypes[] = {1, 0, 12, 105, 113, 127, 192, 10};
    int linktype = linktypes[data[0] % (sizeof linktypes / sizeof linktypes[0])];
    int optimize = (data[0] >> 3) & 1;
    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    vesk_t handle{};
    handle.adapter_handle = VESK_INVALID_HANDLE;
    handle.linktype = linktype;
    handle.snapshot = 262144;
    handle.activated = 1;
    bpf_program program{};
    if (vesk_compile(&handle, &program, text.c_str(), optimize, 0xffffff00) == 0) {
        if (program.length == 0 || !bpf_validate(program.instructions, int(program.length)))
            __builtin_trap();
        vesk_freecode(&program);
    } else if (strlen(handle.errbuf) == 0) {
        __builtin_trap();
    }
    return 0;
}
