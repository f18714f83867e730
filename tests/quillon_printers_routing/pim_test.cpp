// PIM version 2 from scapy (vectors/make_pim_vectors.py: Hello and
// Join/Prune, IPv4 and IPv6), the other PIMv2 types, PIMv1 in IGMP and
// auto-RP written from their layouts here.
#include <gtest/gtest.h>

#include "printer_support/builders.h"

namespace {

const vector_row VECTORS[] = {
    {"hello4", "4500003e000100004067904a0a000001e000000d20000dea0001000200690002000481f409c40013000400000001001400041122334400150004013c0000"},
    {"hello6", "60000000002a6740fe800000000000000000000000000001ff02000000000000000000000000000d20000fc70001000200690002000481f409c40013000400000001001400041122334400150004013c0000"},
    {"join4", "4500003e000100004067904a0a000001e000000d2300bdb301000a000009000100d201000020ef01010100010001010007200a000005010005200a000006"},
};

bytes_t vector(const char *name) { return named_vector(VECTORS, name); }

// What follows "PIMv2, length N" (the -v form).
std::string body(const std::string &line)
{
    size_t at = line.find("PIMv2, length ");
    if (at == std::string::npos)
        return "(no PIM) " + line;
    return line.substr(line.find('\n', at) + 1);
}

const std::string HELLO = "\tHello, cksum 0x%04x (correct)"
                          "\n\t  Hold Time Option (1), length 2, Value: 1m45s"
                          "\n\t  LAN Prune Delay Option (2), length 4, Value: "
                          "\n\t    T-bit=1, LAN delay 500ms, Override interval 2500ms"
                          "\n\t  DR Priority Option (19), length 4, Value: 1"
                          "\n\t  Generation ID Option (20), length 4, Value: 0x11223344"
                          "\n\t  State Refresh Capability Option (21), length 4, Value: v1, interval 1m\n";

std::string with_sum(const std::string &format, unsigned sum)
{
    char buf[1024];
    snprintf(buf, sizeof buf, format.c_str(), sum);
    return buf;
}

// A PIMv2 message in IPv4, its checksum over the first `summed` bytes (all
// when 0), or the field given.
bytes_t pim4(uint8_t type, const bytes_t &rest, uint8_t byte1 = 0, size_t summed = 0, int field = -1)
{
    bytes_t m = cat({{(uint8_t)(0x20 | type), byte1, 0, 0}, rest});
    bytes_t covered(m.begin(), m.begin() + (summed ? summed : m.size()));
    put16(m, 2, field >= 0 ? (uint16_t)field : ones_sum(covered));
    return ipv4(103, m, {10, 0, 0, 1}, {224, 0, 0, 13});
}

bytes_t enc_unicast(std::initializer_list<uint8_t> a) { return cat({{1, 0}, bytes_t(a)}); }
bytes_t enc_group(std::initializer_list<uint8_t> a, uint8_t mask = 32, uint8_t flags = 0)
{
    return cat({{1, 0, flags, mask}, bytes_t(a)});
}

} // namespace

TEST(Pimv2, HelloAndJoinPruneFromScapy)
{
    EXPECT_EQ(print_packet(RAW_IP, vector("hello4"), opts()), "IP 10.0.0.1 > 224.0.0.13: PIMv2, Hello, length 42\n");
    EXPECT_EQ(body(print_packet(RAW_IP, vector("hello4"), opts().v())), with_sum(HELLO, 0x0dea));
    // IPv6: the checksum covers the pseudo-header.
    EXPECT_EQ(body(print_packet(RAW_IP, vector("hello6"), opts().v())), with_sum(HELLO, 0x0fc7));
    EXPECT_EQ(body(print_packet(RAW_IP, vector("join4"), opts().v())),
              "\tJoin / Prune, cksum 0xbdb3 (correct), upstream-neighbor: 10.0.0.9"
              "\n\t  1 group(s), holdtime: 3m30s"
              "\n\t    group #1: 239.1.1.1, joined sources: 1, pruned sources: 1"
              "\n\t      joined source #1: 10.0.0.5(SWR)"
              "\n\t      pruned source #1: 10.0.0.6(SR)\n");
    // -vv dumps each option's value after its text.
    std::string vv = body(print_packet(RAW_IP, vector("hello4"), opts().v(2)));
    EXPECT_NE(vv.find("Value: 1m45s\n\t    0x0000:  0069\n"), std::string::npos) << vv;
}

