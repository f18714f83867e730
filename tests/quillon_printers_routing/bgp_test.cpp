// BGP messages in TCP segments from port 179: every message type, the
// capabilities of an OPEN, the path attributes of UPDATEs, -v, -vv, -b,
// a segment starting inside a message, and the lengths that do not fit.
#include <gtest/gtest.h>

#include "printers/routing/bgp.h"
#include "printer_support/builders.h"

namespace {

// Messages from vectors/make_bgp_vectors.py.
const char OPEN[] = "ffffffffffffffffffffffffffffffff00410104fde900b40a00000124020601040001000102020200"
                    "020840068078000101800206410400020000020446020102";
const char KEEPALIVE[] = "ffffffffffffffffffffffffffffffff001304";
const char NOTIFICATION[] = "ffffffffffffffffffffffffffffffff0015030202";
const char ROUTE_REFRESH[] = "ffffffffffffffffffffffffffffffff00170500020001";
const char UPDATE[] =
    "ffffffffffffffffffffffffffffffff008202000418c0000200604001010040020c0202fde9fdea0102000700"
    "084003040a00000180040400000032400504000000c8400600c00706fde90a000009c00804fde800648009040a"
    "000007800a080a0000010a000002c010100002fde80000006401020a0000010007100a01180a0203";
const char MP_REACH_V6[] = "ffffffffffffffffffffffffffffffff003a020000002340010102800e1c000201102001"
                           "0db8000000000000000000000001003020010db80001";
const char MP_UNREACH_V6[] =
    "ffffffffffffffffffffffffffffffff0024020000000d800f0a0002013020010db80002";
const char EOR_V6[] = "ffffffffffffffffffffffffffffffff001d0200000006800f03000201";
const char AS4_PATH[] = "ffffffffffffffffffffffffffffffff0024020000000d40020a0202000200000000fde9";

// A TCP segment from 10.0.0.1 port 179 to 10.0.0.2 port 50000, PSH|ACK,
// with its checksum, in IPv4.
bytes_t segment(const bytes_t &payload)
{
    bytes_t tcp = cat({be16(179), be16(50000), be32(1000), be32(2000), {0x50, 0x18}, be16(65535),
                       be16(0), be16(0), payload});
    bytes_t ph = cat({{10, 0, 0, 1}, {10, 0, 0, 2}, {0, 6}, be16((uint16_t)tcp.size()), tcp});
    put16(tcp, 16, ones_sum(ph));
    return ipv4(6, tcp);
}

// What follows the TCP text: ": BGP" and the messages.
std::string print(const bytes_t &payload, int verbose = 1, int asdot = 0, size_t cut = 0)
{
    packet_options o = opts().v(verbose);
    o.absolute_tcp_seq = 1;
    (void)asdot;
    bytes_t pkt = segment(payload);
    std::string s = cut != 0 ? print_packet(RAW_IP, pkt, o, cut) : print_packet(RAW_IP, pkt, o);
    size_t at = s.find(": BGP");
    return at == std::string::npos ? "(no BGP) " + s : s.substr(at);
}

bytes_t msg(const char *hex) { return hex_bytes(hex); }

// A message of `type` with `body`, its length field right.
bytes_t message(uint8_t type, const bytes_t &body)
{
    return cat({bytes_t(16, 0xff), be16((uint16_t)(19 + body.size())), {type}, body});
}

} // namespace

TEST(Bgp, OnlyTheNameWithoutVerbose)
{
    EXPECT_EQ(print(msg(OPEN), 0), ": BGP\n");
    EXPECT_EQ(print(cat({msg(KEEPALIVE), msg(UPDATE)}), 0), ": BGP\n");
}

