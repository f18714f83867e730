// Raw IP frames, printed whole through pretty_print_packet.
#include <gtest/gtest.h>

#include "printer_support/packet.h"

TEST(LinkPrinters, RawIp)
{
    packet_options o;
    EXPECT_EQ(print_packet(12, hex_bytes("50 00 00 14"), o), "unknown ip 5\n");
    o.print_link_header = 1;
    EXPECT_EQ(print_packet(228, hex_bytes("50 00 00 14"), o), "ip: unknown ip 5\n");
    o.print_link_header = 0;
    o.wire_length = 0;
    EXPECT_EQ(print_packet(229, hex_bytes(""), o), "truncated-ip 0\n");
    o.wire_length = 20;
    EXPECT_EQ(print_packet(12, hex_bytes("45"), o, 0), "[|ip]\n");
}
