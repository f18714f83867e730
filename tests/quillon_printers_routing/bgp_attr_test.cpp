// bgp_attr_print on attribute values built by hand: each attribute type,
// the lengths a type does not allow, the lengths inside a value that run
// past it, and values cut by the capture. The value ends at an
// inaccessible page.
#include <gtest/gtest.h>

#include "engine/nesting.h"
#include "printer_support/packet.h"
#include "printers/routing/bgp.h"
#include "printers/routing/bgp-attr.h"

namespace {

struct attr_result {
    int ret;
    std::string text;
};

// Prints `hex` as the value of attribute `type`; `length` (when not -1)
// is the value length given, the rest of the bytes standing behind it.
attr_result attr(uint8_t type, const char *hex, int length = -1, int verbose = 1, int asdot = 0)
{
    std::vector<uint8_t> b = hex_bytes(hex);
    reset_name_caches();
    captured_context c;
    c.ctx.numeric = 1;
    c.ctx.verbose = verbose;
    c.ctx.asdot = asdot;
    init_name_caches(&c.ctx, 0, 0);
    guarded_buffer g(b.size() + 1);
    const uint8_t *p = g.place(b.data(), b.size());
    c.packet(p, b.size());
    int ret = bgp_attr_print(&c.ctx, type, p, length < 0 ? (uint32_t)b.size() : (uint32_t)length);
    return {ret, c.text};
}

struct row {
    const char *what;
    uint8_t type;
    const char *hex;
    const char *text;
    int length = -1;
    int asdot = 0;
};

void check(const row *rows, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        attr_result r = attr(rows[i].type, rows[i].hex, rows[i].length, 1, rows[i].asdot);
        EXPECT_EQ(r.ret, 1) << rows[i].what;
        EXPECT_EQ(r.text, rows[i].text) << rows[i].what;
    }
}

} // namespace

TEST(BgpAttr, ClassicAttributes)
{
    const row rows[] = {
        {"origin", 1, "01", "EGP"},
        {"origin 7", 1, "07", "Unknown Origin Typecode"},
        {"origin of 2 bytes", 1, "0000", "invalid len"},
        {"as path empty", 2, "", "empty"},
        {"as path odd", 2, "020100", "invalid len"},
        {"as path, 2-byte walk fits", 2, "0202fde9fdea 0301 0007 04010008",
         "65001 65002 ( 7 )({ 8 })"},
        // As 2-byte segments the walk overshoots, so the numbers are 4 bytes.
        {"as path of 4-byte numbers", 2, "0202 00020000 0000fde9", "131072 65001 "},
        {"as path, 4-byte, -b", 2, "0202 00020000 0000fde9", "2.0 65001 ", -1, 1},
        {"as4 path", 17, "0101 00000007", "{ 7 }"},
        {"as4 path segment past the value", 17, "0203 00000007 00000008", "invalid len"},
        {"as path segment type 9", 17, "0901 00000007", "?7 ?"},
        {"next hop", 3, "0a000001", "10.0.0.1"},
        {"next hop of 5 bytes", 3, "0a00000100", "invalid len"},
        {"next hop of 3 bytes", 3, "0a0000", "invalid len"},
        {"originator of 3 bytes", 9, "0a0000", "invalid len"},
        {"originator of 5 bytes", 9, "0a00000700", "invalid len"},
        {"med", 4, "00000032", "50"},
        {"med of 3 bytes", 4, "000032", "invalid len"},
        {"local preference of 5 bytes", 5, "0000003200", "invalid len"},
        {"origin of 0 bytes", 1, "", "invalid len"},
        {"aggregator of 6 bytes", 7, "fde9 0a000009", " AS #65001, origin 10.0.0.9"},
        {"aggregator of 5 bytes", 7, "fde9 0a0000", "invalid len"},
        {"aggregator of 7 bytes", 7, "fde9 0a000009 00", "invalid len"},
        {"aggregator of 9 bytes", 7, "00020000 0a000009 00", "invalid len"},
        {"aggregator4 of 7 bytes", 18, "0000fde9 0a0000", "invalid len"},
        {"atomic aggregate", 6, "", ""},
        {"atomic aggregate of 1 byte", 6, "00", "invalid len"},
        {"aggregator, 4-byte AS", 7, "00020000 0a000009", " AS #131072, origin 10.0.0.9"},
        {"aggregator4", 18, "0000fde9 0a000009", " AS #65001, origin 10.0.0.9"},
        {"aggregator4 of 6 bytes", 18, "fde9 0a000009", "invalid len"},
        {"communities", 8, "fde80064 ffffff01 ffffff02 ffffff03 00010002",
         "65000:100,  NO_EXPORT NO_ADVERTISE NO_EXPORT_SUBCONFED1:2"},
        {"communities of 5 bytes", 8, "fde8006400", "invalid len"},
        {"cluster list", 10, "0a000001 0a000002", "10.0.0.1, 10.0.0.2"},
        {"large communities", 32, "00000001 00000002 00000003 00000004 00000005 00000006",
         "\n\t    1:2:3, 4:5:6"},
        {"large community of 0 bytes", 32, "", "invalid len"},
        {"large community of 13 bytes", 32, "00000001 00000002 00000003 00", "invalid len"},
        {"unknown attribute", 99, "0102", "\n\t    no Attribute 99 decoder\n\t    0x0000:  0102"},
    };
    check(rows, sizeof rows / sizeof rows[0]);
}

