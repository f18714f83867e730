// Babel packets built from the TLV layouts under IPv6 and UDP 6696 (no
// packet library knows Babel): every TLV at each verbosity, the per-packet
// default prefixes, sub-TLVs, and lengths that do not fit.
#include <gtest/gtest.h>

#include "printers/routing/babel.h"
#include "printer_support/builders.h"

namespace {

bytes_t babel_udp(const bytes_t &payload)
{
    bytes_t u = cat({be16(6696), be16(6696), be16((uint16_t)(8 + payload.size())), be16(0), payload});
    return ipv6(17, u);
}

// A version 2 packet of these TLVs; `bodylen` as given or their length.
bytes_t babel(const bytes_t &tlvs, int bodylen = -1, uint8_t magic = 42, uint8_t version = 2)
{
    return babel_udp(cat({{magic, version}, be16((uint16_t)(bodylen < 0 ? tlvs.size() : bodylen)), tlvs}));
}

bytes_t tlv(uint8_t type, const bytes_t &body) { return cat({{type, (uint8_t)body.size()}, body}); }

std::string text(const bytes_t &p, int verbose)
{
    std::string out = print_packet(RAW_IP, p, opts().v(verbose));
    size_t at = out.find("babel");
    return at == std::string::npos ? "(no babel) " + out : out.substr(at);
}

const bytes_t HELLO = tlv(4, cat({be16(0), be16(7), be16(400)}));
const bytes_t IHU = tlv(5, cat({{1, 0}, be16(96), be16(0), {192, 0, 2, 1}}));
const bytes_t RID = tlv(6, cat({be16(0), {1, 2, 3, 4, 5, 6, 7, 8}}));
// AE 1 Update with flag 0x80: 192.0.2.0/24 becomes the IPv4 default.
const bytes_t UPDATE_DEFAULT = tlv(8, cat({{1, 0x80, 24, 0}, be16(0xffff), be16(5), be16(10), {192, 0, 2}}));
// AE 1 /32 with 3 bytes omitted and one byte 7.
const bytes_t UPDATE_OMITTED = tlv(8, cat({{1, 0, 32, 3}, be16(400), be16(6), be16(20), {7}}));

} // namespace

TEST(Babel, TlvsAtEachVerbosity)
{
    bytes_t p = babel(cat({{0}, tlv(1, {0, 0}), HELLO, IHU, RID, UPDATE_DEFAULT, UPDATE_OMITTED,
                           tlv(2, cat({be16(0), be16(0xbeef), be16(0)})), tlv(3, be16(0xbeef)),
                           tlv(9, {0, 0}), tlv(11, cat({be16(3), be32(1000)})), tlv(20, {})}));
    EXPECT_EQ(text(p, 0), "babel 2 (91) pad1 padN hello ihu router-id update/prefix update ack-req ack request tspc "
                          "unknown\n");
    EXPECT_EQ(text(p, 1), "babel 2 (91)\n\tPad 1\n\tPad 4\n\tHello seqno 7 interval 4.00s"
                          "\n\tIHU 192.0.2.1 txcost 96 interval 0.0s (bogus)"
                          "\n\tRouter Id 01:02:03:04:05:06:07:08"
                          "\n\tUpdate/prefix 192.0.2.0/24 metric 10 seqno 5 interval infinity"
                          "\n\tUpdate 192.0.2.7/32 metric 20 seqno 6 interval 4.00s"
                          "\n\tAcknowledgment Request beef 0.0s (bogus)\n\tAcknowledgment beef\n\tRequest for any"
                          "\n\tTS/PC timestamp 1000 packetcounter 3\n\tUnknown message type 20\n");
}

