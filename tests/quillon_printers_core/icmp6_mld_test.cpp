// ICMPv6 multicast listener (v1 and v2), node information and router
// renumbering messages, printed whole as raw IPv6.
#include <gtest/gtest.h>

#include "printer_support/builders.h"
#include "printers/core/icmp6.h"
#include "printers/core/icmp6-mld.h"
#include "quillon_printers_core/icmp6_support.h"

using namespace icmp6t;

namespace {

const bytes_t DB8_1 = cat({be16(0x2001), be16(0x0db8), zeros(11), {1}});
const bytes_t DB8_2 = cat({be16(0x2001), be16(0x0db8), zeros(11), {2}});
const bytes_t GROUP = ipv6_addr({0xfb}, 0xff02);

// An MLDv2 query: max response code, group, S/QRV byte, QQIC, sources.
bytes_t mldv2_query(uint16_t code, uint8_t sqrv, uint8_t qqic, std::vector<bytes_t> sources)
{
    bytes_t m = cat({be16(code), zeros(2), GROUP, {sqrv, qqic}, be16((uint16_t)sources.size())});
    for (auto &s : sources)
        m = cat({m, s});
    return icmp6(130, 0, m);
}

bytes_t record(uint8_t type, std::vector<bytes_t> sources, uint8_t aux = 0)
{
    bytes_t r = cat({{type, aux}, be16((uint16_t)sources.size()), GROUP});
    for (auto &s : sources)
        r = cat({r, s});
    return r;
}

// Node information message: type 139 or 140, code, query type, flags,
// nonce 1..8, data.
bytes_t nodeinfo(uint8_t type, uint8_t code, uint16_t qtype, uint16_t flags, const bytes_t &data)
{
    return icmp6(type, code, cat({be16(qtype), be16(flags), {1, 2, 3, 4, 5, 6, 7, 8}, data}));
}

} // namespace