TEST(Bgp, Open)
{
    const std::string text =
        ": BGP\n"
        "\tOpen Message (1), length: 65\n"
        "\t  Version 4, my AS 65001, Holdtime 180s, ID 10.0.0.1\n"
        "\t  Optional parameters, length: 36\n"
        "\t    Option Capabilities Advertisement (2), length: 6\n"
        "\t      Multiprotocol Extensions (1), length: 4\n"
        "\t\tAFI IPv4 (1), SAFI Unicast (1)\n"
        "\t    Option Capabilities Advertisement (2), length: 2\n"
        "\t      Route Refresh (2), length: 0\n"
        "\t    Option Capabilities Advertisement (2), length: 8\n"
        "\t      Graceful Restart (64), length: 6\n"
        "\t\tRestart Flags: [R], Restart Time 120s\n"
        "\t\t  AFI IPv4 (1), SAFI Unicast (1), Forwarding state preserved: yes\n"
        "\t    Option Capabilities Advertisement (2), length: 6\n"
        "\t      32-Bit AS Number (65), length: 4\n"
        "\t\t 4 Byte AS 131072\n"
        "\t    Option Capabilities Advertisement (2), length: 4\n"
        "\t      Enhanced Route Refresh (70), length: 2\n"
        "\t\tno decoder for Capability 70\n"
        "\t\t0x0000:  0102\n";
    EXPECT_EQ(print(msg(OPEN)), text);
    std::string vv = print(msg(OPEN), 2);
    EXPECT_NE(vv.find("\t\tAFI IPv4 (1), SAFI Unicast (1)\n\t\t0x0000:  0001 0001\n"), std::string::npos) << vv;
    // The undecoded capability is dumped once at -vv too.
    EXPECT_NE(vv.find("\t\tno decoder for Capability 70\n\t\t0x0000:  0102\n"), std::string::npos) << vv;
    EXPECT_EQ(vv.find("0102\n\t\t0x0000:  0102"), std::string::npos) << vv;
}

TEST(Bgp, FourByteAsWithAsdot)
{
    bytes_t open = message(1, cat({{4}, be16(23456), be16(90), {10, 0, 0, 1}, {8},
                                   {2, 6, 65, 4}, be32(2 * 65536)}));
    EXPECT_NE(print(open).find("\t\t 4 Byte AS 131072\n"), std::string::npos);
    // -b is not among packet_options: print through a context of our own.
    captured_context c;
    c.ctx.verbose = 1;
    c.ctx.numeric = 1;
    c.ctx.asdot = 1;
    guarded_buffer g(open.size());
    const uint8_t *p = g.place(open.data(), open.size());
    c.packet(p, open.size());
    bgp_print(&c.ctx, p, (uint32_t)open.size());
    EXPECT_NE(c.text.find("my AS 23456, "), std::string::npos) << c.text;
    EXPECT_NE(c.text.find("\n\t\t 4 Byte AS 2.0"), std::string::npos) << c.text;
}

