// Null (BSD loopback) frames, printed whole through pretty_print_packet.
#include <gtest/gtest.h>

#include "printer_support/packet.h"

namespace {

std::string pad(size_t n) { return std::string(n, ' '); }

// The default payload print of "ABCD".
const std::string ABCD_DUMP = "\n\t0x0000:  4142 4344" + pad(30) + "  ABCD";

} // namespace

TEST(LinkPrinters, NullAndLoopback)
{
    // Family 99 has no name and no printer; big- and little-endian words
    // read the same.
    for (const char *fr : {"63000000 41424344", "00000063 41424344"}) {
        auto f = hex_bytes(fr);
        packet_options o;
        EXPECT_EQ(print_packet(0, f, o), "AF Unknown (99), length 8: " + ABCD_DUMP + "\n") << fr;
        EXPECT_EQ(print_packet(108, f, o), "AF Unknown (99), length 8: " + ABCD_DUMP + "\n") << fr;
        o.quiet = 1;
        EXPECT_EQ(print_packet(0, f, o), "Unknown AF 99, length 8: \n") << fr;
    }
    auto f = hex_bytes("63000000 41424344");
    packet_options o;
    o.print_link_header = 1;
    EXPECT_EQ(print_packet(0, f, o), "AF Unknown (99), length 8: " + ABCD_DUMP + "\n");
    EXPECT_EQ(print_packet(0, f, o, 3), "[|null]\n");
}