TEST(BgpAttr, ExtendedCommunities)
{
    const char *head = "\n\t    ";
    struct {
        const char *what;
        const char *hex;
        std::string text;
    } rows[] = {
        {"two-octet AS target", "0002 fde8 00000064", "target (0x0002), Flags [none]: 65000:100 (= 0.0.0.100)"},
        {"IPv4 origin", "0103 0a000001 0007", "origin (0x0103), Flags [none]: 10.0.0.1:7"},
        {"four-octet AS target", "0202 00020000 0009", "target (0x0202), Flags [none]: 131072:9"},
        {"ospf domain", "0005 0a000001 0000", "ospf-domain (0x0005), Flags [none]10.0.0.1"},
        {"source AS", "0009 fde9 00000000", "source-AS (0x0009), Flags [none]: AS 65001"},
        // The bandwidth is the float after the 2-byte AS: 125000000 bytes/s.
        {"link bandwidth", "4004 fde8 4cee6b28",
         "link-BW (0x4004), Flags [non-transitive]: bandwidth: 1000.000 Mbps"},
        // External routes: E2 when the option bit is set, else E1.
        {"ospf route type, external type 2", "0306 00000000 05 01",
         "ospf-route-type (0x0306), Flags [none]: area:0.0.0.0, router-type:External, metric-type:E2"},
        {"ospf route type, external type 1", "0306 00000000 07 00",
         "ospf-route-type (0x0306), Flags [none]: area:0.0.0.0, router-type:NSSA External, "
         "metric-type:E1"},
        {"ospf route type, summary", "8000 0a000001 03 01",
         "ospf-route-type (0x8000), Flags [vendor-specific]: area:10.0.0.1, router-type:Summary, "
         "metric-type:"},
        {"ospf route type 9", "0306 00000000 09 00",
         "ospf-route-type (0x0306), Flags [none]: area:0.0.0.0, router-type:unknown (0x09), metric-type:"},
        {"layer-2 info", "800a 13 05 05dc 0000",
         "layer2-info (0x800a), Flags [vendor-specific]: VPLS Control Flags [0x05]:MTU 1500"},
        {"layer-2 info, VPLS", "800a 0d 00 05dc 0000",
         "layer2-info (0x800a), Flags [vendor-specific]: unknown encaps Control Flags [0x00]:MTU 1500"},
        {"unknown type", "4107 01020304 0506",
         "unknown extd community typecode (0x4107), Flags [non-transitive]\n\t      0x0000:  4107 "
         "0102 0304 0506"},
    };
    for (const auto &r : rows) {
        attr_result a = attr(16, r.hex);
        EXPECT_EQ(a.ret, 1) << r.what;
        EXPECT_EQ(a.text, head + r.text) << r.what;
    }
    EXPECT_EQ(attr(16, "0002 fde8 000000").text, "invalid len");
    // The encapsulation names of layer-2 info.
    EXPECT_EQ(attr(16, "800a 04 00 05dc 0000").text,
              "\n\t    layer2-info (0x800a), Flags [vendor-specific]: Ethernet (VLAN) Tagged Mode Control "
              "Flags [0x00]:MTU 1500");
}