// The default prefix lives for one packet: the same omitted Update alone
// draws from 0.0.0.0.
TEST(Babel, DefaultsPerPacket)
{
    EXPECT_NE(text(babel(cat({UPDATE_DEFAULT, UPDATE_OMITTED})), 1).find("Update 192.0.2.7/32"), std::string::npos);
    EXPECT_NE(text(babel(UPDATE_OMITTED), 1).find("Update 0.0.0.7/32"), std::string::npos);
}

TEST(Babel, PrefixesAndSubTlvs)
{
    struct {
        bytes_t tlvs;
        std::string expect;
    } cases[] = {
        // AE 2 Update with a diversity sub-TLV, a Hello with a timestamp.
        {tlv(8, cat({{2, 0x40, 48, 0}, be16(100), be16(1), be16(2), {0x20, 0x01, 0x0d, 0xb8, 0, 1}, {2, 2, 1, 255}})),
         "\n\tUpdate/id 2001:db8:1::/48 metric 2 seqno 1 interval 1.00s sub-diversity 1-all\n"},
        {tlv(4, cat({be16(0), be16(1), be16(100), {3, 4}, be32(1500000)})),
         "\n\tHello seqno 1 interval 1.00s sub-timestamp 1.500000s\n"},
        {tlv(4, cat({be16(0), be16(1), be16(100), {2, 1, 1}})), "\n\tHello seqno 1 interval 1.00s sub-diversity 1 (bogus)\n"},
        // A sub-TLV one byte longer than its TLV.
        {tlv(8, cat({{2, 0x40, 48, 0}, be16(100), be16(1), be16(2), {0x20, 0x01, 0x0d, 0xb8, 0, 1}, {2, 3, 1, 255}})),
         "\n\tUpdate/id 2001:db8:1::/48 metric 2 seqno 1 interval 1.00s (invalid)\n"},
        // Time stamps one byte short, and the IHU's pair whole.
        {tlv(4, cat({be16(0), be16(1), be16(100), {3, 3, 0, 0, 1}})), "\n\tHello seqno 1 interval 1.00s sub-timestamp (invalid)\n"},
        {tlv(5, cat({{3, 0}, be16(1), be16(100), {0, 0, 0, 0, 0, 0, 0, 9}, {3, 7}, be32(1), {0, 0, 2}})),
         "\n\tIHU fe80::9 txcost 1 interval 1.00s sub-timestamp (invalid)\n"},
        {tlv(5, cat({{3, 0}, be16(1), be16(100), {0, 0, 0, 0, 0, 0, 0, 9}, {3, 8}, be32(1000000), be32(2500000)})),
         "\n\tIHU fe80::9 txcost 1 interval 1.00s sub-timestamp 1.000000s|2.500000s\n"},
        {tlv(5, cat({{3, 0}, be16(1), be16(100), {0, 0, 0, 0, 0, 0, 0, 9}, {3, 4}, be32(1)})),
         "\n\tIHU fe80::9 txcost 1 interval 1.00s sub-timestamp (invalid)\n"},
        // AE 1 prefix of 33 bits, and an IHU with AE 4 (the walk goes on).
        {tlv(8, cat({{1, 0, 33, 0}, be16(1), be16(1), be16(1), {1, 2, 3, 4, 5}})), "\n\tUpdate (invalid)\n"},
        {cat({tlv(5, cat({{4, 0}, be16(1), be16(1)})), tlv(3, be16(1))}), "\n\tIHU [|babel]\n\tAcknowledgment 0001\n"},
        // Omitted bytes above the count copy nothing and read nothing.
        {tlv(8, cat({{2, 0, 8, 12}, be16(1), be16(1), be16(1)})), "\n\tUpdate ::/8 metric 1 seqno 1 interval 0.01s\n"},
        {tlv(14, {0, 0, 0}), "\n\tSS-Request for any\n"},
        {tlv(14, {1, 24, 16, 10, 1, 2, 10, 9}), "\n\tSS-Request for (10.1.2.0/24, 10.9.0.0/16)\n"},
        {tlv(13, cat({{1, 8, 16, 0}, be16(100), be16(3), be16(4), {10, 1, 10}})),
         "\n\tSS-Update 10.1.0.0/16 from 10.0.0.0/8 metric 4 seqno 3 interval 1.00s\n"},
        {tlv(10, cat({{1, 16}, be16(9), {3, 0}, {1, 2, 3, 4, 5, 6, 7, 8}, {10, 2}})),
         "\n\tMH-Request (3 hops) for 10.2.0.0/16 seqno 9 id 01:02:03:04:05:06:07:08\n"},
        {tlv(12, cat({be16(1), bytes_t(16, 0xab)})), "\n\tHMAC key-id 1 digest-16 ABABABABABABABABABABABABABABABAB\n"},
        {tlv(7, {1, 0, 10, 0, 0, 1}), "\n\tNext Hop 10.0.0.1\n"},
    };
    for (const auto &k : cases) {
        std::string out = text(babel(k.tlvs), 1);
        EXPECT_EQ(out.substr(out.find(')') + 1), k.expect) << out;
    }
}

