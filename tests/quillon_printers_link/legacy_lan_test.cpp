// FDDI, Token Ring, ARCNET, IP over Fibre Channel, IP over IEEE 1394 (and
// bridged FDDI and Token Ring inside SNAP), SLIP with its compressed-TCP
// summary, and IEEE 802.15.4. Payloads marked (scapy) come from
// vectors/make_legacy_lan_vectors.py; the LAN headers around them are
// built by hand.
#include <gtest/gtest.h>

#include "printer_support/link.h"
#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "printer_support/sweep.h"
#include "printers/link/legacy-lan.h"
#include "printers/link/slip.h"

namespace {

const int ETHER = 1;
const int TOKEN = 6;
const int ARCNET = 7;
const int SLIP = 8;
const int FDDI = 10;
const int SLIP_BSDOS = 15;
const int IPFC = 122;
const int ARCNET_LINUX = 129;
const int AP1394 = 138;
const int WPAN = 195;
const int WPAN_NOFCS = 230;

std::string line(int link_type, const std::vector<uint8_t> &frame, const packet_options &o)
{
    std::string s = print_packet(link_type, frame, o);
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

std::string line(int link_type, const std::string &hex, int e = 0, int v = 0)
{
    return line(link_type, hex_bytes(hex.c_str()), opts().e(e).v(v));
}

void sweep(int link_type, const std::string &hex, const packet_options &o)
{
    sweep_markers(link_type, hex, o);
}

// (scapy) payloads
const std::string IP_UDP = "4500001c00010000401166ce0a0000010a00000203e807d00008e023";
const std::string ARP_REQ = "0001080006040001001b210102030a0000010000000000000a000002";
const std::string LLC_SNAP_IP = "aaaa030000000800";
const std::string TCP100 =
    "4500008c00050000400666650a0000010a00000203e800500000000100000001501820007227000061616161616161616161"
    "6161616161616161616161616161616161616161616161616161616161616161616161616161616161616161616161616161"
    "61616161616161616161616161616161616161616161616161616161616161616161616161616161";
const std::string TCP20 = "4500003c00060000400666b40a0000010a00000203e800500000006500000001501820009f4000006262"
                          "626262626262626262626262626262626262";

const std::string UDP_LINE = "IP 10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 0";
const std::string SNAP_E = "LLC, dsap SNAP (0xaa) Individual, ssap SNAP (0xaa) Command, ctrl 0x03: "
                           "oui Ethernet (0x000000), ethertype IPv4 (0x0800), length 28: ";

// FDDI: frame control, destination and source with every byte's bits
// reversed on the wire (01:00:00:00:00:80 and 00:1b:21:01:02:03).
const std::string FDDI_ADDRS = "800000000001 00d8848040c0";
const std::string FDDI_IP = "50" + FDDI_ADDRS + LLC_SNAP_IP + IP_UDP;

} // namespace

TEST(Fddi, AddressesFrameControlAndPayload)
{
    EXPECT_EQ(line(FDDI, FDDI_IP), UDP_LINE);
    EXPECT_EQ(line(FDDI, FDDI_IP, 1),
              "async0 00:1b:21:01:02:03 > 01:00:00:00:00:80, length 49: " + SNAP_E + UDP_LINE.substr(3));
    packet_options q = opts().e();
    q.quiet = 1;
    EXPECT_EQ(line(FDDI, hex_bytes(FDDI_IP.c_str()), q),
              "00:1b:21:01:02:03 > 01:00:00:00:00:80, length 49: " + SNAP_E + UDP_LINE.substr(3));
    EXPECT_EQ(run_link(FDDI, FDDI_IP, opts()).header_length, 21u);

    // Frame-control texts: the named values, the nibble forms, the rest.
    struct { const char *fc; const char *text; } fcs[] = {
        {"40", "void "}, {"41", "info "}, {"4f", "nsa "},    {"80", "nrt "},      {"c0", "rt "},
        {"c2", "beacon "}, {"c3", "claim "}, {"51", "async1 "}, {"62", "imp_async2 "},
        {"c5", "mac5 "}, {"d3", "sync3 "},  {"e7", "imp_sync7 "}, {"22", "22 "}, {"a0", "a0 "},
        {"f1", "f1 "},
    };
    for (const auto &c : fcs) {
        std::string text = run_link(FDDI, std::string(c.fc) + FDDI_ADDRS + "0102", opts().e()).text;
        EXPECT_EQ(text.substr(0, strlen(c.text)), c.text) << c.fc;
    }
    // SMT frames are named only; others get the header line and a dump.
    EXPECT_EQ(line(FDDI, "41" + FDDI_ADDRS + "0102"), "<SMT printer not yet implemented>");
    EXPECT_EQ(line(FDDI, "c2" + FDDI_ADDRS + "0102"),
              "beacon 00:1b:21:01:02:03 > 01:00:00:00:00:80, length 15: \n\t0x0000:  0102                                     ..");
    EXPECT_EQ(line(FDDI, "50" + FDDI_ADDRS.substr(0, 10)), "[|fddi]");
}

TEST(TokenRing, RoutingFieldAndPayload)
{
    const std::string addrs = "400000000001 001b21010203";
    const std::string plain = "1040" + addrs + LLC_SNAP_IP + IP_UDP;
    EXPECT_EQ(line(TOKEN, plain), UDP_LINE);
    EXPECT_EQ(line(TOKEN, plain, 1),
              "10 40 00:1b:21:01:02:03 > 40:00:00:00:00:01, length 50: " + SNAP_E + UDP_LINE.substr(3));
    EXPECT_EQ(run_link(TOKEN, plain, opts()).header_length, 22u);

    // Source-routed: bit 0x80 of the source cleared in the text; RIF of 6
    // bytes (all-routes, backward, 1500) with two segments, LLC at byte 20.
    const std::string routed = "1040 400000000001 801b21010203 8690 0121 0350" + LLC_SNAP_IP + IP_UDP;
    EXPECT_EQ(line(TOKEN, routed, 0, 1).substr(0, 41), "All-routes Backward [18:1] [53:0] (1500) ");
    EXPECT_EQ(line(TOKEN, routed, 0, 0), "rt = 8690:121:350 (1500) " + UDP_LINE);
    EXPECT_EQ(line(TOKEN, routed, 1, 0),
              "10 40 00:1b:21:01:02:03 > 40:00:00:00:00:01, length 56: rt = 8690:121:350 (1500) " + SNAP_E +
                  UDP_LINE.substr(3));
    EXPECT_EQ(run_link(TOKEN, routed, opts()).header_length, 28u);
    // Broadcast names by the top three bits; largest-frame names by bits 4-6.
    EXPECT_EQ(line(TOKEN, "1000 400000000001 801b21010203 0270", 0, 1), "Non-Broadcast Forward (?\?) "
              "10 00 00:1b:21:01:02:03 > 40:00:00:00:00:01, length 16: ");
    EXPECT_EQ(line(TOKEN, "1000 400000000001 801b21010203 c260", 0, 1).substr(0, 28),
              "Single-route Forward (17800)");
    // A routing field of length 0 or 1 has no segments.
    EXPECT_EQ(line(TOKEN, "1000 400000000001 801b21010203 0000 aabb", 0, 0).substr(0, 17), "rt = 0 (516) 10 0");
    EXPECT_EQ(line(TOKEN, "1000 400000000001 801b21010203 0110 aabb", 0, 0).substr(0, 18), "rt = 110 (1500) 10");
    // Cut headers and routing fields.
    EXPECT_EQ(line(TOKEN, "1040 400000000001 001b2101"), "[|token-ring]");
    EXPECT_EQ(line(TOKEN, "1040 400000000001 801b21010203 06"), "[|token-ring]");
    EXPECT_EQ(run_link(TOKEN, "1040 400000000001 801b21010203 0600 01", opts()).header_length, 20u);
}

TEST(Bridged, TokenRingAndFddiInsideSnap)
{
    // Ethernet / LLC / SNAP 0x0080c2: Token Ring after 2 pad bytes, FDDI
    // after 3.
    const std::string eth = "001122334455 001b21010203 ";
    const std::string token = "1040 400000000001 001b21010203" + LLC_SNAP_IP + IP_UDP;
    const std::string fddi = "50" + FDDI_ADDRS + LLC_SNAP_IP + IP_UDP;
    auto frame = [&](const char *pid, const std::string &pad, const std::string &inner) {
        std::string body = "aaaa03 0080c2 " + std::string(pid) + pad + inner;
        char len[8];
        snprintf(len, sizeof len, "%04zx", hex_bytes(body.c_str()).size());
        return eth + len + body;
    };
    EXPECT_EQ(line(ETHER, frame("0009", "0000", token)), UDP_LINE);
    EXPECT_EQ(line(ETHER, frame("0003", "0000", token)), UDP_LINE);
    EXPECT_EQ(line(ETHER, frame("000a", "000000", fddi)), UDP_LINE);
    EXPECT_EQ(line(ETHER, frame("0004", "000000", fddi)), UDP_LINE);
    EXPECT_EQ(line(ETHER, frame("000a", "0000", "")).substr(0, 7), "[|snap]");
    // A frame handed on with fewer bytes on the wire than its header while
    // more are captured: the marker, no wrapped length.
    for (int is_fddi = 0; is_fddi <= 1; is_fddi++) {
        std::vector<uint8_t> f = hex_bytes((is_fddi ? fddi : token).c_str());
        guarded_buffer buf(f.size());
        const uint8_t *p = buf.place(f.data(), f.size());
        captured_context c;
        c.packet(p, f.size());
        if (is_fddi)
            fddi_print(&c.ctx, p, 7, (uint32_t)f.size());
        else
            token_print(&c.ctx, p, 12, (uint32_t)f.size());
        EXPECT_EQ(c.text, is_fddi ? "[|fddi]" : "[|token-ring]");
        c.text.clear();
        c.ctx.print_link_header = 1;
        if (is_fddi)
            fddi_print(&c.ctx, p, 13, (uint32_t)f.size());
        else
            token_print(&c.ctx, p, 14, (uint32_t)f.size());
        EXPECT_NE(c.text.find(": [|llc]"), std::string::npos) << c.text;
    }
    sweep(ETHER, frame("000a", "000000", fddi), opts().e());
    sweep(ETHER, frame("0009", "0000", token), opts().e().v());
}

TEST(Arcnet, BsdAndLinuxHeaders)
{
    // Short header (old IP), split header, exception header, fragments.
    EXPECT_EQ(line(ARCNET, "01 02 f0" + IP_UDP, 1), "01 02 oldip 31: " + UDP_LINE.substr(3));
    EXPECT_EQ(line(ARCNET, "01 02 d4 00 1234" + IP_UDP, 1), "01 02 ip seqid 1234 34: " + UDP_LINE.substr(3));
    EXPECT_EQ(line(ARCNET, "01 02 d4 03 1234" + IP_UDP, 1),
              "01 02 ip seqid 1234 (first of 3 fragments) 34: " + UDP_LINE.substr(3));
    EXPECT_EQ(line(ARCNET, "01 02 d4 02 1234" + IP_UDP, 1), "01 02 ip seqid 1234 (fragment 2) 34: ");
    EXPECT_EQ(run_link(ARCNET, "01 02 d4 02 1234" + IP_UDP, opts()).header_length, 6u);
    EXPECT_EQ(line(ARCNET, "01 02 d4 ff 0000 00 00 5678" + IP_UDP, 1), "01 02 ip seqid 5678 38: " + UDP_LINE.substr(3));
    EXPECT_EQ(run_link(ARCNET, "01 02 d4 ff 0000 00 00 5678" + IP_UDP, opts()).header_length, 10u);
    EXPECT_EQ(line(ARCNET, "01 02 d5 00 0001" + ARP_REQ), "ARP, Request who-has 10.0.0.2 tell 10.0.0.1, length 28");
    // Unknown to the printers: the header and a dump, even under -q.
    EXPECT_EQ(line(ARCNET, "01 02 f7 00 0001 aabb", 1), "01 02 banyan seqid 0001 8: \n\t0x0000:  aabb                                     ..");
    packet_options q = opts().e();
    q.quiet = 1;
    EXPECT_EQ(line(ARCNET, hex_bytes("01 02 f7 00 0001 aabb"), q), "01 02 8: \n\t0x0000:  aabb                                     ..");
    EXPECT_EQ(line(ARCNET, "01 02 77 00 0001 aabb", 1).substr(0, 25), "01 02 77 seqid 0001 8: \n\t");
    // Cut headers.
    EXPECT_EQ(line(ARCNET, "01 02"), "[|arcnet]");
    EXPECT_EQ(line(ARCNET, "01 02 d4 00", 1), "01 02 ip 4: [|phds]");
    EXPECT_EQ(line(ARCNET, "01 02 d4 ff 0000 00 00", 1), "01 02 ip 8: [|phds extended]");

    // Linux: offset word, system code at byte 4.
    EXPECT_EQ(line(ARCNET_LINUX, "01 02 0000 d4 00 0000" + IP_UDP, 1), "01 02 ip 36: " + UDP_LINE.substr(3));
    EXPECT_EQ(line(ARCNET_LINUX, "01 02 0000 f0" + IP_UDP, 0), UDP_LINE);
    EXPECT_EQ(run_link(ARCNET_LINUX, "01 02 0000 d4 00 0000" + IP_UDP, opts()).header_length, 8u);
    EXPECT_EQ(line(ARCNET_LINUX, "01 02 0000 d4 00"), "[|arcnet]");
    EXPECT_EQ(line(ARCNET_LINUX, "01 02 00"), "[|arcnet]");
}

TEST(IpfcAndIeee1394, HeadersAndPayloads)
{
    const std::string ipfc = "1000 400000000001 1000 001b21010203" + LLC_SNAP_IP + IP_UDP;
    EXPECT_EQ(line(IPFC, ipfc), UDP_LINE);
    EXPECT_EQ(line(IPFC, ipfc, 1), "00:1b:21:01:02:03 > 40:00:00:00:00:01, length 52: " + SNAP_E + UDP_LINE.substr(3));
    EXPECT_EQ(run_link(IPFC, ipfc, opts()).header_length, 24u);
    EXPECT_EQ(line(IPFC, "1000 400000000001 1000 001b21"), "[|ipfc]");

    const std::string fw = "0011223344556677 8899aabbccddeeff ";
    EXPECT_EQ(line(AP1394, fw + "0800" + IP_UDP), UDP_LINE);
    EXPECT_EQ(line(AP1394, fw + "0800" + IP_UDP, 1),
              "88:99:aa:bb:cc:dd:ee:ff > 00:11:22:33:44:55:66:77, ethertype IPv4 (0x0800), length 46: " + UDP_LINE.substr(3));
    EXPECT_EQ(line(AP1394, fw + "88b5 0102"),
              "88:99:aa:bb:cc:dd:ee:ff > 00:11:22:33:44:55:66:77, ethertype Unknown (0x88b5), length 20: "
              "\n\t0x0000:  0102                                     ..");
    packet_options q = opts().e();
    q.quiet = 1;
    EXPECT_EQ(line(AP1394, hex_bytes((fw + "88b5 0102").c_str()), q),
              "88:99:aa:bb:cc:dd:ee:ff > 00:11:22:33:44:55:66:77, Unknown Ethertype (0x88b5), length 20: ");
    EXPECT_EQ(line(AP1394, fw + "08"), "[|ap1394]");
    EXPECT_EQ(run_link(AP1394, fw + "08", opts()).header_length, 18u);
}

TEST(LegacyLans, TruncationSweeps)
{
    for (int v = 0; v <= 1; v++) {
        sweep(FDDI, FDDI_IP, opts().e().v(v));
        sweep(TOKEN, "1040 400000000001 801b21010203 8690 0121 0350" + LLC_SNAP_IP + IP_UDP, opts().e().v(v));
        sweep(ARCNET, "01 02 d4 ff 0000 00 03 5678" + IP_UDP, opts().e().v(v));
        sweep(ARCNET_LINUX, "01 02 0000 d4 00 0000" + IP_UDP, opts().e().v(v));
        sweep(IPFC, "1000 400000000001 1000 001b21010203" + LLC_SNAP_IP + IP_UDP, opts().e().v(v));
        sweep(AP1394, "0011223344556677 8899aabbccddeeff 0800" + IP_UDP, opts().e().v(v));
    }
}

namespace {

// A SLIP pseudo-header: direction and 15 bytes of the compressed header.
std::string slip(int dir, const std::string &chdr15, const std::string &ip)
{
    std::vector<uint8_t> c = hex_bytes(chdr15.c_str());
    c.resize(15, 0);
    char d[4];
    snprintf(d, sizeof d, "%02x", dir);
    std::string h = d;
    for (uint8_t b : c) {
        char x[4];
        snprintf(x, sizeof x, "%02x", b);
        h += x;
    }
    return h + ip;
}

// The uncompressed-TCP form of a datagram's first 15 bytes: version nibble
// 7, the connection number in the protocol field.
std::string utcp_chdr(const std::string &ip, int conn)
{
    std::vector<uint8_t> c = hex_bytes(ip.c_str());
    c.resize(15);
    c[0] = (uint8_t)(0x70 | (c[0] & 0x0f));
    c[9] = (uint8_t)conn;
    std::string h;
    for (uint8_t b : c) {
        char x[4];
        snprintf(x, sizeof x, "%02x", b);
        h += x;
    }
    return h;
}

// The SLIP header text: what comes before the IP line.
std::string slip_header(const std::string &hex, int numeric = 0)
{
    std::string s = line(SLIP, hex_bytes(hex.c_str()), opts().e().n(numeric));
    size_t at = s.find("10.0.0.1.");
    return at == std::string::npos ? s : s.substr(0, at);
}

} // namespace

// No reverse lookups: the SLIP header lines are printed without -n.
int no_name4(const uint8_t *, char *, size_t) { return 0; }
int no_name6(const uint8_t *, char *, size_t) { return 0; }

TEST(Slip, PlainAndUncompressedAndCompressedHeaders)
{
    name_resolver none = {no_name4, no_name6};
    name_resolver old = set_name_resolver(&none);
    slip_state_reset();
    const std::string tcp_line = "IP 10.0.0.1.1000 > 10.0.0.2.80: Flags [P.], seq ";
    // Plain IP: the direction and the datagram length with the header.
    EXPECT_EQ(slip_header(slip(0, IP_UDP.substr(0, 30), IP_UDP)), "I ip 44: ");
    EXPECT_EQ(line(SLIP, slip(0, IP_UDP.substr(0, 30), IP_UDP), 0), UDP_LINE);
    // Uncompressed TCP for connection 5 with 100 data bytes, then two
    // compressed headers repeating that length.
    EXPECT_EQ(slip_header(slip(0, utcp_chdr(TCP100, 5), TCP100)), "I utcp 5: ");
    EXPECT_EQ(slip_last_length[0][5], 100u);
    EXPECT_EQ(slip_last_connection, 5u);
    EXPECT_EQ(slip_header(slip(0, "cb 05 abcd", TCP20)), "I ctcp 5 *SA+100 20 (4): ");
    EXPECT_EQ(slip_last_length[0][5], 20u);
    EXPECT_EQ(slip_header(slip(0, "8f abcd", TCP100)), "I ctcp * *S+20 100 (3): ");
    // The other direction keeps its own lengths.
    EXPECT_EQ(slip_header(slip(1, "8b abcd", TCP20)), "O ctcp * *SA+0 20 (3): ");
    // Each delta, one-byte and long forms; a negative window delta.
    EXPECT_EQ(slip_header(slip(0, "c7 07 abcd 05 00fff6 0a", TCP20)), "I ctcp 7 U=5 W-10 A+10 20 (9): ");
    EXPECT_EQ(slip_header(slip(0, "aa abcd 03 000100 09", TCP20)), "I ctcp * W+3 S+256 I+9 20 (8): ");
    // Long deltas running past the 15 copied bytes stop at the marker.
    EXPECT_EQ(slip_header(slip(0, "e7 07 abcd 000001 000002 000003 000004", TCP20)),
              "I ctcp 7 U=1 W+2 A+3[|slip]: ");
    // Other types and directions.
    EXPECT_EQ(slip_header(slip(0, "30", TCP20)), "I slip-48!: ");
    EXPECT_EQ(slip_header(slip(7, "cb 05 abcd", TCP20)), "Invalid direction 7 ");
    EXPECT_EQ(slip_header(slip(7, IP_UDP.substr(0, 30), IP_UDP)), "Invalid direction 7 ip 44: ");
    // -n: the 15 bytes in hex, and no state change.
    slip_state_reset();
    EXPECT_EQ(slip_header(slip(1, utcp_chdr(TCP100, 9), TCP100), 1),
              "O 75.00.00.8c.00.05.00.00.40.09.66.65.0a.00.00: ");
    EXPECT_EQ(slip_last_length[1][9], 0u);
    EXPECT_EQ(slip_last_connection, 255u);
    // The datagram after the pseudo-header.
    EXPECT_EQ(line(SLIP, slip(0, "", "5f00"), 0), "ip v5");
    EXPECT_EQ(line(SLIP, slip(0, "", ""), 0), "[|slip]");
    EXPECT_EQ(line(SLIP, "00 0102", 0), "[|slip]");
    EXPECT_EQ(line(SLIP, slip(0, "", TCP100), 0).substr(0, tcp_line.size()), tcp_line);
    EXPECT_EQ(line(SLIP_BSDOS, slip(0, "", IP_UDP), 0), UDP_LINE);
    EXPECT_EQ(line(SLIP_BSDOS, "00 0102", 0), "[|slip]");

    // A compressed header whose datagram is cut before the TCP header:
    // nothing remembered.
    slip_state_reset();
    for (int numeric = 0; numeric <= 1; numeric++) {
        const std::string long_deltas = slip(1, "e7 07 abcd 000001 000002 000003 000004", TCP20);
        for (const std::string &hex : {slip(0, utcp_chdr(TCP100, 5), TCP100), slip(0, "c7 07 abcd 05 00fff6 0a", TCP20),
                                       long_deltas}) {
            sweep_rule r;
            r.whole_unmarked = hex != long_deltas; // its deltas run past the copied bytes
            expect_sweep(SLIP, hex_bytes(hex.c_str()), opts().e().n(numeric), r);
        }
    }
    EXPECT_EQ(slip_last_length[0][5], 100u);
    slip_state_reset();
    set_name_resolver(&old);
}

namespace {

struct wpan_row {
    const char *frame;
    const char *text; // -v text before the payload dump
    uint32_t header_length;
    int fcs;
};

// (scapy) Dot15d4 / Dot15d4FCS data frames over every pair of addressing
// modes (none, short, long), without and with PAN-ID compression.
const wpan_row wpan_rows[] = {
    {"0100426869", "IEEE 802.15.4 Data packet seq 42 none < none ", 3, 0},
    {"018042785601006869", "IEEE 802.15.4 Data packet seq 42 none < 5678:0001 ", 7, 0},
    {"01c042785618171615141312116869", "IEEE 802.15.4 Data packet seq 42 none < 5678:11:12:13:14:15:16:17:18 ", 13, 0},
    {"0108423412ffff6869", "IEEE 802.15.4 Data packet seq 42 1234:ffff < none ", 7, 0},
    {"0188423412ffff785601006869", "IEEE 802.15.4 Data packet seq 42 1234:ffff < 5678:0001 ", 11, 0},
    {"01c8423412ffff785618171615141312116869", "IEEE 802.15.4 Data packet seq 42 1234:ffff < 5678:11:12:13:14:15:16:17:18 ", 17, 0},
    {"010c42341208070605040302016869", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < none ", 13, 0},
    {"018c4234120807060504030201785601006869", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < 5678:0001 ", 17, 0},
    {"01cc4234120807060504030201785618171615141312116869", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < 5678:11:12:13:14:15:16:17:18 ", 23, 0},
    {"4100426869", "IEEE 802.15.4 Data packet seq 42 [|802.15.4]", 3, 0},
    {"41804201006869", "IEEE 802.15.4 Data packet seq 42 [|802.15.4]", 3, 0},
    {"41c04218171615141312116869", "IEEE 802.15.4 Data packet seq 42 [|802.15.4]", 3, 0},
    {"4108423412ffff6869", "IEEE 802.15.4 Data packet seq 42 1234:ffff < none ", 7, 0},
    {"4188423412ffff01006869", "IEEE 802.15.4 Data packet seq 42 1234:ffff < 1234:0001 ", 9, 0},
    {"41c8423412ffff18171615141312116869", "IEEE 802.15.4 Data packet seq 42 1234:ffff < 1234:11:12:13:14:15:16:17:18 ", 15, 0},
    {"410c42341208070605040302016869", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < none ", 13, 0},
    {"418c423412080706050403020101006869", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < 1234:0001 ", 15, 0},
    {"41cc423412080706050403020118171615141312116869", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < 1234:11:12:13:14:15:16:17:18 ", 21, 0},
    {"0100426869d8ed", "IEEE 802.15.4 Data packet seq 42 none < none ", 3, 1},
    {"018042785601006869e895", "IEEE 802.15.4 Data packet seq 42 none < 5678:0001 ", 7, 1},
    {"01c042785618171615141312116869b1ea", "IEEE 802.15.4 Data packet seq 42 none < 5678:11:12:13:14:15:16:17:18 ", 13, 1},
    {"0108423412ffff68693bb3", "IEEE 802.15.4 Data packet seq 42 1234:ffff < none ", 7, 1},
    {"0188423412ffff78560100686975f2", "IEEE 802.15.4 Data packet seq 42 1234:ffff < 5678:0001 ", 11, 1},
    {"01c8423412ffff7856181716151413121168697388", "IEEE 802.15.4 Data packet seq 42 1234:ffff < 5678:11:12:13:14:15:16:17:18 ", 17, 1},
    {"010c42341208070605040302016869c38b", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < none ", 13, 1},
    {"018c42341208070605040302017856010068692502", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < 5678:0001 ", 17, 1},
    {"01cc4234120807060504030201785618171615141312116869cdf5", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < 5678:11:12:13:14:15:16:17:18 ", 23, 1},
    {"4100426869fa2c", "IEEE 802.15.4 Data packet seq 42 [|802.15.4]", 3, 1},
    {"4180420100686932c3", "IEEE 802.15.4 Data packet seq 42 [|802.15.4]", 3, 1},
    {"41c0421817161514131211686989dc", "IEEE 802.15.4 Data packet seq 42 [|802.15.4]", 3, 1},
    {"4108423412ffff68695855", "IEEE 802.15.4 Data packet seq 42 1234:ffff < none ", 7, 1},
    {"4188423412ffff010068696f16", "IEEE 802.15.4 Data packet seq 42 1234:ffff < 1234:0001 ", 9, 1},
    {"41c8423412ffff1817161514131211686936b1", "IEEE 802.15.4 Data packet seq 42 1234:ffff < 1234:11:12:13:14:15:16:17:18 ", 15, 1},
    {"410c423412080706050403020168697110", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < none ", 13, 1},
    {"418c4234120807060504030201010068690e71", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < 1234:0001 ", 15, 1},
    {"41cc4234120807060504030201181716151413121168691a38", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < 1234:11:12:13:14:15:16:17:18 ", 21, 1},
};

// (scapy) the other frame types.
const wpan_row wpan_others[] = {
    {"00800722003300ff0f8000", "IEEE 802.15.4 Beacon packet seq 07 none < 0022:0033 ", 7, 0},
    {"020009", "IEEE 802.15.4 ACK packet seq 09 none < none ", 3, 0},
    {"43c801cdab0000776655443322110004",
     "IEEE 802.15.4 Command packet seq 01 abcd:0000 < abcd:00:11:22:33:44:55:66:77 ", 15, 0},
};

} // namespace

TEST(Ieee802154, AddressingModesAndFrameTypes)
{
    auto check = [](const wpan_row &row) {
        for (int link : {WPAN, WPAN_NOFCS}) {
            link_result r = run_link(link, row.frame, opts().v());
            std::string text = text_without_dump(r.text);
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            EXPECT_EQ(text, row.text) << row.frame;
            EXPECT_EQ(r.header_length, row.header_length) << row.frame;
            // The bytes after the header are dumped (an FCS with them).
            size_t n = hex_bytes(row.frame).size();
            if (row.header_length < n && std::string(row.text).find("[|") == std::string::npos) {
                EXPECT_NE(r.text.find("\n\t0x0000:"), std::string::npos) << row.frame;
            }
            // Without -v, only the frame type.
            std::string quiet = text_without_dump(run_link(link, row.frame, opts()).text);
            EXPECT_EQ(quiet.substr(0, 14), "IEEE 802.15.4 ") << row.frame;
            EXPECT_EQ(quiet.find(':'), std::string::npos) << row.frame;
            sweep_rule cut;
            cut.whole_unmarked = std::string(row.text).find("[|") == std::string::npos;
            expect_sweep(link, hex_bytes(row.frame), opts().v(), cut);
        }
    };
    for (const wpan_row &row : wpan_rows)
        check(row);
    for (const wpan_row &row : wpan_others)
        check(row);

    // Reserved modes: the destination's stops at 3, the source's returns 0.
    link_result r = run_link(WPAN, "0104 42 aabb", opts().v());
    EXPECT_EQ(r.text, "IEEE 802.15.4 Data packet seq 42 reserved destination addressing mode");
    EXPECT_EQ(r.header_length, 3u);
    r = run_link(WPAN, "0148 42 3412 ffff aabb", opts().v());
    EXPECT_EQ(r.text, "IEEE 802.15.4 Data packet seq 42 1234:ffff < reserved source addressing mode");
    EXPECT_EQ(r.header_length, 0u);
    // Cut addresses: how far the header got.
    struct { const char *hex; uint32_t hlen; } cuts[] = {
        {"0108 42 34", 3}, {"0108 42 3412 ff", 5}, {"010c 42 3412 0807", 5},
        {"0188 42 3412 ffff 78", 7}, {"0188 42 3412 ffff 7856 01", 9}, {"41c8 42 3412 ffff 1817", 7},
    };
    for (const auto &c : cuts) {
        r = run_link(WPAN, c.hex, opts().v());
        EXPECT_EQ(r.header_length, c.hlen) << c.hex;
        EXPECT_EQ(r.text.substr(r.text.size() - 11), "[|802.15.4]") << c.hex;
    }
    r = run_link(WPAN, "0100", opts().v());
    EXPECT_EQ(r.text, "[|802.15.4]");
    EXPECT_EQ(r.header_length, 2u);
}