TEST(BgpAttr, MultiprotocolReach)
{
    const row rows[] = {
        {"ipv4 unicast", 14, "0001 01 04 0a000001 00 180a0102",
         "\n\t    AFI: IPv4 (1), SAFI: Unicast (1)\n\t    nexthop: 10.0.0.1, nh-length: 4, no "
         "SNPA\n\t      10.1.2.0/24"},
        {"next hop of 6 bytes", 14, "0001 01 06 0a000001 0a00 00 180a0102",
         "\n\t    AFI: IPv4 (1), SAFI: Unicast (1)\n\t    nexthop: 10.0.0.1, invalid len, "
         "nh-length: 6, no SNPA\n\t      10.1.2.0/24"},
        {"two next hops of ipv6", 14,
         "0002 01 20 20010db8000000000000000000000001 fe800000000000000000000000000001 00",
         "\n\t    AFI: IPv6 (2), SAFI: Unicast (1)\n\t    nexthop: 2001:db8::1, fe80::1, nh-length: "
         "32, no SNPA"},
        {"next-hop length past the value", 14, "0001 01 09 0a000001 00",
         "\n\t    AFI: IPv4 (1), SAFI: Unicast (1)invalid len"},
        {"value shorter than its fixed fields", 14, "0001 01 00", "invalid len"},
        {"SNPAs", 14, "0001 01 04 0a000001 02 01 aa 02 bbcc 180a0102",
         "\n\t    AFI: IPv4 (1), SAFI: Unicast (1)\n\t    nexthop: 10.0.0.1, nh-length: 4\n\t    2 "
         "SNPA\n\t      1 bytes\n\t      2 bytes\n\t      10.1.2.0/24"},
        {"an SNPA past the value", 14, "0001 01 04 0a000001 01 05 aabb",
         "\n\t    AFI: IPv4 (1), SAFI: Unicast (1)\n\t    nexthop: 10.0.0.1, nh-length: 4\n\t    1 "
         "SNPA\n\t      5 bytesinvalid len"},
        {"SNPA count past the value", 14, "0001 01 04 0a000001 02 01 aa",
         "\n\t    AFI: IPv4 (1), SAFI: Unicast (1)\n\t    nexthop: 10.0.0.1, nh-length: 4\n\t    2 "
         "SNPA\n\t      1 bytesinvalid len"},
        // The prefix's third byte lies behind the value, in the capture.
        {"a prefix past the value", 14, "0001 01 04 0a000001 00 180a01 02", "\n\t    AFI: IPv4 (1), "
         "SAFI: Unicast (1)\n\t    nexthop: 10.0.0.1, nh-length: 4, no SNPA", 12},
        {"illegal prefix", 14, "0001 01 04 0a000001 00 21",
         "\n\t    AFI: IPv4 (1), SAFI: Unicast (1)\n\t    nexthop: 10.0.0.1, nh-length: 4, no "
         "SNPA\n\t    (illegal prefix length)"},
        {"vpn ipv4", 14,
         "0001 80 0c 0000000000000000 0a000001 00 70000011 0000fde800000064 0a0102",
         "\n\t    AFI: IPv4 (1), SAFI: labeled VPN Unicast (128)\n\t    nexthop: RD: 0:0 (= "
         "0.0.0.0), 10.0.0.1, nh-length: 12, no SNPA\n\t      RD: 65000:100 (= 0.0.0.100), "
         "10.1.2.0/24, label:1 (bottom)"},
        {"vendor SAFI without decoder", 14, "0001 8a 00 00",
         "\n\t    AFI: IPv4 (1), vendor specific SAFI: Unknown SAFI (138)\n\t    no AFI 1 / SAFI 138 "
         "decoder\n\t    0x0000:  0001 8a00 00"},
        {"ipv6 multicast VPN has no reach decoder", 14, "0002 05 00 00",
         "\n\t    AFI: IPv6 (2), SAFI: Multicast VPN (5)\n\t    no AFI 2 / SAFI 5 decoder\n\t    "
         "0x0000:  0002 0500 00"},
        {"route-target constraint", 14, "0001 84 04 0a000001 00 00 60 0000fde8 0000fde900000064",
         "\n\t    AFI: IPv4 (1), vendor specific SAFI: Route Target Routing Information (132)\n\t    nexthop: "
         "10.0.0.1, nh-length: 4, no SNPA\n\t      default route target\n\t      origin AS: 65000, "
         "route target 65001:100 (= 0.0.0.100)"},
        {"layer-2 VPN of length 16", 14, "00c4 80 04 0a000001 00 0010 0000fde800000001 0a000001 aabbccdd",
         "\n\t    AFI: Layer-2 VPN (196), SAFI: labeled VPN Unicast (128)\n\t    nexthop: 10.0.0.1, "
         "nh-length: 4, no SNPA\n\t    (illegal length)"},
        // The longest NSAP next hop, and one byte more.
        {"nsap next hop of 20 bytes", 14, "0003 01 14 47000580ffef0000000100000102030405060708 00",
         "\n\t    AFI: NSAP (3), SAFI: Unicast (1)\n\t    nexthop: "
         "47.0005.80ff.ef00.0000.0100.0001.0203.0405.0607.08, nh-length: 20, no SNPA"},
        {"nsap next hop of 21 bytes", 14, "0003 01 15 47000580ffef000000010000010203040506070809 00",
         "\n\t    AFI: NSAP (3), SAFI: Unicast (1)\n\t    nexthop: isonsap_string: illegal length, "
         "nh-length: 21, no SNPA"},
        {"vpls", 25, "", ""},
    };
    check(rows, sizeof rows / sizeof rows[0] - 1);
    // NSAP VPN next hops with an IPv4 address inside: whole, and cut by the field.
    attr_result r = attr(14, "0003 80 10 0000000000000000 47000601 0a000001 00");
    EXPECT_NE(r.text.find("nexthop: RD: 0:0 (= 0.0.0.0), "), std::string::npos) << r.text;
    EXPECT_NE(r.text.find(" = 10.0.0.1, nh-length: 16, no SNPA"), std::string::npos) << r.text;
    r = attr(14, "0003 80 0e 0000000000000000 47000601 0a00 00");
    EXPECT_NE(r.text.find(" = invalid len, nh-length: 14, no SNPA"), std::string::npos) << r.text;
    // Not captured: 0.
    EXPECT_EQ(attr(14, "0001 01 04 0a00", 20).ret, 0);
}

