// FDDI, Token Ring, ARCNET, IP over Fibre Channel, IP over IEEE 1394 (and
// bridged FDDI and Token Ring inside SNAP). Payloads marked (scapy) come from
// vectors/make_legacy_lan_vectors.py; the LAN headers around them are built
// by hand.
#include <gtest/gtest.h>

#include "printer_support/link.h"
#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "printers/link/legacy-lan.h"

namespace {

const int ETHER = 1;
const int TOKEN = 6;
const int ARCNET = 7;
const int FDDI = 10;
const int IPFC = 122;
const int ARCNET_LINUX = 129;
const int AP1394 = 138;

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

