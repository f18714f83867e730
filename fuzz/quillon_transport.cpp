// TCP and UDP behind raw IPv4/IPv6 with the options the packet fuzzer
// leaves at zero: every -T type, -S, -K, -M (so the signature checks run)
// and -v levels, the output formatted through the default hooks into
// memory. The input (seeds in fuzz/seeds/fuzz_quillon_transport/):
//   byte 0    options: bits 0-1 -v count, bit 2 -S, bit 3 -K, bit 4 -M,
//             bit 5 -q, bit 6 -u, bit 7 -b
//   byte 1    the -T type, modulo one more than the count of -T names: 0
//             none, n the type of the front end's n-th name (vat, wb, rpc,
//             rtp, rtcp, snmp, cnfp, tftp, aodv, carp, radius, zmtp1,
//             vxlan, pgm, pgm_zmtp1, lmp, resp: the packet type's own
//             number)
//   the rest  the packet, all of it captured
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "cmdline.h"
#include "engine/addrtoname.h"
#include "engine/print-packet.h"
#include "memory_output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    uint8_t opt = data[0];
    int type_index = data[1] % (packet_type_count() + 1);
    std::vector<uint8_t> packet(data + 2, data + size);

    static bool initialised;
    static char secret[] = "fuzz";
    print_context ctx;
    memset(&ctx, 0, sizeof ctx);
    set_output_hooks(&ctx);
    ctx.numeric = 1;
    if (!initialised) {
        init_name_caches(&ctx, 0, 0);
        initialised = true;
    }
    ctx.verbose = opt & 3;
    ctx.absolute_tcp_seq = (opt >> 2) & 1;
    ctx.no_checksum_verify = (opt >> 3) & 1;
    ctx.sig_secret = (opt & 0x10) ? secret : nullptr;
    ctx.quiet = (opt >> 5) & 1;
    ctx.suppress_default_print = ctx.quiet;
    ctx.nfs_raw_handles = (opt >> 6) & 1;
    ctx.asdot = (opt >> 7) & 1;
    ctx.packet_type = type_index == 0 ? 0 : packet_type_at(type_index - 1);
    ctx.timestamp_mode = 1;
    ctx.link_printer = find_link_printer(12); // raw IP

    vesk_packet_header h;
    h.ts_seconds = 0;
    h.ts_microseconds = 0;
    h.captured_length = (uint32_t)packet.size();
    h.wire_length = h.captured_length;
    memory_output output;
    pretty_print_packet(&ctx, &h, packet.data(), 1);
    return 0;
}