TEST(Bgp, CapabilityLengths)
{
    struct {
        const char *what;
        bytes_t caps;
        const char *text;
    } rows[] = {
        {"graceful restart of 2 bytes", {64, 2, 0x00, 0x5a},
         "\t      Graceful Restart (64), length: 2\n\t\tRestart Flags: [none], Restart Time 90s\n"},
        {"graceful restart of 1 byte", {64, 1, 0x00},
         "\t      Graceful Restart (64), length: 1\n\t\t(invalid)\n"},
        {"multiprotocol of 2 bytes", {1, 2, 0, 1},
         "\t      Multiprotocol Extensions (1), length: 2\n\t\t(invalid)\n"},
        {"multiprotocol of 3 bytes", {1, 3, 0, 1, 0},
         "\t      Multiprotocol Extensions (1), length: 3\n\t\t(invalid)\n"},
        {"4-byte AS of 3 bytes", {65, 3, 0, 0, 1}, "\t      32-Bit AS Number (65), length: 3\n"},
        {"add-path with a part entry", {69, 5, 0, 1, 1, 3, 9},
         "\t      Multiple Paths (69), length: 5\n\t\tAFI IPv4 (1), SAFI Unicast (1), Send/Receive: "
         "Both\n\t\t(invalid)\n"},
        {"add-path with three bytes over", {69, 7, 0, 1, 1, 3, 0, 2, 1},
         "\t      Multiple Paths (69), length: 7\n\t\tAFI IPv4 (1), SAFI Unicast (1), Send/Receive: "
         "Both\n\t\t(invalid)\n"},
        {"add-path, bogus send/receive", {69, 4, 0, 2, 1, 7},
         "\t      Multiple Paths (69), length: 4\n\t\tAFI IPv6 (2), SAFI Unicast (1), Send/Receive: "
         "Bogus (0x07)\n"},
        {"add-path of 0 bytes", {69, 0}, "\t      Multiple Paths (69), length: 0 (bogus)\n"},
    };
    for (const auto &r : rows) {
        bytes_t param = cat({{2, (uint8_t)r.caps.size()}, r.caps});
        bytes_t open = message(1, cat({{4}, be16(1), be16(90), {10, 0, 0, 1}, {(uint8_t)param.size()},
                                       param}));
        std::string text = print(open);
        EXPECT_NE(text.find(r.text), std::string::npos) << r.what << "\n" << text;
    }
    // A capability longer than its parameter, inside a message whose
    // capture holds the bytes.
    bytes_t param = {2, 4, 1, 4, 0, 1, 0, 1, 0xaa, 0xbb};
    bytes_t open = message(1, cat({{4}, be16(1), be16(90), {10, 0, 0, 1}, {6}, param}));
    EXPECT_NE(print(open).find("\t      Multiprotocol Extensions (1), length: 4\n\t\t(invalid)\n"),
              std::string::npos);
    // One byte longer than its parameter.
    param = {2, 4, 64, 3, 0x00, 0x5a, 0xaa};
    open = message(1, cat({{4}, be16(1), be16(90), {10, 0, 0, 1}, {6}, param}));
    EXPECT_NE(print(open).find("\t      Graceful Restart (64), length: 3\n\t\t(invalid)\n"),
              std::string::npos)
        << print(open);
    // Parameters one byte longer than the message.
    bytes_t past = message(1, cat({{4}, be16(1), be16(90), {10, 0, 0, 1}, {5}, {2, 2, 2, 0}}));
    EXPECT_EQ(print(past), ": BGP\n\tOpen Message (1), length: 33\n\t  Version 4, my AS 1, Holdtime "
                           "90s, ID 10.0.0.1\n\t  Optional parameters, length: 5\n");
    // An option longer than the parameters.
    bytes_t over = message(1, cat({{4}, be16(1), be16(90), {10, 0, 0, 1}, {4}, {2, 3, 2, 0}}));
    EXPECT_NE(print(over).find("\n\t     Option 2, length: 3\n"), std::string::npos) << print(over);
}

