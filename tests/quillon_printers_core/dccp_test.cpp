// DCCP in raw IPv4: packet types, the acknowledgement subheader of both
// sizes, checksums under -v and -K, options at -vv, and truncation.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "wrap.h"

namespace {

const int RAW = 12;

const char *REQUEST = "4500002800010000402166b20a0000010a000002040113890500ca2b01000000000003e80000002a";
const char *ACK_SHORT = "4500002c00010000402166ae0a0000010a000002040113890600c1800600004d000000420029060000010000";
const char *DATAACK = "4500004400010000402166960a0000010a000002040113890a3188b909000000000003e900000000000001f4002004010225030929060000000500007061796c6f616421";
const char *RESET = "4500003000010000402166aa0a0000010a000002040113890700b6560f000000000003ea00000000000001f502000000";

const std::string A = "IP 10.0.0.1.1025 > 10.0.0.2.5001: DCCP";

} // namespace

TEST(Dccp, PacketTypes)
{
    struct {
        std::vector<uint8_t> p;
        packet_options o;
        std::string expect;
    } cases[] = {
        {hex_bytes(REQUEST), {}, A + " DCCP-Request (service=42) "},
        {hex_bytes(REQUEST), opts().v(2), A + " (CCVal 0, CsCov 0, cksum 0xca2b (correct)) DCCP-Request (service=42) seq 1000"},
        {hex_bytes(REQUEST), opts().q(), A + " 0"},
        {hex_bytes(RESET), {}, A + " DCCP-Reset (code=aborted) (ack=501) "},
        {hex_bytes(DATAACK), opts().v(2),
         A + " (CCVal 3, CsCov 1, cksum 0x88b9 (correct)) DCCP-DataAck (ack=500) seq 1001"
             " <nop, change_l ccid 2, ndp_count 9, timestamp 5, nop, nop>"},
        {hex_bytes(DATAACK), opts().q(), A + " 8"},
        // Reset code 12 and above is invalid (checksums ignored without -v).
        {ip4_around(33, "04011389 07000000 0f000000 000003ea 00000000 000001f5 0c000000"), {},
         A + " DCCP-Reset (code=invalid) (ack=501) "},
        // A Data packet has no acknowledgement.
        {ip4_around(33, "04011389 03000000 04000007"), {}, A + " DCCP-Data "},
        {ip4_around(33, "04011389 03000000 1e000007"), {}, A + " unknown-type-15 "},
        // Too short for the header or the type.
        {ip4_around(33, "04011389 03000000 04"), {}, "IP [Invalid packet|dccp]"},
        {ip4_around(33, "04011389 0500000001000000000003e8"), {}, A + " truncated-DCCP-Request - 4 bytes missing!"},
        {ip4_around(33, "04011389 05000000 0000004d"), {}, A + " truncated-DCCP-Request - 4 bytes missing!"},
        {ip4_around(33, "04011389 05000000 0100004d"), {}, "IP truncated-dccp - 4 bytes missing!"},
        // Header length beyond the packet, under -q.
        {ip4_around(33, "04011389 08000000 04000007"), opts().q(),
         A + " -20 [bad hdr length 32 - too long, > 12]"},
    };
    int n = 0;
    for (const auto &c : cases)
        EXPECT_EQ(flat(print_packet(RAW, c.p, c.o)), c.expect + "\n") << "case " << n++;
}

