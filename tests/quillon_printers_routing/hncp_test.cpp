// HNCP packets built from the TLV layouts under IPv6 and UDP 8231: the
// compact and full walks at each verbosity, the bodies, the DHCP option
// names through the DNS name printer, and deep nesting.
#include <gtest/gtest.h>

#include "engine/nesting.h"
#include "printer_support/builders.h"

namespace {

bytes_t hncp_udp(const bytes_t &payload)
{
    bytes_t u = cat({be16(8231), be16(8231), be16((uint16_t)(8 + payload.size())), be16(0), payload});
    return ipv6(17, u);
}

// A TLV with its body padded to 4 bytes.
bytes_t tlv(uint16_t type, const bytes_t &body)
{
    bytes_t t = cat({be16(type), be16((uint16_t)body.size()), body});
    t.resize(t.size() + (4 - body.size() % 4) % 4, 0);
    return t;
}

std::string text(const bytes_t &tlvs, int verbose)
{
    std::string out = print_packet(RAW_IP, hncp_udp(tlvs), opts().v(verbose));
    size_t at = out.find("hncp (");
    return at == std::string::npos ? "(no hncp) " + out : out.substr(at);
}

const bytes_t NODE_ID = {1, 2, 3, 4};
const bytes_t NET_STATE = tlv(4, {0, 0, 0, 0, 0, 0, 0x12, 0x34});
bytes_t node_state(const bytes_t &nested)
{
    return tlv(5, cat({NODE_ID, be32(9), be32(1500), {0, 0, 0, 0, 0, 0, 0xab, 0xcd}, nested}));
}
const bytes_t MAPPED_V4 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 0, 2, 1};

} // namespace

TEST(Hncp, CompactAndFullWalks)
{
    bytes_t nested = cat({tlv(32, cat({{0, 0, 0x12, 0x34}, {'f', 'o', 'o'}})), tlv(36, cat({be32(5), MAPPED_V4})),
                          tlv(36, cat({be32(6), MAPPED_V4}))});
    bytes_t p = cat({NET_STATE, node_state(nested), node_state({}), node_state({})});
    EXPECT_EQ(text(p, 0), "hncp (" + std::to_string(p.size()) + ") Network state, Node state (x3)\n");
    std::string head = "hncp (" + std::to_string(p.size()) + ")\n\tNetwork state (12) hash: 0000000000001234";
    std::string state = " NID: 01:02:03:04 seqno: 9 1.500s hash: 000000000000abcd";
    EXPECT_EQ(text(p, 1), head + "\n\tNode state (" + std::to_string(24 + nested.size()) + ")" + state +
                              "\n\t\tHNCP-Version, Node-Address (x2)\n\tNode state (24)" + state +
                              "\n\tNode state (24)" + state + "\n");
    EXPECT_EQ(text(p, 2), head + "\n\tNode state (" + std::to_string(24 + nested.size()) + ")" + state +
                              "\n\t\tHNCP-Version (11) M: 1 P: 2 H: 3 L: 4 User-agent: foo"
                              "\n\t\tNode-Address (24) EPID: 00000005 IP Address: 192.0.2.1"
                              "\n\t\tNode-Address (24) EPID: 00000006 IP Address: 192.0.2.1"
                              "\n\tNode state (24)" + state + "\n\tNode state (24)" + state + "\n");
}