TEST(Bgp, KeepaliveNotificationRouteRefresh)
{
    EXPECT_EQ(print(msg(KEEPALIVE)), ": BGP\n\tKeepalive Message (4), length: 19\n");
    EXPECT_EQ(print(msg(NOTIFICATION)),
              ": BGP\n\tNotification Message (3), length: 21, OPEN Message Error (2), subcode Bad "
              "Peer AS (2)\n");
    EXPECT_EQ(print(msg(ROUTE_REFRESH)),
              ": BGP\n\tRoute Refresh Message (5), length: 23\n\t  AFI IPv6 (2), SAFI Unicast (1)\n");
    EXPECT_EQ(print(msg(ROUTE_REFRESH), 2),
              ": BGP\n\tRoute Refresh Message (5), length: 23\n\t  AFI IPv6 (2), SAFI Unicast (1)\n"
              "\t  0x0000:  ffff ffff ffff ffff ffff ffff ffff ffff\n\t  0x0010:  0017 0500 0200 01\n");
    // A shutdown communication of the longest length, and one longer, both
    // whole in the message.
    const bytes_t longest = cat({{6, 2, 128}, bytes_t(128, 'x')});
    const bytes_t too_long = cat({{6, 2, 129}, bytes_t(129, 'x')});
    const std::string longest_text = ", Cease (6), subcode Administrative Shutdown (2), Shutdown "
                                     "Communication (length: 128): \"" +
                                     std::string(128, 'x') + "\"\n";
    const std::string too_long_text =
        ", Cease (6), subcode Administrative Shutdown (2), invalid Shutdown Communication length, "
        "Data: (length: 130)\n\t\t0x0000:  8178 7878";
    struct {
        const char *what;
        bytes_t body;
        const char *text;
    } rows[] = {
        {"shutdown of 128 bytes", longest, longest_text.c_str()},
        {"shutdown of 129 bytes", too_long, too_long_text.c_str()},
        {"hold timer", {4, 0}, ", Hold Timer Expired (4)\n"},
        {"fsm", {5, 2}, ", Finite State Machine Error (5) subcode In OpenConfirm State (2)\n"},
        {"code 9", {9, 1}, ", Unknown Error (9)\n"},
        {"max prefixes", {6, 1, 0, 1, 1, 0, 0, 0x03, 0xe8},
         ", Cease (6), subcode Maximum Number of Prefixes Reached (1), AFI IPv4 (1), SAFI Unicast "
         "(1), Max Prefixes: 1000\n"},
        {"shutdown", {6, 2, 4, 'b', 'y', 'e', '!'},
         ", Cease (6), subcode Administrative Shutdown (2), Shutdown Communication (length: 4): "
         "\"bye!\"\n"},
        {"shutdown with data", {6, 4, 2, 'o', 'k', 0xaa, 0xbb},
         ", Cease (6), subcode Administrative Reset (4), Shutdown Communication (length: 2): "
         "\"ok\", Data: (length: 2)\n\t\t0x0000:  aabb\n"},
        {"empty shutdown", {6, 2, 0},
         ", Cease (6), subcode Administrative Shutdown (2), empty Shutdown Communication\n"},
        {"shutdown length 129", {6, 2, 129, 'x'},
         ", Cease (6), subcode Administrative Shutdown (2), invalid Shutdown Communication length, "
         "Data: (length: 2)\n\t\t0x0000:  8178\n"},
        {"shutdown past the message", {6, 2, 5, 'x'},
         ", Cease (6), subcode Administrative Shutdown (2), invalid Shutdown Communication length, "
         "Data: (length: 2)\n\t\t0x0000:  0578\n"},
        {"shutdown one byte past the message", {6, 2, 5, 'b', 'y', 'e', '!'},
         ", Cease (6), subcode Administrative Shutdown (2), invalid Shutdown Communication length, "
         "Data: (length: 5)\n\t\t0x0000:  0562 7965 21\n"},
        {"shutdown without its length", {6, 2},
         ": BGP\n\tNotification Message (3), length: 21, Cease (6), subcode Administrative "
         "Shutdown (2)\n"},
        {"max prefixes one byte short", {6, 1, 0, 1, 1, 0, 0, 0x03},
         ": BGP\n\tNotification Message (3), length: 27, Cease (6), subcode Maximum Number of "
         "Prefixes Reached (1)\n"},
    };
    for (const auto &r : rows) {
        bytes_t m = message(3, r.body);
        std::string text = print(m);
        EXPECT_NE(text.find(r.text), std::string::npos) << r.what << "\n" << text;
    }
}

