// DNS and mDNS messages: scapy-made messages at every verbosity, header
// marks and counts, names (pointers, bitstring and extended labels), the
// record data table with data lengths too short for their type, and the
// bounds of a message inside its datagram or TCP segment.
#include <gtest/gtest.h>

#include "quillon_printers_app/dns_builders.h"
#include "quillon_printers_app/vectors/dns_vectors.h"

namespace {

std::string vector_text(const char *hex, int verbose)
{
    return dns_part(print_packet(RAW_IP, hex_bytes(hex), opts().v(verbose).K()));
}

} // namespace

TEST(Dns, ScapyMessagesAtEveryVerbosity)
{
    struct {
        const char *what;
        const char *hex;
        std::string v0, v1, v2, v3;
    } cases[] = {
        {"query", QUERY_A, "4660+ A? www.example.com. (33)", "4660+ A? www.example.com. (33)",
         "4660+ A? www.example.com. (33)", "4660+ A? www.example.com. (33)"},
        {"response with all four sections", RESPONSE_FULL,
         "48879* 2/1/2 CNAME host.example.com., A 93.184.216.34 (125)",
         "48879* 2/1/2 www.example.com. CNAME host.example.com., host.example.com. A 93.184.216.34 "
         "(125)",
         "48879* q: A? www.example.com. 2/1/2 www.example.com. CNAME host.example.com., "
         "host.example.com. A 93.184.216.34 ns: example.com. NS ns1.example.com. ar: "
         "ns1.example.com. AAAA 2001:db8::53, . OPT UDPsize=4096 DO (125)",
         "48879* q: A? www.example.com. 2/1/2 www.example.com. [5m] CNAME host.example.com., "
         "host.example.com. [1h] A 93.184.216.34 ns: example.com. [1d] NS ns1.example.com. ar: "
         "ns1.example.com. [0s] AAAA 2001:db8::53, . OPT UDPsize=4096 DO (125)"},
        {"MX, TXT, SRV and SOA", RESPONSE_RICH,
         "7 4/0/0 MX mail.example.com. 10, TXT \"a\" \"bc\", SRV sip.example.com.:5060 1 2, SOA (152)",
         "7 4/0/0 example.com. MX mail.example.com. 10, example.com. TXT \"a\" \"bc\", "
         "_sip._udp.example.com. SRV sip.example.com.:5060 1 2, example.com. SOA ns1.example.com. "
         "hostmaster.example.com. 2024010101 7200 900 1209600 300 (152)",
         "7 q: ANY? example.com. 4/0/0 example.com. MX mail.example.com. 10, example.com. TXT "
         "\"a\" \"bc\", _sip._udp.example.com. SRV sip.example.com.:5060 1 2, example.com. SOA "
         "ns1.example.com. hostmaster.example.com. 2024010101 7200 900 1209600 300 (152)",
         "7 q: ANY? example.com. 4/0/0 example.com. [1m] MX mail.example.com. 10, example.com. [1m] "
         "TXT \"a\" \"bc\", _sip._udp.example.com. [1m] SRV sip.example.com.:5060 1 2, example.com. "
         "[1m] SOA ns1.example.com. hostmaster.example.com. 2024010101 7200 900 1209600 300 (152)"},
        {"TSIG in the additional section", RESPONSE_TSIG, "9 Refused- 0/0/1 (77)",
         "9 Refused- 0/0/1 (77)",
         "9 Refused- q: AXFR? example.com. 0/0/1 ar: key. TSIG hmac-sha256. fudge=300 maclen=4 "
         "origid=9 error=16 otherlen=0 (77)",
         "9 Refused- q: AXFR? example.com. 0/0/1 ar: key. [0s] TSIG hmac-sha256. fudge=300 maclen=4 "
         "origid=9 error=16 otherlen=0 (77)"},
        {"mDNS questions", MDNS_QUERY,
         "0 [2q] PTR (QU)? _http._tcp.local. A (QM)? printer.local. (53)",
         "0 [2q] PTR (QU)? _http._tcp.local. A (QM)? printer.local. (53)",
         "0 [2q] PTR (QU)? _http._tcp.local. A (QM)? printer.local. (53)",
         "0 [2q] PTR (QU)? _http._tcp.local. A (QM)? printer.local. (53)"},
        {"mDNS answers", MDNS_RESPONSE,
         "0*- [0q] 2/0/0 (Cache flush) A 10.0.0.9, PTR printer._http._tcp.local. (74)",
         "0*- [0q] 2/0/0 printer.local. (Cache flush) A 10.0.0.9, _http._tcp.local. PTR "
         "printer._http._tcp.local. (74)",
         "0*- [0q] 2/0/0 printer.local. (Cache flush) A 10.0.0.9, _http._tcp.local. PTR "
         "printer._http._tcp.local. (74)",
         "0*- [0q] 2/0/0 printer.local. (Cache flush) [2m] A 10.0.0.9, _http._tcp.local. [1h15m] PTR "
         "printer._http._tcp.local. (74)"},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(vector_text(k.hex, 0), k.v0) << k.what;
        EXPECT_EQ(vector_text(k.hex, 1), k.v1) << k.what;
        EXPECT_EQ(vector_text(k.hex, 2), k.v2) << k.what;
        EXPECT_EQ(vector_text(k.hex, 3), k.v3) << k.what;
    }
}