TEST(Hncp, Bodies)
{
    bytes_t v6_dns = cat({{0x20, 0x01, 0x0d, 0xb8}, zeros(11), {1}});
    struct {
        bytes_t tlvs;
        std::string expect;
    } cases[] = {
        {tlv(100, {}), "Unassigned: type=100 (4)"},
        {tlv(0, {}), "Reserved: type=0 (4)"},
        {tlv(800, {}), "Private use: type=800 (4)"},
        {tlv(11, {}), "Future use: type=11 (4)"},
        {tlv(2, {1, 2, 3, 4, 5}), "Request node state (9)  (invalid)"},
        {tlv(41, cat({MAPPED_V4, {70}, bytes_t(70, 'a')})), "Node-Name (91) IP-Address: 192.0.2.1 Name:  (invalid)"},
        {tlv(41, cat({MAPPED_V4, {3}, {'r', 't', 'r'}})), "Node-Name (24) IP-Address: 192.0.2.1 Name: \"rtr\""},
        {tlv(40, {3, 'w', 'w', 'w', 0}), "Domain-Name (9) Domain: www"},
        {tlv(40, {3, 'w', 'w', 'w'}), "Domain-Name (8) Domain: www[|DNS]"},
        {tlv(34, cat({be32(1000), be32(2000), {200}, zeros(25)})),
         "Delegated-Prefix (38) VLSO: 1.000s PLSO: 2.000s Prefix: (length is invalid)"},
        {tlv(35, cat({be32(1), {0x12}, {120}, bytes_t(MAPPED_V4.begin(), MAPPED_V4.begin() + 15)})),
         "Assigned-Prefix (25) EPID: 00000001 Prty: 2 Prefix: 192.0.2.0/24"},
        {tlv(38, cat({be16(23), be16(20), bytes_t(20, 0)})), "DHCPv6-Data (28)\n\t\tDNS-server (24)  (invalid)  (invalid)"},
        {tlv(38, cat({be16(23), be16(16), v6_dns})), "DHCPv6-Data (24)\n\t\tDNS-server (20) 2001:db8::1"},
        {cat({tlv(37, cat({{6, 6}, zeros(6)})), tlv(4, zeros(8))}), "DHCPv4-Data (12)\n\t\tDNS-server (8) (invalid)"},
        {tlv(37, cat({{6, 4}, {10, 0, 0, 53}})), "DHCPv4-Data (10)\n\t\tDNS-server (6) 10.0.0.53"},
        // A compressed name: the pointer counts from the option's start.
        {tlv(37, cat({{119, 12}, {4, 'h', 'o', 'm', 'e', 0}, {3, 'l', 'a', 'n'}, {0xc0, 0}})),
         "DHCPv4-Data (18)\n\t\tDNS-search (14) home. lan.home."},
        {tlv(43, {0}), "Prefix-Policy (5) type: Internet connectivity"},
        {tlv(43, {131}), "Prefix-Policy (5) type: Restrictive assignment"},
        {tlv(43, {200}), "Prefix-Policy (5) type: Unknown (200)"},
    };
    for (const auto &k : cases) {
        std::string out = text(k.tlvs, 3);
        size_t at = out.find("\n\t");
        EXPECT_EQ(at == std::string::npos ? out : out.substr(at + 2), k.expect + "\n") << out;
    }
    // A body length past the payload ends the packet with the walk mark.
    bytes_t bad = tlv(4, zeros(8));
    put16(bad, 2, 40);
    EXPECT_EQ(text(bad, 1), "hncp (12)\n\t[|hncp]\n");
    bytes_t lie = cat({NET_STATE, {0, 4, 0, 8}});
    EXPECT_EQ(text(lie, 1), "hncp (16)\n\tNetwork state (12) hash: 0000000000001234\n\t[|hncp]\n");
}

