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
