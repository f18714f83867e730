// PGM in raw IPv4 and over UDP with -T pgm: every packet type, the
// options and their length faults, and truncation.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "wrap.h"

namespace {

const int RAW = 12;

// Header: ports 5000 > 6000, type, options byte, zero checksum, GSI
// 010203040506, TSDU length 7; then `rest`.
std::vector<uint8_t> pgm(const char *type_and_options, const char *rest)
{
    std::string s = std::string("13881770 ") + type_and_options + " 0000 010203040506 0007 " + rest;
    return ip4_around(113, s.c_str());
}

// The IP printer prints the addresses first, then PGM its own line.
const std::string A = "IP 10.0.0.1 > 10.0.0.2: 10.0.0.1.5000 > 10.0.0.2.6000: PGM, length 7";
const std::string V = A + " 0x010203040506 ";

} // namespace

TEST(Pgm, PacketTypes)
{
    struct {
        std::vector<uint8_t> p;
        packet_options o;
        std::string expect;
    } cases[] = {
        {pgm("0400", "00000064 0000005a 61626364656667"), {}, A},
        {pgm("0400", "00000064 0000005a 61626364656667"), opts().v(), V + "ODATA trail 90 seq 100 [31]"},
        {pgm("0500", "00000064 0000005a"), opts().v(), V + "RDATA trail 90 seq 100 [24]"},
        {pgm("0000", "00000001 00000002 00000003 0001 0000 0a000009"), opts().v(),
         V + "SPM seq 1 trail 2 lead 3 nla 10.0.0.9 [36]"},
        {pgm("0000", "00000001 00000002 00000003 0002 0000 20010db8000000000000000000000009"), opts().v(),
         V + "SPM seq 1 trail 2 lead 3 nla 2001:db8::9 [48]"},
        {pgm("0000", "00000001 00000002 00000003 0003 0000 0a000009"), opts().v(), V + "[|pgm]"},
        {pgm("0100", "00000005 0002 0000"), opts().v(), V + "POLL seq 5 round 2 [24]"},
        {pgm("0200", "00000005 0002 0000 0001 0000 0a000009 00000010 deadbeef 0000ffff"), opts().v(),
         V + "POLR seq 5 round 2 nla 10.0.0.9 ivl 16 rnd 0xdeadbeef mask 0x0000ffff [44]"},
        {pgm("0800", "00000007 0001 0000 0a000001 0001 0000 e0010203"), opts().v(),
         V + "NAK (10.0.0.1 -> 224.1.2.3), seq 7 [36]"},
        {pgm("0900", "00000007 0001 0000 0a000001 0002 0000 ff020000000000000000000000000001"), opts().v(),
         V + "NNAK (10.0.0.1 -> ff02::1), seq 7 [48]"},
        {pgm("0a00", "00000007 0001 0000 0a000001 0001 0000 e00102"), opts().v(), V + "[|pgm]"},
        {pgm("0b00", "00000008 00000000"), opts().v(), V + "ACK seq 8 [24]"},
        {pgm("0c00", ""), opts().v(), V + "SPMR [16]"},
        {pgm("0d00", ""), opts().v(), V + "UNKNOWN type 0x0d [16]"},
        {ip4_around(113, "1388"), {}, "IP 10.0.0.1 > 10.0.0.2: 10.0.0.1 > 10.0.0.2: [|pgm]"},
        {ip4_around(113, "13881770 0400"), {}, "IP 10.0.0.1 > 10.0.0.2: 10.0.0.1.5000 > 10.0.0.2.6000: [|pgm]"},
    };
    int n = 0;
    for (const auto &c : cases)
        EXPECT_EQ(flat(print_packet(RAW, c.p, c.o)), c.expect + "\n") << "case " << n++;
}

