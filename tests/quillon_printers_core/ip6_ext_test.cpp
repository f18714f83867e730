// IPv6 extension headers: hop-by-hop and destination options, routing and
// fragment headers.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "quillon_printers_core/ip6_support.h"

using namespace ip6t;

TEST(Ipv6, OptionsHeaders)
{
    struct {
        const char *what;
        uint8_t nh;
        const char *body;
        std::string plain;   // without -v
        std::string verbose; // with -v
    } cases[] = {
        {"router alert, PadN", 0, "fd00 05020000 0100 4142", "HBH ip-proto-253 2",
         "HBH (rtalert: 0x0000) (padn) ip-proto-253 2"},
        {"jumbo", 60, "fd00 c20400011170 4142", "DSTOPT ip-proto-253 2", "DSTOPT (jumbo: 70000)  ip-proto-253 2"},
        {"Pad1 and unknown type", 60, "fd00 00 3e01ff 0000 4142", "DSTOPT ip-proto-253 2",
         "DSTOPT (pad1)(opt_type 0x3e: len=1)(pad1)(pad1) ip-proto-253 2"},
        {"home address", 60, "fd02 c910 20010db8000000000000000000000009 01020000 4142", "DSTOPT ip-proto-253 2",
         "DSTOPT (homeaddr: 2001:db8::9)(padn) ip-proto-253 2"},
        {"home address, sub-options", 60, "fd02 c914 20010db8000000000000000000000009 00010000 4142",
         "DSTOPT ip-proto-253 2", "DSTOPT (homeaddr: 2001:db8::9, pad1, padn, pad1) ip-proto-253 2"},
        {"home address, sub-option past its end", 60, "fd02 c914 20010db8000000000000000000000009 00000507 4142",
         "DSTOPT ip-proto-253 2", "DSTOPT (homeaddr: 2001:db8::9, pad1, pad1[trunc] ) ip-proto-253 2"},
        {"home address, sub-option types", 60, "fd02 c914 20010db8000000000000000000000009 07020000 4142",
         "DSTOPT ip-proto-253 2", "DSTOPT (homeaddr: 2001:db8::9, sopt_type 0x07: len=2) ip-proto-253 2"},
        {"home address too short", 60, "fd00 c904 00000000 4142", "DSTOPT ip-proto-253 2",
         "DSTOPT (homeaddr: trunc)[trunc] ip-proto-253 2"},
        {"home address of length 16 minus", 60, "fd02 c90f 20010db80000000000000000000000 01030000 00 4142",
         "DSTOPT ip-proto-253 2", "DSTOPT (homeaddr: invalid len 15)[trunc] ip-proto-253 2"},
        {"router alert of length 3", 0, "fd00 0503000000 00 4142", "HBH ip-proto-253 2",
         "HBH (rtalert: invalid len 3)[trunc] ip-proto-253 2"},
        {"jumbo of length 2", 0, "fd00 c2020000 0100 4142", "HBH ip-proto-253 2",
         "HBH (jumbo: invalid len 2)[trunc] ip-proto-253 2"},
        {"option past the header", 0, "fd00 01080000 0000 4142", "HBH ip-proto-253 2", "HBH [trunc] ip-proto-253 2"},
        {"length byte missing", 0, "fd00 0000000000 3e 4142", "HBH ip-proto-253 2",
         "HBH (pad1)(pad1)(pad1)(pad1)(pad1)[trunc] ip-proto-253 2"},
        {"two headers", 0, "3c00 010400000000 fd00 010400000000 4142", "HBH DSTOPT ip-proto-253 2",
         "HBH (padn) DSTOPT (padn) ip-proto-253 2"},
    };
    for (const auto &k : cases) {
        auto p = ip6(k.nh, k.body);
        EXPECT_EQ(print_packet(RAW, p, packet_options()), "IP6 " + ADDRS + k.plain + "\n") << k.what;
        EXPECT_EQ(print_packet(RAW, p, opts().v()),
                  "IP6 (hlim 64, next-header " + std::string(k.nh == 0 ? "Options" : "unknown") + " (" +
                      std::to_string(k.nh) + ") payload length: " + std::to_string(p.size() - 40) + ") " +
                      ADDRS + k.verbose + "\n")
            << k.what;
    }
}

TEST(Ipv6, ShortOptionsHeaders)
{
    // A header longer than the capture, or without its length byte.
    auto h = ip6(0, "fd01 0104000000000000 000000000000 4142");
    EXPECT_EQ(print_packet(RAW, h, packet_options(), 40 + 12), "IP6 " + ADDRS + "[|HBH]\n");
    EXPECT_EQ(print_packet(RAW, h, packet_options(), 41), "IP6 " + ADDRS + "[|HBH]\n");
    auto d = ip6(60, "fd01 0104000000000000 000000000000 4142");
    EXPECT_EQ(print_packet(RAW, d, packet_options(), 40 + 15), "IP6 " + ADDRS + "[|DSTOPT]\n");
}

TEST(Ipv6, RoutingHeader)
{
    const std::string two = "fd 04 00 02 00000000 20010db8000000000000000000000003 20010db8000000000000000000000004 4142";
    struct {
        const char *what;
        std::string body;
        packet_options o;
        std::string expect;
    } cases[] = {
        {"type 0", two, {}, "srcrt (len=4, type=0, segleft=2, [0]2001:db8::3, [1]2001:db8::4) ip-proto-253 2"},
        {"type 2, reserved word set", "fd 02 02 01 00000011 20010db8000000000000000000000003 4142", {},
         "srcrt (len=2, type=2, segleft=1, rsv=0x11, [0]2001:db8::3) ip-proto-253 2"},
        {"type 3", "fd 00 03 00 00000000", {}, "srcrt (len=0, type=3, segleft=0[|srcrt]"},
        {"odd length", "fd 01 00 00 00000000 0000000000000000", {}, "srcrt (len=1, type=0, segleft=0[|srcrt]"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(print_packet(RAW, ip6(43, k.body), k.o), "IP6 " + ADDRS + k.expect + "\n") << k.what;
    auto p = ip6(43, two);
    std::string v = print_packet(RAW, p, opts().v());
    EXPECT_NE(v.find("srcrt (len=4, type=0, segleft=2, rsv=0x0, [0]2001:db8::3, [1]"), std::string::npos) << v;
    // The second address cut short.
    EXPECT_EQ(print_packet(RAW, p, packet_options(), 40 + 8 + 16 + 15),
              "IP6 " + ADDRS + "srcrt (len=4, type=0, segleft=2, [0]2001:db8::3[|srcrt]\n");
    EXPECT_EQ(print_packet(RAW, p, packet_options(), 43), "IP6 " + ADDRS + "[|srcrt]\n");
}

TEST(Ipv6, FragmentHeader)
{
    struct {
        const char *what;
        std::string body;
        packet_options o;
        std::string expect;
    } cases[] = {
        {"first", "fd00 0001 00001234 4142", {}, "frag (0|2) ip-proto-253 2"},
        {"first, -v", "fd00 0001 00001234 4142", opts().v(), "frag (0x00001234:0|2) ip-proto-253 2"},
        {"later", "fd00 05a9 00001234 4142", {}, "frag (1448|2)"},
        {"nothing after it", "fd00 0000 00001234", {}, "frag (0|0) "},
        {"short", "fd00 0000 0000", {}, "[|frag]"},
    };
    for (const auto &k : cases) {
        std::string got = print_packet(RAW, ip6(44, k.body), k.o);
        EXPECT_EQ(got.substr(got.find(ADDRS) + ADDRS.size()), k.expect + "\n") << k.what;
    }
}
