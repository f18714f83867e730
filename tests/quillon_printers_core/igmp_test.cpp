// IGMP messages in raw IPv4: every type, the version 3 forms, traceroute,
// the checksum under -v and -K, and truncation.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/packet.h"

namespace {

const int RAW = 12;

const char *V3_QUERY = "45c00028000100000102cf100a000002e00000011180e773ef010203000000020a0101010a010102";
const char *V3_REPORT = "45c00030000100000102cef30a000002e00000162200e8ea0000000201000001ef0102030a01010104000000ef040506";

// An IPv4 header (protocol 2, 10.0.0.2 > 224.0.0.1) in front of an IGMP
// message given as hex; the IP checksum is left 0 (not checked without -v).
std::vector<uint8_t> igmp(const char *message)
{
    std::vector<uint8_t> body = hex_bytes(message);
    std::vector<uint8_t> v = hex_bytes("45000000000100000102 0000 0a000002 e0000001");
    uint16_t total = (uint16_t)(20 + body.size());
    v[2] = (uint8_t)(total >> 8);
    v[3] = (uint8_t)total;
    v.insert(v.end(), body.begin(), body.end());
    return v;
}

// The line without the -v IP header: "IP " and the address line on.
std::string flat(const std::string &line)
{
    size_t nl = line.find("\n    ");
    return nl == std::string::npos ? line : "IP " + line.substr(nl + 5);
}

} // namespace

TEST(Igmp, MessageTypes)
{
    const std::string A = "IP 10.0.0.2 > 224.0.0.1: ";
    struct {
        std::vector<uint8_t> p;
        packet_options o;
        std::string expect;
    } cases[] = {
        {hex_bytes("4500001c000100000102cfdc0a000002e00000011164ee9b00000000"), {}, A + "igmp query v2"},
        {hex_bytes("4500001c000100000102cfdc0a000002e00000011132fdc8ef010203"), {},
         A + "igmp query v2 [max resp time 50] [gaddr 239.1.2.3]"},
        {hex_bytes("4500001c000100000102cfdc0a000002e00000011100eeff00000000"), {}, A + "igmp query v1"},
        {igmp("1100eeff00000000 0000"), {}, A + "igmp query v1 [len 10]"},
        {hex_bytes("4500001c000100000102bed90a000002ef0102031214fce6ef010203"), {},
         "IP 10.0.0.2 > 239.1.2.3: igmp v1 report 239.1.2.3"},
        {hex_bytes("4500001c000100000102bed90a000002ef0102031614f8e6ef010203"), {},
         "IP 10.0.0.2 > 239.1.2.3: igmp v2 report 239.1.2.3"},
        {hex_bytes("4500001c000100000102cfdb0a000002e00000021714f7e6ef010203"), {},
         "IP 10.0.0.2 > 224.0.0.2: igmp leave 239.1.2.3"},
        {hex_bytes("4500001c000100000102cfdc0a000002e00000011164ee9b00000000"), opts().q().v(), A + "igmp"},
        {igmp("4200000000000000"), {}, A + "igmp-66"},
        // DVMRP and PIMv1 travel inside IGMP; a short DVMRP is not handed on.
        {igmp("130000000000"), {}, A + "igmp dvmrp [len 6]"},
    };
    int n = 0;
    for (const auto &c : cases) {
        std::string line = flat(print_packet(RAW, c.p, c.o));
        EXPECT_EQ(line.substr(0, c.expect.size()), c.expect) << "case " << n;
        EXPECT_EQ(line.find('\n'), line.size() - 1) << "case " << n << ": " << line;
        n++;
    }
}

