// The AH and ESP steps of the IPv4 and IPv6 walks, through the AH and ESP
// printers with an ESP secret: AH then ESP then the protected payload, ESP
// that cannot be decrypted, a padding length larger than the plaintext, and
// an AH header not captured.
#include <gtest/gtest.h>

#include "quillon_printers_core/vectors/ip_security_walk_vectors.h"
#include "printer_support/secrets.h"

namespace {

const char *ANY_SA = "aes-128-cbc:0x0102030405060708090a0b0c0d0e0f10";

std::vector<uint8_t> ip4(uint8_t proto, const char *body)
{
    auto b = hex_bytes(body);
    auto p = hex_bytes("45000000 0007 0000 4000 0000 0a000001 0a000002");
    p[3] = (uint8_t)(20 + b.size());
    p[9] = proto;
    p.insert(p.end(), b.begin(), b.end());
    return p;
}

std::vector<uint8_t> ip6(uint8_t nh, const char *body)
{
    auto b = hex_bytes(body);
    auto p = hex_bytes("60000000 0000 00 40 20010db8000000000000000000000001 20010db8000000000000000000000002");
    p[5] = (uint8_t)b.size();
    p[6] = nh;
    p.insert(p.end(), b.begin(), b.end());
    return p;
}

const std::string A4 = "IP 10.0.0.1 > 10.0.0.2: ";
const std::string A6 = "IP6 2001:db8::1 > 2001:db8::2: ";
const std::string AH = "AH(spi=0x00003001,seq=0x1): ";

} // namespace

TEST(SecurityWalk, AhThenEspThenPayload)
{
    // AH (next 50), ESP (next 253, 10 bytes of padding), 4 payload bytes.
    struct {
        const char *frame;
        std::string expect;
    } cases[] = {
        {WALK4_AH_ESP, A4 + AH + "ESP(spi=0x00004001,seq=0x1), length 40:  ip-proto-253 4\n"},
        {WALK6_AH_ESP, A6 + AH + "ESP(spi=0x00004001,seq=0x1), length 40: ip-proto-253 4\n"},
    };
    for (const auto &c : cases) {
        secret_print r = print_with_secrets(12, hex_bytes(c.frame), ANY_SA);
        EXPECT_EQ(r.text, c.expect);
        EXPECT_EQ(r.warnings, "");
        // Without a secret ESP cannot be decrypted: the walk ends after its
        // header.
        std::string header = c.expect.substr(0, c.expect.find(':', c.expect.find("ESP")));
        EXPECT_EQ(print_with_secrets(12, hex_bytes(c.frame), nullptr).text, header + "\n");
    }
    // AH header not captured: the IPv4 header alone, then only its first
    // byte.
    EXPECT_EQ(print_with_secrets(12, hex_bytes(WALK4_AH_ESP), ANY_SA, {}, 20).text, A4 + "[|AH]\n");
    EXPECT_EQ(print_with_secrets(12, hex_bytes(WALK4_AH_ESP), ANY_SA, {}, 21).text, A4 + "[|AH]\n");
    EXPECT_EQ(print_with_secrets(12, hex_bytes(WALK6_AH_ESP), ANY_SA, {}, 41).text, A6 + "[|AH]\n");
}

TEST(SecurityWalk, EspPaddingLongerThanWhatIsLeft)
{
    // 200 bytes of padding claimed in 16 bytes of plaintext: the walk stops
    // after the ESP header instead of taking a length below zero.
    EXPECT_EQ(print_with_secrets(12, hex_bytes(WALK4_ESP_LONG_PAD), ANY_SA).text,
              A4 + "ESP(spi=0x00004001,seq=0x1), length 40\n");
    EXPECT_EQ(print_with_secrets(12, hex_bytes(WALK6_ESP_LONG_PAD), ANY_SA).text,
              A6 + "ESP(spi=0x00004001,seq=0x1), length 40\n");
    // Padding that is exactly what is left is fine: nothing remains for the
    // payload.
    EXPECT_EQ(print_with_secrets(12, hex_bytes(WALK4_ESP_ALL_PAD), ANY_SA).text,
              A4 + "ESP(spi=0x00004001,seq=0x1), length 40:  ip-proto-253 0\n");
    EXPECT_EQ(print_with_secrets(12, hex_bytes(WALK6_ESP_ALL_PAD), ANY_SA).text,
              A6 + "ESP(spi=0x00004001,seq=0x1), length 40: ip-proto-253 0\n");
}

TEST(ProtocolHandOn, OnlyTheNumbersOfEachVersion)
{
    // ICMPv6 inside IPv4 and ICMP inside IPv6 are not handed to the
    // printers of the other version, whatever the table holds.
    packet_options o;
    EXPECT_EQ(print_packet(12, ip4(58, "41424344"), o), A4 + " ip-proto-58 4\n");
    EXPECT_EQ(print_packet(12, ip6(1, "41424344"), o), A6 + "ip-proto-1 4\n");
    EXPECT_EQ(print_packet(12, ip6(2, "41424344"), o), A6 + "ip-proto-2 4\n");
}