// Each Hello option of a fixed length, one byte short and one byte long:
// the error, then the next option read from where the length puts it.
TEST(Pimv2, HelloOptionLengthsAtTheirLimits)
{
    struct {
        uint16_t type;
        size_t need;
        const char *name;
    } options[] = {{1, 2, "Hold Time"},   {2, 4, "LAN Prune Delay"}, {19, 4, "DR Priority"},
                   {20, 4, "Generation ID"}, {21, 4, "State Refresh Capability"}};
    const bytes_t holdtime = cat({be16(1), be16(2), be16(105)});
    for (const auto &o : options)
        for (size_t len : {o.need - 1, o.need + 1}) {
            bytes_t m = cat({be16(o.type), be16((uint16_t)len), bytes_t(len, 0x11), holdtime});
            std::string text = body(print_packet(RAW_IP, pim4(0, m), opts().v()));
            char expect[160];
            snprintf(expect, sizeof expect,
                     "\n\t  %s Option (%u), length %zu, Value: ERROR: Option Length != %zu Bytes (%zu)"
                     "\n\t  Hold Time Option (1), length 2, Value: 1m45s\n",
                     o.name, o.type, len, o.need, len);
            EXPECT_NE(text.find(expect), std::string::npos) << o.type << " " << len << "\n" << text;
        }
}

TEST(Pimv2, ChecksumVerdicts)
{
    bytes_t hello = vector("hello4");
    bytes_t bad = hello;
    bad[23] ^= 1;
    unsigned field = (unsigned)(bad[22] << 8 | bad[23]);
    auto verdict_of = [](const std::string &line) {
        size_t at = line.find("cksum 0x");
        size_t open = at == std::string::npos ? at : line.find('(', at);
        return open == std::string::npos ? line : line.substr(open, line.find(')', open) - open + 1);
    };
    EXPECT_EQ(verdict_of(print_packet(RAW_IP, bad, opts().v())), "(incorrect)") << field;
    // -K: no verdict; a fragment: none either; a zero field: none.
    EXPECT_EQ(verdict_of(print_packet(RAW_IP, bad, opts().v().K())), "(unverified)");
    bytes_t fragment = bad;
    fragment[6] = 0x20;
    fragment[10] = fragment[11] = 0;
    put16(fragment, 10, ones_sum(bytes_t(fragment.begin(), fragment.begin() + 20)));
    EXPECT_EQ(verdict_of(print_packet(RAW_IP, fragment, opts().v())), "(unverified)");
    bytes_t zero = hello;
    zero[22] = zero[23] = 0;
    EXPECT_EQ(verdict_of(print_packet(RAW_IP, zero, opts().v())), "(unverified)");
    // A Register sums its first 8 bytes: the inner packet does not count.
    bytes_t inner = ipv4(17, cat({be16(1), be16(2), be16(8), be16(0)}), {10, 1, 1, 1}, {10, 2, 2, 2});
    bytes_t reg = pim4(1, cat({be32(0), inner}), 0, 8);
    EXPECT_EQ(verdict_of(print_packet(RAW_IP, reg, opts().v())), "(correct)");
    // The eighth byte is summed, the ninth is not.
    bytes_t reg_low = pim4(1, cat({be32(0x00000001), inner}), 0, 8);
    EXPECT_EQ(verdict_of(print_packet(RAW_IP, reg_low, opts().v())), "(correct)");
}

