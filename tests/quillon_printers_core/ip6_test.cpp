// IPv6 packets printed whole as raw IP (link type 12): the fixed header,
// each extension header and its options, and the hand-on by next header.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "printers/core/ip6.h"
#include "quillon_printers_core/ip6_support.h"

using namespace ip6t;

TEST(Ipv6, FixedHeader)
{
    struct {
        const char *what;
        std::vector<uint8_t> p;
        packet_options o;
        std::string expect;
    } cases[] = {
        {"plain", ip6(253, "4142"), {}, "IP6 " + ADDRS + "ip-proto-253 2\n"},
        {"-e", ip6(253, "4142"), [] { packet_options o; o.print_link_header = 1; return o; }(),
         "ip: " + ADDRS + "ip-proto-253 2\n"},
        {"-v, class and flow label", ip6(253, "4142", -1, "61212345"), opts().v(),
         "IP6 (class 0x12, flowlabel 0x12345, hlim 64, next-header unknown (253) payload length: 2) " +
             ADDRS + "ip-proto-253 2\n"},
        {"-v, neither", ip6(59, "", -1), opts().v(),
         "IP6 (hlim 64, next-header unknown (59) payload length: 0) " + ADDRS + "no next header\n"},
        {"-v, named", ip6(44, "fd000000 00000000 4142", -1, "60000001"), opts().v(),
         "IP6 (flowlabel 0x00001, hlim 64, next-header Fragment (44) payload length: 10) " + ADDRS +
             "frag (0x00000000:0|2) ip-proto-253 2\n"},
        {"bytes missing", ip6(253, "4142", 6), {}, "IP6 truncated-ip6 - 4 bytes missing!" + ADDRS + "ip-proto-253 6\n"},
        {"IPv4 inside", ip6(4, "450000160007000040fd65e20a0000010a0000024142"), {},
         "IP6 " + ADDRS + "IP 10.0.0.1 > 10.0.0.2:  ip-proto-253 2\n"},
        {"IPv6 inside", ip6(41, "6000000000003b4020010db800000000000000000000000220010db8000000000000000000000003"), {},
         "IP6 " + ADDRS + "IP6 2001:db8::2 > 2001:db8::3: no next header\n"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(print_packet(RAW, k.p, k.o), k.expect) << k.what;
}

TEST(Ipv6, ShortHeaderAndLength)
{
    // Another version through the IPv6 ethertype.
    auto e = hex_bytes("001122334455 001b21010203 86dd");
    auto v5 = ip6(253, "4142", -1, "50000000");
    e.insert(e.end(), v5.begin(), v5.end());
    EXPECT_EQ(print_packet(1, e, packet_options()), "IP6 version error: 5 != 6\n");

    auto p = ip6(253, "4142");
    EXPECT_EQ(print_packet(RAW, p, packet_options(), 39), "[|ip6]\n");
    captured_context c;
    c.packet(p.data(), p.size());
    ip6_print(&c.ctx, p.data(), 39);
    EXPECT_EQ(c.text, "truncated-ip6 39");
}

TEST(Ipv6, TruncationSweep)
{
    const char *bodies[] = {
        "fd00 05020000 0100 4142",
        "3c00 010400000000 fd02 c914 20010db8000000000000000000000009 00010000 4142",
        "fd 04 00 02 00000000 20010db8000000000000000000000003 20010db8000000000000000000000004 4142",
        "fd00 0001 00001234 4142",
    };
    uint8_t nhs[] = {0, 0, 43, 44};
    // Where each chain of extension headers ends (the 2-byte payload
    // follows).
    size_t chain_end[] = {48, 72, 80, 48};
    for (int i = 0; i < 4; i++)
        for (int v = 0; v < 3; v++) {
            std::vector<uint8_t> p = ip6(nhs[i], bodies[i]);
            auto lines = truncation_sweep(RAW, p, opts().v(v));
            ASSERT_EQ(lines.size(), chain_end[i] + 3);
            // A cut fixed header: the marker (with no byte, the version
            // is unknown: IP's) and no address.
            for (size_t n = 0; n < 40; n++) {
                EXPECT_NE(lines[n].find(n == 0 ? "[|ip]" : "[|ip6]"), std::string::npos) << i << " at " << n << ": " << lines[n];
                EXPECT_EQ(lines[n].find("2001:db8"), std::string::npos) << i << " at " << n << ": " << lines[n];
            }
            // A cut extension header: its marker.
            for (size_t n = 40; n < chain_end[i]; n++)
                EXPECT_NE(lines[n].find("[|"), std::string::npos) << i << " at " << n << ": " << lines[n];
            // A cut payload: a marker, or what the whole packet prints
            // (but a fragment cut before its data ends with its header).
            for (size_t n = chain_end[i]; nhs[i] != 44 && n < p.size(); n++) {
                if (lines[n].find("[|") == std::string::npos) {
                    EXPECT_EQ(lines[n], lines.back()) << i << " at " << n;
                }
            }
            EXPECT_EQ(lines.back().find("[|"), std::string::npos) << i << ": " << lines.back();
        }
}
