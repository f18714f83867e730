// TCP and UDP behind raw IPv4/IPv6 with the options the packet fuzzer
// leaves at zero: -T types, -S, -K, -M (so the signature checks run) and
// -v levels. The first byte picks the options, the rest is the packet.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "engine/addrtoname.h"
#include "engine/print-packet.h"

namespace {

int discard_printf(print_context *, const char *, ...) { return 0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    uint8_t opt = data[0];
    std::vector<uint8_t> packet(data + 1, data + size);

    static bool initialised;
    static char secret[] = "fuzz";
    print_context ctx;
    memset(&ctx, 0, sizeof ctx);
    set_output_hooks(&ctx);
    ctx.printf_hook = discard_printf;
    ctx.numeric = 1;
    if (!initialised) {
        init_name_caches(&ctx, 0, 0);
        initialised = true;
    }
    ctx.verbose = opt & 3;
    ctx.absolute_tcp_seq = (opt >> 2) & 1;
    ctx.no_checksum_verify = (opt >> 3) & 1;
    ctx.sig_secret = (opt & 0x10) ? secret : nullptr;
    // Packet types 0 to 17 and one beyond; with -M also the types only a
    // -T option reaches (NetFlow, ZMTP/1.0 over PGM).
    static const int types[16] = {0, PACKET_TYPE_VAT, PACKET_TYPE_RPC, PACKET_TYPE_RTP,
                                  PACKET_TYPE_RTCP, PACKET_TYPE_ZMTP1, PACKET_TYPE_RESP, 99,
                                  0, PACKET_TYPE_CNFP, PACKET_TYPE_PGM_ZMTP1, PACKET_TYPE_PGM,
                                  PACKET_TYPE_ZMTP1, PACKET_TYPE_RESP, PACKET_TYPE_CNFP, 99};
    ctx.packet_type = types[((opt >> 5) & 7) | ((opt & 0x10) >> 1)];
    ctx.timestamp_mode = 1;
    ctx.link_printer = find_link_printer(12); // raw IP

    vesk_packet_header h;
    h.ts_seconds = 0;
    h.ts_microseconds = 0;
    h.captured_length = (uint32_t)packet.size();
    h.wire_length = h.captured_length;
    pretty_print_packet(&ctx, &h, packet.data(), 1);
    return 0;
}