// Without X the acknowledgement subheader is 4 bytes: an Ack of 16 bytes is
// whole, and its 24-bit acknowledgement number prints.
TEST(Dccp, ShortAcknowledgementSubheader)
{
    EXPECT_EQ(flat(print_packet(RAW, hex_bytes(ACK_SHORT), opts().v(2))),
              A + " (CCVal 0, CsCov 0, cksum 0xc180 (correct)) DCCP-Ack (ack=66) seq 77 <nop, timestamp 256, nop>\n");
    EXPECT_EQ(print_packet(RAW, ip4_around(33, "04011389 04000000 0600004d 00000042"), packet_options{}),
              A + " DCCP-Ack (ack=66) \n");
    // A Response without X: 4 bytes of acknowledgement, then the service code.
    EXPECT_EQ(print_packet(RAW, ip4_around(33, "04011389 05000000 0200004d 00000042 00000007"), packet_options{}),
              A + " DCCP-Response (service=7) (ack=66) \n");
    EXPECT_EQ(print_packet(RAW, ip4_around(33, "04011389 05000000 0e00004d 00000042 02000000"), packet_options{}),
              A + " DCCP-Reset (code=aborted) (ack=66) \n");
    // With X it is 8 bytes, and one byte less is a truncated packet.
    EXPECT_EQ(print_packet(RAW, ip4_around(33, "04011389 05000000 07000000 0000004d 0000 000000000042"),
                           packet_options{}),
              A + " DCCP-Ack (ack=66) \n");
    EXPECT_EQ(print_packet(RAW, ip4_around(33, "04011389 05000000 07000000 0000004d 0000 0000000000"),
                           packet_options{}),
              A + " truncated-DCCP-Ack - 1 bytes missing!\n");
}

// The checksum is checked under -v only, not under -K, and only over a
// whole datagram (not over a first fragment).
TEST(Dccp, ChecksumHonoursKAndFragments)
{
    std::vector<uint8_t> bad = hex_bytes(REQUEST);
    bad[26] = 0x12, bad[27] = 0x34;
    EXPECT_EQ(flat(print_packet(RAW, bad, opts().v())),
              A + " (CCVal 0, CsCov 0, cksum 0x1234 (incorrect -> 0xca2b)) DCCP-Request (service=42) \n");
    EXPECT_EQ(flat(print_packet(RAW, bad, opts().v().K())), A + " (CCVal 0, CsCov 0, ) DCCP-Request (service=42) \n");
    // More-fragments set (IP header checksum redone by hand).
    std::vector<uint8_t> frag = bad;
    frag[6] = 0x20;
    frag[10] = 0x46, frag[11] = 0xb2;
    std::string line = print_packet(RAW, frag, opts().v());
    EXPECT_NE(line.find("DCCP (CCVal 0, CsCov 0, ) DCCP-Request (service=42) "), std::string::npos) << line;
    // Not wholly captured: no checksum either.
    line = flat(print_packet(RAW, hex_bytes(DATAACK), opts().v(), hex_bytes(DATAACK).size() - 1));
    EXPECT_NE(line.find("DCCP (CCVal 3, CsCov 1, ) DCCP-DataAck"), std::string::npos) << line;
}

TEST(Dccp, Options)
{
    // Each option after the 20-byte Request header (doff from the size).
    auto request = [](const char *options) {
        std::vector<uint8_t> o = hex_bytes(options);
        std::vector<uint8_t> b = hex_bytes("04011389 00000000 01000000 000003e8 0000002a");
        b[4] = (uint8_t)((20 + o.size()) / 4);
        b.insert(b.end(), o.begin(), o.end());
        return ip4_around(33, b);
    };
    struct {
        const char *options;
        const char *expect;
    } cases[] = {
        {"01020000", "mandatory, slowreceiver, nop, nop"},
        {"22050203 00000000", "change_r allow_short_seqno 3 0, nop, nop, nop"},
        {"21030c00", "confirm_l, nop"},
        // The last feature with a name, and the first past the names.
        {"20040901", "change_l check data checksum 1"},
        {"20040a01", "change_l 1"},
        {"2002 0000", "change_l optlen too short, nop, nop"},
        {"24060102 03040000", "initcookie 0x01020304, nop, nop"},
        {"2b040010", "elapsed_time 16"},
        {"2b060000 01000000", "elapsed_time 256, nop, nop"},
        {"2b050000 01000000", "elapsed_time optlen != 4 or 6, nop, nop, nop"},
        {"2c06aabb ccdd0000", "data_checksum aabbccdd, nop, nop"},
        {"2a080000 00010000", "timestamp_echo"},
        {"80040102", "CCID option 128 258"},
        {"c1060000 00090000", "CCID option 193 9, nop, nop"},
        {"03000000", "Option 3, nop, nop, nop"},
        // The last single-byte type, and the last type below the CCID ones.
        {"1f000000", "Option 31, nop, nop, nop"},
        {"7f030000", "Option 127, nop"},
        {"7f010000", "Option 127 optlen too short"},
        {"25010000", "ndp_count optlen too short"},
        {"2509 0000", "ndp_count optlen goes past header length"},
        {"8009 0000", "CCID option 128 optlen goes past header length"},
    };
    for (const auto &c : cases) {
        std::string line = print_packet(RAW, request(c.options), opts().v(2).K());
        std::string expect = std::string("seq 1000 <") + c.expect + ">\n";
        EXPECT_EQ(line.substr(line.size() < expect.size() ? 0 : line.size() - expect.size()), expect)
            << c.options << ": " << line;
    }
}

