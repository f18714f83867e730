// Linux cooked frames, printed whole through pretty_print_packet.
#include <gtest/gtest.h>

#include "printer_support/packet.h"

namespace {

std::string pad(size_t n) { return std::string(n, ' '); }

// The default payload print of "ABCD".
const std::string ABCD_DUMP = "\n\t0x0000:  4142 4344" + pad(30) + "  ABCD";

} // namespace

TEST(LinkPrinters, LinuxCooked)
{
    // Packet type 0 (In), ARPHRD 1, address length 6, the address, 2 pad
    // bytes, protocol.
    const char *head = "0000 0001 0006 001b21010203 0000 ";
    auto f = hex_bytes((std::string(head) + "88b6 41424344").c_str());
    packet_options o;
    EXPECT_EQ(print_packet(113, f, o),
              " In 00:1b:21:01:02:03 ethertype Unknown (0x88b6), length 20: " + ABCD_DUMP + "\n");
    o.print_link_header = 1;
    EXPECT_EQ(print_packet(113, f, o),
              " In 00:1b:21:01:02:03 ethertype Unknown (0x88b6), length 20: " + ABCD_DUMP + "\n");
    o.quiet = 1;
    EXPECT_EQ(print_packet(113, f, o), " In 00:1b:21:01:02:03 \n");
    EXPECT_EQ(print_packet(113, f, o, 15), "[|sll]\n");

    // A tagged cooked frame names the inner type even without -e.
    auto t = hex_bytes((std::string(head) + "8100 2064 88b6 41424344").c_str());
    packet_options p;
    EXPECT_EQ(print_packet(113, t, p),
              "ethertype Unknown,  In 00:1b:21:01:02:03 ethertype 802.1Q (0x8100), length 20: " +
                  ABCD_DUMP + "\n");
    p.print_link_header = 1;
    EXPECT_EQ(print_packet(113, t, p),
              " In 00:1b:21:01:02:03 ethertype 802.1Q (0x8100), length 24: vlan 100, p 1, "
              "ethertype Unknown, " + ABCD_DUMP + "\n");
    EXPECT_EQ(print_packet(113, t, p, 18), " In 00:1b:21:01:02:03 ethertype 802.1Q (0x8100), length 24: [|vlan]\n");

    // Outgoing, multicast names; a protocol value that is no ethertype.
    auto s = hex_bytes("0004 0001 0006 001b21010203 0000 0007 41424344");
    packet_options q;
    q.print_link_header = 1;
    EXPECT_EQ(print_packet(113, s, q),
              "Out 00:1b:21:01:02:03 ethertype Unknown (0x0007), length 20: " + ABCD_DUMP + "\n");
}