TEST(BgpAttr, MultiprotocolUnreach)
{
    const row rows[] = {
        {"end of RIB", 15, "0001 01",
         "\n\t    AFI: IPv4 (1), SAFI: Unicast (1)\n\t      End-of-Rib Marker (empty NLRI)"},
        {"ipv6 multicast VPN", 15, "0002 05 04 03 aabbcc",
         "\n\t    AFI: IPv6 (2), SAFI: Multicast VPN (5)\n\t      Route-Type: Intra-AS Segment-Leaf "
         "(4), length: 3"},
        {"route-target constraint has no unreach decoder", 15, "0001 84 00",
         "\n\t    AFI: IPv4 (1), vendor specific SAFI: Route Target Routing Information (132)no AFI 1 / SAFI 132 "
         "decoder\n\t    0x0000:  0001 8400"},
        {"too short", 15, "0001", "invalid len"},
        {"mdt", 15, "0001 42 80 0000fde800000001 0a000001 ef010203",
         "\n\t    AFI: IPv4 (1), SAFI: MDT (66)\n\t      RD: 65000:1 (= 0.0.0.1), VPN IP Address: "
         "10.0.0.1, MC Group Address: 239.1.2.3"},
    };
    check(rows, sizeof rows / sizeof rows[0]);
}