TEST(Igmp, Version3QueriesAndReports)
{
    const std::string A = "IP 10.0.0.2 > 224.0.0.1: ";
    const std::string R = "IP 10.0.0.2 > 224.0.0.22: ";
    struct {
        std::vector<uint8_t> p;
        packet_options o;
        std::string expect;
    } cases[] = {
        // Code 0x80: 128 tenths; two sources counted, listed at -vv.
        {hex_bytes(V3_QUERY), {}, A + "igmp query v3 [max resp time 12.8s] [gaddr 239.1.2.3, 2 source(s)]"},
        {hex_bytes(V3_QUERY), opts().v(2), A + "igmp query v3 [max resp time 12.8s] [gaddr 239.1.2.3 { 10.1.1.1 10.1.1.2 }]"},
        // Code 0xff: 31744 tenths, as a relative time; group 0 ends the text.
        {hex_bytes("45c00020000100000102cf180a000002e000000111ffee000000000000000000"), {},
         A + "igmp query v3 [max resp time 52m54s]"},
        // Code 100 prints no time.
        {igmp("116400000000000000000000"), {}, A + "igmp query v3"},
        {igmp("1100000000000000000000000000"), {}, A + "igmp query v3 [invalid len 14]"},
        {igmp("110000000a0b0c0d0000 0003 01010101"), {},
         A + "igmp query v3 [max resp time 0.0s] [gaddr 10.11.12.13 [invalid number of sources]]"},
        {hex_bytes(V3_REPORT), {}, R + "igmp v3 report, 2 group record(s)"},
        {hex_bytes(V3_REPORT), opts().v(),
         R + "igmp v3 report, 2 group record(s) [gaddr 239.1.2.3 is_in, 1 source(s)] [gaddr 239.4.5.6 to_ex, 0 source(s)]"},
        {hex_bytes(V3_REPORT), opts().v(2),
         R + "igmp v3 report, 2 group record(s) [gaddr 239.1.2.3 is_in { 10.1.1.1 }] [gaddr 239.4.5.6 to_ex { }]"},
        {igmp("22000000 00000003 09000000ef010203"), opts().v(),
         A + "igmp v3 report, 3 group record(s) [gaddr 239.1.2.3  [v3-report-#9], 0 source(s)] [invalid number of groups]"},
        {igmp("22000000 00000001 01000005ef010203"), opts().v(),
         A + "igmp v3 report, 1 group record(s) [gaddr 239.1.2.3 is_in [invalid number of sources 5]"},
        {igmp("22000000 0001"), opts().v(), A + "igmp v3 report [invalid len 6]"},
    };
    int n = 0;
    for (const auto &c : cases) {
        std::string line = flat(print_packet(RAW, c.p, c.o));
        EXPECT_EQ(line.substr(0, c.expect.size()), c.expect) << "case " << n << ": " << line;
        n++;
    }
}

TEST(Igmp, MulticastTraceroute)
{
    const std::string A = "IP 10.0.0.2 > 224.0.0.1: ";
    struct {
        const char *msg;
        std::string expect;
    } cases[] = {
        {"1f000000 00000000 0a010101 0a020202 e0000001 20000007", A + "mtrace 7: 10.1.1.1 to 10.2.2.2 reply-to 224.0.0.1 with-ttl 32"},
        {"1f000000 00000000 0a010101 0a020202 0a030303 20000007", A + "mtrace 7: 10.1.1.1 to 10.2.2.2 reply-to 10.3.3.3"},
        {"1e000000 00000000 0a010101 0a020202 0a030303 20123456", A + "mresp 1193046: 10.1.1.1 to 10.2.2.2 reply-to 10.3.3.3"},
        {"1f000000 00000000 0a010101 0a020202 0a030303", A + "[|igmp]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(print_packet(RAW, igmp(c.msg), packet_options{}), c.expect + "\n");
}

// The checksum is checked under -v on whole messages only, and never
// under -K.
TEST(Igmp, ChecksumHonoursK)
{
    const char *good = "4500001c000100000102cfdc0a000002e00000011132fdc8ef010203";
    std::vector<uint8_t> bad = hex_bytes(good);
    bad[22] = 0x12, bad[23] = 0x34;
    auto has_bad = [](const std::string &s) { return s.find("bad igmp cksum") != std::string::npos; };
    EXPECT_FALSE(has_bad(print_packet(RAW, hex_bytes(good), opts().v())));
    std::string line = print_packet(RAW, bad, opts().v());
    EXPECT_NE(line.find("[gaddr 239.1.2.3] bad igmp cksum 1234!"), std::string::npos) << line;
    EXPECT_FALSE(has_bad(print_packet(RAW, bad, opts())));
    EXPECT_FALSE(has_bad(print_packet(RAW, bad, opts().v().K()))) << "-K";
}

// Every captured length of the longer forms: no read past the capture,
// and a cut inside prints the marker.
TEST(Igmp, TruncationSweep)
{
    for (const char *hex : {V3_QUERY, V3_REPORT}) {
        auto lines = truncation_sweep(RAW, hex_bytes(hex), opts().v(2));
        for (size_t n = 21; n + 1 < lines.size(); n++)
            EXPECT_NE(lines[n].find("[|igmp]"), std::string::npos) << n << ": " << lines[n];
        EXPECT_EQ(lines.back().find("[|igmp]"), std::string::npos) << lines.back();
    }
}