// Each TLV's smallest length with -v, and one byte less; the last type
// the table names and the first it does not.
TEST(Babel, TlvMinimumsAtTheirLimits)
{
    const struct {
        uint8_t type;
        size_t min;
    } rows[] = {{2, 6}, {3, 2}, {4, 6}, {5, 6}, {6, 10}, {7, 2}, {8, 10}, {9, 2},
                {10, 14}, {11, 6}, {12, 18}, {13, 10}, {14, 3}, {15, 14}};
    for (const auto &r : rows) {
        std::string at = text(babel(tlv(r.type, zeros(r.min))), 1);
        std::string below = text(babel(tlv(r.type, zeros(r.min - 1))), 1);
        EXPECT_EQ(at.find("(invalid)"), std::string::npos) << (int)r.type << "\n" << at;
        EXPECT_EQ(below.size() >= 10 ? below.substr(below.size() - 10) : below, "(invalid)\n")
            << (int)r.type << "\n" << below;
    }
    EXPECT_EQ(text(babel(tlv(15, zeros(13))), 0), "babel 2 (15) ss-mh-request\n");
    EXPECT_EQ(text(babel(tlv(16, zeros(13))), 0), "babel 2 (15) unknown\n");
    EXPECT_EQ(text(babel(tlv(16, zeros(13))), 1), "babel 2 (15)\n\tUnknown message type 16\n");
}

