// pretty_print_packet on arbitrary bytes, for every link type in the
// printer table, its output formatted through the default hooks into
// memory. The input, so that seeds keep their meaning as the table grows
// (seeds live in fuzz/seeds/fuzz_quillon_packet/, one input a file):
//   bytes 0-1  bits 0-1 of byte 0 and all of byte 1: the link-type number,
//              big-endian (1 Ethernet, 0 null, 12 raw IP, 113 Linux cooked,
//              276 Linux cooked v2 ...): that link type's row; when no row
//              has that number, the row at the number modulo the count of
//              rows, so that every row stays reachable
//   byte 0     the other bits: bit 2 -b, bit 3 --number, bits 4-5 -x count,
//              bits 6-7 -A count; both of bits 6-7 (a first byte of 0xc0 or
//              more) give -T rpc instead
//   byte 2     options: bit 0 -e, bit 1 -q, bits 2-3 -v count, bits 4-5
//              -X count, bit 6 -u and a wire length of half the captured
//              length, bit 7 a wire length 1000 bytes beyond it; -H is
//              bit 1 xor bit 4; bits 0 and 7 together give -e twice
//   the rest   the packet, all of it captured
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "engine/addrtoname.h"
#include "engine/dispatch.h"
#include "engine/print-packet.h"
#include "memory_output.h"
#include "printers/security/esp.h"

namespace {

// ESP and IKEv2 secrets, so that the decrypting paths run: a default
// association, one by SPI and an IKEv2 line.
const char fuzz_secrets[] =
    "aes-128-cbc-hmac96:0x0102030405060708090a0b0c0d0e0f10,"
    "0x1001@10.0.0.2 3des:0x404142434445464748494a4b4c4d4e4f5051525354555657,"
    "ikev2 I 0x0102030405060708 0x1112131415161718 sha1:s aes-128-cbc:0xd0d1d2d3d4d5d6d7d8d9dadbdcdddedf";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const printer_registry *r = printers();
    const auto &rows = r->link_types.rows;
    if (rows.empty())
        return 0;
    uint16_t link_type = (uint16_t)((data[0] & 3) << 8 | data[1]);
    const auto *row = &rows[link_type % rows.size()];
    for (const auto &candidate : rows)
        if (candidate.key == link_type)
            row = &candidate;
    uint8_t opt = data[2];
    std::vector<uint8_t> packet(data + 3, data + size);

    static bool initialised;
    static void *sa_list, *default_sa;
    print_context ctx;
    memset(&ctx, 0, sizeof ctx);
    set_output_hooks(&ctx);
    ctx.numeric = 1;
    if (!initialised) {
        init_name_caches(&ctx, 0, 0);
        ctx.esp_secret = strdup(fuzz_secrets);
        esp_sa_list_build(&ctx);
        sa_list = ctx.esp_sa_list;
        default_sa = ctx.esp_default_sa;
        initialised = true;
    }
    ctx.esp_sa_list = sa_list;
    ctx.esp_default_sa = default_sa;
    ctx.print_link_header = (opt & 1) + ((opt & 0x81) == 0x81); // -e, -e -e
    ctx.quiet = (opt >> 1) & 1;
    ctx.verbose = (opt >> 2) & 3;
    ctx.hex_ascii_dump = (opt >> 4) & 3;
    // -H shares bits with -q and -X, so every pairing of the two is reached.
    ctx.mesh_header = ((opt >> 1) ^ (opt >> 4)) & 1;
    ctx.asdot = (data[0] >> 2) & 1;         // -b
    ctx.packet_number = (data[0] >> 3) & 1; // --number
    ctx.hex_dump = (data[0] >> 4) & 3;      // -x count
    bool rpc = (data[0] & 0xc0) == 0xc0;
    ctx.ascii_dump = rpc ? 0 : data[0] >> 6; // -A count
    ctx.suppress_default_print = ctx.quiet + ctx.hex_ascii_dump + ctx.hex_dump;
    ctx.timestamp_mode = 1;
    ctx.nfs_raw_handles = (opt >> 6) & 1;                              // -u
    ctx.packet_type = rpc ? PACKET_TYPE_RPC : 0;                       // -T rpc
    ctx.link_printer = row->fn;

    vesk_packet_header h;
    h.ts_seconds = 0;
    h.ts_microseconds = 0;
    h.captured_length = (uint32_t)packet.size();
    // Wire lengths below, at and above the captured length.
    h.wire_length = (opt & 0x40) ? h.captured_length / 2 : h.captured_length + (opt >> 7) * 1000;
    memory_output output;
    pretty_print_packet(&ctx, &h, packet.data(), 1);
    return 0;
}
