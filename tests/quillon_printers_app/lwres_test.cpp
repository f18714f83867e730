// The lightweight resolver: each lookup as request and response, the
// header at -v, -vv and -vvv, another version, address families, length
// disagreements, and truncation of each response.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printer_support/builders.h"

namespace {

bytes_t udp4(const bytes_t &payload, const bytes_t &trailer = {})
{
    bytes_t udp = cat({be16(921), be16(921), be16((uint16_t)(8 + payload.size())), be16(0)});
    return cat({ipv4(17, cat({udp, payload})), trailer});
}

// A message: header (length = 28 + body unless given) and body.
bytes_t lwres(uint32_t opcode, bool response, const bytes_t &body, uint16_t version = 0,
              int64_t length = -1)
{
    uint32_t len = length >= 0 ? (uint32_t)length : (uint32_t)(28 + body.size());
    return cat({be32(len), be16(version), be16(response ? 1 : 0), be32(0x1234), be32(opcode), be32(0),
                be32(4096), be16(0), be16(0), body});
}

bytes_t name(const std::string &s) { return cat({be16((uint16_t)s.size()), bytes_t(s.begin(), s.end()), {0}}); }
bytes_t addr4(std::initializer_list<uint8_t> a) { return cat({be32(1), be16(4), bytes_t(a)}); }

const bytes_t FLAGS = be32(0);
const bytes_t ADDR6 = cat({be32(2), be16(16), be16(0x2001), be16(0x0db8), zeros(11), {1}});

std::string lwres_text(const bytes_t &message, int verbose = 0, size_t cut = 0)
{
    bytes_t frame = udp4(message);
    std::string s = print_packet(RAW_IP, frame, opts().v(verbose).K(), frame.size() - cut);
    size_t at = s.find("10.0.0.2.921: ");
    if (at == std::string::npos)
        return "(no head) " + s;
    s = s.substr(at + 14);
    return s.substr(0, s.size() - 1);
}

const bytes_t ADDRS_RESPONSE = lwres(0x10001, true, cat({FLAGS, be16(1), be16(2), name("host.example"),
                                                          name("alias.example"), addr4({192, 0, 2, 7}), ADDR6}));
const bytes_t NAME_RESPONSE = lwres(0x10002, true, cat({FLAGS, be16(1), name("host.example"), name("h2")}));
const bytes_t RDATA_RESPONSE = lwres(0x10003, true, cat({FLAGS, be16(1), be16(16), be32(3600), be16(2), be16(1),
                                                         name("txt.example"), be16(2), {0xab, 0xcd}, be16(1),
                                                         {0xff}, be16(3), {1, 2, 3}}));

} // namespace

TEST(Lwres, LookupsBothWays)
{
    struct {
        const char *what;
        bytes_t m;
        std::string expect;
    } cases[] = {
        {"getaddrsbyname request", lwres(0x10001, false, cat({FLAGS, be32(3), be16(4), {'h', 'o', 's', 't', 0}})),
         " lwres getaddrsbyname? IPv4/6 host"},
        {"getaddrsbyname request, IPv6, more bits", lwres(0x10001, false, cat({FLAGS, be32(6), be16(1), {'h', 0}})),
         " lwres getaddrsbyname? IPv6[0x6] h"},
        {"getaddrsbyname response", ADDRS_RESPONSE,
         " lwres getaddrsbyname 1/2 host.example alias.example 192.0.2.7 2001:db8::1"},
        {"getnamebyaddr request", lwres(0x10002, false, cat({FLAGS, addr4({10, 1, 2, 3})})), " lwres getnamebyaddr? 10.1.2.3"},
        {"getnamebyaddr request of family 3", lwres(0x10002, false, cat({FLAGS, be32(3), be16(2), {0xff, 0x01}})),
         " lwres getnamebyaddr? 3/ff01"},
        {"getnamebyaddr request of a short IPv4 address", lwres(0x10002, false, cat({FLAGS, be32(1), be16(3), {1, 2, 3}})),
         " lwres getnamebyaddr?[|lwres]"},
        {"getnamebyaddr response", NAME_RESPONSE, " lwres getnamebyaddr 1 host.example h2"},
        {"getrdatabyname request", lwres(0x10003, false, cat({FLAGS, be16(3), be16(16), be16(1), {'t', 0}})),
         " lwres getrdatabyname? TXT CHAOS t"},
        {"getrdatabyname request, unknown type and class", lwres(0x10003, false, cat({FLAGS, be16(9), be16(999), be16(0), {0}})),
         " lwres getrdatabyname? Type999 Class9 "},
        {"getrdatabyname response", RDATA_RESPONSE, " lwres getrdatabyname TXT TTL 1h 2/1 txt.exampleabcdff010203"},
        {"noop", lwres(0, false, {}), " lwres noop?"},
        {"noop with a longer length", lwres(0, true, {}, 0, 40), " lwres noop [len: 40 != 28][extra]"},
        {"unnamed opcode", lwres(7, false, zeros(4)), " lwres #0x7?"},
        {"flags beyond the response bit", cat({be32(28), be16(0), be16(0x8001), zeros(20)}), " lwres noop[0x8001]"},
        {"version 1", lwres(0x10001, false, zeros(3), 1), " lwres v1"},
        {"body longer than printed", lwres(0x10002, false, cat({FLAGS, addr4({10, 1, 2, 3}), {9, 9}})),
         " lwres getnamebyaddr? 10.1.2.3[extra]"},
        {"header only", zeros(27), "[|lwres]"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(lwres_text(k.m), k.expect) << k.what;
}

TEST(Lwres, HeaderAtEachVerbosity)
{
    bytes_t m = lwres(0x10002, false, cat({FLAGS, addr4({10, 1, 2, 3})}));
    EXPECT_EQ(lwres_text(m, 1), " lwres v0 getnamebyaddr? 10.1.2.3");
    EXPECT_EQ(lwres_text(m, 2), " lwres v0 getnamebyaddr? (serial:0x1234 result:0x0 recvlen:4096) 10.1.2.3");
    EXPECT_EQ(lwres_text(m, 3), " lwres v0 getnamebyaddr? (serial:0x1234 result:0x0 recvlen:4096 authtype:0x0 "
                                "authlen:0) flags:0x0 10.1.2.3");
    EXPECT_EQ(lwres_text(lwres(0x10001, false, zeros(3), 1), 2), " lwres v1");
}

TEST(Lwres, TruncationOfEachResponse)
{
    for (const bytes_t *m : {&ADDRS_RESPONSE, &NAME_RESPONSE, &RDATA_RESPONSE}) {
        bytes_t frame = udp4(*m);
        std::vector<std::string> lines = truncation_sweep(RAW_IP, frame, opts().K());
        for (size_t n = 28; n < frame.size(); n++)
            EXPECT_NE(lines[n].find("[|lwres]"), std::string::npos) << n << ": " << lines[n];
        EXPECT_EQ(lines[frame.size()].find("[|"), std::string::npos) << lines[frame.size()];
    }
}