TEST(BgpAttr, PmsiAigpAndAttributeSets)
{
    const row rows[] = {
        {"pmsi ingress replication", 22, "01 06 000640 0a000001",
         "\n\t    Tunnel-type Ingress Replication (6), Flags [Leaf Information required], MPLS Label "
         "100\n\t      Tunnel-Endpoint 10.0.0.1"},
        {"pmsi rsvp-te", 22, "00 01 000000 0a000001 00000007",
         "\n\t    Tunnel-type RSVP-TE P2MP LSP (1), Flags [none], MPLS Label 0\n\t      "
         "Extended-Tunnel-ID 10.0.0.1, P2MP-ID 0x00000007"},
        {"pmsi pim-sm", 22, "00 04 000000 0a000001 ef000001",
         "\n\t    Tunnel-type PIM-SM Tree (4), Flags [none], MPLS Label 0\n\t      Sender 10.0.0.1, "
         "P-Group 239.0.0.1"},
        {"pmsi identifier cut by the value", 22, "00 02 000000 0a000001",
         "\n\t    Tunnel-type LDP P2MP LSP (2), Flags [none], MPLS Label 0invalid len"},
        {"pmsi of 4 bytes", 22, "00020000", "invalid len"},
        {"pmsi type 9", 22, "00 09 000000 aabb",
         "\n\t    Tunnel-type Unknown (9), Flags [none], MPLS Label 0\n\t      0x0000:  aabb"},
        {"aigp", 26, "01 000b 0000000000000064",
         "\n\t    AIGP TLV (1), length 11, metric 100"},
        {"aigp TLV past the value", 26, "01 0010 0000000000000064",
         "\n\t    AIGP TLV (1), length 16, invalid len"},
        {"attribute set", 128, "0000fde9 4001 01 00 c0 08 04 fde80064",
         "\n\t    Origin AS: 65001\n\t      Origin (1), length: 1, Flags [T]: IGP\n\t      Community "
         "(8), length: 4, Flags [OT]: 65000:100"},
    };
    check(rows, sizeof rows / sizeof rows[0]);
    // An AIGP TLV of length 2, a nested attribute past its set, a set of 3
    // bytes: not decodable, 0.
    EXPECT_EQ(attr(26, "01 0002 00").ret, 0);
    EXPECT_EQ(attr(128, "0000fde9 4001 05 00").ret, 0);
    EXPECT_EQ(attr(128, "0000fd").ret, 0);
}

// Sets inside sets, deeper than the nesting limit: the marker, no deeper.
TEST(BgpAttr, NestedSetsStopAtTheLimit)
{
    std::string hex = "0000fde9 4001 00";
    for (int i = 0; i < 2000; i++) {
        size_t bytes = hex_bytes(hex.c_str()).size();
        char head[32];
        snprintf(head, sizeof head, "0000fde9 d080 %04zx ", bytes);
        hex = head + hex;
    }
    attr_result r = attr(128, hex.c_str());
    EXPECT_EQ(r.ret, 1);
    EXPECT_NE(r.text.find(nesting_marker), std::string::npos);
}

TEST(BgpAttr, DumpsAtTwoVerbose)
{
    attr_result r = attr(1, "00", -1, 2);
    EXPECT_EQ(r.text, "IGP\n\t    0x0000:  00");
    // An undecoded value once.
    r = attr(99, "0102", -1, 2);
    EXPECT_EQ(r.text, "\n\t    no Attribute 99 decoder\n\t    0x0000:  0102");
}