TEST(Dns, QuietKeepsTheUdpLine)
{
    packet_options o;
    o.quiet = 1;
    EXPECT_EQ(print_packet(RAW_IP, hex_bytes(QUERY_A), o),
              "IP 10.0.0.1.40000 > 10.0.0.2.53: UDP, length 33\n");
}

TEST(Dns, HeaderMarksAndCounts)
{
    const bytes_t q = cat({wire_name("a.example"), be16(1), be16(1)});
    const bytes_t answer = cat({{0xc0, 12}, rr_tail(1, 1, 60, {192, 0, 2, 1})});
    struct {
        const char *what;
        bytes_t msg;
        int verbose;
        std::string expect;
    } cases[] = {
        {"query without RD", cat({dns_header(1, 0x0000, 1, 0, 0, 0), q}), 0, "1 A? a.example. (27)"},
        {"query with CD", cat({dns_header(1, 0x0110, 1, 0, 0, 0), q}), 0, "1+% A? a.example. (27)"},
        {"query with response bits", cat({dns_header(1, 0x0583, 1, 0, 0, 0), q}), 0,
         "1+ [b2&3=0x583] A? a.example. (27)"},
        {"query with an answer", cat({dns_header(2, 0x0100, 1, 1, 0, 0), q, answer}), 0,
         "2+ [1a] A? a.example. (43)"},
        {"query with an answer at -vv", cat({dns_header(2, 0x0100, 1, 1, 0, 0), q, answer}), 2,
         "2+ [1a] A? a.example. a.example. A 192.0.2.1 (43)"},
        {"query counts of ns and ar", cat({dns_header(3, 0x0100, 0, 0, 2, 1)}), 0,
         "3+ [0q] [2n] [1au] (12)"},
        {"inverse query, one answer, no question", cat({dns_header(4, 0x0800, 0, 1, 0, 0),
                                                         wire_name(""), rr_tail(1, 1, 0, {1, 2, 3, 4})}),
         2, "4 inv_q . A 1.2.3.4 (27)"},
        {"inverse query with a question", cat({dns_header(4, 0x0800, 1, 0, 0, 0), q}), 0,
         "4 inv_q [1q] [0a] A? a.example. (27)"},
        {"notify", cat({dns_header(5, 0x2000, 1, 0, 0, 0), q}), 0, "5 notify A? a.example. (27)"},
        {"response marks", cat({dns_header(6, 0x8603 | 0x0020, 1, 0, 0, 0), q}), 0,
         "6 NXDomain*-|$ 0/0/0 (27)"},
        {"response opcode and rcode", cat({dns_header(6, 0xa88f, 1, 0, 0, 0), q}), 0,
         "6 update NoChange 0/0/0 (27)"},
        {"response of two questions", cat({dns_header(7, 0x8180, 2, 0, 0, 0), q, q}), 0,
         "7 [2q], 0/0/0 (42)"},
        {"response of two questions at -vv", cat({dns_header(7, 0x8180, 2, 0, 0, 0), q, q}), 2,
         "7 [2q] q: A? a.example., q: A? a.example. 0/0/0 (42)"},
        {"response question cut", cat({dns_header(7, 0x8180, 2, 0, 0, 0), q}), 0, "7 [2q],[|domain]"},
        {"short header", {0, 1, 2}, 0, "[|domain]"},
        {"class and unknown type", cat({dns_header(8, 0x0000, 1, 0, 0, 0), wire_name(""), be16(999),
                                        be16(3)}),
         0, "8 Type999 CHAOS? . (17)"},
        {"unknown class", cat({dns_header(8, 0x0000, 1, 0, 0, 0), wire_name(""), be16(255), be16(7)}),
         0, "8 ANY (Class 7)? . (17)"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(dns_text(k.msg, k.verbose), k.expect) << k.what;
}

// Names as the owner of an A record at -v: pointers, bitstring labels and
// extended label types. The question's name is at offset 12, the owner
// at 27.
TEST(Dns, NamesThroughPointersAndLabels)
{
    const bytes_t q = cat({wire_name("a.example"), be16(1), be16(1)});
    std::string pairs;
    for (int i = 0; i < 32; i++)
        pairs += "5a";
    struct {
        const char *what;
        bytes_t owner;
        std::string name; // then " A 1.2.3.4" and the length, or the cut text
    } cases[] = {
        {"pointer back to the question", {0xc0, 12}, "a.example."},
        {"label then pointer", {1, 'b', 0xc0, 12}, "b.a.example."},
        {"pointer to its own offset", {0xc0, 27}, "<BAD PTR>[|domain]"},
        {"pointer to a later offset", {0xc0, 40}, "<BAD PTR>[|domain]"},
        {"pointer past the message", {0xff, 0xff}, "<BAD PTR>[|domain]"},
        {"root", {0}, "."},
        {"extended label type 2", {0x42, 3}, "<ELT 2>[|domain]"},
        {"bitstring of 12 bits", {0x41, 12, 0xab, 0xcd, 0}, "\\[xabc/12]."},
        {"bitstring of 5 bits", {0x41, 5, 0xff, 0}, "\\[xf8/5]."},
        {"bitstring of 7 bits", {0x41, 7, 0xff, 0}, "\\[xfe/7]."},
        {"bitstring of 256 bits", cat({{0x41, 0}, bytes_t(32, 0x5a), {0}}), "\\[x" + pairs + "/256]."},
        {"bitstring then a label", {0x41, 8, 0x11, 1, 'z', 0}, "\\[x11/8].z."},
    };
    for (const auto &k : cases) {
        bytes_t msg = cat({dns_header(1, 0x8180, 1, 1, 0, 0), q, k.owner, rr_tail(1, 1, 0, {1, 2, 3, 4})});
        std::string want = "1 1/0/0 " + k.name;
        if (want.find("[|domain]") == std::string::npos)
            want += " A 1.2.3.4 (" + std::to_string(msg.size()) + ")";
        EXPECT_EQ(dns_text(msg, 1), want) << k.what;
        // Without -v the owner is stepped over: a pointer ends it whatever
        // its target, an unknown extended type does not.
        std::string plain = dns_text(msg, 0);
        if (k.owner[0] == 0x42)
            EXPECT_EQ(plain, "1 1/0/0[|domain]") << k.what;
        else
            EXPECT_EQ(plain, "1 1/0/0 A 1.2.3.4 (" + std::to_string(msg.size()) + ")") << k.what;
    }

    // A chain of pointers, each further back, is followed to its end: the
    // second CNAME's data "d" points at the first's data (39), "c", which
    // points at the question's name.
    bytes_t back = cat({dns_header(1, 0x8180, 1, 2, 0, 0), q, {0xc0, 12},
                        rr_tail(5, 1, 0, {1, 'c', 0xc0, 12}), {0xc0, 39},
                        rr_tail(5, 1, 0, {1, 'd', 0xc0, 43})});
    EXPECT_EQ(dns_text(back, 1), "1 2/0/0 a.example. CNAME c.a.example., c.a.example. CNAME "
                                 "d.c.a.example. (59)");
    // A pointer to the byte just before the name that holds it: the root
    // name that ends the CNAME's data (a root reached through a pointer
    // prints no ".").
    bytes_t just_before = cat({dns_header(1, 0x8180, 1, 2, 0, 0), q, {0xc0, 12}, rr_tail(5, 1, 0, {0}),
                               {0xc0, 39}, rr_tail(1, 1, 0, {1, 2, 3, 4})});
    EXPECT_EQ(dns_text(just_before, 1), "1 2/0/0 a.example. CNAME .,  A 1.2.3.4 (56)");
    // A bitstring label cut by the capture.
    bytes_t cut = cat({dns_header(1, 0x8180, 1, 1, 0, 0), q, {0x41, 24, 1, 2}});
    EXPECT_EQ(dns_text(cut, 1), "1 1/0/0 \\[x0102.../24][|domain]");
}

// Record data read inside its data length: a field or name that does not
// fit makes the record cut, also when more of the message follows.
TEST(Dns, RecordDataInsideItsLength)
{
    const bytes_t q = cat({wire_name("a.example"), be16(1), be16(1)});
    // The record, then a second one that a read past the data would take.
    const bytes_t next = cat({{0xc0, 12}, rr_tail(1, 1, 0, {9, 9, 9, 9})});
    auto answer = [&](uint16_t type, const bytes_t &data) {
        return cat({dns_header(1, 0x8180, 1, 2, 0, 0), q, {0xc0, 12}, rr_tail(type, 1, 0, data), next});
    };
    const bytes_t in6 = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    struct {
        const char *what;
        uint16_t type;
        bytes_t data;
        std::string expect; // "" : the record prints as "[|domain]" after its type
    } cases[] = {
        {"A of 0 bytes", 1, {}, " A[|domain]"},
        {"A of 4 bytes", 1, {10, 1, 2, 3}, " A 10.1.2.3, A 9.9.9.9"},
        {"AAAA of 8 bytes", 28, bytes_t(in6.begin(), in6.begin() + 8), " AAAA[|domain]"},
        {"AAAA", 28, in6, " AAAA 2001:db8::1, A 9.9.9.9"},
        {"MX of 1 byte", 15, {0}, " MX [|domain]"},
        {"MX name past the data", 15, {0, 5, 4, 'm', 'a'}, " MX ma[|domain]"},
        {"MX", 15, {0, 5, 0xc0, 12}, " MX a.example. 5, A 9.9.9.9"},
        {"SRV of 5 bytes", 33, {0, 1, 0, 2, 0}, " SRV [|domain]"},
        {"SRV", 33, {0, 1, 0, 2, 0, 80, 0}, " SRV .:80 1 2, A 9.9.9.9"},
        {"CNAME label past the data", 5, {3, 'a', 'b'}, " CNAME ab[|domain]"},
        {"CNAME length byte last in the data", 5, {1, 'a', 3}, " CNAME a.[|domain]"},
        {"TXT string past the data", 16, {5, 'a', 'b'}, " TXT \"ab[|domain]"},
        {"TXT two strings", 16, {1, 'a', 2, 'b', 'c'}, " TXT \"a\" \"bc\", A 9.9.9.9"},
        {"TXT empty", 16, {}, " TXT, A 9.9.9.9"},
        {"A6 length 0", 38, cat({{0}, in6}), " A6 0 2001:db8::1, A 9.9.9.9"},
        {"A6 length 64", 38, cat({{64}, bytes_t(in6.begin() + 8, in6.end()), {0xc0, 12}}),
         " A6 64 ::1 a.example., A 9.9.9.9"},
        {"A6 length 1", 38, cat({{1}, in6, {0xc0, 12}}), " A6 1 2001:db8::1 a.example., A 9.9.9.9"},
        {"A6 length 127", 38, {127, 1, 0xc0, 12}, " A6 127 ::1 a.example., A 9.9.9.9"},
        {"A6 length 128", 38, {128, 0xc0, 12}, " A6 a.example., A 9.9.9.9"},
        {"A6 length 129", 38, {129}, " A6 129(bad plen), A 9.9.9.9"},
        {"A6 address past the data", 38, {64, 1, 2, 3}, " A6[|domain]"},
        {"UNSPECA", 104, {'h', 'i', 0x01}, " UNSPECAhi^A, A 9.9.9.9"},
        {"unknown type", 999, {1, 2, 3}, " Type999, A 9.9.9.9"},
        {"SOA without -v", 6, {}, " SOA, A 9.9.9.9"},
    };
    for (const auto &k : cases) {
        bytes_t msg = answer(k.type, k.data);
        std::string want = "1 2/0/0" + k.expect;
        if (want.find("[|domain]") == std::string::npos)
            want += " (" + std::to_string(msg.size()) + ")";
        // The MX, SRV and CNAME names and TXT strings print without -v.
        EXPECT_EQ(dns_text(msg, 0), want) << k.what;
    }

    // SOA and TSIG details (-v) inside their data length.
    // The record is the only answer; the one after it is inside the
    // message but not counted.
    auto v1 = [&](uint16_t type, const bytes_t &data) {
        bytes_t msg = cat({dns_header(1, 0x8180, 1, 1, 0, 0), q, {0xc0, 12}, rr_tail(type, 1, 0, data), next});
        std::string s = dns_text(msg, 1);
        std::string len = " (" + std::to_string(msg.size()) + ")";
        if (s.size() > len.size() && s.compare(s.size() - len.size(), len.size(), len) == 0)
            s.replace(s.size() - len.size(), len.size(), " (len)");
        return s;
    };
    bytes_t soa = cat({{0xc0, 12}, {0xc0, 12}, be32(1), be32(2), be32(3), be32(4), be32(5)});
    EXPECT_EQ(v1(6, soa), "1 1/0/0 a.example. SOA a.example. a.example. 1 2 3 4 5 (len)");
    bytes_t soa_short(soa.begin(), soa.end() - 1);
    EXPECT_EQ(v1(6, soa_short), "1 1/0/0 a.example. SOA a.example. a.example.[|domain]");
    bytes_t tsig = cat({{0}, zeros(6), be16(300), be16(2), {0xaa, 0xbb}, be16(1), be16(0), be16(0)});
    EXPECT_EQ(v1(250, tsig), "1 1/0/0 a.example. TSIG . fudge=300 maclen=2 origid=1 error=0 otherlen=0 (len)");
    bytes_t tsig_short(tsig.begin(), tsig.end() - 2);
    EXPECT_EQ(v1(250, tsig_short),
              "1 1/0/0 a.example. TSIG . fudge=300 maclen=2 origid=1 error=0[|domain]");
    bytes_t tsig_mac_long = cat({{0}, zeros(6), be16(300), be16(40), {0xaa, 0xbb}});
    EXPECT_EQ(v1(250, tsig_mac_long), "1 1/0/0 a.example. TSIG . fudge=300 maclen=40[|domain]");
}

// The message ends where its datagram (or its length prefix) says, not
// where the capture does.
TEST(Dns, MessageBoundedByItsLength)
{
    const bytes_t q = cat({wire_name("a.example"), be16(1), be16(1)});
    const bytes_t rr = cat({{0xc0, 12}, rr_tail(1, 1, 0, {1, 2, 3, 4})});
    // Two answers promised, one in the datagram; the trailer would be the
    // second.
    bytes_t msg = cat({dns_header(1, 0x8180, 1, 2, 0, 0), q, rr});
    EXPECT_EQ(dns_part(print_packet(RAW_IP, udp4(53, 40000, msg, rr), opts().K())),
              "1 2/0/0 A 1.2.3.4[|domain]");
    // A question name that would go on in the trailer is cut.
    bytes_t cut_name = cat({dns_header(1, 0x0100, 1, 0, 0, 0), {5, 'a', 'b'}});
    EXPECT_EQ(dns_part(print_packet(RAW_IP, udp4(40000, 53, cut_name, {'c', 'd', 'e', 0, 0, 1, 0, 1}),
                                    opts().K())),
              "1+[|domain]");

    // DNS over TCP: the first message of a segment, bounded by its prefix;
    // the printed length is the segment's after the prefix. A blank keeps
    // the identifier apart from the TCP length.
    bytes_t second = cat({dns_header(2, 0x8180, 0, 0, 0, 0)});
    bytes_t seg = cat({be16((uint16_t)msg.size()), msg, be16((uint16_t)rr.size()), rr});
    EXPECT_EQ(dns_part(print_packet(RAW_IP, tcp4(53, 40000, seg), opts().K())),
              "Flags [P.], seq 1:64, ack 1, win 512, length 63 1 2/0/0 A 1.2.3.4[|domain]");
    bytes_t whole = cat({dns_header(1, 0x8180, 1, 1, 0, 0), q, rr});
    bytes_t seg2 = cat({be16((uint16_t)whole.size()), whole, be16(12), second});
    EXPECT_EQ(dns_part(print_packet(RAW_IP, tcp4(40000, 53, seg2), opts().K())),
              "Flags [P.], seq 1:60, ack 1, win 512, length 59 1 1/0/0 A 1.2.3.4 (57)");
    // Two bytes or fewer are not handed to the printer.
    std::string two = print_packet(RAW_IP, tcp4(40000, 53, {0, 12}), opts().K());
    EXPECT_EQ(two.find("[|domain]"), std::string::npos) << two;
}

TEST(Dns, TruncationSweepOfAFullResponse)
{
    bytes_t frame = hex_bytes(RESPONSE_FULL);
    const size_t dns_start = 28;
    std::vector<std::string> lines = truncation_sweep(RAW_IP, frame, opts().v(2).K());
    for (size_t n = dns_start; n < frame.size(); n++) {
        std::string s = dns_part(lines[n]);
        EXPECT_NE(s.find("[|domain]"), std::string::npos) << n << ": " << s;
        EXPECT_EQ(s.find("(125)"), std::string::npos) << n << ": " << s;
    }
    EXPECT_EQ(dns_part(lines[frame.size()]).substr(0, 7), "48879* ");
    EXPECT_NE(lines[frame.size()].find("(125)"), std::string::npos);

    // At -v only the answers are printed: a capture cut right after the
    // last answer prints the length.
    const size_t after_answers = dns_start + 12 + 21 + 19 + 16; // header, question, two answers
    EXPECT_EQ(dns_part(print_packet(RAW_IP, frame, opts().v().K(), after_answers)),
              "48879* 2/1/2 www.example.com. CNAME host.example.com., host.example.com. A "
              "93.184.216.34 (125)");
    // An owner name cut by the capture ends the section quietly: with
    // records left, the message is cut.
    EXPECT_EQ(dns_part(print_packet(RAW_IP, frame, opts().K(), after_answers - 15)),
              "48879* 2/1/2 CNAME host.example.com.,[|domain]");
}
