// GRE: both versions with each optional field, source routes, the hand-off
// by protocol type, -e and -v, and short captures and lengths.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "quillon_printers_app/vectors/gre_pptp_l2tp_vectors.h"

namespace {

const int RAW = 12;
const std::string A4 = "IP 10.0.0.1 > 10.0.0.2: ";
const std::string ECHO = "IP 192.168.1.1 > 192.168.2.1: ICMP echo request, id 7, seq 1, length 8";

// An IPv4 datagram 10.0.0.1 > 10.0.0.2 of protocol 47 holding `gre`.
std::vector<uint8_t> gre4(const char *gre)
{
    auto b = hex_bytes(gre);
    auto p = hex_bytes("45000000 0001 0000 402f 0000 0a000001 0a000002");
    p[3] = (uint8_t)(20 + b.size());
    p.insert(p.end(), b.begin(), b.end());
    return p;
}

} // namespace

TEST(Gre, EachVersionAndField)
{
    struct {
        const char *frame;
        std::string plain, verbose_link;
    } cases[] = {
        {GRE_KEY, A4 + "GREv0, key=0x1234, length 36: " + ECHO + "\n",
         "ip: (tos 0x0, ttl 64, id 1, offset 0, flags [none], proto GRE (47), length 56)\n"
         "    10.0.0.1 > 10.0.0.2: GREv0, Flags [key present], key=0x1234, proto IPv4 (0x0800), "
         "length 36\n\t(tos 0x0, ttl 64, id 2, offset 0, flags [none], proto ICMP (1), length 28)\n"
         "    192.168.1.1 > 192.168.2.1: ICMP echo request, id 7, seq 1, length 8\n"},
        // The checksum only with -v, the offset always; an IPv4 route with
        // the second address current, an AS route with the first.
        {GRE_ALL,
         A4 + "GREv0, off 0x10, key=0x1234, seq 77, (rtaf=ip 10.1.1.1 *10.2.2.2), (rtaf=asn *64 c8), "
              "length 68: " + ECHO + "\n",
         "ip: (tos 0x0, ttl 64, id 1, offset 0, flags [none], proto GRE (47), length 88)\n"
         "    10.0.0.1 > 10.0.0.2: GREv0, Flags [checksum present, routing present, key present, "
         "sequence# present], sum 0xbeef, off 0x10, key=0x1234, seq 77, (rtaf=ip 10.1.1.1 "
         "*10.2.2.2), (rtaf=asn *64 c8), proto IPv4 (0x0800), length 68\n"
         "\t(tos 0x0, ttl 64, id 2, offset 0, flags [none], proto ICMP (1), length 28)\n"
         "    192.168.1.1 > 192.168.2.1: ICMP echo request, id 7, seq 1, length 8\n"},
        {GRE_V1_DATA, A4 + "GREv1, call 77, seq 5, ack 4, length 48: " + ECHO + "\n",
         "ip: (tos 0x0, ttl 64, id 1, offset 0, flags [none], proto GRE (47), length 68)\n"
         "    10.0.0.1 > 10.0.0.2: GREv1, Flags [key present, sequence# present, ack present], "
         "call 77, seq 5, ack 4, proto PPP (0x880b), length 48\n"
         "\tIP (0x0021), length 32: (tos 0x0, ttl 64, id 2, offset 0, flags [none], proto ICMP "
         "(1), length 28)\n"
         "    192.168.1.1 > 192.168.2.1: ICMP echo request, id 7, seq 1, length 8\n"},
        // Without a sequence number: no separator and no payload.
        {GRE_V1_ACK, A4 + "GREv1, call 77, ack 9, no-payload, length 12\n",
         "ip: (tos 0x0, ttl 64, id 1, offset 0, flags [none], proto GRE (47), length 32)\n"
         "    10.0.0.1 > 10.0.0.2: GREv1, Flags [key present, ack present], call 77, ack 9, "
         "no-payload, proto PPP (0x880b), length 12\n"},
        {GRE6_ETHER, "IP6 2001:db8::1 > 2001:db8::2: GREv0, length 46: " + ECHO + "\n",
         "ip: (hlim 64, next-header GRE (47) payload length: 46) 2001:db8::1 > 2001:db8::2: "
         "GREv0, Flags [none], proto TEB (0x6558), length 46\n"
         "\t02:00:00:00:00:01 > 02:00:00:00:00:02, ethertype IPv4 (0x0800), length 42: (tos 0x0, "
         "ttl 64, id 2, offset 0, flags [none], proto ICMP (1), length 28)\n"
         "    192.168.1.1 > 192.168.2.1: ICMP echo request, id 7, seq 1, length 8\n"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(print_packet(RAW, hex_bytes(c.frame), opts()), c.plain);
        EXPECT_EQ(print_packet(RAW, hex_bytes(c.frame), opts().e().v()), c.verbose_link);
    }
}

TEST(Gre, OddHeaders)
{
    struct {
        const char *gre;
        std::string expect;
    } cases[] = {
        {"0002 0800", "GREv2 ERROR: unknown-version"},
        {"0000 1234 41424344", "GREv0, length 8: gre-proto-0x1234"},
        {"2001 0800 00000001", "GREv1, call 1, no-payload, length 8"},
        {"3001 1234 00000001 00000002 41", "GREv1, call 1, seq 2, length 13: gre-proto-0x1234"},
        // Routing without the checksum flag still has the offset; a family
        // 0 entry with a length is named by number and skipped.
        {"4000 1234 0000 0002 0000 0002 4142 0000 0000", "GREv0, off 0x2, (rtaf=0x0), length 18: gre-proto-0x1234"},
        // Misaligned or misplaced entries, then the walk goes on.
        {"4000 1234 0000 0000 0800 0204 0a000001 0800 0006 0a000001 0a00 0800 0808 0a000001 0a000002 0000 0000",
         "GREv0, off 0x0, (rtaf=ip, badoffset=2), (rtaf=ip, badlength=6), (rtaf=ip, badoff/len=8/8), "
         "length 42: gre-proto-0x1234"},
        // A route list without its end entry.
        {"4000 1234 0000 0000 0800 0004 0a000001", "GREv0, off 0x0, (rtaf=ip *10.0.0.1)[|gre]"},
        // An entry longer than the datagram.
        {"4000 1234 0000 0000 fffe 0008 0001", "GREv0, off 0x0, (rtaf=asn *1)[|gre]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(print_packet(RAW, gre4(c.gre), opts()), A4 + c.expect + "\n") << c.gre;
}

TEST(Gre, ShortLengthsAndCaptures)
{
    // Version 1 whose length ends before the acknowledgment number: "[|gre]"
    // instead of a remaining length below zero handed to PPP.
    std::vector<uint8_t> v1 = hex_bytes(GRE_V1_DATA);
    v1[3] = 20 + 12;
    EXPECT_EQ(print_packet(RAW, v1, opts()), A4 + "GREv1, call 77, seq 5[|gre]\n");
    v1[3] = 20 + 10;
    EXPECT_EQ(print_packet(RAW, v1, opts()), A4 + "GREv1, call 77[|gre]\n");
    // Version 0 whose key lies past the length.
    std::vector<uint8_t> v0 = hex_bytes(GRE_KEY);
    v0[3] = 20 + 6;
    EXPECT_EQ(print_packet(RAW, v0, opts()), A4 + "GREv0[|gre]\n");
    // One byte captured.
    EXPECT_EQ(print_packet(RAW, hex_bytes(GRE_KEY), opts(), 21), A4 + "[|gre]\n");

    // Every cut of the headers ends in a marker, and nothing reads past the
    // capture.
    for (const char *v : {GRE_ALL, GRE_V1_DATA}) {
        for (int verbose : {0, 1}) {
            std::vector<uint8_t> f = hex_bytes(v);
            std::vector<std::string> lines = truncation_sweep(RAW, f, opts().v(verbose));
            size_t header_end = std::string(v) == GRE_ALL ? 20 + 40 : 20 + 16;
            for (size_t n = 21; n < header_end; n++)
                EXPECT_NE(lines[n].find("[|gre]"), std::string::npos) << n << " " << lines[n];
        }
    }
}

TEST(Gre, GreInGreStopsAtTheNestingLimit)
{
    // 40 levels of IPv4 and GRE around an ICMP echo: the IP printers'
    // guard ends the line with its marker instead of running the stack out.
    std::vector<uint8_t> f = hex_bytes("4500001c000200004001f68cc0a80101c0a802010800f7f700070001");
    for (int i = 0; i < 40; i++) {
        std::vector<uint8_t> outer = gre4("0000 0800");
        size_t total = outer.size() + f.size();
        outer[2] = (uint8_t)(total >> 8);
        outer[3] = (uint8_t)total;
        outer.insert(outer.end(), f.begin(), f.end());
        f = outer;
    }
    std::string s = print_packet(RAW, f, opts());
    EXPECT_NE(s.find("[|nesting too deep]"), std::string::npos) << s;
    EXPECT_EQ(s.find("ICMP"), std::string::npos);
    EXPECT_NE(s.find(A4 + "GREv0, length "), std::string::npos);
}
