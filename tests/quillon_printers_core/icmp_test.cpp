// ICMP over IPv4, printed whole as raw IP: the text of every message type,
// the checksum with -v and -K, the quoted datagram of an error (and its
// nesting bound) and the extension objects after it.
#include <gtest/gtest.h>

#include "printer_support/builders.h"
#include "engine/nesting.h"
#include "printers/core/icmp.h"

namespace {

const char *const HDR = "IP 10.0.0.1 > 10.0.0.2: ";

// A quoted datagram from 10.0.0.2 to 10.0.0.3, ttl 1: `proto` with 8
// bytes of payload whose bytes 2-3 (a port) are 53.
bytes_t quoted(uint8_t proto = 17, uint8_t ihl_extra_words = 0)
{
    bytes_t opts(4 * (size_t)ihl_extra_words, 1); // NOPs
    bytes_t h = cat({{(uint8_t)(0x45 + ihl_extra_words), 0},
                     be16((uint16_t)(20 + opts.size() + 8)), be16(9), be16(0), {1, proto},
                     be16(0), {10, 0, 0, 2}, {10, 0, 0, 3}, opts});
    put16(h, 10, ones_sum(h));
    return cat({h, {0x04, 0xd2, 0x00, 0x35, 0x00, 0x08, 0x00, 0x00}});
}

std::string print4(const bytes_t &pkt, const packet_options &o = opts())
{
    return print_packet(RAW_IP, pkt, o);
}

} // namespace

