// Geneve: the UDP tunnel test and the inner frame's offsets computed at run
// time, for an inner Ethernet frame and an inner IP packet.
#include <gtest/gtest.h>

#include <vector>

#include "vesk-int.h"

namespace {

std::vector<uint8_t> ipv4_tcp(uint16_t dport)
{
    std::vector<uint8_t> ip(40, 0);
    ip[0] = 0x45, ip[3] = 40, ip[8] = 64, ip[9] = 6;
    ip[12] = 10, ip[15] = 1, ip[16] = 10, ip[19] = 2;
    ip[22] = uint8_t(dport >> 8), ip[23] = uint8_t(dport);
    return ip;
}

// Ethernet / IPv4 / UDP 6081 / Geneve (with `options` option words) / inner.
std::vector<uint8_t> geneve(uint32_t vni, uint16_t proto, int options, const std::vector<uint8_t> &inner)
{
    std::vector<uint8_t> g = {uint8_t(options), 0, uint8_t(proto >> 8), uint8_t(proto),
                              uint8_t(vni >> 16), uint8_t(vni >> 8), uint8_t(vni), 0};
    g.insert(g.end(), size_t(options) * 4, 0xcc);
    g.insert(g.end(), inner.begin(), inner.end());
    std::vector<uint8_t> udp = {0x30, 0x39, 0x17, 0xc1, uint8_t((8 + g.size()) >> 8), uint8_t(8 + g.size()), 0, 0};
    udp.insert(udp.end(), g.begin(), g.end());
    std::vector<uint8_t> ip(20, 0);
    ip[0] = 0x45, ip[8] = 64, ip[9] = 17;
    ip[2] = uint8_t((20 + udp.size()) >> 8), ip[3] = uint8_t(20 + udp.size());
    ip.insert(ip.end(), udp.begin(), udp.end());
    std::vector<uint8_t> eth = {2, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 1, 0x08, 0x00};
    eth.insert(eth.end(), ip.begin(), ip.end());
    return eth;
}

std::vector<uint8_t> inner_ether(uint16_t dport)
{
    std::vector<uint8_t> e = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0x08, 0x00};
    auto ip = ipv4_tcp(dport);
    e.insert(e.end(), ip.begin(), ip.end());
    return e;
}

bool matches(const char *filter, const std::vector<uint8_t> &pkt)
{
    bpf_program prog{};
    EXPECT_EQ(vesk_compile_novesk(65535, 1, &prog, filter, 1, 0xffffffff), 0) << filter;
    EXPECT_EQ(bpf_validate(prog.instructions, int(prog.length)), 1) << filter;
    bool r = bpf_filter(prog.instructions, pkt.data(), uint32_t(pkt.size()), uint32_t(pkt.size())) != 0;
    vesk_freecode(&prog);
    return r;
}

TEST(geneve, tunnel_and_inner_frames)
{
    auto with_ether = geneve(7, 0x6558, 0, inner_ether(80));
    auto with_options = geneve(7, 0x6558, 2, inner_ether(80));
    auto with_ip = geneve(9, 0x0800, 1, ipv4_tcp(443));
    struct row {
        const char *filter;
        bool ether, options, ip;
    } rows[] = {
        {"geneve", true, true, true},
        {"geneve 7", true, true, false},
        {"geneve 9", false, false, true},
        {"geneve and ip", true, true, true},
        {"geneve and tcp port 80", true, true, false},
        {"geneve and tcp port 443", false, false, true},
        {"geneve and ether dst 00:11:22:33:44:55", true, true, false},
        {"geneve and ip6", false, false, false},
        {"udp port 6081", true, true, true},
        {"tcp", false, false, false},
    };
    for (const row &r : rows) {
        EXPECT_EQ(matches(r.filter, with_ether), r.ether) << r.filter;
        EXPECT_EQ(matches(r.filter, with_options), r.options) << r.filter;
        EXPECT_EQ(matches(r.filter, with_ip), r.ip) << r.filter;
    }
}

TEST(geneve, vni_range)
{
    vesk_t h{};
    h.linktype = 1;
    h.snapshot = 65535;
    h.activated = 1;
    bpf_program prog{};
    EXPECT_EQ(vesk_compile(&h, &prog, "geneve 16777216", 0, 0), -1);
    EXPECT_STREQ(h.errbuf, "Geneve VNI 16777216 is out of range (0-16777215)");
}

} // namespace
