// Differential fuzz target for the optimiser: the input is one byte of
// packet seed, then a filter text for Ethernet. The text is compiled with
// and without optimisation; both programs run over two long packets (the
// input bytes, then zeros, 64 KiB and 128 KiB long). When the unoptimised
// verdict does not depend on which of the two it sees (so that no load ran
// past the end, and the length did not matter), the optimised program must
// give the same verdict on both.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "numeric_resolver.h"
#include "vesk-int.h"

namespace {

uint32_t run(const bpf_program &p, const std::vector<uint8_t> &pkt)
{
    return bpf_filter(p.instructions, pkt.data(), uint32_t(pkt.size()), uint32_t(pkt.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    size_t head = data[0] % 64;
    if (size < 1 + head)
        return 0;
    std::vector<uint8_t> small(65536, 0), large(131072, 0);
    memcpy(small.data(), data + 1, head);
    memcpy(large.data(), data + 1, head);
    std::string text(reinterpret_cast<const char *>(data + 1 + head), size - 1 - head);

    vesk_t handle{};
    handle.adapter_handle = VESK_INVALID_HANDLE;
    handle.linktype = 1;
    handle.snapshot = 262144;
    handle.activated = 1;
    bpf_program plain{}, optimised{};
    if (vesk_compile(&handle, &plain, text.c_str(), 0, 0xffffff00) != 0)
        return 0;
    int rc = vesk_compile(&handle, &optimised, text.c_str(), 1, 0xffffff00);
    uint32_t a = run(plain, small), b = run(plain, large);
    if (rc != 0) {
        /* "expression rejects all packets" must be true of these packets. */
        if (strcmp(handle.errbuf, "expression rejects all packets") == 0 && a == b && a != 0)
            __builtin_trap();
    } else {
        if (!bpf_validate(optimised.instructions, int(optimised.length)) || optimised.length > plain.length)
            __builtin_trap();
        if (a == b && (run(optimised, small) != a || run(optimised, large) != b))
            __builtin_trap();
        vesk_freecode(&optimised);
    }
    vesk_freecode(&plain);
    return 0;
}