TEST(Pimv2, MessageTypes)
{
    bytes_t inner = ipv4(17, cat({be16(1), be16(2), be16(8), be16(0)}), {10, 1, 1, 1}, {10, 2, 2, 2});
    bytes_t null_header = cat({{0, 0, 0, 0}, zeros(8), {10, 1, 1, 1}, {10, 2, 2, 2}});
    struct {
        const char *what;
        bytes_t packet;
        std::string expect; // after the checksum verdict
    } cases[] = {
        {"register, IPv4 inside", pim4(1, cat({be32(0), inner})), ", Flags [ none ]\n\tIP (tos 0x0, ttl 64, id 1, offset 0, flags [none], proto UDP (17), length 28)\n"
         "    10.1.1.1.1 > 10.2.2.2.2: UDP, length 0"},
        {"register, null header", pim4(1, cat({be32(0x40000000), null_header})),
         ", Flags [ Null ]\n\tIP-Null-header 10.1.1.1 > 10.2.2.2"},
        {"register, both flags", pim4(1, cat({be32(0xc0000000), null_header})),
         ", Flags [ none ]\n\tIP-Null-header 10.1.1.1 > 10.2.2.2"},
        {"register of 8 bytes", pim4(1, be32(0)), ", Flags [ none ]\n\t[|pim]"},
        {"register, version 5 inside", pim4(1, cat({be32(0), {0x50}})), ", Flags [ none ]\n\tIP ver 5"},
        {"register stop", pim4(2, cat({enc_group({239, 1, 1, 1}, 24), enc_unicast({10, 0, 0, 5})})),
         " group=239.1.1.1/24 source=10.0.0.5"},
        {"assert", pim4(5, cat({enc_group({239, 1, 1, 1}), enc_unicast({10, 0, 0, 5}), be32(0x80000010), be32(20)})),
         " group=239.1.1.1 src=10.0.0.5 RPT pref=16 metric=20"},
        {"bootstrap", pim4(4, cat({be16(0x1234), {30, 64}, enc_unicast({10, 0, 0, 7}), enc_group({224, 0, 0, 0}, 4),
                                   {1, 1, 0, 0}, enc_unicast({10, 0, 0, 8}), be16(150), {192, 0}})),
         " tag=1234 hashmlen=30 BSRprio=64 BSR=10.0.0.7 (group0: 224.0.0.0/4 RPcnt=1 FRPcnt=1 RP0=10.0.0.8,"
         "holdtime=2m30s,prio=192)"},
        {"candidate RP", pim4(8, cat({{1, 5}, be16(60), enc_unicast({10, 0, 0, 8}), enc_group({239, 0, 0, 0}, 8, 1)})),
         " prefix-cnt=1 prio=5 holdtime=1m RP=10.0.0.8 Group0=239.0.0.0/8(0x01)"},
        {"prune refresh", pim4(9, cat({enc_unicast({10, 0, 0, 5}), enc_group({239, 1, 1, 1}), enc_unicast({10, 0, 0, 9}),
                                       be16(90)})),
         " src=10.0.0.5 grp=239.1.1.1 forwarder=10.0.0.9 TUNR 1m30s"},
        {"DF election", pim4(10, zeros(4)), " [type 10]"},
        // RFC 2117 encoding with a length that is neither 4 nor 16.
        {"bad RFC 2117 length", pim4(2, zeros(12), 8), " group=[|pim]"},
        {"RFC 2117 with 4", pim4(2, cat({{0, 24, 239, 1, 1, 1}, {10, 0, 0, 5}}), 4), " group=239.1.1.1/24 source=10.0.0.5"},
    };
    for (const auto &k : cases) {
        std::string line = print_packet(RAW_IP, k.packet, opts().v());
        size_t at = line.find("(correct)");
        if (at == std::string::npos)
            at = line.find("(incorrect)") != std::string::npos ? line.find("(incorrect)") + 2 : std::string::npos;
        ASSERT_NE(at, std::string::npos) << k.what << ": " << line;
        EXPECT_EQ(line.substr(at + 9), k.expect + "\n") << k.what;
    }
    EXPECT_NE(print_packet(RAW_IP, pim4(2, zeros(12), 8), opts().v()).find(", RFC2117-encoding, cksum"), std::string::npos);
    // Register in Register in ...: the nesting guard ends it.
    bytes_t nest = inner;
    for (int i = 0; i < 40; i++)
        nest = pim4(1, cat({be32(0), nest}));
    std::string deep = print_packet(RAW_IP, nest, opts().v());
    EXPECT_NE(deep.find("[|nesting too deep]"), std::string::npos) << deep.substr(0, 300);
}

namespace {

// PIMv1 inside IGMP (type 0x14): code, then the body from offset 8;
// version 1 in byte 4.
bytes_t pimv1(uint8_t code, const bytes_t &body, uint8_t version = 0x10)
{
    bytes_t m = cat({{0x14, code, 0, 0, version, 0, 0, 0}, body});
    put16(m, 2, ones_sum(m));
    return ipv4(2, m, {10, 0, 0, 1}, {224, 0, 0, 2});
}

std::string after_pimv1(const std::string &line)
{
    size_t at = line.find("igmp pimv1");
    return at == std::string::npos ? "(no pimv1) " + line : line.substr(at + 10);
}

} // namespace

