// Fuzz target for the BPF machine: the input is a program and a packet.
// Layout: one byte n (1 + n % 64 instructions), the instructions (8 bytes
// each, host order), the rest the packet. Every program is validated and
// run through the length-checked machine, which must answer for any
// program; programs the validator accepts also run through bpf_filter and
// prepared, as installed programs run.
// Every instruction is rendered with bpf_image.
#include <stdint.h>
#include <string.h>

#include <memory>
#include <vector>

#include "filter/bpf-int.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    size_t n = 1 + data[0] % 64;
    ++data;
    --size;
    if (size < n * sizeof(bpf_instruction))
        return 0;
    std::vector<bpf_instruction> prog(n);
    memcpy(prog.data(), data, n * sizeof(bpf_instruction));
    data += n * sizeof(bpf_instruction);
    size -= n * sizeof(bpf_instruction);

    // The packet in a buffer of exactly its size, so that any read past it
    // is caught.
    std::unique_ptr<uint8_t[]> packet(new uint8_t[size ? size : 1]);
    if (size)
        memcpy(packet.get(), data, size);
    const uint32_t caplen = uint32_t(size);
    const uint32_t wirelen = caplen + (n & 1 ? 0 : 100);

    uint32_t checked = bpf_filter_checked(prog.data(), uint32_t(n), packet.get(), wirelen, caplen);
    if (bpf_validate(prog.data(), int(n))) {
        uint32_t plain = bpf_filter(prog.data(), packet.get(), wirelen, caplen);
        // A validated program stays inside itself, so both machines agree.
        if (plain != checked)
            __builtin_trap();
        // And the prepared form that installed programs run.
        bpf_prepared *prepared = bpf_prepare(prog.data(), uint32_t(n));
        if (prepared == nullptr || bpf_run_prepared(prepared, packet.get(), wirelen, caplen) != checked)
            __builtin_trap();
        bpf_prepared_free(prepared);
    }
    for (size_t i = 0; i < n; ++i)
        bpf_image(&prog[i], int(i));
    return 0;
}
