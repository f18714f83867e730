// MPLS label stacks and what follows the bottom of the stack (IPv4, IPv6,
// OSI). Fixtures marked (scapy) come from the OSI tests' script,
// quillon_printers_routing/vectors/make_osi_vectors.py.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "printers/link/mpls.h"

namespace {

const int ETHER = 1;

std::string line(int link_type, const std::string &hex, const packet_options &o)
{
    std::string s = print_packet(link_type, hex_bytes(hex.c_str()), o);
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

const char ETH[] = "ffffffffffff001122334455";
const char MPLS_IP[] = "000001404500001c00010000401166ce0a0000010a00000203e807d00008e023";
const char MPLS_IP6[] = "00064040000c8b3f600000000008114020010db800000000000000000000000120010db800000000"
                        "000000000000000203e807d0000898b1";
const char MPLS_OSI[] = "0006410a811f011f1c00236fb40a490001111111111111000a4900012222222222220061626364";

const std::string UDP_LINE = "IP 10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 0";
const std::string IP_HDR = "(tos 0x0, ttl 64, id 1, offset 0, flags [none], proto UDP (17), length 28)";
const char IP_UDP[] = "4500001c00010000401166ce0a0000010a00000203e807d00008e023";

} // namespace

TEST(Mpls, Stacks)
{
    struct {
        std::string hex;
        int v;
        std::string expect;
    } cases[] = {
        // (scapy)
        {MPLS_IP, 0, "MPLS (label 0, exp 0, [S], ttl 64) " + UDP_LINE},
        {MPLS_IP, 1, "MPLS (label 0 (IPv4 explicit NULL), exp 0, [S], ttl 64)\n\tIP " + IP_HDR +
                         "\n    10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 0"},
        {MPLS_IP6, 0,
         "MPLS (label 100, exp 0, ttl 64) (label 200, exp 5, [S], ttl 63) "
         "IP6 2001:db8::1.1000 > 2001:db8::2.2000: UDP, length 0"},
        {MPLS_OSI, 0,
         "MPLS (label 100, exp 0, [S], ttl 10) "
         "CLNP, 49.0001.2222.2222.2222.00 > 49.0001.1111.1111.1111.00, Data, length 35"},
        // By hand: implicit NULL, a payload nobody claims, truncation.
        {std::string("00003140") + IP_UDP, 1,
         "MPLS (label 3 (implicit NULL), exp 0, [S], ttl 64)\n\tIP " + IP_HDR +
             "\n    10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 0"},
        {"00064140 0001", 0, "MPLS (label 100, exp 0, [S], ttl 64)\n\t0x0000:  0001                                     .."},
        {"00064040 000641", 0, "MPLS (label 100, exp 0, ttl 64)[|MPLS]"},
        {"00064140", 0, "MPLS (label 100, exp 0, [S], ttl 64)[|MPLS]"},
        // The last reserved label with a name, and the first past them.
        {"0000f140 0001", 1, "MPLS (label 15 (rsvd), exp 0, [S], ttl 64)\n\t0x0000:  0001                                     .."},
        {"00010140 0001", 1, "MPLS (label 16, exp 0, [S], ttl 64)\n\t0x0000:  0001                                     .."},
    };
    for (const auto &c : cases)
        EXPECT_EQ(line(ETHER, std::string(ETH) + "8847" + c.hex, opts().v(c.v)), c.expect) << c.hex;
    // A quiet run prints no payload dump.
    packet_options q = opts();
    q.quiet = 1;
    EXPECT_EQ(line(ETHER, std::string(ETH) + "8848 00064140 0001", q), "MPLS (label 100, exp 0, [S], ttl 64)");
    // A stack entry that passes the frame length.
    captured_context c;
    std::vector<uint8_t> stack = hex_bytes("00064040 00064140");
    c.packet(stack.data(), stack.size());
    mpls_print(&c.ctx, stack.data(), 6);
    EXPECT_EQ(c.text, "MPLS (label 100, exp 0, ttl 64)[|MPLS], length 2");
}
