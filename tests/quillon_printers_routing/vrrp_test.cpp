// VRRP (versions 2 and 3), CARP and HSRP from scapy
// (vectors/make_vrrp_vectors.py and vectors/make_carp_vectors.py), and the
// edge cases built from those.
#include <gtest/gtest.h>

#include "printer_support/builders.h"

namespace {

const vector_row VECTORS[] = {
    {"vrrp2", "4500002c00010000ff70d14d0a000001e000001221076402010128e00a0000640a0000657365637265740000"},
    {"vrrp2_one", "4500002800010000ff70d1510a000001e00000122108c80100030c8f0a0000640000000000000000"},
    {"vrrp2_ttl64", "4500002800010000407090520a000001e000001221076401000170920a0000640000000000000000"},
    {"vrrp3", "4500002000010000ff70d1590a000001e0000012310996010064439b0a000066"},
    {"hsrp", "4500003000010000401190b90a000001e000000207c107c1001c99ea000010030a780100636973636f0000000a0000fe"},
    {"carp", "4500003800010000ff70d1410a000001e000001221030a000001d4f800000001000000020000000000000000000000000000000000000000"},
};

bytes_t vector(const char *name) { return named_vector(VECTORS, name); }

std::string after(const std::string &line, const std::string &text)
{
    size_t at = line.rfind(text);
    return at == std::string::npos ? "(no " + text + ") " + line : line.substr(at + text.size());
}

// The IP header's checksum made right again after a change.
bytes_t fix_ip_sum(bytes_t p)
{
    p[10] = p[11] = 0;
    bytes_t h(p.begin(), p.begin() + 20);
    uint16_t s = ones_sum(h);
    p[10] = (uint8_t)(s >> 8);
    p[11] = (uint8_t)s;
    return p;
}

} // namespace