TEST(Pimv1, CodesAndCapturedFields)
{
    bytes_t jp_short = cat({{10, 0, 0, 9}, zeros(2), be16(180), zeros(3), {1}, {239, 1, 1, 1}, {255, 255, 255, 255},
                            be16(1), be16(0), {1, 0x80 | 0x40 | 32}, {10, 0, 0, 5}});
    struct {
        bytes_t packet;
        int verbose;
        std::string expect;
    } cases[] = {
        {pimv1(0, {0x10, 0, 0, 105}), 1, " Query Sparse-mode (Hold-time 1m45s)"},
        {pimv1(0, {0x30, 0, 0, 105}), 0, " Query mode-3"},
        {pimv1(1, cat({zeros(12), {10, 1, 1, 1}, {10, 2, 2, 2}})), 0, " Register for 10.1.1.1 > 10.2.2.2"},
        {pimv1(2, cat({{10, 0, 0, 1}, {10, 0, 0, 2}})), 0, " Register-Stop for 10.0.0.1 > 10.0.0.2"},
        {pimv1(4, cat({{239, 1, 1, 1}, {255, 255, 0, 0}, {10, 0, 0, 8}, zeros(2), be16(90)})), 1,
         " RP-reachable group 239.1.1.1/255.255.0.0 RP 10.0.0.8 hold 1m30s"},
        {pimv1(5, cat({{239, 1, 1, 1}, {255, 255, 255, 255}, {10, 0, 0, 5}, be32(0x80000005), be32(7)})), 0,
         " Assert for 10.0.0.5 > 239.1.1.1 RP-tree pref 5 metric 7"},
        // One group, one joined source: the short form even at -v.
        {pimv1(3, jp_short), 1, " Join/Prune RPF 10.0.0.9 Join (10.0.0.5/32, 239.1.1.1) Sparse WC RP"},
        {pimv1(9, {}), 0, " [type 9]"},
        {pimv1(2, cat({{10, 0, 0, 1}, {10, 0, 0, 2}}), 0x20), 0, " Register-Stop for 10.0.0.1 > 10.0.0.2 [v2]"},
        // Fields past the capture end the message with the marker.
        {pimv1(2, {10, 0, 0, 1}), 0, " Register-Stop[|pim]"},
        {pimv1(4, cat({{239, 1, 1, 1}, {255, 255, 0, 0}})), 1, " RP-reachable[|pim]"},
        {pimv1(5, {239, 1, 1, 1}), 0, " Assert[|pim]"},
        {pimv1(0, {0x10}), 1, " Query Sparse-mode[|pim]"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(after_pimv1(print_packet(RAW_IP, k.packet, opts().v(k.verbose))), k.expect + "\n");
    // The long form: -v stops after the hold time, -vv lists the groups.
    bytes_t jp_long = jp_short;
    jp_long[21] = 2; // two joined sources
    jp_long = cat({jp_long, {1, 24, 10, 0, 1, 0}});
    bytes_t p = pimv1(3, jp_long);
    EXPECT_EQ(after_pimv1(print_packet(RAW_IP, p, opts().v())), " Join/Prune Upstream Nbr: 10.0.0.9 Hold time: 3m\n");
    EXPECT_EQ(after_pimv1(print_packet(RAW_IP, p, opts().v(2))),
              " Join/Prune\n Upstream Nbr: 10.0.0.9\n Hold time: 3m\n\tGroup: 239.1.1.1 joined: 2 pruned: 0"
              "\n\tJoin  Sparse WC RP 10.0.0.5/32\n\tJoin  Sparse SPT 10.0.1.0/24\n");
}

TEST(AutoRp, Mappings)
{
    auto autorp = [](const bytes_t &m) { return ipv4(17, cat({be16(496), be16(496), be16((uint16_t)(8 + m.size())), be16(0), m})); };
    auto text = [](const std::string &line) {
        size_t at = line.find(" auto-rp ");
        return at == std::string::npos ? "(none) " + line : line.substr(at);
    };
    bytes_t mapping = cat({{0x12, 1}, be16(181), zeros(4), {10, 0, 0, 1, 0x02, 2}, {0, 4, 224, 0, 0, 0},
                           {0x03, 8, 239, 0, 0, 0}});
    EXPECT_EQ(text(print_packet(RAW_IP, autorp(mapping), opts())),
              " auto-rp mapping Hold 3m1s RP 10.0.0.1 PIMv2 224.0.0.0/4,!239.0.0.0/8 bidir\n");
    EXPECT_EQ(text(print_packet(RAW_IP, autorp(cat({{0x11, 0}, be16(0), zeros(4)})), opts())),
              " auto-rp candidate-advert Hold FOREVER\n");
    EXPECT_EQ(text(print_packet(RAW_IP, autorp(cat({{0x12, 1}, be16(10), zeros(4), {10, 0, 0, 1, 0x07, 1}})), opts())),
              " auto-rp mapping Hold 10s RP 10.0.0.1 PIMv1+2 [rsvd=0x04][|autorp]\n");
    EXPECT_NE(print_packet(RAW_IP, autorp({0x12, 0, 0}), opts()).find("[|autorp]"), std::string::npos);
}

TEST(Pim, TruncationSweep)
{
    for (const vector_row &v : VECTORS) {
        bytes_t p = hex_bytes(v.hex);
        size_t start = p[0] == 0x45 ? 20 : 40;
        auto lines = truncation_sweep(RAW_IP, p, opts().v());
        for (size_t n = start; n + 1 < p.size(); n++)
            EXPECT_NE(lines[n].find("[|pim]"), std::string::npos) << v.name << " at " << n << ": " << lines[n];
        EXPECT_EQ(lines.back().find("[|"), std::string::npos) << v.name;
    }
}