TEST(Icmp, MessageTextOfEachType)
{
    auto ra = [](uint16_t life, uint8_t size, std::vector<bytes_t> entries) {
        bytes_t body;
        for (auto &e : entries)
            body = cat({body, e});
        return ipv4(1, icmp(9, 0, (uint32_t)entries.size() << 24 | (uint32_t)size << 16 | life,
                            body));
    };
    bytes_t entry1 = cat({{10, 0, 0, 7}, be32(5)});
    bytes_t entry2 = cat({{10, 0, 0, 8}, be32(0xffffffff)});
    struct {
        const char *what;
        bytes_t pkt;
        const char *text;
    } cases[] = {
        {"echo request", ipv4(1, icmp(8, 0, 0x00070001, {'p', 'i', 'n', 'g'})),
         "echo request, id 7, seq 1, length 12"},
        {"echo reply", ipv4(1, icmp(0, 0, 0x00070002)), "echo reply, id 7, seq 2, length 8"},
        {"net unreachable", ipv4(1, icmp(3, 0, 0, quoted())),
         "net 10.0.0.3 unreachable, length 36"},
        {"protocol unreachable", ipv4(1, icmp(3, 2, 0, quoted(47))),
         "10.0.0.3 protocol 47 unreachable, length 36"},
        {"udp port", ipv4(1, icmp(3, 3, 0, quoted(17))),
         "10.0.0.3 udp port 53 unreachable, length 36"},
        {"tcp port", ipv4(1, icmp(3, 3, 0, quoted(6))),
         "10.0.0.3 tcp port 53 unreachable, length 36"},
        {"other port", ipv4(1, icmp(3, 3, 0, quoted(132))),
         "10.0.0.3 protocol 132 port 53 unreachable, length 36"},
        {"port after quoted options", ipv4(1, icmp(3, 3, 0, quoted(17, 2))),
         "10.0.0.3 udp port 53 unreachable, length 44"},
        {"need to frag with mtu", ipv4(1, icmp(3, 4, 1400, quoted())),
         "10.0.0.3 unreachable - need to frag (mtu 1400), length 36"},
        {"need to frag, mtu 0", ipv4(1, icmp(3, 4, 0, quoted())),
         "10.0.0.3 unreachable - need to frag, length 36"},
        {"admin prohibited filter", ipv4(1, icmp(3, 13, 0, quoted())),
         "host 10.0.0.3 unreachable - admin prohibited filter, length 36"},
        {"unreachable code 16", ipv4(1, icmp(3, 16, 0, quoted())),
         "#16 10.0.0.3 unreachable, length 36"},
        {"redirect host", ipv4(1, icmp(5, 1, 0x0a000009, quoted())),
         "redirect 10.0.0.3 to host 10.0.0.9, length 36"},
        {"redirect code 9", ipv4(1, icmp(5, 9, 0x0a000009, quoted())),
         "redirect-#9 10.0.0.3 to net 10.0.0.9, length 36"},
        {"router advertisement", ra(1800, 2, {entry1, entry2}),
         "router advertisement lifetime 30:00 2: {10.0.0.7 5} {10.0.0.8 4294967295}, length 24"},
        {"lifetime 59", ra(59, 2, {}), "router advertisement lifetime 59 0:, length 8"},
        {"lifetime 7200", ra(7200, 2, {}), "router advertisement lifetime 2:00:00 0:, length 8"},
        {"entry size 4", ra(1800, 4, {entry1}),
         "router advertisement lifetime 30:00 1: [size 4], length 16"},
        {"in transit", ipv4(1, icmp(11, 0, 0, quoted())), "time exceeded in-transit, length 36"},
        {"reassembly", ipv4(1, icmp(11, 1, 0, quoted())),
         "ip reassembly time exceeded, length 36"},
        {"time exceeded code 5", ipv4(1, icmp(11, 5, 0, quoted())),
         "time exceeded-#5, length 36"},
        {"parameter problem pointer", ipv4(1, icmp(12, 0, 9u << 24, quoted())),
         "parameter problem - octet 9, length 36"},
        {"parameter problem code", ipv4(1, icmp(12, 1, 0, quoted())),
         "parameter problem - code 1, length 36"},
        {"time stamp query", ipv4(1, icmp(13, 0, 0x00030004, zeros(12))),
         "time stamp query id 3 seq 4, length 20"},
        {"time stamp reply",
         ipv4(1, icmp(14, 0, 0x00010002, cat({be32(90061001), be32(1000), be32(3600000)}))),
         "time stamp reply id 1 seq 2: org 25:01:01.001, recv 00:00:01.000, xmit 01:00:00.000, "
         "length 20"},
        {"mask reply", ipv4(1, icmp(18, 0, 0x00010001, be32(0xffffff00))),
         "address mask is 0xffffff00, length 12"},
        {"source quench", ipv4(1, icmp(4, 0, 0, quoted())), "source quench, length 36"},
        {"router solicitation", ipv4(1, icmp(10, 0, 0)), "router solicitation, length 8"},
        {"mask request", ipv4(1, icmp(17, 0, 0, zeros(4))), "address mask request, length 12"},
        {"type 19", ipv4(1, icmp(19, 0, 0)), "type-#19, length 8"},
        {"type 255", ipv4(1, icmp(255, 0, 0)), "type-#255, length 8"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(print4(k.pkt), std::string(HDR) + "ICMP " + k.text + "\n") << k.what;
}

TEST(Icmp, LongTextIsCutAt163Characters)
{
    bytes_t body;
    for (int i = 0; i < 20; i++)
        body = cat({body, {10, 0, 0, (uint8_t)(100 + i)}, be32(4000000000u)});
    std::string line = print4(ipv4(1, icmp(9, 0, 20u << 24 | 2u << 16 | 1800, body)));
    std::string text = line.substr(strlen(HDR) + 5);
    text = text.substr(0, text.find(", length 168"));
    EXPECT_EQ(text.size(), 163u) << line;
    EXPECT_EQ(text.rfind("router advertisement lifetime 30:00 20: {10.0.0.100 4000000000}", 0), 0u)
        << line;
}

TEST(Icmp, TimestampString)
{
    EXPECT_STREQ(icmp_timestamp_string(90061001), "25:01:01.001");
    EXPECT_STREQ(icmp_timestamp_string(0), "00:00:00.000");
    EXPECT_STREQ(icmp_timestamp_string(0xffffffff), "1193:02:47.295");
}

TEST(Icmp, ChecksumWithVerboseAndWithoutVerification)
{
    bytes_t good = ipv4(1, icmp(8, 0, 0x00070001, {'p', 'i', 'n', 'g'}));
    bytes_t bad = good;
    put16(bad, 22, 0x1234);
    // A fragment (more-fragments set) is never verified.
    bytes_t frag = ipv4(1, bytes_t(bad.begin() + 20, bad.end()), {10, 0, 0, 1}, {10, 0, 0, 2},
                        0x2000);
    const std::string v_line =
        "IP (tos 0x0, ttl 64, id 1, offset 0, flags [none], proto ICMP (1), length 32)\n    ";
    const std::string text = "10.0.0.1 > 10.0.0.2: ICMP echo request, id 7, seq 1, length 12";
    struct {
        const char *what;
        const bytes_t &pkt;
        packet_options o;
        std::string expect;
    } cases[] = {
        {"good, -v", good, opts().v(), v_line + text + "\n"},
        {"bad, no -v", bad, opts(), "IP " + text + "\n"},
        {"bad, -v", bad, opts().v(), v_line + text + " (wrong icmp cksum 1234 (->1927)!)\n"},
        {"bad, -v -K", bad, opts().v().K(), v_line + text + "\n"},
        {"bad, -vv -K", bad, opts().v(2).K(), v_line + text + "\n"},
        {"bad fragment, -v", frag, opts().v(),
         "IP (tos 0x0, ttl 64, id 1, offset 0, flags [+], proto ICMP (1), length 32)\n    " +
             text + "\n"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(print4(k.pkt, k.o), k.expect) << k.what;

    // Not all of the message captured: no verdict.
    packet_options o = opts().v();
    o.wire_length = (int64_t)bad.size();
    EXPECT_EQ(print_packet(RAW_IP, bad, o, bad.size() - 1),
              v_line + text + "\n");
}

TEST(Icmp, QuotedDatagramWithVerbose)
{
    // The quoted datagram carries protocol 253, which no printer decodes.
    bytes_t err = ipv4(1, icmp(11, 0, 0, quoted(253)));
    EXPECT_EQ(print4(err, opts().v()),
              "IP (tos 0x0, ttl 64, id 1, offset 0, flags [none], proto ICMP (1), length 56)\n"
              "    10.0.0.1 > 10.0.0.2: ICMP time exceeded in-transit, length 36\n"
              "\tIP (tos 0x0, ttl 1, id 9, offset 0, flags [none], proto unknown (253), length 28)\n"
              "    10.0.0.2 > 10.0.0.3:  ip-proto-253 8\n");
    // Without -v nothing of it; echo messages quote nothing.
    EXPECT_EQ(print4(err), std::string(HDR) + "ICMP time exceeded in-transit, length 36\n");

    // The quoted header cut before its total length.
    bytes_t cut = ipv4(1, icmp(4, 0, 0, {0x45, 0}));
    EXPECT_EQ(print4(cut, opts().v()),
              "IP (tos 0x0, ttl 64, id 1, offset 0, flags [none], proto ICMP (1), length 30)\n"
              "    10.0.0.1 > 10.0.0.2: ICMP source quench, length 10\n\t[|icmp]\n");
}

TEST(Icmp, QuotedDatagramsNestOnlyToTheLimit)
{
    // An error quoting an error quoting an error ... far past the limit.
    bytes_t pkt = quoted(253);
    for (int i = 0; i < 3 * PRINT_NESTING_LIMIT; i++)
        pkt = ipv4(1, icmp(3, 1, 0, pkt));
    std::string out = print4(pkt, opts().v());
    size_t marker = out.find(nesting_marker);
    ASSERT_NE(marker, std::string::npos) << out;
    EXPECT_EQ(out.find(nesting_marker, marker + 1), std::string::npos);
    EXPECT_EQ(out.substr(out.size() - strlen(nesting_marker) - 1), std::string(nesting_marker) + "\n");
    // Every level up to the marker is an IPv4 datagram with an ICMP error.
    size_t levels = 0;
    for (size_t at = 0; (at = out.find("ICMP host 10.0.0.", at)) != std::string::npos; at++)
        levels++;
    EXPECT_GT(levels, 4u);
    EXPECT_LE(levels, (size_t)PRINT_NESTING_LIMIT);
    EXPECT_EQ(print_nesting_depth(), 0);

    // Below the limit, every level prints and the innermost is decoded.
    bytes_t shallow = quoted(253);
    for (int i = 0; i < 3; i++)
        shallow = ipv4(1, icmp(3, 1, 0, shallow));
    std::string s = print4(shallow, opts().v());
    EXPECT_EQ(s.find(nesting_marker), std::string::npos);
    EXPECT_NE(s.find("10.0.0.2 > 10.0.0.3:  ip-proto-253 8\n"), std::string::npos) << s;
}

namespace {

// A time-exceeded error of 128 quoted bytes (a datagram of 28 bytes and
// padding) and then `ext`, the extension structure; `quoted_words` is
// byte 5.
bytes_t with_extensions(const bytes_t &ext, uint8_t quoted_words = 32, uint8_t type = 11)
{
    bytes_t q = cat({quoted(253), zeros(100)});
    return ipv4(1, icmp(type, 0, quoted_words << 16, cat({q, ext})));
}

// The extension header (version 2) with its checksum over `objects`.
bytes_t ext_structure(const bytes_t &objects, bool right_sum = true)
{
    bytes_t e = cat({{0x20, 0, 0, 0}, objects});
    put16(e, 2, right_sum ? ones_sum(e) : (uint16_t)(ones_sum(e) ^ 0x0101));
    return e;
}

const std::string EXT_PREFIX =
    "IP (tos 0x0, ttl 64, id 1, offset 0, flags [none], proto ICMP (1), length ";
const std::string QUOTED_LINE =
    "\tIP (tos 0x0, ttl 1, id 9, offset 0, flags [none], proto unknown (253), length 28)\n"
    "    10.0.0.2 > 10.0.0.3:  ip-proto-253 8";

} // namespace

TEST(Icmp, MplsExtensionObjects)
{
    // Label 16005, exp 5, bottom of stack, ttl 1; then a second entry that
    // is not printed.
    bytes_t mpls = cat({be16(12), {1, 1}, be32(16005u << 12 | 5u << 9 | 1u << 8 | 1), be32(7)});
    bytes_t unknown = cat({be16(8), {3, 2}, {0xde, 0xad, 0xbe, 0xef}});
    bytes_t ext = ext_structure(cat({mpls, unknown}));
    std::string out = print4(with_extensions(ext), opts().v());
    uint16_t sum = (uint16_t)(ext[2] << 8 | ext[3]);
    char sumtext[8];
    snprintf(sumtext, sizeof sumtext, "%04x", sum);
    EXPECT_EQ(out, EXT_PREFIX + "180)\n    10.0.0.1 > 10.0.0.2: ICMP time exceeded in-transit, "
                                "length 160\n" +
                       QUOTED_LINE +
                       "\n\tMPLS extension v2, checksum 0x" + sumtext +
                       " (correct), length 24"
                       "\n\t  MPLS Stack Entry Object (1), Class-Type: 1, length 12"
                       "\n\t    label 16005, exp 5, [S], ttl 1"
                       "\n\t  unknown Object (3), Class-Type: 2, length 8"
                       "\n\t    0x0000:  dead beef\n");

    // The same with a wrong checksum and a quoted length set: printed with
    // the verdict.
    std::string bad = print4(with_extensions(ext_structure(cat({mpls, unknown}), false)), opts().v());
    EXPECT_NE(bad.find("(incorrect), length 24\n\t  MPLS Stack Entry"), std::string::npos) << bad;
    // No quoted length and a wrong checksum: taken as no extension at all.
    std::string none =
        print4(with_extensions(ext_structure(cat({mpls, unknown}), false), 0), opts().v());
    EXPECT_EQ(none.substr(none.size() - QUOTED_LINE.size() - 1), QUOTED_LINE + "\n") << none;
    // No quoted length and a right checksum: decoded.
    std::string zero_len = print4(with_extensions(ext, 0), opts().v());
    EXPECT_NE(zero_len.find("(correct), length 24"), std::string::npos) << zero_len;
    // Other types never carry extensions; without -v none are printed.
    EXPECT_EQ(print4(with_extensions(ext, 32, 5), opts().v()).find("MPLS"), std::string::npos);
    EXPECT_EQ(print4(with_extensions(ext), opts()),
              std::string(HDR) + "ICMP time exceeded in-transit, length 160\n");
}

TEST(Icmp, ExtensionEdges)
{
    struct {
        const char *what;
        bytes_t pkt;
        const char *tail; // what follows the quoted datagram
    } cases[] = {
        {"version 1", with_extensions({0x10, 0, 0, 0, 0, 8, 1, 1, 0, 0, 0, 0}),
         "\n\tMPLS extension v1 packet not supported"},
        {"class 0 ends the walk",
         with_extensions(ext_structure(cat({be16(8), {0, 1}, be32(1), be16(8), {1, 1}, be32(2)}))),
         "\n\t  unknown Object (0), Class-Type: 1, length 8"},
        {"object length below 4 ends the walk",
         with_extensions(ext_structure(cat({be16(2), {1, 1}, be32(1)}))),
         "\n\t  MPLS Stack Entry Object (1), Class-Type: 1, length 2"},
        {"object length of 4 goes on, below it ends the walk",
         with_extensions(ext_structure(cat({be16(4), {2, 1}, be16(8), {1, 1}, be32(2), be16(3), {1, 1}, be32(3)}))),
         "\n\t  Extended Payload Object (2), Class-Type: 1, length 4"
         "\n\t  MPLS Stack Entry Object (1), Class-Type: 1, length 8\n\t    label 0, exp 0, ttl 2"
         "\n\t  MPLS Stack Entry Object (1), Class-Type: 1, length 3"},
        {"4 bytes left are no object",
         with_extensions(ext_structure(cat({be16(8), {1, 1}, be32(2), be16(4), {2, 1}}))),
         "\n\t  MPLS Stack Entry Object (1), Class-Type: 1, length 8\n\t    label 0, exp 0, ttl 2"},
        {"extended payload object dumped",
         with_extensions(ext_structure(cat({be16(6), {2, 1}, {0xab, 0xcd}, zeros(2)}))),
         "\n\t  Extended Payload Object (2), Class-Type: 1, length 6\n\t    0x0000:  abcd"},
    };
    for (const auto &k : cases) {
        std::string out = print4(k.pkt, opts().v());
        size_t q = out.find(QUOTED_LINE);
        ASSERT_NE(q, std::string::npos) << k.what << "\n" << out;
        std::string after = out.substr(q + QUOTED_LINE.size());
        // The verdict part varies with the checksum; compare what follows it.
        size_t objects = after.find("\n\t  ");
        if (objects != std::string::npos && after.find("packet not supported") == std::string::npos)
            after = after.substr(objects);
        EXPECT_EQ(after, std::string(k.tail) + "\n") << k.what;
    }

    // 136 bytes of message: no extension line, whatever follows.
    bytes_t exact = ipv4(1, icmp(11, 0, 32u << 16, cat({quoted(253), zeros(100)})));
    std::string out = print4(exact, opts().v());
    EXPECT_EQ(out.find("MPLS"), std::string::npos) << out;
    // 137 to 140 bytes: the structure header is not all there.
    bytes_t short_ext = ipv4(1, icmp(11, 0, 32u << 16, cat({quoted(253), zeros(100), {0x20}})));
    out = print4(short_ext, opts().v());
    EXPECT_EQ(out.substr(out.size() - 8), "[|icmp]\n") << out;
}

TEST(Icmp, TruncatedMessagesPrintTheMarkerAlone)
{
    // Every captured length: only the full message text or the marker.
    struct {
        const char *what;
        bytes_t pkt;
    } fixtures[] = {
        {"echo", ipv4(1, icmp(8, 0, 0x00070001))},
        {"port unreachable", ipv4(1, icmp(3, 3, 0, quoted(17, 1)))},
        {"redirect", ipv4(1, icmp(5, 0, 0x0a000009, quoted()))},
        {"router advertisement",
         ipv4(1, icmp(9, 0, 2u << 24 | 2u << 16 | 60, cat({{10, 0, 0, 7}, be32(5), {10, 0, 0, 8},
                                                           be32(6)})))},
        {"time stamp reply", ipv4(1, icmp(14, 0, 0x00010002, zeros(12)))},
        {"mask reply", ipv4(1, icmp(18, 0, 0, be32(0xffffff00)))},
        {"parameter problem", ipv4(1, icmp(12, 0, 0, quoted()))},
    };
    for (const auto &f : fixtures) {
        std::string full = print4(f.pkt);
        packet_options o;
        o.wire_length = (int64_t)f.pkt.size();
        auto lines = truncation_sweep(RAW_IP, f.pkt, o);
        // Once the IPv4 header is there, the ICMP part is the text or the marker.
        size_t first_full = lines.size();
        for (size_t n = 20; n < lines.size(); n++) {
            if (lines[n] == full) {
                first_full = std::min(first_full, n);
                continue;
            }
            EXPECT_LT(n, first_full) << f.what << " at " << n << ": " << lines[n];
            EXPECT_EQ(lines[n].find(HDR), 0u) << f.what << " at " << n << ": " << lines[n];
            EXPECT_EQ(lines[n].substr(strlen(HDR)), "[|icmp]\n") << f.what << " at " << n;
        }
        EXPECT_LT(first_full, lines.size()) << f.what;
    }
}

TEST(Icmp, TruncationPointsOfTheMessageText)
{
    // The captured length at which each message first prints in full.
    struct {
        const char *what;
        bytes_t pkt;
        size_t needs; // ICMP bytes
    } cases[] = {
        {"echo needs the sequence number", ipv4(1, icmp(8, 0, 1, zeros(8))), 8},
        {"unreachable needs the quoted destination", ipv4(1, icmp(3, 0, 0, quoted())), 28},
        {"port unreachable needs the port", ipv4(1, icmp(3, 3, 0, quoted(17, 1))), 36},
        {"time exceeded needs the quoted destination", ipv4(1, icmp(11, 0, 0, quoted())), 28},
        {"parameter problem code 0 needs the pointer", ipv4(1, icmp(12, 0, 0, quoted())), 5},
        {"parameter problem code 1 needs nothing more", ipv4(1, icmp(12, 1, 0, quoted())), 2},
        {"time stamp reply needs the transmit time", ipv4(1, icmp(14, 0, 0, zeros(12))), 20},
        {"mask reply needs the mask", ipv4(1, icmp(18, 0, 0, zeros(4))), 12},
        {"unknown type needs type and code", ipv4(1, icmp(42, 0, 0)), 2},
    };
    for (const auto &k : cases) {
        packet_options o;
        o.wire_length = (int64_t)k.pkt.size();
        std::string full = print4(k.pkt);
        EXPECT_EQ(print_packet(RAW_IP, k.pkt, o, 20 + k.needs), full) << k.what;
        EXPECT_EQ(print_packet(RAW_IP, k.pkt, o, 20 + k.needs - 1), std::string(HDR) + "[|icmp]\n")
            << k.what;
    }
}

TEST(Icmp, PrintsUnderItsNameAroundTheQuotedDatagram)
{
    // Padding after the quoted datagram: ip_print lowers snapend before it.
    bytes_t pkt = ipv4(1, icmp(11, 0, 0, cat({quoted(253), zeros(8)})));
    reset_name_caches();
    captured_context c;
    c.ctx.numeric = 1;
    c.ctx.verbose = 1;
    init_name_caches(&c.ctx, 0, 0);
    guarded_buffer buf(pkt.size());
    const uint8_t *p = buf.place(pkt.data(), pkt.size());
    c.packet(p, pkt.size());
    icmp_print(&c.ctx, p + 20, (uint32_t)pkt.size() - 20, p, 0);
    ASSERT_FALSE(c.names.empty());
    EXPECT_EQ(c.names.front(), "icmp_print");
    EXPECT_NE(std::find(c.names.begin(), c.names.end(), "ip_print"), c.names.end());
    // The snapend the quoted datagram lowered is restored.
    EXPECT_EQ(c.ctx.snapend, p + pkt.size());
}