TEST(Vrrp, VersionsVerbosityAndAuthentication)
{
    const std::string to = "224.0.0.18: ";
    struct {
        const char *name;
        int verbose;
        std::string expect;
    } cases[] = {
        {"vrrp2", 0, "VRRPv2, Advertisement, vrid 7, prio 100, authtype simple, intvl 1s, length 24"},
        {"vrrp2", 1, "VRRPv2, Advertisement, vrid 7, prio 100, authtype simple, intvl 1s, length 24, addrs(2): "
                     "10.0.0.100,10.0.0.101 auth \"secret^@^@\""},
        // One address: no count.
        {"vrrp2_one", 1, "VRRPv2, Advertisement, vrid 8, prio 200, authtype none, intvl 3s, length 20, addrs: 10.0.0.100"},
        {"vrrp2_ttl64", 0, "VRRPv2, Advertisement, (ttl 64), vrid 7, prio 100, authtype none, intvl 1s, length 20"},
        // Version 3: the 12-bit interval in centiseconds, the checksum over
        // the pseudo-header.
        {"vrrp3", 1, "VRRPv3, Advertisement, vrid 9, prio 150, intvl 100cs, length 12, addrs: 10.0.0.102"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(after(print_packet(RAW_IP, vector(k.name), opts().v(k.verbose)), to), k.expect + "\n") << k.name;
    // -v prints the hosts first.
    EXPECT_NE(print_packet(RAW_IP, vector("vrrp3"), opts().v()).find("vrrp 10.0.0.1 > 224.0.0.18: VRRPv3"),
              std::string::npos);
    // An authentication type without a name.
    bytes_t seven = vector("vrrp2_one");
    seven[24] = 7;
    EXPECT_NE(print_packet(RAW_IP, seven, opts()).find(", authtype #7, "), std::string::npos);
}

TEST(Vrrp, ChecksumsHonourKAndFragments)
{
    for (const char *name : {"vrrp2_one", "vrrp3"}) {
        bytes_t bad = vector(name);
        bad[27] ^= 0x01; // the checksum's low byte
        uint16_t field = (uint16_t)(bad[26] << 8 | bad[27]);
        char note[40];
        snprintf(note, sizeof note, ", (bad vrrp cksum %x)", field);
        EXPECT_NE(print_packet(RAW_IP, bad, opts().v()).find(note), std::string::npos) << name;
        EXPECT_EQ(print_packet(RAW_IP, vector(name), opts().v()).find("bad vrrp cksum"), std::string::npos) << name;
        // -K: not verified; nor is a fragment.
        EXPECT_EQ(print_packet(RAW_IP, bad, opts().v().K()).find("cksum"), std::string::npos) << name;
        bytes_t fragment = bad;
        fragment[6] = 0x20; // more fragments
        EXPECT_EQ(print_packet(RAW_IP, fix_ip_sum(fragment), opts().v()).find("cksum"), std::string::npos) << name;
        // Without -v: no verdict.
        EXPECT_EQ(print_packet(RAW_IP, bad, opts()).find("cksum"), std::string::npos) << name;
    }
}

TEST(Carp, OnlyWithTCarp)
{
    bytes_t p = vector("carp");
    const std::string to = "224.0.0.18: ";
    EXPECT_EQ(after(print_packet(RAW_IP, p, opts().T(PACKET_TYPE_CARP)), to),
              "CARPv2-advertise 36: vhid=3 advbase=1 advskew=10 authlen=0 counter=4294967298\n");
    EXPECT_NE(print_packet(RAW_IP, p, opts().T(PACKET_TYPE_CARP).v()).find("carp 10.0.0.1 > 224.0.0.18: CARPv2"), std::string::npos);
    // Without -T carp the same packet is VRRP.
    EXPECT_NE(print_packet(RAW_IP, p, opts()).find(": VRRPv2, Advertisement, vrid 3"), std::string::npos);
    bytes_t bad = p;
    bad[27] ^= 0x01;
    uint16_t field = (uint16_t)(bad[26] << 8 | bad[27]);
    char note[40];
    snprintf(note, sizeof note, " (bad carp cksum %x!)", field);
    EXPECT_NE(print_packet(RAW_IP, bad, opts().T(PACKET_TYPE_CARP).v()).find(note), std::string::npos);
    EXPECT_EQ(print_packet(RAW_IP, bad, opts().T(PACKET_TYPE_CARP)).find("cksum"), std::string::npos);
    EXPECT_EQ(print_packet(RAW_IP, bad, opts().T(PACKET_TYPE_CARP).v().K()).find("cksum"), std::string::npos);
    bytes_t ttl = p;
    ttl[8] = 1;
    EXPECT_NE(print_packet(RAW_IP, fix_ip_sum(ttl), opts().T(PACKET_TYPE_CARP)).find("CARPv2-advertise 36: [ttl=1!] vhid=3"),
              std::string::npos);
}

TEST(Hsrp, HelloVersionsAndOpcodes)
{
    bytes_t p = vector("hsrp");
    const std::string to = "224.0.0.2.1985: ";
    EXPECT_EQ(after(print_packet(RAW_IP, p, opts()), to), "HSRPv0-hello 20: state=active group=1 addr=10.0.0.254\n");
    EXPECT_NE(after(print_packet(RAW_IP, p, opts().v()), to)
                  .find("HSRPv0-hello 20: state=active group=1 addr=10.0.0.254 hellotime=3s holdtime=10s "
                        "priority=120 auth=\"cisco^@^@^@\"\n"),
              std::string::npos)
        << print_packet(RAW_IP, p, opts().v());
    bytes_t v1 = p;
    v1[28] = 1;
    EXPECT_EQ(after(print_packet(RAW_IP, v1, opts()), to), "HSRPv1\n");
    bytes_t op5 = p;
    op5[29] = 5;
    op5[35] = 3; // reserved
    EXPECT_EQ(after(print_packet(RAW_IP, op5, opts()), to),
              "HSRPv0-unknown (5) 20: state=active group=1 [reserved=3!] addr=10.0.0.254\n");
    // The last opcode with a name, and the first past them.
    bytes_t op = p;
    op[29] = 2;
    EXPECT_EQ(after(print_packet(RAW_IP, op, opts()), to), "HSRPv0-resign 20: state=active group=1 addr=10.0.0.254\n");
    op[29] = 3;
    EXPECT_EQ(after(print_packet(RAW_IP, op, opts()), to),
              "HSRPv0-unknown (3) 20: state=active group=1 addr=10.0.0.254\n");
}

TEST(Redundancy, TruncationSweep)
{
    struct {
        const char *name;
        packet_options o;
        const char *marker;
        size_t from;
    } cases[] = {
        {"vrrp2", opts().v(), "[|vrrp]", 20},
        {"vrrp3", opts().v(), "[|vrrp]", 20},
        {"carp", opts().T(PACKET_TYPE_CARP).v(), "[|carp]", 20},
        {"hsrp", opts().v(), "[|hsrp]", 28},
    };
    for (const auto &k : cases) {
        bytes_t p = vector(k.name);
        auto lines = truncation_sweep(RAW_IP, p, k.o);
        // The checksum needs the whole message; the rest is read field by
        // field: every cut before the last field read shows the marker, and
        // none prints a verdict.
        for (size_t n = k.from; n + 1 < p.size(); n++) {
            if (lines[n].find(k.marker) == std::string::npos) {
                EXPECT_EQ(text_without_dump(lines[n]), text_without_dump(lines.back())) << k.name << " at " << n;
            }
            EXPECT_EQ(lines[n].find("cksum"), std::string::npos) << k.name << " at " << n;
        }
        EXPECT_NE(lines[k.from].find(k.marker), std::string::npos) << k.name << ": " << lines[k.from];
    }
}