TEST(Bgp, Updates)
{
    EXPECT_EQ(print(msg(UPDATE)),
              ": BGP\n"
              "\tUpdate Message (2), length: 130\n"
              "\t  Withdrawn routes: 4 bytes\n"
              "\t  Origin (1), length: 1, Flags [T]: IGP\n"
              "\t  AS Path (2), length: 12, Flags [T]: 65001 65002 { 7 8 }\n"
              "\t  Next Hop (3), length: 4, Flags [T]: 10.0.0.1\n"
              "\t  Multi Exit Discriminator (4), length: 4, Flags [O]: 50\n"
              "\t  Local Preference (5), length: 4, Flags [T]: 200\n"
              "\t  Atomic Aggregate (6), length: 0, Flags [T]: \n"
              "\t  Aggregator (7), length: 6, Flags [OT]:  AS #65001, origin 10.0.0.9\n"
              "\t  Community (8), length: 4, Flags [OT]: 65000:100\n"
              "\t  Originator ID (9), length: 4, Flags [O]: 10.0.0.7\n"
              "\t  Cluster List (10), length: 8, Flags [O]: 10.0.0.1, 10.0.0.2\n"
              "\t  Extended Community (16), length: 16, Flags [OT]: \n"
              "\t    target (0x0002), Flags [none]: 65000:100 (= 0.0.0.100)\n"
              "\t    target (0x0102), Flags [none]: 10.0.0.1:7\n"
              "\t  Updated routes:\n"
              "\t    10.1.0.0/16\n"
              "\t    10.2.3.0/24\n");
    EXPECT_EQ(print(msg(MP_REACH_V6)),
              ": BGP\n\tUpdate Message (2), length: 58\n"
              "\t  Origin (1), length: 1, Flags [T]: Incomplete\n"
              "\t  Multi-Protocol Reach NLRI (14), length: 28, Flags [O]: \n"
              "\t    AFI: IPv6 (2), SAFI: Unicast (1)\n"
              "\t    nexthop: 2001:db8::1, nh-length: 16, no SNPA\n"
              "\t      2001:db8:1::/48\n");
    EXPECT_EQ(print(msg(MP_UNREACH_V6)),
              ": BGP\n\tUpdate Message (2), length: 36\n"
              "\t  Multi-Protocol Unreach NLRI (15), length: 10, Flags [O]: \n"
              "\t    AFI: IPv6 (2), SAFI: Unicast (1)\n\t      2001:db8:2::/48\n");
    EXPECT_EQ(print(msg(EOR_V6)),
              ": BGP\n\tUpdate Message (2), length: 29\n"
              "\t  Multi-Protocol Unreach NLRI (15), length: 3, Flags [O]: \n"
              "\t    AFI: IPv6 (2), SAFI: Unicast (1)\n\t      End-of-Rib Marker (empty NLRI)\n");
    EXPECT_EQ(print(msg(AS4_PATH)),
              ": BGP\n\tUpdate Message (2), length: 36\n"
              "\t  AS Path (2), length: 10, Flags [T]: 131072 65001 \n");
    EXPECT_EQ(print(message(2, {0, 0, 0, 0})),
              ": BGP\n\tUpdate Message (2), length: 23\n\t  End-of-Rib Marker (empty NLRI)\n");
    // Prefixes only; an illegal one; the flags' low bits.
    EXPECT_EQ(print(message(2, {0, 0, 0, 0, 8, 10, 33})),
              ": BGP\n\tUpdate Message (2), length: 26\n\t  Updated routes:\n\t    10.0.0.0/8\n\t    "
              "(illegal prefix length)\n");
    EXPECT_EQ(print(message(2, {0, 0, 0, 4, 0x47, 1, 1, 2})),
              ": BGP\n\tUpdate Message (2), length: 27\n\t  Origin (1), length: 1, Flags [T+7]: "
              "Incomplete\n");
    // Withdrawn routes one byte longer than the message, and an attribute
    // area one byte longer, a message after each.
    std::string w = print(cat({message(2, {0, 3, 8, 10}), msg(KEEPALIVE)}));
    EXPECT_EQ(w.find("Withdrawn routes"), std::string::npos) << w;
    EXPECT_NE(w.find("[|BGP]"), std::string::npos) << w;
    std::string a = print(cat({message(2, {0, 0, 0, 5, 0x40, 1, 1, 2}), msg(KEEPALIVE)}));
    EXPECT_NE(a.find("Origin (1), length: 1, Flags [T]: Incomplete[|BGP]"), std::string::npos) << a;
    // An attribute one byte past the attribute area with routes after it,
    // and one byte past the message with a message after it.
    std::string past_area = print(message(2, {0, 0, 0, 4, 0x40, 1, 2, 2, 8, 10}));
    EXPECT_EQ(past_area, ": BGP\n\tUpdate Message (2), length: 29\n\t  Origin (1), length: 2, Flags [T]: [|BGP]\n")
        << past_area;
    std::string past_msg = print(cat({message(2, {0, 0, 0, 6, 0x40, 1, 2, 2}), msg(KEEPALIVE)}));
    EXPECT_NE(past_msg.find("Origin (1), length: 2, Flags [T]: [|BGP]\n"), std::string::npos) << past_msg;
    // An attribute header one byte past the attribute area with routes
    // after it, and one byte past the message with a message after it.
    std::string head_area = print(message(2, {0, 0, 0, 5, 0x40, 1, 1, 2, 0x40, 8, 10}));
    EXPECT_EQ(head_area, ": BGP\n\tUpdate Message (2), length: 30\n\t  Origin (1), length: 1, Flags [T]: "
                         "Incomplete[|BGP]\n")
        << head_area;
    std::string head_msg = print(cat({message(2, {0, 0, 0, 8, 0x40, 1, 1, 2, 0x40}), msg(KEEPALIVE)}));
    EXPECT_NE(head_msg.find("Origin (1), length: 1, Flags [T]: Incomplete[|BGP]\n"), std::string::npos) << head_msg;
    // An attribute longer than the attribute area.
    EXPECT_EQ(print(message(2, {0, 0, 0, 4, 0x40, 1, 2, 2})),
              ": BGP\n\tUpdate Message (2), length: 27\n\t  Origin (1), length: 2, Flags [T]: [|BGP]\n");
}

