// The printer name stored before each print: each part of a printer
// prints under its own name (output colours and traces go by it).
#include <gtest/gtest.h>

#include <set>

#include "printer_support/packet.h"
#include "wrap.h"

namespace {

// The names under which one packet printed, without the engine's own.
std::set<std::string> names_of(int link_type, const std::vector<uint8_t> &p, int verbose)
{
    reset_name_caches();
    captured_context c;
    c.ctx.numeric = 1;
    c.ctx.verbose = verbose;
    c.ctx.timestamp_mode = 1;
    init_name_caches(&c.ctx, 0, 0);
    c.ctx.link_printer = find_link_printer(link_type);
    guarded_buffer buf(p.size());
    const uint8_t *b = buf.place(p.data(), p.size());
    vesk_packet_header h = {0, 0, (uint32_t)p.size(), (uint32_t)p.size()};
    pretty_print_packet(&c.ctx, &h, b, 1);
    std::set<std::string> s(c.names.begin(), c.names.end());
    for (const char *engine : {"ip_print", "ip6_print", "ether_print", "(null)", "pretty_print_packet"})
        s.erase(engine);
    return s;
}

} // namespace

TEST(PrinterNames, EachPartPrintsUnderItsName)
{
    using S = std::set<std::string>;
    EXPECT_EQ(names_of(1, hex_bytes("ffffffffffff001122334455080600010800060400010011223344550a0000020000000000000a000001"), 0),
              (S{"arp_print", "spaddr_print_ip", "tpaddr_print_ip"}));
    EXPECT_EQ(names_of(1, hex_bytes("ffffffffffff0011223344550806 0013 0800 45 02 0001 04 03 00 04 0102030405 aabb 0a000002 070809 0a000001"), 0),
              (S{"atmarp_print", "atmarp_addr_print", "atmarp_spaddr_print", "atmarp_tpaddr_print"}));
    EXPECT_EQ(names_of(12, hex_bytes("45c00028000100000102cf100a000002e00000011180e773ef010203000000020a0101010a010102"), 0),
              (S{"igmp_print", "print_igmpv3_query"}));
    EXPECT_EQ(names_of(12, hex_bytes("45c00030000100000102cef30a000002e00000162200e8ea0000000201000001ef0102030a01010104000000ef040506"), 1),
              (S{"igmp_print", "print_igmpv3_report"}));
    EXPECT_EQ(names_of(12, ip4_around(2, "1f000000 00000000 0a010101 0a020202 e0000001 20000007"), 0),
              (S{"print_mtrace"}));
    EXPECT_EQ(names_of(12, ip4_around(33, "04011389 0700000007000000 0000004d 0000 000000000042 00000000"), 2),
              (S{"dccp_print", "dccp_print_ack_no", "dccp_print_option"}));
    EXPECT_EQ(names_of(1, hex_bytes("ffffffffffff 001122334455 88ca 5b000040 2000abcd 01001000 0100100a 00001234 00000003"), 1),
              (S{"print_link_conf"}));
    EXPECT_EQ(names_of(12, ip4_around(36, "0000000000000abc 0003 0020 00000014 00000000 00000007 0000000000000064"), 0),
              (S{"xtp_print", "print_cmd_opt", "safeputchar"}));
}
