// TIPC headers over Ethernet: data, internal and neighbour-detection
// messages, the -v lines and truncation.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/packet.h"

namespace {

const int ETHER = 1;

std::vector<uint8_t> tipc(const char *words)
{
    std::string s = std::string("ffffffffffff 001122334455 88ca ") + words;
    return hex_bytes(s.c_str());
}

// Word 0: version 2, user, header size (words), message size 0x40.
// Nodes: 1.1.10 = 0x0100100a, 1.1.20 = 0x01001014, 1.1.30 = 0x0100101e.
const char *DATA_SHORT = "40c00040 60000005 00070008 0100100a 00000011 00000022";
const char *DATA_LONG = "41000040 60000005 00070008 0100100a 00000011 00000022 01001014 0100101e";
const char *INTERNAL = "4f400040 a0120005 00030004 0100100a 00050006 00070000 01001014 0100101e 00000009 000a000b";
const char *LINK_CONF = "5b000040 2000abcd 01001000 0100100a 00001234 00000003";

} // namespace

TEST(Tipc, Messages)
{
    struct {
        const char *words;
        packet_options o;
        std::string expect;
    } cases[] = {
        {DATA_SHORT, {},
         "TIPC v2.0 1.1.10:17 > 34, headerlength 24 bytes, MessageSize 64 bytes, Low Importance Data payload, messageType DIRECT_MSG"},
        {DATA_SHORT, opts().v(),
         "TIPC v2.0 1.1.10:17 > 34, headerlength 24 bytes, MessageSize 64 bytes, Low Importance Data payload, messageType DIRECT_MSG"},
        {DATA_LONG, opts().v(),
         "TIPC v2.0 1.1.20:17 > 1.1.30:34, headerlength 32 bytes, MessageSize 64 bytes, Low Importance Data payload, messageType DIRECT_MSG"
         "\n\tPrevious Node 1.1.10, Broadcast Ack 5, Link Ack 7, Link Sequence 8"},
        // The connection manager (user 8) prints as data.
        {"51000040 00000005 00070008 0100100a 00000011 00000022 01001014 0100101e", {},
         "TIPC v2.0 1.1.20:17 > 1.1.30:34, headerlength 32 bytes, MessageSize 64 bytes, Connection Manager internal, messageType CONN_MSG"},
        {INTERNAL, opts().v(),
         "TIPC v2.0 1.1.20 > 1.1.30, headerlength 40 bytes, MessageSize 64 bytes, Link State Protocol internal, messageType Unknown (0xa0120005)"
         "\n\tPrevious Node 1.1.10, Session No. 7, Broadcast Ack 5, Sequence Gap 18,  Broadcast Gap After 3, Broadcast Gap To 4, "
         "Last Sent Packet No. 5, Next sent Packet No. 6, Transport Sequence 9, msg_count 10, Link Tolerance 11"},
        {LINK_CONF, opts().v(),
         "TIPC v2.0 1.1.10 > 1.1.0, headerlength 32 bytes, MessageSize 64 bytes, Neighbor Detection Protocol internal, messageType Link response"
         "\n\tNodeSignature 43981, network_id 4660, media_id 3"},
        // Users 4, 9, 14 and 15 print nothing.
        {"48000040 00000000", opts().v(), ""},
        {"52000040 00000000", opts().v(), ""},
    };
    int n = 0;
    for (const auto &c : cases)
        EXPECT_EQ(print_packet(ETHER, tipc(c.words), c.o), c.expect + "\n") << "case " << n++;
}

TEST(Tipc, Truncation)
{
    // A neighbour-detection message of 16 bytes: its line, then the marker
    // under -v.
    EXPECT_EQ(print_packet(ETHER, tipc("5b000040 2000abcd 01001000 0100100a"), opts().v()),
              "TIPC v2.0 1.1.10 > 1.1.0, headerlength 32 bytes, MessageSize 64 bytes, Neighbor Detection Protocol "
              "internal, messageType Link response[|TIPC]\n");
    for (const char *words : {DATA_SHORT, DATA_LONG, INTERNAL, LINK_CONF}) {
        auto lines = truncation_sweep(ETHER, tipc(words), opts().v());
        for (size_t n = 14; n < 30; n++)
            EXPECT_NE(lines[n].find("[|TIPC]"), std::string::npos) << n << ": " << lines[n];
        EXPECT_EQ(lines.back().find("[|TIPC]"), std::string::npos) << lines.back();
    }
}