// The bodies whose length lets an address, a name or a prefix be copied
// or read: at the length and one byte short, each TLV the last bytes of the
// packet, unpadded, so a read past the body faults.
TEST(Hncp, BodyLengthsAtTheirLimits)
{
    auto last = [](uint16_t type, const bytes_t &body) {
        return cat({be16(type), be16((uint16_t)body.size()), body});
    };
    const bytes_t mapped_head(MAPPED_V4.begin(), MAPPED_V4.begin() + 12);
    struct {
        const char *what;
        bytes_t tlvs;
        std::string expect;
    } cases[] = {
        {"node address of 20", last(36, cat({be32(5), MAPPED_V4})),
         "Node-Address (24) EPID: 00000005 IP Address: 192.0.2.1"},
        {"node address of 19", last(36, cat({be32(5), bytes_t(MAPPED_V4.begin(), MAPPED_V4.end() - 1)})),
         "Node-Address (23)  (invalid)"},
        {"zone of 17", last(39, cat({MAPPED_V4, {0x04}})), "DNS-Delegated-Zone (21) IP-Address: 192.0.2.1 l-- [|DNS]  (invalid)"},
        {"zone of 16", last(39, MAPPED_V4), "DNS-Delegated-Zone (20)  (invalid)"},
        {"name of 63", last(41, cat({MAPPED_V4, {63}, bytes_t(63, 'n')})),
         "Node-Name (84) IP-Address: 192.0.2.1 Name: \"" + std::string(63, 'n') + "\""},
        {"name of 64", last(41, cat({MAPPED_V4, {64}, bytes_t(64, 'n')})),
         "Node-Name (85) IP-Address: 192.0.2.1 Name:  (invalid)"},
        {"name one byte past the body", last(41, cat({MAPPED_V4, {4}, bytes_t(3, 'n')})), "Node-Name (24)  (invalid)"},
        {"version of 5", last(32, {0, 0, 0x12, 0x34, 'u'}), "HNCP-Version (9) M: 1 P: 2 H: 3 L: 4 User-agent: u"},
        {"version of 4", last(32, {0, 0, 0x12, 0x34}), "HNCP-Version (8)  (invalid)"},
        {"verdict of 37", last(10, cat({{1, 0, 0, 0}, zeros(32), {'c'}})),
         "Trust-Verdict (41) Verdict: 1 Fingerprint: " + std::string(64, '0') + " Common Name: c"},
        {"verdict of 36", last(10, cat({{1, 0, 0, 0}, zeros(32)})), "Trust-Verdict (40)  (invalid)"},
        // A mapped IPv4 prefix of 32 bits fills its copy; 33 bits (5 bytes,
        // all there) would not fit it.
        {"mapped prefix /128", last(35, cat({be32(1), {0x12}, {128}, MAPPED_V4})),
         "Assigned-Prefix (26) EPID: 00000001 Prty: 2 Prefix: 192.0.2.1/32"},
        {"mapped prefix /129", last(35, cat({be32(1), {0x12}, {129}, MAPPED_V4, {0x80}})),
         "Assigned-Prefix (27) EPID: 00000001 Prty: 2 Prefix:   (invalid)"},
        {"mapped prefix /120 one byte short", last(35, cat({be32(1), {0x12}, {120}, mapped_head, {192, 0}})),
         "Assigned-Prefix (24)  (invalid)"},
        {"DHCPv4 DNS servers of 8", last(37, cat({{6, 8}, {10, 0, 0, 53}, {10, 0, 0, 54}})),
         "DHCPv4-Data (14)\n\t\tDNS-server (10) 10.0.0.53 10.0.0.54"},
        {"DHCPv4 DNS servers of 5", last(37, cat({{6, 5}, {10, 0, 0, 53, 1}})),
         "DHCPv4-Data (11)\n\t\tDNS-server (7) (invalid)"},
        {"DHCPv4 option one byte past the data", last(37, cat({{6, 5}, {10, 0, 0, 53}})),
         "DHCPv4-Data (10)\n\t\tDNS-server (7) (invalid)"},
        {"DHCPv4 DNS servers one byte past the data", last(37, cat({{6, 8}, {10, 0, 0, 53, 10, 0, 0}})),
         "DHCPv4-Data (13)\n\t\tDNS-server (10) (invalid)"},
        {"DHCPv6 DNS server one byte past the data", last(38, cat({be16(23), be16(16), zeros(15)})),
         "DHCPv6-Data (23)\n\t\tDNS-server (20)  (invalid)"},
        // A policy prefix (its length byte the policy) of 120 bits, with all
        // its bytes and with one short.
        {"policy prefix /120", last(43, cat({{120}, mapped_head, {192, 0, 2}})),
         "Prefix-Policy (20) type: Dest-Prefix: 192.0.2.0/24"},
        {"policy prefix /120 one byte short", last(43, cat({{120}, mapped_head, {192, 0}})),
         "Prefix-Policy (19) type: Dest-Prefix:   (invalid)"},
        {"DHCPv6 DNS servers of 17", last(38, cat({be16(23), be16(17), zeros(17)})),
         "DHCPv6-Data (25)\n\t\tDNS-server (21)  (invalid)  (invalid)"},
    };
    for (const auto &k : cases) {
        std::string out = text(k.tlvs, 3);
        size_t at = out.find("\n\t");
        EXPECT_EQ(at == std::string::npos ? out : out.substr(at + 2), k.expect + "\n") << k.what << "\n" << out;
    }
}

// 40 nested External-Connection TLVs: the walk stops at the nesting limit
// with the engine's marker instead of recursing on.
TEST(Hncp, DeepNesting)
{
    bytes_t p = tlv(4, zeros(8));
    for (int i = 0; i < 40; i++)
        p = tlv(33, p);
    std::string out = text(p, 3);
    EXPECT_NE(out.find("External-Connection"), std::string::npos);
    EXPECT_EQ(out.find("Network state"), std::string::npos) << out;
    EXPECT_NE(out.find(nesting_marker), std::string::npos) << out;
    auto lines = truncation_sweep(RAW_IP, hncp_udp(p), opts().v(3));
    EXPECT_EQ(lines.back(), print_packet(RAW_IP, hncp_udp(p), opts().v(3)));
}

TEST(Hncp, TruncationSweep)
{
    bytes_t p = cat({NET_STATE, node_state(tlv(36, cat({be32(5), MAPPED_V4}))),
                     tlv(37, cat({{119, 6}, {4, 'h', 'o', 'm', 'e', 0}}))});
    for (int verbose = 0; verbose <= 3; verbose++) {
        auto lines = truncation_sweep(RAW_IP, hncp_udp(p), opts().v(verbose));
        for (size_t n = 48 + 4; n < lines.size() - 1; n++)
            EXPECT_NE(lines[n].find("[|hncp]"), std::string::npos) << verbose << " at " << n << ": " << lines[n];
        EXPECT_EQ(lines.back().find("[|"), std::string::npos);
    }
}