TEST(Dccp, TruncationSweep)
{
    for (const char *hex : {REQUEST, ACK_SHORT, DATAACK, RESET}) {
        auto lines = truncation_sweep(RAW, hex_bytes(hex), opts().v(2));
        for (size_t n = 20; n < 32; n++)
            EXPECT_NE(lines[n].find("[Invalid packet|dccp]"), std::string::npos) << n << lines[n];
        EXPECT_EQ(lines.back().find("[|dccp]"), std::string::npos) << lines.back();
    }
}

// A capture that ends between the generic header and the end of the
// acknowledgement subheader: the option list starts where the options
// are, so it holds only the marker, never header bytes read as options.
TEST(Dccp, OptionsCutBeforeTheyStart)
{
    std::vector<uint8_t> p = hex_bytes(DATAACK);
    struct {
        size_t dccp_bytes; // captured bytes of the DCCP packet
        const char *expect;
    } cases[] = {
        {16, "DCCP-DataAck seq 1001 <[|dccp]>\n"},
        {20, "DCCP-DataAck seq 1001 <[|dccp]>\n"},
        {23, "DCCP-DataAck seq 1001 <[|dccp]>\n"},
        {24, "DCCP-DataAck (ack=500) seq 1001 <[|dccp]>\n"},
        {25, "DCCP-DataAck (ack=500) seq 1001 <nop, [|dccp]>\n"},
    };
    for (const auto &c : cases) {
        std::string line = print_packet(RAW, p, opts().v(2), 20 + c.dccp_bytes);
        std::string expect = std::string("DCCP (CCVal 3, CsCov 1, ) ") + c.expect;
        EXPECT_EQ(line.substr(line.size() < expect.size() ? 0 : line.size() - expect.size()), expect)
            << c.dccp_bytes << ": " << line;
    }
}

// Over IPv6 the checksum takes the IPv6 pseudo-header.
TEST(Dccp, Ipv6)
{
    std::vector<uint8_t> p = hex_bytes("600000000018214020010db800000000000000000000000120010db8000000000000000000000002"
                                       "0401138906006fe611000000000003eb00000000000001f6");
    std::string line = print_packet(RAW, p, opts().v());
    EXPECT_NE(line.find("2001:db8::1.1025 > 2001:db8::2.5001: DCCP (CCVal 0, CsCov 0, cksum 0x6fe6 (correct)) "
                        "DCCP-Sync (ack=502) \n"),
              std::string::npos)
        << line;
    p[47] ^= 1;
    line = print_packet(RAW, p, opts().v());
    EXPECT_NE(line.find("cksum 0x6fe7 (incorrect -> 0x6fe6)) DCCP-Sync"), std::string::npos) << line;
}
