// Compiled programs judged by running them: for a table of filters over a
// set of hand-built packets, the program's verdict must equal what a
// predicate over the packet's fields says.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "vesk-int.h"

namespace {

struct packet {
    const char *name;
    std::vector<uint8_t> bytes;
    // decoded fields the predicates read
    uint16_t ethertype;
    int ip_version;   // 0: not IP
    int ip_proto;     // transport protocol, -1 none
    int src_port, dst_port;
    uint32_t src4, dst4;
    bool fragment;    // IPv4 with a non-zero fragment offset
};

void put16(std::vector<uint8_t> &b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
void put32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    put16(b, at, uint16_t(v >> 16));
    put16(b, at + 2, uint16_t(v));
}

std::vector<uint8_t> ether(uint16_t type, size_t payload)
{
    std::vector<uint8_t> b(14 + payload, 0);
    const uint8_t dst[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    const uint8_t src[6] = {0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb};
    memcpy(&b[0], dst, 6);
    memcpy(&b[6], src, 6);
    put16(b, 12, type);
    return b;
}

packet ipv4(const char *name, int proto, uint32_t src, uint32_t dst, int sport, int dport, int ihl = 5,
            uint16_t frag = 0, uint8_t tcp_flags = 0)
{
    size_t l4 = proto == 6 ? 20 : 8;
    std::vector<uint8_t> b = ether(0x0800, size_t(ihl) * 4 + l4 + 4);
    size_t ip = 14;
    b[ip] = uint8_t(0x40 | ihl);
    put16(b, ip + 2, uint16_t(ihl * 4 + l4 + 4));
    put16(b, ip + 6, frag);
    b[ip + 8] = 64;
    b[ip + 9] = uint8_t(proto);
    put32(b, ip + 12, src);
    put32(b, ip + 16, dst);
    size_t t = ip + size_t(ihl) * 4;
    put16(b, t, uint16_t(sport));
    put16(b, t + 2, uint16_t(dport));
    if (proto == 6)
        b[t + 13] = tcp_flags;
    return {name, b, 0x0800, 4, proto, sport, dport, src, dst, (frag & 0x1fff) != 0};
}

packet ipv6(const char *name, int next, int sport, int dport)
{
    std::vector<uint8_t> b = ether(0x86dd, 40 + 8 + 4);
    b[14] = 0x60;
    put16(b, 18, 12);
    b[20] = uint8_t(next);
    b[21] = 64;
    b[22] = 0xfe;
    b[23] = 0x80;
    b[37] = 1;
    b[38] = 0x20;
    b[39] = 0x01;
    b[53] = 2;
    put16(b, 54, uint16_t(sport));
    put16(b, 56, uint16_t(dport));
    return {name, b, 0x86dd, 6, next, sport, dport, 0, 0, false};
}

std::vector<packet> corpus()
{
    std::vector<packet> c;
    c.push_back(ipv4("tcp 80", 6, 0x0a000001, 0xc0a80102, 12345, 80, 5, 0, 0x02));
    c.push_back(ipv4("tcp 443 options", 6, 0x0a000002, 0x0a000001, 443, 50000, 7, 0, 0x10));
    c.push_back(ipv4("udp 53", 17, 0xc0a80102, 0x08080808, 5353, 53));
    c.push_back(ipv4("icmp", 1, 0x0a000001, 0x0a000002, 0x0800, 0));
    c.push_back(ipv4("tcp fragment", 6, 0x0a000001, 0x0a000002, 80, 80, 5, 0x0010));
    c.push_back(ipv6("ip6 udp", 17, 1000, 53));
    c.push_back(ipv6("ip6 tcp", 6, 80, 2000));
    c.push_back(ipv6("icmp6", 58, 0x8000, 0));
    {
        packet arp{"arp", ether(0x0806, 28), 0x0806, 0, -1, 0, 0, 0, 0, false};
        c.push_back(arp);
    }
    {
        // 802.3 frame with an LLC header for spanning tree
        std::vector<uint8_t> b = ether(0, 40);
        put16(b, 12, 38);
        b[14] = 0x42;
        b[15] = 0x42;
        b[16] = 0x03;
        c.push_back({"stp", b, 0, 0, -1, 0, 0, 0, 0, false});
    }
    c.push_back({"short", {0x00, 0x11, 0x22}, 0, 0, -1, 0, 0, 0, 0, false});
    {
        // VLAN 100 tag around IPv4 TCP port 80
        packet inner = ipv4("inner", 6, 0x0a000001, 0x0a000002, 1234, 80);
        std::vector<uint8_t> b(inner.bytes.begin(), inner.bytes.begin() + 12);
        b.insert(b.end(), {0x81, 0x00, 0x00, 0x64});
        b.insert(b.end(), inner.bytes.begin() + 12, inner.bytes.end());
        c.push_back({"vlan 100", b, 0x8100, 0, -1, 0, 0, 0, 0, false});
    }
    {
        // MPLS label 99 (bottom of stack) around IPv4 UDP
        packet inner = ipv4("inner", 17, 0x0a000001, 0x0a000002, 53, 53);
        std::vector<uint8_t> b(inner.bytes.begin(), inner.bytes.begin() + 12);
        b.insert(b.end(), {0x88, 0x47, 0x00, 0x06, 0x31, 0x40});
        b.insert(b.end(), inner.bytes.begin() + 14, inner.bytes.end());
        c.push_back({"mpls 99", b, 0x8847, 0, -1, 0, 0, 0, 0, false});
    }
    {
        // PPPoE session 5 carrying PPP IPv4 TCP
        packet inner = ipv4("inner", 6, 0x0a000001, 0x0a000002, 1234, 80);
        std::vector<uint8_t> b(inner.bytes.begin(), inner.bytes.begin() + 12);
        b.insert(b.end(), {0x88, 0x64, 0x11, 0x00, 0x00, 0x05, 0x00, 0x30, 0x00, 0x21});
        b.insert(b.end(), inner.bytes.begin() + 14, inner.bytes.end());
        c.push_back({"pppoes 5", b, 0x8864, 0, -1, 0, 0, 0, 0, false});
    }
    {
        // broadcast ARP, multicast IPv4 UDP
        packet arp{"broadcast arp", ether(0x0806, 28), 0x0806, 0, -1, 0, 0, 0, 0, false};
        memset(arp.bytes.data(), 0xff, 6);
        c.push_back(arp);
        packet m = ipv4("multicast udp", 17, 0x0a000001, 0xe00000fb, 5353, 5353);
        const uint8_t mac[6] = {0x01, 0x00, 0x5e, 0x00, 0x00, 0xfb};
        memcpy(m.bytes.data(), mac, 6);
        c.push_back(m);
    }
    {
        // 802.3 LLC S frame, RNR with poll set
        std::vector<uint8_t> b = ether(0, 40);
        put16(b, 12, 38);
        b[14] = 0xf0;
        b[15] = 0xf0;
        b[16] = 0x15;
        c.push_back({"llc rnr", b, 0, 0, -1, 0, 0, 0, 0, false});
    }
    return c;
}

using predicate = std::function<bool(const packet &)>;

bool is_tcp(const packet &p) { return p.ip_version && p.ip_proto == 6; }
bool named(const packet &p, const char *name) { return std::string(p.name) == name; }
bool mac_at(const packet &p, size_t off, std::initializer_list<uint8_t> mac)
{
    return p.bytes.size() >= off + 6 && std::equal(mac.begin(), mac.end(), p.bytes.begin() + long(off));
}
bool is_udp(const packet &p) { return p.ip_version && p.ip_proto == 17; }

uint32_t run(const bpf_program &prog, const std::vector<uint8_t> &b)
{
    return bpf_filter(prog.instructions, b.data(), uint32_t(b.size()), uint32_t(b.size()));
}

TEST(programs, verdicts_match_the_decoded_fields)
{
    struct row {
        const char *filter;
        predicate expect;
        bool reads_packet = true;
    } rows[] = {
        {"ip", [](const packet &p) { return p.ip_version == 4; }},
        {"ip6", [](const packet &p) { return p.ip_version == 6; }},
        {"arp", [](const packet &p) { return p.ethertype == 0x0806; }},
        {"not ip", [](const packet &p) { return p.ip_version != 4; }},
        {"tcp", is_tcp},
        {"udp", is_udp},
        {"tcp or udp", [](const packet &p) { return is_tcp(p) || is_udp(p); }},
        {"icmp", [](const packet &p) { return p.ip_version == 4 && p.ip_proto == 1; }},
        {"icmp6", [](const packet &p) { return p.ip_version == 6 && p.ip_proto == 58; }},
        {"stp", [](const packet &p) { return named(p, "stp"); }},
        {"vlan", [](const packet &p) { return named(p, "vlan 100"); }},
        {"vlan 100 and tcp port 80", [](const packet &p) { return named(p, "vlan 100"); }},
        {"vlan 101", [](const packet &) { return false; }},
        {"vlan and ip", [](const packet &p) { return named(p, "vlan 100"); }},
        {"ip or vlan", [](const packet &p) { return p.ip_version == 4 || named(p, "vlan 100"); }},
        {"mpls", [](const packet &p) { return named(p, "mpls 99"); }},
        {"mpls 99 and udp[2:2] = 53", [](const packet &p) { return named(p, "mpls 99"); }},
        {"mpls 98", [](const packet &) { return false; }},
        {"mpls and mpls", [](const packet &) { return false; }},
        {"pppoes", [](const packet &p) { return named(p, "pppoes 5"); }},
        {"pppoes 5 and tcp port 80", [](const packet &p) { return named(p, "pppoes 5"); }},
        {"pppoes 6", [](const packet &) { return false; }},
        {"pppoed", [](const packet &) { return false; }},
        {"broadcast", [](const packet &p) { return named(p, "broadcast arp"); }},
        {"ether broadcast and arp", [](const packet &p) { return named(p, "broadcast arp"); }},
        {"multicast", [](const packet &p) { return named(p, "broadcast arp") || named(p, "multicast udp"); }},
        {"ip multicast", [](const packet &p) { return named(p, "multicast udp"); }},
        {"ip6 multicast", [](const packet &) { return false; }},
        {"llc", [](const packet &p) { return named(p, "stp") || named(p, "llc rnr"); }},
        {"llc u", [](const packet &p) { return named(p, "stp"); }},
        {"llc ui", [](const packet &p) { return named(p, "stp"); }},
        {"llc s", [](const packet &p) { return named(p, "llc rnr"); }},
        {"llc rnr", [](const packet &p) { return named(p, "llc rnr"); }},
        {"llc rr", [](const packet &) { return false; }},
        {"llc i", [](const packet &) { return false; }},
        {"ip and not tcp", [](const packet &p) { return p.ip_version == 4 && p.ip_proto != 6; }},
        {"ip proto 17", [](const packet &p) { return p.ip_version == 4 && p.ip_proto == 17; }},
        {"ip6 proto 6", [](const packet &p) { return p.ip_version == 6 && p.ip_proto == 6; }},
        {"proto 17", is_udp},
        {"ether proto 0x0806", [](const packet &p) { return p.ethertype == 0x0806; }},
        {"tcp[13] & 2 != 0",
         [](const packet &p) { return p.ip_version == 4 && p.ip_proto == 6 && !p.fragment && p.bytes.size() > 47 && (p.bytes[14 + (p.bytes[14] & 15) * 4 + 13] & 2); }},
        {"tcp[2:2] = 80", [](const packet &p) { return p.ip_version == 4 && is_tcp(p) && !p.fragment && p.dst_port == 80; }},
        {"udp[2:2] == 53", [](const packet &p) { return p.ip_version == 4 && is_udp(p) && p.dst_port == 53; }},
        {"ip[9] = 6", [](const packet &p) { return p.ip_version == 4 && p.ip_proto == 6; }},
        {"ip6[6] = 17", [](const packet &p) { return p.ip_version == 6 && p.ip_proto == 17; }},
        {"icmp6[0] = 128", [](const packet &p) { return p.ip_version == 6 && p.ip_proto == 58; }},
        {"ether[12:2] = 0x86dd", [](const packet &p) { return p.ethertype == 0x86dd; }},
        {"link[0] = 0", [](const packet &p) { return p.bytes.size() > 0 && p.bytes[0] == 0; }, false},
        {"len > 60", [](const packet &p) { return p.bytes.size() > 60; }, false},
        {"len - 14 >= 48", [](const packet &p) { return uint32_t(p.bytes.size() - 14) >= 48; }, false},
        {"less 62", [](const packet &p) { return p.bytes.size() <= 62; }, false},
        {"greater 62", [](const packet &p) { return p.bytes.size() >= 62; }, false},
        {"len * 2 / 4 = len / 2", [](const packet &) { return true; }, false},
        {"1 | 2 ^ 3 = 1", [](const packet &) { return true; }, false},     // 1 | (2 ^ 3)
        {"2 * 3 % 4 = 6", [](const packet &) { return true; }, false},     // 2 * (3 % 4)
        {"8 - 2 - 1 = 5", [](const packet &) { return true; }, false},     // left associative
        {"2 + 3 * 4 = 14", [](const packet &) { return true; }, false},
        {"1 << 4 >> 2 = 4", [](const packet &) { return true; }, false},
        {"-1 = 0xffffffff", [](const packet &) { return true; }, false},
        {"(5) > 3", [](const packet &) { return true; }, false},
        {"len < 0", [](const packet &) { return false; }, false},
        {"len != len", [](const packet &) { return false; }, false},
        {"ip[0] + tcp[0] > 5", [](const packet &p) { return p.ip_version == 4 && is_tcp(p) && !p.fragment; }},
        {"byte 23 = 6", [](const packet &p) { return p.bytes.size() > 23 && p.bytes[23] == 6; }},
        {"byte 12 & 0x08", [](const packet &p) { return p.bytes.size() > 12 && (p.bytes[12] & 0x08); }},
        {"byte 12 < 8", [](const packet &p) { return p.bytes.size() > 12 && p.bytes[12] < 8; }},
        {"ip or arp and not ip6", [](const packet &p) { return p.ip_version == 4 || p.ethertype == 0x0806; }},
        {"not (tcp or udp)", [](const packet &p) { return !is_tcp(p) && !is_udp(p); }},
        {"not not tcp", is_tcp},
        {"host 10.0.0.1", [](const packet &p) { return p.ip_version == 4 && (p.src4 == 0x0a000001 || p.dst4 == 0x0a000001); }},
        {"src host 10.0.0.1", [](const packet &p) { return p.ip_version == 4 && p.src4 == 0x0a000001; }},
        {"dst host 10.0.0.1", [](const packet &p) { return p.ip_version == 4 && p.dst4 == 0x0a000001; }},
        {"src and dst net 10", [](const packet &p) { return p.ip_version == 4 && (p.src4 >> 24) == 10 && (p.dst4 >> 24) == 10; }},
        {"net 192.168.0.0/16", [](const packet &p) { return p.ip_version == 4 && ((p.src4 >> 16) == 0xc0a8 || (p.dst4 >> 16) == 0xc0a8); }},
        {"net 192.168.0.0 mask 255.255.0.0", [](const packet &p) { return p.ip_version == 4 && ((p.src4 >> 16) == 0xc0a8 || (p.dst4 >> 16) == 0xc0a8); }},
        {"host 192.168", [](const packet &p) { return p.ip_version == 4 && ((p.src4 >> 16) == 0xc0a8 || (p.dst4 >> 16) == 0xc0a8); }},
        {"host 167772161", [](const packet &p) { return p.ip_version == 4 && (p.src4 == 0x0a000001 || p.dst4 == 0x0a000001); }},
        {"ip host 10.0.0.1 and 10.0.0.2", [](const packet &p) { return p.ip_version == 4 && (p.src4 == 0x0a000001 || p.dst4 == 0x0a000001) && (p.src4 == 0x0a000002 || p.dst4 == 0x0a000002); }},
        {"port 80", [](const packet &p) { return (is_tcp(p) || is_udp(p)) && !p.fragment && (p.src_port == 80 || p.dst_port == 80); }},
        {"tcp port 80", [](const packet &p) { return is_tcp(p) && !p.fragment && (p.src_port == 80 || p.dst_port == 80); }},
        {"tcp port 443 or 80", [](const packet &p) { return is_tcp(p) && !p.fragment && (p.src_port == 80 || p.dst_port == 80 || p.src_port == 443 || p.dst_port == 443); }},
        {"udp dst port 53", [](const packet &p) { return is_udp(p) && p.dst_port == 53; }},
        {"src port 443", [](const packet &p) { return (is_tcp(p) || is_udp(p)) && !p.fragment && p.src_port == 443; }},
        {"ip6 and port 53", [](const packet &p) { return p.ip_version == 6 && (is_tcp(p) || is_udp(p)) && (p.src_port == 53 || p.dst_port == 53); }},
        {"portrange 50-100", [](const packet &p) { return (is_tcp(p) || is_udp(p)) && !p.fragment && ((p.src_port >= 50 && p.src_port <= 100) || (p.dst_port >= 50 && p.dst_port <= 100)); }},
        {"tcp portrange 100-50", [](const packet &p) { return is_tcp(p) && !p.fragment && ((p.src_port >= 50 && p.src_port <= 100) || (p.dst_port >= 50 && p.dst_port <= 100)); }},
        {"portrange 80", [](const packet &p) { return (is_tcp(p) || is_udp(p)) && !p.fragment && (p.src_port == 80 || p.dst_port == 80); }},
        {"host fe80::1", [](const packet &p) { return p.ip_version == 6; }},
        {"ip6 src host fe80::1", [](const packet &p) { return p.ip_version == 6; }},
        {"ip6 dst net 2001::/16", [](const packet &p) { return p.ip_version == 6; }},
        {"ip6 dst net fe80::/16", [](const packet &) { return false; }},
        {"ether host 00:11:22:33:44:55", [](const packet &p) { return mac_at(p, 0, {0, 0x11, 0x22, 0x33, 0x44, 0x55}) || mac_at(p, 6, {0, 0x11, 0x22, 0x33, 0x44, 0x55}); }},
        {"ether src 00:11:22:33:44:55", [](const packet &) { return false; }},
        {"ether src 66:77:88:99:aa:bb and ip", [](const packet &p) { return p.ip_version == 4 && mac_at(p, 6, {0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb}); }},
        {"host 10.0.0.1 and port 80", [](const packet &p) { return p.ip_version == 4 && (p.src4 == 0x0a000001 || p.dst4 == 0x0a000001) && !p.fragment && (is_tcp(p) || is_udp(p)) && (p.src_port == 80 || p.dst_port == 80); }},
        {"not port 80 and ip", [](const packet &p) { return p.ip_version == 4 && !((is_tcp(p) || is_udp(p)) && !p.fragment && (p.src_port == 80 || p.dst_port == 80)); }},
        // Qualifiers carry over to bare operands; and/or share one level.
        {"not tcp port 80 and 443", [](const packet &p) { return !(is_tcp(p) && !p.fragment && (p.src_port == 80 || p.dst_port == 80)) && is_tcp(p) && !p.fragment && (p.src_port == 443 || p.dst_port == 443); }},
        {"host 10.0.0.1 and not 10.0.0.2", [](const packet &p) { return p.ip_version == 4 && (p.src4 == 0x0a000001 || p.dst4 == 0x0a000001) && p.src4 != 0x0a000002 && p.dst4 != 0x0a000002; }},
        {"host 10.0.0.2 and (port 443) and 10.0.0.1", [](const packet &p) { return p.ip_version == 4 && (p.src4 == 0x0a000002 || p.dst4 == 0x0a000002) && (p.src_port == 443 || p.dst_port == 443) && !p.fragment && (p.src4 == 0x0a000001 || p.dst4 == 0x0a000001); }},
        {"udp or tcp and port 443", [](const packet &p) { return (is_udp(p) || is_tcp(p)) && !p.fragment && (p.src_port == 443 || p.dst_port == 443); }},
        {"llc UI", [](const packet &p) { return named(p, "stp"); }},
        {"tcp port 21 or 80 or udp", [](const packet &p) { return (is_tcp(p) && !p.fragment && (p.src_port == 80 || p.dst_port == 80)) || is_udp(p); }},
    };
    auto packets = corpus();
    for (const row &r : rows) {
        for (int optimize : {0, 1}) {
            vesk_t h{};
            h.linktype = 1;
            h.snapshot = 262144;
            h.activated = 1;
            bpf_program prog{};
            int rc = vesk_compile(&h, &prog, r.filter, optimize, 0xffffffff);
            if (optimize && rc != 0 && strcmp(h.errbuf, "expression rejects all packets") == 0) {
                // the optimiser proved it: then no packet may be expected
                for (const packet &p : packets)
                    EXPECT_FALSE((p.bytes.size() >= 14 || !r.reads_packet) && r.expect(p)) << r.filter;
                continue;
            }
            ASSERT_EQ(rc, 0) << r.filter << " (optimize " << optimize << "): " << h.errbuf;
            EXPECT_EQ(bpf_validate(prog.instructions, int(prog.length)), 1) << r.filter;
            for (const packet &p : packets) {
                // A program that reads the packet rejects one shorter than
                // the Ethernet header at its first load.
                bool want = (p.bytes.size() < 14 && r.reads_packet) ? false : r.expect(p);
                EXPECT_EQ(run(prog, p.bytes), want ? 262144u : 0u)
                    << r.filter << " on " << p.name << " (optimize " << optimize << ")";
            }
            vesk_freecode(&prog);
        }
    }
}

TEST(programs, optimiser_refuses_filters_that_reject_everything)
{
    vesk_t h{};
    h.linktype = 1;
    h.snapshot = 65535;
    h.activated = 1;
    bpf_program prog{};
    EXPECT_EQ(vesk_compile(&h, &prog, "not ip and ip", 1, 0xffffffff), -1);
    EXPECT_STREQ(h.errbuf, "expression rejects all packets");
    ASSERT_EQ(vesk_compile(&h, &prog, "not ip and ip", 0, 0xffffffff), 0);
    vesk_freecode(&prog);
}

TEST(programs, ip_on_ethernet_is_four_instructions)
{
    bpf_program prog{};
    ASSERT_EQ(vesk_compile_novesk(262144, 1, &prog, "ip", 0, 0xffffffff), 0);
    ASSERT_EQ(prog.length, 4u);
    const bpf_instruction want[4] = {{0x28, 0, 0, 12}, {0x15, 0, 1, 0x800}, {0x06, 0, 0, 262144}, {0x06, 0, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(prog.instructions[i].code, want[i].code) << i;
        EXPECT_EQ(prog.instructions[i].jt, want[i].jt) << i;
        EXPECT_EQ(prog.instructions[i].jf, want[i].jf) << i;
        EXPECT_EQ(prog.instructions[i].k, want[i].k) << i;
    }
    vesk_freecode(&prog);
}

TEST(programs, link_types_place_the_network_layer)
{
    // ip on raw IP tests the version nibble; on Linux cooked the protocol
    // field at 14; on a NULL capture the family word.
    struct row {
        int linktype;
        std::vector<uint8_t> yes, no;
    } rows[] = {
        {12, {0x45, 0, 0, 20}, {0x60, 0, 0, 0}},
        {113, {0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0x08, 0x00, 0x45},
         {0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0x86, 0xdd, 0x60}},
        {0, {2, 0, 0, 0, 0x45}, {24, 0, 0, 0, 0x60}},
        {108, {0, 0, 0, 2, 0x45}, {2, 0, 0, 0, 0x45}},
    };
    for (const row &r : rows) {
        bpf_program prog{};
        ASSERT_EQ(vesk_compile_novesk(65535, r.linktype, &prog, "ip", 0, 0xffffffff), 0) << r.linktype;
        EXPECT_EQ(run(prog, r.yes), 65535u) << r.linktype;
        EXPECT_EQ(run(prog, r.no), 0u) << r.linktype;
        vesk_freecode(&prog);
    }
}

TEST(programs, null_captures_follow_the_writers_byte_order)
{
    // A live NULL capture (and a file in this host's order) holds the
    // family little-endian; a file from a machine of the other order holds
    // it big-endian. Files may also carry any of the three IPv6 families.
    const std::vector<uint8_t> little = {2, 0, 0, 0, 0x45}, big = {0, 0, 0, 2, 0x45};
    const std::vector<uint8_t> v6_28 = {28, 0, 0, 0, 0x60};
    FILE *file = tmpfile();
    struct row {
        FILE *savefile;
        int swapped;
        bool little_ip, big_ip, ip6_28;
    } rows[] = {{nullptr, 0, true, false, false}, {file, 0, true, false, true}, {file, 1, false, true, false}};
    for (const row &r : rows) {
        vesk_t h{};
        h.linktype = 0;
        h.snapshot = 65535;
        h.activated = 1;
        h.savefile = r.savefile;
        h.swapped = r.swapped;
        bpf_program prog{};
        ASSERT_EQ(vesk_compile(&h, &prog, "ip", 0, 0), 0) << h.errbuf;
        EXPECT_EQ(run(prog, little) != 0, r.little_ip) << r.swapped;
        EXPECT_EQ(run(prog, big) != 0, r.big_ip) << r.swapped;
        vesk_freecode(&prog);
        ASSERT_EQ(vesk_compile(&h, &prog, "ip6", 0, 0), 0) << h.errbuf;
        EXPECT_EQ(run(prog, v6_28) != 0, r.ip6_28) << r.swapped;
        vesk_freecode(&prog);
    }
    fclose(file);
}

TEST(programs, code_generation_errors)
{
    struct row {
        int linktype;
        const char *filter;
        const char *error;
    } rows[] = {
        {1, "ip[0:3] = 1", "data size must be 1, 2, or 4"},
        {1, "esp[0] = 1", "unsupported index operation"},
        {1, "len / 0 > 1", "division by zero"},
        {1, "len % (0) > 1", "modulus by zero"},
        {1, "radio[0] = 1", "radio information not present in capture"},
        {1, "link", "link layer applied in wrong context"},
        {1, "radio", "'radio' is not a valid protocol type"},
        {1, "tcp proto 6", "'tcp proto' is bogus"},
        {1, "arp proto 6", "arp does not encapsulate another protocol"},
        {1, "proto foo", "unknown ip proto 'foo'"},
        {1, "ether proto foo", "unknown ether proto 'foo'"},
        {100, "", "unknown data link type 100"},
        {274, "ip", "unknown data link type 274"},
        {143, "ip", "DOCSIS link-layer type filtering not implemented"},
        {150, "ip", "DLT 150 link-layer type filtering not implemented"},
        {1, "tcp host 1.2.3.4", "'tcp' modifier applied to host"},
        {1, "tcp net 1.2.3.0/24", "'tcp' modifier applied to net"},
        {1, "net 10.0.0.1/8", "non-network bits set in \"10.0.0.1/8\""},
        {1, "net 10.0.0.1 mask 255.0.0.0", "non-network bits set in \"10.0.0.1 mask 255.0.0.0\""},
        {1, "net 10.0/33", "mask length must be <= 32"},
        {1, "src 10.0.0.0/8", "Mask syntax for networks only"},
        {1, "port 70000", "illegal port number 70000 > 65535"},
        {1, "ip port 80", "illegal qualifier of 'port'"},
        {1, "host 2001:db8::/32", "Mask syntax for networks only"},
        {1, "port ::1", "invalid qualifier against IPv6 address"},
        {1, "ip6 net 2001:db8::1/32", "non-network bits set in \"2001:db8::1/32\""},
        {1, "host 00:11:22:33:44:55", "ethernet address used in non-ether expression"},
        {12, "ether host 00:11:22:33:44:55", "ethernet addresses supported only on ethernet/FDDI/token ring/802.11/ATM LANE/Fibre Channel"},
        {12, "ether host foo", "only ethernet/FDDI/token ring/802.11/ATM LANE/Fibre Channel supports link-level host name"},
        {1, "gateway foo", "'gateway' not supported in this configuration"},
        {1, "gateway 10", "'gateway' requires a name"},
        {1, "ether addr1 00:11:22:33:44:55", "'addr1' is only supported on 802.11 with 802.11 headers"},
        {1, "host 300.1.2.3", "invalid address '300.1.2.3'"},
        {1, "port nosuchservice", "unknown port 'nosuchservice'"},
        {1, "ether host $1", "aid supported only on ARCnet"},
        {1, "vlan 4096", "VLAN id 4096 is out of range (0-4095)"},
        {1, "mpls 1048576", "MPLS label 1048576 is out of range (0-1048575)"},
        {1, "pppoes 65536", "PPPoE session id 65536 is out of range (0-65535)"},
        {1, "mpls and vlan", "no VLAN match after MPLS"},
        {12, "vlan", "no VLAN support for data link type 12"},
        {12, "mpls", "no MPLS support for data link type 12"},
        {12, "broadcast", "not a broadcast link"},
        {1, "ip broadcast", "netmask not known, so 'ip broadcast' not supported"},
        {1, "tcp broadcast", "only link-layer/IP broadcast filters supported"},
        {1, "tcp multicast", "link-layer multicast filters supported only on ethernet/FDDI/token ring/ARCNET/802.11/ATM LANE/Fibre Channel"},
        {1, "inbound", "inbound/outbound not supported on linktype 1"},
        {1, "type mgt", "802.11 link-layer types supported only on 802.11"},
        {1, "dir tods", "frame direction supported only with 802.11 headers"},
        {12, "llc", "'llc' not supported for linktype 12"},
    };
    for (const row &r : rows) {
        vesk_t h{};
        h.linktype = r.linktype;
        h.snapshot = 65535;
        h.activated = 1;
        bpf_program prog{};
        EXPECT_EQ(vesk_compile(&h, &prog, r.filter, 0, 0xffffffff), -1) << r.filter;
        EXPECT_STREQ(h.errbuf, r.error) << r.filter;
    }
}

TEST(programs, ip_broadcast_uses_the_netmask)
{
    bpf_program prog{};
    ASSERT_EQ(vesk_compile_novesk(65535, 1, &prog, "ip broadcast", 0, 0xffffff00), 0);
    struct row {
        uint32_t dst;
        bool broadcast;
    } rows[] = {{0xc0a801ff, true}, {0xc0a80100, true}, {0xc0a80101, false}, {0xffffffff, true}};
    for (const row &r : rows) {
        packet p = ipv4("udp", 17, 0xc0a80102, r.dst, 1, 2);
        EXPECT_EQ(run(prog, p.bytes), r.broadcast ? 65535u : 0u) << std::hex << r.dst;
    }
    vesk_freecode(&prog);
}

TEST(programs, seventeen_live_values_exhaust_the_registers)
{
    std::string expr = "1";
    for (int i = 0; i < 17; ++i)
        expr = "(" + std::to_string(i) + " + " + expr + ")";
    // Right-nested sums keep every left operand alive at once.
    std::string text = expr + " = 0";
    vesk_t h{};
    h.linktype = 1;
    h.snapshot = 65535;
    h.activated = 1;
    bpf_program prog{};
    EXPECT_EQ(vesk_compile(&h, &prog, text.c_str(), 0, 0), -1);
    EXPECT_STREQ(h.errbuf, "too many registers needed to evaluate expression");
}

TEST(programs, many_terms_compile_and_run)
{
    std::string text = "ip[9] = 250";
    for (int i = 0; i < 3000; ++i)
        text += " or ip[9] = " + std::to_string(i % 250);
    bpf_program prog{};
    ASSERT_EQ(vesk_compile_novesk(65535, 1, &prog, text.c_str(), 0, 0), 0);
    EXPECT_EQ(bpf_validate(prog.instructions, int(prog.length)), 1);
    packet p = ipv4("tcp", 6, 1, 2, 3, 4);
    EXPECT_EQ(run(prog, p.bytes), 65535u);
    vesk_freecode(&prog);
}

} // namespace

namespace {

TEST(programs, protochain_walks_the_header_chain)
{
    // IPv4 with AH (payload length 4: 24 bytes) in front of TCP.
    std::vector<uint8_t> v4 = ether(0x0800, 20 + 24 + 20);
    v4[14] = 0x45;
    v4[14 + 9] = 51;
    v4[34] = 6;     // AH next header: TCP
    v4[35] = 4;     // AH length
    // IPv6: hop-by-hop (8 bytes), then a fragment header (8 bytes), then UDP.
    std::vector<uint8_t> v6 = ether(0x86dd, 40 + 8 + 8 + 8);
    v6[14] = 0x60;
    v6[14 + 6] = 0;  // hop-by-hop
    v6[54] = 44;     // next: fragment
    v6[55] = 0;      // 8 bytes
    v6[62] = 17;     // next: UDP
    struct row {
        const char *filter;
        bool on_v4, on_v6;
    } rows[] = {
        {"ip protochain 6", true, false},
        {"ip protochain 51", true, false},
        {"ip protochain 17", false, false},
        {"ip6 protochain 17", false, true},
        {"ip6 protochain 44", false, true},
        {"ip6 protochain 6", false, false},
        {"protochain 17", false, true},
        {"protochain \\tcp", true, false},
        {"tcp", false, false},
    };
    for (const row &r : rows) {
        for (int optimize : {0, 1}) {
            bpf_program prog{};
            ASSERT_EQ(vesk_compile_novesk(65535, 1, &prog, r.filter, optimize, 0), 0) << r.filter;
            EXPECT_EQ(bpf_validate(prog.instructions, int(prog.length)), 1) << r.filter;
            EXPECT_EQ(run(prog, v4) != 0, r.on_v4) << r.filter;
            EXPECT_EQ(run(prog, v6) != 0, r.on_v6) << r.filter;
            vesk_freecode(&prog);
        }
    }
    vesk_t h{};
    h.linktype = 105;
    h.snapshot = 65535;
    h.activated = 1;
    bpf_program prog{};
    EXPECT_EQ(vesk_compile(&h, &prog, "protochain 6", 0, 0), -1);
    EXPECT_STREQ(h.errbuf, "'protochain' not supported with variable length headers");
    h.linktype = 1;
    EXPECT_EQ(vesk_compile(&h, &prog, "arp protochain 6", 0, 0), -1);
    EXPECT_STREQ(h.errbuf, "bad protocol applied for 'protochain'");
}

} // namespace
