// UDP datagrams printed whole as raw IPv4/IPv6: lengths, checksums, the
// -T decodings (RTP, RTCP, vat and the types that print nothing), the
// vat port and the default length line.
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

TEST(Udp, Lengths)
{
    std::vector<uint8_t> abcd = {'a', 'b', 'c', 'd'};
    packet_options q;
    q.quiet = 1;
    std::vector<uint8_t> six = {0x04, 0x01, 0x07, 0xd0, 0x00, 0x06};
    struct {
        const char *what;
        std::vector<uint8_t> d;
        packet_options o;
        std::string expect;
    } cases[] = {
        {"plain", udp4(1025, 2000, abcd), {}, ADDR + "UDP, length 4\n"},
        {"field above the IP length", udp4(1025, 2000, abcd, 20), {}, ADDR + "UDP, bad length 12 > 4\n"},
        {"field of 8", udp4(1025, 2000, abcd, 8), {}, ADDR + "UDP, length 0\n"},
        {"field below 8", udp4(1025, 2000, abcd, 5), {}, ADDR + "truncated-udplength 5\n"},
        {"IP length below 8", ipv4(17, 0, 1, 2, six), {}, ADDR + "truncated-udp 6\n"},
        {"-q", udp4(1025, 2000, abcd), q, ADDR + "UDP, length 4\n"},
        {"the port's printer", udp4(53, 2000, abcd), {},
         "IP 10.9.0.1.53 > 10.9.0.2.2000: [|domain]\n"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(print_packet(RAW, k.d, k.o), k.expect) << k.what;
}

// Checksums of datagrams built by scapy. IPv4 is checked only from -vv
// (where a zero field means none), IPv6 already at -v; -K checks nothing.
TEST(Udp, Checksums)
{
    const char *good = "4500002000010000401166c80a0100010a010002040107d0000c1b3a61626364";
    const char *bad = "4500002000010000401166c80a0100010a010002040107d0000c123461626364";
    const char *zero = "4500002000010000401166c80a0100010a010002040107d0000c000061626364";
    const char *good6 = "60000000000c114020010db800000000000000000000000120010db8000000000000000000000002"
                        "040107d0000cd3c961626364";
    const std::string ip = "IP (tos 0x0, ttl 64, id 1, offset 0, flags [none], proto UDP (17), length 32)\n"
                           "    10.1.0.1.1025 > 10.1.0.2.2000: ";
    packet_options v1, v2;
    v1.verbose = 1;
    v2.verbose = 2;
    packet_options k = v2;
    k.no_checksum_verify = 1;
    EXPECT_EQ(print_packet(RAW, hex_bytes(good), v1), ip + "UDP, length 4\n");
    EXPECT_EQ(print_packet(RAW, hex_bytes(good), v2), ip + "[udp sum ok] UDP, length 4\n");
    EXPECT_EQ(print_packet(RAW, hex_bytes(bad), v2), ip + "[bad udp cksum 0x1234 -> 0x1b3a!] UDP, length 4\n");
    EXPECT_EQ(print_packet(RAW, hex_bytes(zero), v2), ip + "[no cksum] UDP, length 4\n");
    EXPECT_EQ(print_packet(RAW, hex_bytes(bad), k), ip + "UDP, length 4\n");
    // A source route's one hop (an option of 7 bytes) is the destination
    // the sender summed; a route of 6 bytes holds none, and the header's
    // destination is summed.
    for (const char *routed : {"47000028000100004011d3ae0a0100010a0100028307040a01000900040107d0000c1b3361626364",
                               "47000028000100004011dcaf0a0100010a0100028306040a01000000040107d0000c1b3a61626364"}) {
        std::string line = print_packet(RAW, hex_bytes(routed), v2);
        EXPECT_NE(line.find("10.1.0.1.1025 > 10.1.0.2.2000: [udp sum ok] UDP, length 4\n"), std::string::npos) << line;
    }
    std::string six = print_packet(RAW, hex_bytes(good6), v1);
    EXPECT_NE(six.find("2001:db8::1.1025 > 2001:db8::2.2000: [udp sum ok] UDP, length 4\n"),
              std::string::npos)
        << six;
    // A zero field over IPv6 is summed like any other.
    auto zero6 = hex_bytes(good6);
    zero6[46] = zero6[47] = 0;
    six = print_packet(RAW, zero6, v1);
    EXPECT_NE(six.find(": [bad udp cksum 0x0000 -> 0xd3c9!] UDP, length 4\n"), std::string::npos) << six;
}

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

// Types that print nothing at all for UDP, and -T rpc, whose printers
// come with the RPC printers: without them the datagram ends as unclaimed.
TEST(Udp, SilentAndPendingTypes)
{
    auto d = udp4(1025, 2000, hex_bytes("0000000100000000 61626364"));
    EXPECT_EQ(print_packet(RAW, d, opts().T(PACKET_TYPE_CARP)), "IP \n");
    EXPECT_EQ(print_packet(RAW, d, opts().T(PACKET_TYPE_ZMTP1)), "IP \n");
    EXPECT_EQ(print_packet(RAW, d, opts().T(PACKET_TYPE_RESP)), "IP \n");
    auto shortrpc = udp4(1025, 2000, hex_bytes("00000001"));
    EXPECT_EQ(print_packet(RAW, shortrpc, opts().T(PACKET_TYPE_RPC)), ADDR + " [|udp]\n");
}

TEST(Udp, TruncationSweep)
{
    auto rtp = udp4(1025, 2000, hex_bytes("90e01234 000000a0 deadbeef bede0001 11223344 55667788"));
    auto lines = truncation_sweep(RAW, rtp, opts().T(PACKET_TYPE_RTP).v());
    for (std::string &l : lines)
        l = without_ip_line(l);
    for (size_t n = 20; n < 24; n++)
        EXPECT_EQ(lines[n], "IP 10.9.0.1 > 10.9.0.2:  [|udp]\n") << n;
    for (size_t n = 24; n < 28; n++)
        EXPECT_EQ(lines[n], ADDR + " [|udp]\n") << n;
    for (size_t n = 28; n < rtp.size(); n++)
        EXPECT_NE(lines[n].find(" [|rtp]"), std::string::npos) << n << ": " << lines[n];
    EXPECT_EQ(lines[rtp.size()].find("[|"), std::string::npos);

    auto rtcp = udp4(1025, 2000,
                     hex_bytes("81c8000c 11111111 00000002 80000000 000003e8 0000000a 000007d0"
                               "22222222 05000003 000002bc 00000009 00018000 00004000"));
    lines = truncation_sweep(RAW, rtcp, opts().T(PACKET_TYPE_RTCP).v());
    for (std::string &l : lines)
        l = without_ip_line(l);
    for (size_t n = 29; n < rtcp.size(); n++)
        EXPECT_NE(lines[n].find(" [|rtcp]"), std::string::npos) << n << ": " << lines[n];
    EXPECT_EQ(lines[rtcp.size()].find("[|"), std::string::npos);
}
