// Media over UDP: vat, RTP and compound RTCP packets.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "segments.h"

namespace {

const std::string ADDR = "IP 10.9.0.1.1025 > 10.9.0.2.2000: ";

// The line with a verbose IP header line taken off: "IP " and the rest.
std::string without_ip_line(const std::string &line)
{
    size_t nl = line.find("\n    ");
    if (line.rfind("IP (", 0) != 0 || nl == std::string::npos)
        return line;
    return "IP " + line.substr(nl + 5);
}

std::string print_typed(const std::vector<uint8_t> &d, const packet_options &o)
{
    return without_ip_line(print_packet(RAW, d, o));
}

} // namespace

TEST(Udp, Vat)
{
    auto vat = hex_bytes("02830005 000003e8 61626364");
    auto vt = hex_bytes("10050000");
    EXPECT_EQ(print_packet(RAW, udp4(1025, 2000, vat), opts().T(PACKET_TYPE_VAT)),
              ADDR + "udp/vat 4 c5 1000* f3 s2\n");
    EXPECT_EQ(print_packet(RAW, udp4(1025, 2000, vt), opts().T(PACKET_TYPE_VAT)), ADDR + "udp/vt 4 5 / 4\n");
    // Port 3456 takes vat only as the destination.
    EXPECT_EQ(print_packet(RAW, udp4(1025, 3456, vat), {}),
              "IP 10.9.0.1.1025 > 10.9.0.2.3456: udp/vat 4 c5 1000* f3 s2\n");
    EXPECT_EQ(print_packet(RAW, udp4(3456, 2000, vat), {}),
              "IP 10.9.0.1.3456 > 10.9.0.2.2000: UDP, length 12\n");
    auto d = udp4(1025, 2000, vat);
    EXPECT_EQ(print_packet(RAW, d, opts().T(PACKET_TYPE_VAT), d.size() - 5), ADDR + " [|vat]\n");
}

TEST(Udp, Rtp)
{
    struct {
        const char *hex;
        int verbose;
        const char *expect;
    } cases[] = {
        {"80601234 000000a0 deadbeef 0102030405060708", 0, "udp/rtp 8 c96  4660 160"},
        {"80601234 000000a0 deadbeef 0102030405060708", 1, "udp/rtp 8 c96  4660 160 3735928559"},
        {"90e01234 000000a0 deadbeef bede0001 11223344 55667788", 1,
         "udp/rtp 12 c96 +* 4660 160 3735928559"},
        {"90e01234 000000a0 deadbeef bede0005 11223344 55667788", 1,
         "udp/rtp 12 c96 +* 4660 160 3735928559 !ext"},
        {"801f0001 000000a0 deadbeef abcd0000", 1, "udp/rtp 4 c31  1 160 3735928559 0xabcd"},
        {"40800001 000000a0 80010000 01020304", 1, "udp/rtpv1 8 c0 + 1 160 2147549184"},
        {"40800001 000000a0 80000000 01020304", 1, "udp/rtpv1 8 c0 + 1 160 2147483648 !opt"},
        {"80601234 000000a0", 1, "udp/rtp -4 c96  4660 160 [|rtp]"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(print_typed(udp4(1025, 2000, hex_bytes(k.hex)), opts().T(PACKET_TYPE_RTP).v(k.verbose)),
                  ADDR + k.expect + "\n")
            << k.hex << " -v " << k.verbose;
}

TEST(Udp, RtcpCompound)
{
    const char *sr = "81c8000c 11111111 00000002 80000000 000003e8 0000000a 000007d0"
                     "22222222 05000003 000002bc 00000009 00018000 00004000";
    const char *sdes = "81ca0001 11111111";
    struct {
        std::string hex;
        int verbose;
        const char *expect;
    } cases[] = {
        {std::string(sr) + sdes, 0, " sr @2.50 1000 10p 2000b 3l 700s 9j @1.50+0.25 sdes 8"},
        {std::string(sr) + sdes, 1,
         " sr 286331153 @2.50 1000 10p 2000b 572662306 3l 700s 9j @1.50+0.25 sdes 8 286331153"},
        {"80c90002 33333333 00000000 80cc0001 44444444 81cb0001 55555555", 0, " rr [12] type-0xcc 8 bye 8"},
        {"82c9000d 55555555 000000010000000200000003000000040001000000020000"
         "000000050000000600000007000000080000000000000000",
         0, " rr c2 2l 3s 4j @1.00+2.00 6l 7s 8j @0.00+0.00"},
        // A length past the datagram ends the walk.
        {std::string("80c90064 33333333") + sdes, 0, " rr [404]"},
        {"81c9000700000001 0000", 0, " rr [|rtcp]"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(print_typed(udp4(1025, 2000, hex_bytes(k.hex.c_str())), opts().T(PACKET_TYPE_RTCP).v(k.verbose)),
                  ADDR + k.expect + "\n")
            << k.hex;
}
