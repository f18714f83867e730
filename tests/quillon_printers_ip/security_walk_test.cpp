// The AH and ESP steps of the IPv4 and IPv6 walks, with stand-in AH and
// ESP printers: an 8-byte AH header whose first byte is the next protocol,
// and an "ESP" header of 4 bytes whose first byte is the next protocol
// (0xff: cannot decrypt) and whose second is the padding length.
#include <gtest/gtest.h>

#include "engine/ip-security.h"
#include "engine/reader.h"
#include "printer_support/packet.h"

namespace {

int test_ah(print_context *ctx, const ip_payload *p, int *, int *)
{
    printer_out out{ctx, "ah_print"};
    if (!ctx_readable(ctx, p->bytes, 8)) {
        out("[|AH]");
        return -1;
    }
    out("AH(test) ");
    return 8;
}

int test_esp(print_context *ctx, const ip_payload *p, int *next, int *padding)
{
    printer_out out{ctx, "esp_print"};
    packet_reader r = reader_of(ctx, p->bytes, p->length);
    uint8_t n, pad;
    if (!rd_u8_at(&r, 0, &n) || !rd_u8_at(&r, 1, &pad) || !rd_has(&r, 4)) {
        out("[|ESP]");
        return -1;
    }
    out("ESP(test) ");
    if (n == 0xff)
        return -1;
    *next = n;
    *padding = pad;
    return 4;
}

// True when the stand-ins are in the table (the real printers are not).
bool stand_ins()
{
    static int state; // 0 unknown, 1 installed, 2 real printers present
    if (state == 0) {
        if (find_ip_security_printer(51) != nullptr || find_ip_security_printer(50) != nullptr) {
            state = 2;
        } else {
            printer_registry scratch;
            add_ip_security_header(&scratch, 51, "test-ah", test_ah);
            add_ip_security_header(&scratch, 50, "test-esp", test_esp);
            state = 1;
        }
    }
    return state == 1;
}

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

} // namespace

TEST(SecurityWalk, AhThenEspThenPayload)
{
    if (!stand_ins())
        GTEST_SKIP() << "real AH/ESP printers are registered";
    packet_options o;
    // AH (next 50), ESP (next 253, 2 bytes of padding), 4 payload bytes, the
    // padding.
    const char *body = "32000000 00000000 fd020000 41424344 0000";
    EXPECT_EQ(print_packet(12, ip4(51, body), o), A4 + "AH(test) ESP(test)  ip-proto-253 4\n");
    EXPECT_EQ(print_packet(12, ip6(51, body), o), A6 + "AH(test) ESP(test) ip-proto-253 4\n");
    // ESP that cannot decrypt ends the walk.
    EXPECT_EQ(print_packet(12, ip4(50, "ff000000 4142"), o), A4 + "ESP(test) \n");
    EXPECT_EQ(print_packet(12, ip6(50, "ff000000 4142"), o), A6 + "ESP(test) \n");
    // AH header not captured.
    EXPECT_EQ(print_packet(12, ip4(51, body), o, 20), A4 + "[|AH]\n");
}

TEST(SecurityWalk, EspPaddingLongerThanWhatIsLeft)
{
    if (!stand_ins())
        GTEST_SKIP() << "real AH/ESP printers are registered";
    // 200 bytes of padding claimed after 4 bytes of payload: the walk stops
    // instead of taking a length below zero.
    packet_options o;
    EXPECT_EQ(print_packet(12, ip4(50, "fdc80000 41424344"), o), A4 + "ESP(test) [|ESP]\n");
    EXPECT_EQ(print_packet(12, ip6(50, "fdc80000 41424344"), o), A6 + "ESP(test) [|ESP]\n");
    // Exactly what is left is fine: nothing remains for the payload.
    EXPECT_EQ(print_packet(12, ip4(50, "fd040000 41424344"), o), A4 + "ESP(test)  ip-proto-253 0\n");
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