TEST(Pgm, Options)
{
    // An ODATA with the options flag, OPT_LENGTH giving `total`, then the
    // options.
    auto odata = [](const char *options) {
        return pgm("0401", (std::string("00000064 0000005a ") + options).c_str());
    };
    const std::string O = V + "ODATA trail 90 seq 100";
    struct {
        const char *options;
        std::string expect;
    } cases[] = {
        {"0004 0014 01100000 00000001 00000002 00000003", " OPTS LEN 20 FRAG seq 1 off 2 len 3"},
        {"0004 0018 020c0000 00000005 00000006 83080000 00000007", " OPTS LEN 24 NAK LIST 5 6 JOIN 7"},
        {"0004 001c 040c0000 00000001 00000002 850c0000 00000003 00000004",
         " OPTS LEN 28 BACKOFF ivl 1 ivlseq 2 BACKOFF max 3 min 4"},
        {"0004 0010 070c0000 00010000 0a000005", " OPTS LEN 16 REDIRECT 10.0.0.5"},
        {"0004 0014 08080000 00000009 8a080000 0000000a", " OPTS LEN 20 PARITY MAXTGS 9 PARITY ATGS 10"},
        {"0004 001c 0b040000 0c040000 0d040000 0e040000 0f040000 90040000",
         " OPTS LEN 28 NBR_UNREACH PATH_NLA [4] SYN FIN RST CR"},
        {"0004 0014 12100000 00000007 00010000 0a000006", " OPTS LEN 20 PGMCC DATA 7 10.0.0.6"},
        {"0004 0014 13100000 00000007 00010000 0a000006", " OPTS LEN 20 PGMCC FEEDBACK 7 10.0.0.6"},
        {"0004 000c 06040000 86040000", " OPTS LEN 12 OPT_06 [4]  OPT_86 [4] "},
        // The last-option bit ends the walk.
        {"0004 000c 91040000 06040000", " OPTS LEN 12 CRQST"},
        // Length faults end the printer (no " [%u]").
        {"0004 0008 03040000", " OPTS LEN 8[Bad OPT_JOIN option, length 4 != 8]"},
        {"0004 0018 07140000 00020000 20010db8000000000000000000000005",
         " OPTS LEN 24[Bad OPT_REDIRECT option, length 20 != 8 + address size]"},
        {"0004 0008 07040000", " OPTS LEN 8[Bad OPT_REDIRECT option, length 4 < 8]"},
        {"0004 0010 070c0000 00030000 0a000005", " OPTS LEN 16[|pgm]"},
        {"0004 0010 12080000 00000000", " OPTS LEN 16[Bad OPT_PGMCC_DATA option, length 8 < 12]"},
        {"0004 000c 13080000 00000000", " OPTS LEN 12[Bad PGM_OPT_PGMCC_FEEDBACK option, length 8 < 12]"},
        {"0004 000c 02060000 00000000", " OPTS LEN 12[Option length not a multiple of 4]"},
        {"0004 0006 0000", " OPTS LEN 6[Total option length leaves no room for final option]"},
        {"0004 000c 03100000 00000000", " OPTS LEN 12[Total option length leaves no room for final option]"},
        {"0104 000c", "[First option bad, should be PGM_OPT_LENGTH, is 1]"},
        {"0005 000c", "[Bad OPT_LENGTH option, length 5 != 4]"},
        {"0004 0003", "[Bad total option length 3 < 4]"},
        {"0004", "[|OPT]"},
        {"0004 0014 01100000", " OPTS LEN 20 [|OPT]"},
        // A short option leaves the walk, and the length still prints.
        {"0004 0008 03020000", " OPTS LEN 8[Bad option, length 2 < 4] [32]"},
    };
    for (const auto &c : cases) {
        std::string line = flat(print_packet(RAW, odata(c.options), opts().v()));
        std::string expect = O + c.expect;
        EXPECT_EQ(line.substr(0, expect.size()), expect) << c.options << ": " << line;
        bool ends = c.expect.find("[|") != std::string::npos || c.expect.back() == ']';
        if (ends && c.expect.find("[32]") == std::string::npos && c.expect.find("OPT_86") == std::string::npos) {
            EXPECT_EQ(line, expect + "\n") << c.options;
        }
    }
}

// -T pgm takes PGM out of UDP: the ports stand alone after the UDP
// address line.
TEST(Pgm, OverUdp)
{
    std::string s = "0401 1389 0010 0000 13881770 0400 0000 010203040506 0007 00000064 0000005a";
    std::vector<uint8_t> p = ip4_around(17, s.c_str());
    packet_options o;
    o.packet_type = PACKET_TYPE_PGM;
    std::string line = print_packet(RAW, p, o);
    EXPECT_NE(line.find("5000 > 6000: PGM, length 7\n"), std::string::npos) << line;
    EXPECT_EQ(line.find("10.0.0.2.6000"), std::string::npos) << line;
}

TEST(Pgm, TruncationSweep)
{
    for (auto p : {pgm("0201", "00000005 0002 0000 0001 0000 0a000009 00000010 deadbeef 0000ffff 0004 000c 83080000 00000007"),
                   pgm("0801", "00000007 0001 0000 0a000001 0002 0000 ff020000000000000000000000000001 0004 0014 01100000 00000001 00000002 00000003")}) {
        auto lines = truncation_sweep(RAW, p, opts().v(2));
        for (size_t n = 22; n + 1 < lines.size(); n++)
            EXPECT_NE(lines[n].find("[|"), std::string::npos) << n << ": " << lines[n];
        EXPECT_EQ(lines.back().find("[|"), std::string::npos) << lines.back();
    }
}

// Over IPv6 the next-header byte says PGM: addresses and ports together.
TEST(Pgm, Ipv6)
{
    std::vector<uint8_t> p = hex_bytes("60000000 0018 7140 20010db8000000000000000000000001 20010db8000000000000000000000002"
                                       "13881770 0400 0000 010203040506 0007 00000064 0000005a");
    packet_options o;
    o.verbose = 1;
    std::string line = print_packet(RAW, p, o);
    EXPECT_NE(line.find("2001:db8::1.5000 > 2001:db8::2.6000: PGM, length 7 0x010203040506 ODATA trail 90 seq 100 [24]\n"),
              std::string::npos)
        << line;
}