TEST(Mld, VersionOneAndTwo)
{
    bytes_t v1_query = icmp6(130, 0, cat({be16(1000), zeros(2), GROUP}));
    bytes_t v1_report = icmp6(131, 0, cat({zeros(4), GROUP}));
    bytes_t v1_done = icmp6(132, 0, cat({zeros(4), GROUP}));
    bytes_t odd = icmp6(130, 0, cat({be16(1000), zeros(2), GROUP, {0, 0}}));
    bytes_t q = mldv2_query(0x8000, 0x0a, 0x80, {DB8_1, DB8_2});
    bytes_t q_small = mldv2_query(100, 0x00, 125, {});
    bytes_t q_bad = icmp6(130, 0, cat({be16(100), zeros(2), GROUP, {0, 0}, be16(3), DB8_1}));
    bytes_t q_short = icmp6(130, 0, cat({be16(100), zeros(2), GROUP, {0, 0}, be16(2), DB8_1,
                                         bytes_t(DB8_2.begin(), DB8_2.end() - 1)}));
    bytes_t report = icmp6(143, 0, cat({zeros(2), be16(2), record(4, {}), record(1, {DB8_1}, 1)}));
    bytes_t report_type9 = icmp6(143, 0, cat({zeros(2), be16(1), record(9, {})}));
    bytes_t report_short = icmp6(143, 0, cat({zeros(2), be16(2), record(4, {})}));
    bytes_t report_srcs = icmp6(143, 0, cat({zeros(2), be16(1), record(5, {DB8_1, DB8_2})}));
    bytes_t report_bad_srcs = icmp6(143, 0, cat({zeros(2), be16(1), {5, 0}, be16(2), GROUP, DB8_1}));
    struct {
        const char *what;
        const bytes_t &pkt;
        packet_options o;
        std::string expect;
    } cases[] = {
        {"v1 query", v1_query, opts(),
         "ICMP6, multicast listener querymax resp delay: 1000 addr: ff02::fb, length 24"},
        {"v1 report", v1_report, opts(),
         "ICMP6, multicast listener reportmax resp delay: 0 addr: ff02::fb, length 24"},
        {"v1 done, -v", v1_done, opts().v(),
         "ICMP6, multicast listener donemax resp delay: 0 addr: ff02::fb"},
        {"query of 26 bytes", odd, opts(),
         "ICMP6, multicast listener query unknown-version (len 26) , length 26"},
        {"v2 query", q, opts(),
         "ICMP6, multicast listener query v2 [gaddr ff02::fb, 2 source(s)], length 60"},
        {"v2 query, -v", q, opts().v(),
         "ICMP6, multicast listener query v2 [max resp delay=32768] [gaddr ff02::fb sflag "
         "robustness=2 qqi=128, 2 source(s)]"},
        {"v2 query, -vv", q, opts().v(2),
         "ICMP6, multicast listener query v2 [max resp delay=32768] [gaddr ff02::fb sflag "
         "robustness=2 qqi=128 { 2001:db8::1 2001:db8::2 }]"},
        {"v2 query, small codes", q_small, opts().v(),
         "ICMP6, multicast listener query v2 [max resp delay=100] [gaddr ff02::fb qqi=125]"},
        {"v2 query, sources past the length", q_bad, opts().v(),
         "ICMP6, multicast listener query v2 [max resp delay=100] [gaddr ff02::fb qqi=0 "
         "[invalid number of sources]]"},
        {"v2 query, the last source one byte short", q_short, opts().v(),
         "ICMP6, multicast listener query v2 [max resp delay=100] [gaddr ff02::fb qqi=0 "
         "[invalid number of sources]]"},
        {"v2 report", report, opts(), "ICMP6, multicast listener report v2, 2 group record(s), length 64"},
        {"v2 report, -v", report, opts().v(),
         "ICMP6, multicast listener report v2, 2 group record(s) [gaddr ff02::fb to_ex, 0 source(s)]"
         " [gaddr ff02::fb is_in, 1 source(s)]"},
        {"v2 report, -vv", report_srcs, opts().v(2),
         "ICMP6, multicast listener report v2, 1 group record(s) [gaddr ff02::fb allow { 2001:db8::1 "
         "2001:db8::2 }]"},
        {"v2 report, unknown record type", report_type9, opts().v(),
         "ICMP6, multicast listener report v2, 1 group record(s) [gaddr ff02::fb  [v2-report-#9], 0 "
         "source(s)]"},
        {"v2 report, fewer records than counted", report_short, opts().v(),
         "ICMP6, multicast listener report v2, 2 group record(s) [gaddr ff02::fb to_ex, 0 source(s)] "
         "[invalid number of groups]"},
        {"v2 report, fewer sources than counted", report_bad_srcs, opts().v(),
         "ICMP6, multicast listener report v2, 1 group record(s) [gaddr ff02::fb allow [invalid "
         "number of sources 2]"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(body6(k.pkt, k.o), k.expect + "\n") << k.what;

    // A short v1 message prints nothing of its body.
    EXPECT_EQ(body6(v1_report, opts(), 40 + 23), "ICMP6, multicast listener report, length 24\n");
    // Truncated v2 fields end with the marker.
    EXPECT_EQ(body6(q, opts().v(), 40 + 27),
              "ICMP6, multicast listener query v2 [max resp delay=32768] [gaddr ff02::fb sflag "
              "robustness=2 qqi=128[|icmp6]\n");
    EXPECT_EQ(body6(q, opts().v(2), 40 + 50),
              "ICMP6, multicast listener query v2 [max resp delay=32768] [gaddr ff02::fb sflag "
              "robustness=2 qqi=128 { 2001:db8::1[|icmp6]\n");
    EXPECT_EQ(body6(report, opts().v(), 40 + 30),
              "ICMP6, multicast listener report v2, 2 group record(s) [gaddr ff02::fb to_ex, 0 "
              "source(s)][|icmp6]\n");
}

TEST(NodeInformation, Queries)
{
    bytes_t ten = {10, 0, 0, 3};
    bytes_t name = {3, 'w', 'w', 'w', 7, 'e', 'x', 'a', 'm', 'p', 'l', 'e', 3, 'c', 'o', 'm', 0};
    bytes_t draft = {4, 'h', 'o', 's', 't'};
    struct {
        const char *what;
        bytes_t pkt;
        packet_options o;
        std::string expect;
    } cases[] = {
        {"who are you", icmp6(139, 0, zeros(8)), opts(), "ICMP6, who-are-you request who-are-you request, length 12"},
        // Query type and flags are big-endian: 3 with every address flag.
        {"node addresses of an IPv6 subject", nodeinfo(139, 0, 3, 0x007e, DB8_2), opts(),
         "ICMP6, who-are-you request node information query (node addresses [aGSLCA], "
         "subject=2001:db8::2), length 32"},
        {"node addresses, one flag", nodeinfo(139, 0, 3, 0x0008, DB8_2), opts(),
         "ICMP6, who-are-you request node information query (node addresses [L], "
         "subject=2001:db8::2), length 32"},
        {"DNS name of an IPv4 subject", nodeinfo(139, 2, 2, 0, ten), opts(),
         "ICMP6, who-are-you request node information query (DNS name, subject=10.0.0.3), length 20"},
        {"DNS name subject", nodeinfo(139, 1, 2, 0, name), opts(),
         "ICMP6, who-are-you request node information query (DNS name, subject=DNS name, "
         "\"www.example.com.\"), length 33"},
        {"DNS name subject, draft form, -v", nodeinfo(139, 1, 2, 0, draft), opts().v(),
         "ICMP6, who-are-you request node information query (DNS name, subject=DNS name, 03 draft, "
         "\"host\")"},
        {"16 bytes", nodeinfo(139, 0, 2, 0, {}), opts(),
         "ICMP6, who-are-you request node information query (DNS name, 03 draft), length 16"},
        {"noop", nodeinfo(139, 0, 0, 0, {}), opts().v(),
         "ICMP6, who-are-you request node information query (noop)"},
        {"supported qtypes with C", nodeinfo(139, 0, 1, 1, {}), opts(),
         "ICMP6, who-are-you request node information query (supported qtypes [C]), length 16"},
        {"supported qtypes, other flag", nodeinfo(139, 0, 1, 2, {}), opts(),
         "ICMP6, who-are-you request node information query (supported qtypes []), length 16"},
        {"supported qtypes, long, -v", nodeinfo(139, 0, 1, 0, zeros(4)), opts().v(),
         "ICMP6, who-are-you request node information query (supported qtypes, invalid len)"},
        {"unknown query type", nodeinfo(139, 0, 0x0300, 0, DB8_2), opts(),
         "ICMP6, who-are-you request node information query (unknown, subject=2001:db8::2), length 32"},
        {"IPv6 subject of the wrong size, -v", nodeinfo(139, 0, 3, 0, cat({DB8_2, {0}})), opts().v(),
         "ICMP6, who-are-you request node information query (node addresses, invalid subject len)"},
        {"IPv6 subject not all there", nodeinfo(139, 0, 3, 0, zeros(8)), opts(),
         "ICMP6, who-are-you request node information query (node addresses), length 24"},
        {"unknown subject", nodeinfo(139, 7, 3, 0, zeros(4)), opts(),
         "ICMP6, who-are-you request node information query (node addresses, unknown subject), length 20"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(body6(k.pkt, k.o), k.expect + "\n") << k.what;
    // Short of the header.
    EXPECT_EQ(body6(nodeinfo(139, 0, 3, 0, DB8_2), opts(), 40 + 15),
              "ICMP6, who-are-you request node information query[|icmp6], length 32\n");
}

TEST(NodeInformation, Replies)
{
    bytes_t name = {4, 'h', 'o', 's', 't', 0};
    bytes_t addrs = cat({DB8_1, be32(60), DB8_2, be32(0xffffffff)});
    struct {
        const char *what;
        bytes_t pkt;
        packet_options o;
        std::string expect;
    } cases[] = {
        {"DNS name with TTL", nodeinfo(140, 0, 2, 1, cat({be32(300), name})), opts(),
         "ICMP6, who-are-you reply node information reply (DNS name, \"host.\" [TTL=300]), length 26"},
        {"DNS name, -v", nodeinfo(140, 0, 2, 0, cat({be32(300), name})), opts().v(),
         "ICMP6, who-are-you reply node information reply (success, DNS name, \"host.\")"},
        {"DNS name, draft form", nodeinfo(140, 0, 2, 0, cat({be32(0), {3, 'a', 'b', 'c'}})), opts().v(),
         "ICMP6, who-are-you reply node information reply (success, DNS name, 03 draft, \"abc\")"},
        {"node addresses", nodeinfo(140, 0, 3, 0x0003, addrs), opts(),
         "ICMP6, who-are-you reply node information reply (node addresses 2001:db8::1(60) "
         "2001:db8::2(-1) [AT]), length 56"},
        {"supported qtypes", nodeinfo(140, 0, 1, 1, {}), opts(),
         "ICMP6, who-are-you reply node information reply (supported qtypes [C]), length 16"},
        {"noop, -v, long", nodeinfo(140, 0, 0, 0, zeros(4)), opts().v(),
         "ICMP6, who-are-you reply node information reply (success, noop, invalid length)"},
        {"refused", nodeinfo(140, 1, 3, 0, {}), opts(),
         "ICMP6, who-are-you reply node information reply (refused), length 16"},
        {"unknown, -v, long", nodeinfo(140, 2, 3, 0, zeros(4)), opts().v(),
         "ICMP6, who-are-you reply node information reply (unknown, invalid length)"},
        {"unknown query type", nodeinfo(140, 0, 9, 0, {}), opts(),
         "ICMP6, who-are-you reply node information reply (unknown), length 16"},
        {"other code", nodeinfo(140, 5, 3, 0, {}), opts(),
         "ICMP6, who-are-you reply node information reply (), length 16"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(body6(k.pkt, k.o), k.expect + "\n") << k.what;
    // Not all captured.
    bytes_t r = nodeinfo(140, 0, 3, 0, addrs);
    EXPECT_EQ(body6(r, opts(), r.size() - 1),
              "ICMP6, who-are-you reply[|icmp6: node information reply], length 56\n");
}

TEST(NodeInformation, DnsNames)
{
    // dnsname_print directly over a buffer: the end is the capture's end.
    struct {
        const char *what;
        bytes_t name;
        const char *expect;
    } cases[] = {
        {"fully qualified", {1, 'a', 2, 'b', 'c', 0}, ", \"a.bc.\""},
        {"no final zero", {1, 'a', 2, 'b', 'c'}, ", \"a.bc\""},
        {"two zero bytes", {1, 'a', 0, 0}, ", \"a\""},
        {"zero, then more", {1, 'a', 0, 1, 'b'}, ", \"a???\""},
        {"label past the end", {1, 'a', 9, 'b'}, ", \"a.???\""},
        {"escaped bytes", {2, 'a', 0x01, 0}, ", \"a\\0x01.\""},
        {"empty", {}, ", \"\""},
    };
    for (const auto &k : cases) {
        captured_context c;
        guarded_buffer buf(k.name.size() + 1);
        const uint8_t *p = buf.place(k.name.data(), k.name.size());
        c.packet(p, k.name.size());
        dnsname_print(&c.ctx, p, p + k.name.size());
        EXPECT_EQ(c.text, k.expect) << k.what;
    }
}

TEST(RouterRenumbering, CommandsAndResults)
{
    bytes_t match_prefix = cat({be16(0x2001), be16(0x0db8), zeros(12)});
    bytes_t use_prefix = cat({be16(0x2001), be16(0x0db8), be16(0x0001), zeros(10)});
    auto rr = [&](uint8_t code, uint8_t flags, uint8_t oplen, uint32_t reserved, bytes_t uses) {
        bytes_t m = cat({be32(7), {1, flags}, be16(100), be32(reserved)});
        if (code == 0)
            m = cat({m, {1, oplen, 2, 32, 48, 64}, zeros(2), match_prefix, uses});
        return icmp6(138, code, m);
    };
    bytes_t use = cat({{48, 32, 0x40, 0xc0}, be32(0xffffffff), be32(100), be32(0xc0000000), use_prefix});
    bytes_t use_plain = cat({{48, 32, 0, 0}, be32(5), be32(6), be32(0), use_prefix});
    struct {
        const char *what;
        bytes_t pkt;
        packet_options o;
        std::string expect;
    } cases[] = {
        {"command, no use parts", rr(0, 0, 3, 0, {}), opts(),
         "ICMP6, router renumberingrouter renum: command, seq=7 match(add,2001:db8::/32), length 40"},
        {"command, -v", rr(0, 0xf8, 3, 0, {}), opts().v(),
         "ICMP6, router renumberingrouter renum: command, seq=7[TRASP,seg=1,maxdelay=100] "
         "match(add,ord=2,min=48,max=64,2001:db8::/32)"},
        {"command with use parts, -v", rr(0, 0x80, 11, 0, cat({use, use_plain})), opts().v(),
         "ICMP6, router renumberingrouter renum: command, seq=7[T,seg=1,maxdelay=100] "
         "match(add,ord=2,min=48,max=64,2001:db8::/32) "
         "use(VP,mask=0x40,raflags=0xc0,vltime=infty,pltime=100,2001:db8:1::/48/32) "
         "use(mask=0x0,raflags=0x0,vltime=5,pltime=6,2001:db8:1::/48/32)"},
        {"command with use parts, -vv", rr(0, 0, 7, 0, {use}), opts().v(2),
         "ICMP6, router renumberingrouter renum: command, seq=7[seg=1,maxdelay=100]\n\t"
         "match(add,ord=2,min=48,max=64,2001:db8::/32)\n\t"
         "use(VP,mask=0x40,raflags=0xc0,vltime=infty,pltime=100,2001:db8:1::/48/32)"},
        // The body printer's marker ends the body, not the message.
        {"operation length 5", rr(0, 0, 5, 0, {use}), opts(),
         "ICMP6, router renumberingrouter renum: command, seq=7 match(add,2001:db8::/32)[|icmp6], "
         "length 72"},
        {"use part not captured", rr(0, 0, 7, 0, {}), opts(),
         "ICMP6, router renumberingrouter renum: command, seq=7 match(add,2001:db8::/32)[|icmp6], "
         "length 40"},
        {"result, reserved set, -v", rr(1, 0, 0, 9, {}), opts().v(),
         "ICMP6, router renumberingrouter renum: result, seq=7[seg=1,maxdelay=100rsvd=0x9]"},
        {"sequence number reset", rr(255, 0, 0, 0, {}), opts(),
         "ICMP6, router renumberingrouter renum: sequence number reset, seq=7, length 16"},
        {"other code", rr(9, 0, 0, 0, {}), opts(),
         "ICMP6, router renumberingrouter renum: code-#9, seq=7, length 16"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(body6(k.pkt, k.o), k.expect + "\n") << k.what;
    bytes_t cmd = rr(0, 0, 3, 0, {});
    EXPECT_EQ(body6(cmd, opts().v(), 40 + 15), "ICMP6, router renumbering[|icmp6]\n");
    EXPECT_EQ(body6(cmd, opts(), 40 + 39),
              "ICMP6, router renumberingrouter renum: command, seq=7[|icmp6], length 40\n");
}

TEST(Icmp6Bodies, TruncationSweepsStayInsideTheCapture)
{
    // Every captured length of every fixture, at every verbosity: the
    // buffer ends at an inaccessible page, so a read past the capture
    // faults; and the full capture is what the whole packet prints.
    bytes_t addrs = cat({DB8_1, be32(60), DB8_2, be32(1)});
    std::vector<bytes_t> fixtures = {
        mldv2_query(0x9234, 0x0f, 0xff, {DB8_1, DB8_2}),
        icmp6(143, 0, cat({zeros(2), be16(2), record(4, {DB8_1}), record(1, {DB8_1, DB8_2})})),
        nodeinfo(139, 1, 2, 0, {3, 'w', 'w', 'w', 2, 'a', 'b', 0}),
        nodeinfo(140, 0, 3, 0x7f, addrs),
        nodeinfo(140, 0, 2, 1, {0, 0, 1, 0, 1, 'x', 0}),
        icmp6(138, 0, cat({be32(7), {1, 0xff}, be16(100), be32(1), {1, 7, 2, 32, 48, 64}, zeros(2),
                           DB8_1, {48, 32, 1, 1}, be32(1), be32(2), be32(0xc0000000), DB8_2})),
    };
    for (size_t i = 0; i < fixtures.size(); i++) {
        for (int v = 0; v <= 3; v++) {
            packet_options o = opts().v(v);
            o.wire_length = (int64_t)fixtures[i].size();
            auto lines = truncation_sweep(RAW_IP, fixtures[i], o);
            EXPECT_EQ(lines.back(), print_packet(RAW_IP, fixtures[i], o)) << i;
            for (size_t n = 44; n < lines.size(); n++)
                EXPECT_NE(lines[n].find("ICMP6, "), std::string::npos) << i << " at " << n;
        }
    }
}
