// AH, IPComp and the enc link type.
#include <gtest/gtest.h>

#include "printer_support/packet.h"
#include "printer_support/sweep.h"
#include "quillon_printers_security/vectors/esp_ah_vectors.h"

namespace {

const int RAW = 12;
const int ENC = 109;

// IPv4 UDP 10.0.0.1.7 > 10.0.0.2.9 with no data, and its IPv6 form.
const char *IP4_UDP = "45000024 00010000 4011 0000 0a000001 0a000002 0007 0009 0010 0000 0102030405060708";
const char *IP6_UDP = "60000000 0008 1140 20010db8000000000000000000000001 20010db8000000000000000000000002 0007 0009 0008 0000";

std::vector<uint8_t> enc(const char *family_le, const char *flags_le, const char *packet)
{
    std::string s = std::string(family_le) + " 0000abcd " + flags_le + " " + packet;
    return hex_bytes(s.c_str());
}

} // namespace

TEST(Ah, Headers)
{
    packet_options v;
    v.verbose = 1;
    EXPECT_EQ(print_packet(RAW, hex_bytes(AH_SHA1), {}),
              "IP 10.0.0.1 > 10.0.0.2: AH(spi=0x00003001,seq=0x1): ICMP echo request, id 9, seq 2, length 8\n");
    std::string line = print_packet(RAW, hex_bytes(AH_SHA1), v);
    EXPECT_NE(line.find("AH(spi=0x00003001,sumlen=16,seq=0x1): ICMP echo request"), std::string::npos)
        << line;
    EXPECT_EQ(print_packet(RAW, hex_bytes(AH6_SHA1), {}),
              "IP6 2001:db8::1 > 2001:db8::2: AH(spi=0x00003002,seq=0x1): 7 > 9: UDP, length 0\n");

    // Cut inside the ICV, inside the sequence number, inside the SPI.
    std::vector<uint8_t> f = hex_bytes(AH_SHA1);
    EXPECT_EQ(print_packet(RAW, f, {}, 20 + 20),
              "IP 10.0.0.1 > 10.0.0.2: AH(spi=0x00003001,seq=0x1[truncated]):\n");
    // The header and its ICV captured to their last byte, and one short.
    EXPECT_EQ(print_packet(RAW, f, {}, 20 + 24),
              "IP 10.0.0.1 > 10.0.0.2: AH(spi=0x00003001,seq=0x1): [|icmp]\n");
    EXPECT_EQ(print_packet(RAW, f, {}, 20 + 23),
              "IP 10.0.0.1 > 10.0.0.2: AH(spi=0x00003001,seq=0x1[truncated]):\n");
    EXPECT_EQ(print_packet(RAW, f, {}, 20 + 10), "IP 10.0.0.1 > 10.0.0.2: AH(spi=0x00003001[|AH]\n");
    EXPECT_EQ(print_packet(RAW, f, {}, 20 + 6), "IP 10.0.0.1 > 10.0.0.2: [|AH]\n");
    sweep_rule r;
    r.markers = {"[|", "[truncated]"};
    expect_sweep(RAW, f, v, r);
    expect_sweep(RAW, hex_bytes(AH6_SHA1), v, r);
}

TEST(IpComp, Header)
{
    std::vector<uint8_t> f = hex_bytes("45000020 00010000 406c 0000 0a000001 0a000002 04001234 78da0102 03040506");
    EXPECT_EQ(print_packet(RAW, f, {}), "IP 10.0.0.1 > 10.0.0.2: IPComp(cpi=0x1234)\n");
    EXPECT_EQ(print_packet(RAW, f, {}, 23), "IP 10.0.0.1 > 10.0.0.2: [|IPCOMP]\n");
    expect_sweep(RAW, f, {});
}

TEST(Enc, FlagsAndFamilies)
{
    const std::string ip4 = "IP 10.0.0.1.7 > 10.0.0.2.9: UDP, length 8\n";
    const std::string ip6 = "IP6 2001:db8::1.7 > 2001:db8::2.9: UDP, length 0\n";
    struct {
        const char *family, *flags, *packet;
        std::string expect;
    } cases[] = {
        {"02000000", "00000000", IP4_UDP, "(unprotected): SPI 0x0000abcd: " + ip4},
        {"02000000", "00080000", IP4_UDP, "(authentic): SPI 0x0000abcd: " + ip4},
        {"02000000", "00040000", IP4_UDP, "(confidential): SPI 0x0000abcd: " + ip4},
        {"02000000", "000c0000", IP4_UDP, "(authentic,confidential): SPI 0x0000abcd: " + ip4},
        {"02000000", "01000000", IP4_UDP, "(SPI 0x0000abcd: " + ip4},
        {"02000000", "01080000", IP4_UDP, "(authentic,SPI 0x0000abcd: " + ip4},
        // IPv6 by each of its BSD family numbers; 23 is IPX.
        {"18000000", "00000000", IP6_UDP, "(unprotected): SPI 0x0000abcd: " + ip6},
        {"1c000000", "00000000", IP6_UDP, "(unprotected): SPI 0x0000abcd: " + ip6},
        {"1e000000", "00000000", IP6_UDP, "(unprotected): SPI 0x0000abcd: " + ip6},
        {"17000000", "00000000", IP6_UDP, "(unprotected): SPI 0x0000abcd: \n"},
        {"07000000", "00000000", IP4_UDP, "(unprotected): SPI 0x0000abcd: \n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(print_packet(ENC, enc(c.family, c.flags, c.packet), {}), c.expect) << c.family << c.flags;

    std::vector<uint8_t> f = enc("02000000", "000c0000", IP4_UDP);
    EXPECT_EQ(print_packet(ENC, f, {}, 11), "[|enc]\n");
    expect_sweep(ENC, f, {});
}