// The prefix reader at each limit of its 16-byte copy: the bit count, the
// omitted bytes and the bytes there, at the limit and one past it. The
// data ends at an inaccessible page and the default prefix is 16 bytes.
TEST(Babel, PrefixReaderLimits)
{
    const uint8_t def[16] = {0x20, 0x01, 0x0d, 0xb8, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    struct {
        const char *what;
        uint8_t ae;
        int plen;
        uint8_t omitted;
        bytes_t data;
        int result;
        bytes_t out; // the 16 bytes written, when the result is not -1
    } rows[] = {
        {"ae 2 /128", 2, 128, 0, bytes_t(16, 0xaa), 16, bytes_t(16, 0xaa)},
        {"ae 2 /129", 2, 129, 0, bytes_t(17, 0xaa), -1, {}},
        {"ae 2, 16 omitted", 2, 128, 16, {}, 0, bytes_t(def, def + 16)},
        {"ae 2, 17 omitted", 2, 128, 17, {}, -1, {}},
        {"ae 2 /128, 15 omitted", 2, 128, 15, {0xee}, 1,
         cat({bytes_t(def, def + 15), {0xee}})},
        {"ae 1 /32", 1, 32, 0, {10, 0, 0, 1}, 4, cat({zeros(10), {0xff, 0xff, 10, 0, 0, 1}})},
        {"ae 1 /33", 1, 33, 0, {10, 0, 0, 1, 2}, -1, {}},
        {"ae 1, 4 omitted", 1, 32, 4, {}, 0, bytes_t(def, def + 16)},
        {"ae 1, 5 omitted", 1, 32, 5, {}, -1, {}},
        {"ae 1 /24, 3 bytes there", 1, 24, 0, {10, 1, 2}, 3, cat({zeros(10), {0xff, 0xff, 10, 1, 2, 0}})},
        {"ae 1 /24, 2 bytes there", 1, 24, 0, {10, 1}, -1, {}},
        {"ae 3 /128", 3, 128, 0, bytes_t(8, 0xbb), 8,
         cat({{0xfe, 0x80}, zeros(6), bytes_t(8, 0xbb)})},
        {"ae 3 /128, 7 bytes there", 3, 128, 0, bytes_t(7, 0xbb), -1, {}},
        {"ae 3 /129", 3, 129, 0, bytes_t(9, 0xbb), -1, {}},
        {"ae 4", 4, 32, 0, {10, 0, 0, 1}, -1, {}},
    };
    for (const auto &r : rows) {
        captured_context c;
        guarded_buffer g(r.data.size() + 1);
        const uint8_t *p = g.place(r.data.data(), r.data.size());
        c.packet(p, r.data.size());
        std::vector<uint8_t> deflt(def, def + 16);
        uint8_t out[16];
        memset(out, 0x55, sizeof out);
        int n = babel_read_prefix(&c.ctx, r.ae, r.plen, r.omitted, p, deflt.data(), (uint32_t)r.data.size(), out);
        EXPECT_EQ(n, r.result) << r.what;
        if (n >= 0) {
            EXPECT_EQ(bytes_t(out, out + 16), r.out) << r.what;
        }
    }
}

TEST(Babel, HeadersAndLengths)
{
    EXPECT_EQ(text(babel({}, -1, 43), 1), "babel invalid header\n");
    EXPECT_EQ(text(babel({}, -1, 42, 1), 1), "babel 1 unknown version\n");
    EXPECT_EQ(text(babel({}), 1), "babel 2 (0)\n");
    EXPECT_EQ(text(babel(tlv(8, {1})), 0), "babel 2 (3) update/truncated\n");
    EXPECT_EQ(text(babel(tlv(8, cat({{1, 0xc0, 0, 0}, zeros(6)}))), 0), "babel 2 (12) update/prefix/id\n");
    // A TLV running past the body length.
    EXPECT_EQ(text(babel(cat({HELLO, tlv(3, be16(1))}), 11), 1), "babel 2 (11)\n\tHello seqno 7 interval 4.00s (invalid)\n");
    // A body length past the datagram: the TLV is cut.
    EXPECT_EQ(text(babel(cat({HELLO, {3, 2, 0}}), 13), 1), "babel 2 (13)\n\tHello seqno 7 interval 4.00s [|babel]\n");
    // A UDP length 2 bytes short of the datagram: the last TLV, though
    // captured, ends past the payload, which offsets from the body start
    // must be measured against less 4.
    bytes_t p = babel(cat({HELLO, tlv(3, be16(1))}));
    put16(p, 40 + 4, (uint16_t)(8 + 14));
    EXPECT_EQ(text(p, 1), "babel 2 (12)\n\tHello seqno 7 interval 4.00s (invalid)\n");
}

TEST(Babel, TruncationSweep)
{
    bytes_t p = babel(cat({HELLO, IHU, RID, UPDATE_DEFAULT, UPDATE_OMITTED}));
    for (int verbose = 0; verbose <= 1; verbose++) {
        auto lines = truncation_sweep(RAW_IP, p, opts().v(verbose));
        for (size_t n = 48 + 4; n < p.size(); n++)
            EXPECT_NE(lines[n].find("[|babel]"), std::string::npos) << n << ": " << lines[n];
        EXPECT_EQ(lines.back().find("[|"), std::string::npos);
    }
}