TEST(Bgp, SegmentFraming)
{
    // Two messages in one segment.
    EXPECT_EQ(print(cat({msg(KEEPALIVE), msg(NOTIFICATION)})),
              ": BGP\n\tKeepalive Message (4), length: 19\n\tNotification Message (3), length: 21, "
              "OPEN Message Error (2), subcode Bad Peer AS (2)\n");
    // A segment that starts inside a message.
    EXPECT_EQ(print(cat({{0x00, 0x13, 0x04, 0xff, 0x00}, msg(KEEPALIVE)})),
              ": BGP [|BGP]\n\tKeepalive Message (4), length: 19\n");
    bytes_t bogus = msg(KEEPALIVE);
    bogus[17] = 18;
    EXPECT_EQ(print(cat({bogus, msg(KEEPALIVE)})), ": BGP\n[|BGP Bogus header length 18 < 19]\n");
    // A message longer than the segment.
    bytes_t cut = msg(UPDATE);
    cut.resize(60);
    EXPECT_EQ(print(cut), ": BGP\n[|BGP Update]\n");
    // A type with no decoder.
    EXPECT_EQ(print(message(9, {1, 2})),
              ": BGP\n\tUnknown Message (9), length: 21\n\t  no Message 9 decoder\n\t  0x0000:  ffff "
              "ffff ffff ffff ffff ffff ffff ffff\n\t  0x0010:  0015 0901 02\n");
    // Fixed parts longer than the length field says.
    EXPECT_EQ(print(message(1, zeros(5))), ": BGP\n\tOpen Message (1), length: 24[|BGP]\n");
}

TEST(Bgp, TruncationSweep)
{
    for (const char *hex : {OPEN, UPDATE, MP_REACH_V6}) {
        bytes_t pkt = segment(msg(hex));
        packet_options o = opts().v();
        o.absolute_tcp_seq = 1;
        for (int v = 1; v <= 2; v++) {
            o.verbose = v;
            auto lines = truncation_sweep(RAW_IP, pkt, o);
            // From the header on, every cut ends the message with a marker.
            for (size_t n = 40 + 19; n < pkt.size(); n++)
                EXPECT_NE(lines[n].find("[|BGP"), std::string::npos) << n << "\n" << lines[n];
        }
    }
}
