// Cisco HDLC with SLARP, and Cisco HDLC inside link type 50. Fixtures marked
// (scapy) come from the OSI tests' script,
// quillon_printers_routing/vectors/make_osi_vectors.py.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/packet.h"

namespace {

const int CHDLC = 104;

std::string line(int link_type, const std::string &hex, const packet_options &o)
{
    std::string s = print_packet(link_type, hex_bytes(hex.c_str()), o);
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

const char CHDLC_IP[] = "0f0008004500001c00010000401166ce0a0000010a00000203e807d00008e023";
const char SLARP_REQUEST[] = "8f00803500000000c0a80001ffffff000000";
const char SLARP_REPLY[] = "8f008035000000010a010101fffffffc0000";
const char SLARP_KEEPALIVE[] = "8f008035000000020000000500000004ffff055e38c8";
const char SLARP_SHORT[] = "8f008035000000020000000500000004ffff";

const std::string UDP_LINE = "IP 10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 0";

} // namespace

TEST(Chdlc, FramesAndSlarp)
{
    struct {
        const char *hex;
        int e, v;
        std::string expect;
    } cases[] = {
        // (scapy)
        {CHDLC_IP, 0, 0, UDP_LINE},
        {CHDLC_IP, 1, 0, "unicast, ethertype IPv4 (0x0800), length 32: 10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 0"},
        {SLARP_REQUEST, 0, 0, "SLARP (length: 14), request"},
        {SLARP_REQUEST, 1, 2,
         "bcast, ethertype Reverse ARP (0x8035), length 18: SLARP (length: 14), request"
         "\n\t0x0000:  c0a8 0001 ffff ff00 0000"},
        {SLARP_REPLY, 0, 0, "SLARP (length: 14), reply 10.1.1.1/255.255.255.252"},
        {SLARP_KEEPALIVE, 0, 0,
         "SLARP (length: 18), keepalive: mineseen=0x00000005, yourseen=0x00000004, "
         "reliability=0xffff, link uptime=1d1h1m1s"},
        {SLARP_SHORT, 0, 1,
         "SLARP (length: 14), keepalive: mineseen=0x00000005, yourseen=0x00000004, reliability=0xffff"},
        // By hand: trailing junk, an unknown code, a short packet.
        {"8f008035000000020000000500000004ffff055e38c8 abcd", 0, 1,
         "SLARP (length: 20), keepalive: mineseen=0x00000005, yourseen=0x00000004, "
         "reliability=0xffff, link uptime=1d1h1m1s, (trailing junk: 2 bytes)"},
        {"8f008035000000070000000500000004ffff", 0, 0,
         "SLARP (length: 14), 0x07 unknown\n\t0x0000:  0000 0005 0000 0004 ffff"},
        {"8f008035000000020000000500000004ff", 0, 0, "SLARP (length: 13), [|slarp]"},
        // The OSI byte pair: an IS-IS-like NLPID after a pad byte.
        {"0f00fefe 00 83 01", 0, 0, " [|isis]"},
        {"0f00fefe 00", 0, 0, "[|chdlc]"},
        {"0f001234 0102", 0, 0, "unknown CHDLC protocol (0x1234)"},
        {"0f001234 0102", 1, 0, "unicast, ethertype Unknown (0x1234), length 6: "},
        {"0f00", 0, 0, "[|chdlc]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(line(CHDLC, c.hex, opts().e(c.e).v(c.v)), c.expect) << c.hex;
    // Cisco HDLC inside link type 50.
    EXPECT_EQ(line(50, SLARP_REPLY, opts()), "SLARP (length: 14), reply 10.1.1.1/255.255.255.252");
}
