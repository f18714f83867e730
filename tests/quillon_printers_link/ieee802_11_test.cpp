// IEEE 802.11 frames on link type 105: management bodies and their
// elements, control frames, data frames to the LLC printer, the FCS cut,
// padding and the mesh control.
#include <gtest/gtest.h>

#include <stdio.h>

#include "printers/link/ieee802_11.h"
#include "printers/link/ieee802_11-mgmt.h"
#include "quillon_printers_link/vectors/wireless_vectors.h"

namespace {

const char *BSSHDR_E = "BSSID:00:11:22:33:44:55 DA:ff:ff:ff:ff:ff:ff SA:00:11:22:33:44:55 ";

std::string print80211(const char *hex, const packet_options &o = {})
{
    return print_packet(DLT_IEEE802_11, hex_bytes(hex), o);
}

// A management frame from 00:11:22:33:44:55 to 66:77:88:99:aa:bb (built by
// hand) with the given frame-control bytes and body.
std::vector<uint8_t> mgmt(const char *fc, const char *body)
{
    return frame({fc, "0000 66778899aabb 001122334455 001122334455 0000", body});
}

} // namespace

TEST(Ieee80211, HeaderLineAndFlags)
{
    EXPECT_EQ(print80211(vec::beacon, opts().e()),
              std::string(BSSHDR_E) + "Beacon (home) [1.0* 2.0* 5.5 11.0 Mbit] ESS CH: 6, PRIVACY\n");
    // -e -v: the set flags in their order, then the duration.
    EXPECT_EQ(print80211(vec::data_flags, opts().e().v()).rfind(
                  "More Data Pwr Mgmt Retry Strictly Ordered 14849us CF Ack DA:00:11:22:33:44:55 "
                  "SA:66:77:88:99:aa:bb BSSID:00:11:22:33:44:55 LLC, ",
                  0),
              0u);
    // More Fragments and Protected (a protected management frame shows the IV).
    EXPECT_EQ(print_packet(DLT_IEEE802_11, mgmt("8044", "01020340 00000000"), opts().e().v()),
              "More Fragments Protected 0us BSSID:00:11:22:33:44:55 DA:66:77:88:99:aa:bb "
              "SA:00:11:22:33:44:55 Beacon IV:30201 Pad 0 KeyID 1\n");
    // With -e deauthentication and action frames drop the source.
    EXPECT_NE(print80211(vec::deauth, opts().e()).find("DeAuthentication: Deauth"), std::string::npos);
    EXPECT_NE(print80211(vec::action_ba, opts().e()).find("SA:00:11:22:33:44:55 Action: BA Act#5\n"),
              std::string::npos);
}

TEST(Ieee80211, ControlFrames)
{
    struct {
        const char *hex;
        const char *plain;
        const char *with_e;
    } cases[] = {
        {"7400 1234 66778899aabb 000000000000 0000", "Control Wrapper\n", "Control Wrapper\n"},
        {vec::ctrl_8, "BAR RA:66:77:88:99:aa:bb TA:00:11:22:33:44:55 CTL(5) SEQ(4660) \n",
         " RA:66:77:88:99:aa:bb TA:00:11:22:33:44:55 CTL(5) SEQ(4660) BAR\n"},
        {vec::ctrl_9, "BA RA:66:77:88:99:aa:bb \n", "RA:66:77:88:99:aa:bb BA\n"},
        {vec::ctrl_10, "Power Save-Poll AID(3412)\n",
         "BSSID:66:77:88:99:aa:bb TA:00:11:22:33:44:55 Power Save-Poll AID(3412)\n"},
        {vec::ctrl_11, "Request-To-Send TA:00:11:22:33:44:55 \n",
         "RA:66:77:88:99:aa:bb TA:00:11:22:33:44:55 Request-To-Send\n"},
        {vec::ctrl_12, "Clear-To-Send RA:66:77:88:99:aa:bb \n", "RA:66:77:88:99:aa:bb Clear-To-Send\n"},
        {vec::ctrl_13, "Acknowledgment RA:66:77:88:99:aa:bb \n", "RA:66:77:88:99:aa:bb Acknowledgment\n"},
        {vec::ctrl_14, "CF-End RA:66:77:88:99:aa:bb \n",
         "RA:66:77:88:99:aa:bb BSSID:00:11:22:33:44:55 CF-End\n"},
        {vec::ctrl_15, "CF-End+CF-Ack RA:66:77:88:99:aa:bb \n",
         "RA:66:77:88:99:aa:bb BSSID:00:11:22:33:44:55 CF-End+CF-Ack\n"},
        {vec::ctrl_3, "unknown 802.11 ctrl frame subtype (3)\n", "unknown 802.11 ctrl frame subtype (3)\n"},
        {"3c00 0000", "unknown 802.11 frame type (3)\n", "unknown 802.11 frame type (3)\n"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(print80211(c.hex), c.plain) << c.hex;
        EXPECT_EQ(print80211(c.hex, opts().e()), c.with_e) << c.hex;
    }
    // A PS-Poll header line has no duration, the others have.
    EXPECT_EQ(print80211(vec::ctrl_10, opts().e().v()),
              "BSSID:66:77:88:99:aa:bb TA:00:11:22:33:44:55 Power Save-Poll AID(3412)\n");
    EXPECT_EQ(print80211(vec::ctrl_13, opts().e().v()), "13330us RA:66:77:88:99:aa:bb Acknowledgment\n");
}

TEST(Ieee80211, ShortFrames)
{
    std::vector<uint8_t> rts = hex_bytes(vec::ctrl_11);
    // 12 of the 16 header bytes: the name, then the marker (the header
    // length check comes first, so only the marker).
    EXPECT_EQ(print_packet(DLT_IEEE802_11, rts, {}, 12), "[|802.11]\n");
    EXPECT_EQ(print_packet(DLT_IEEE802_11, rts, {}, 1), "[|802.11]\n");
    // A beacon cut in its fixed part, and in an element.
    std::vector<uint8_t> beacon = hex_bytes(vec::beacon);
    EXPECT_EQ(print_packet(DLT_IEEE802_11, beacon, {}, 30), "Beacon[|802.11]\n");
    EXPECT_EQ(print_packet(DLT_IEEE802_11, beacon, {}, 24 + 12 + 4), "Beacon ESS, PRIVACY[|802.11]\n");
    // An SSID element of 33 bytes ends the walk.
    std::string ssid33 = "0021" + std::string(66, '6');
    EXPECT_EQ(print_packet(DLT_IEEE802_11,
                           mgmt("8000", ("0100000000000000 6400 0100" + ssid33 + "030106").c_str()),
                           {}),
              "Beacon ESS[|802.11]\n");
}

TEST(Ieee80211, DataFrames)
{
    const char *udp = "IP 10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 4\n";
    EXPECT_EQ(print80211(vec::data_tods), udp);
    EXPECT_EQ(print80211(vec::data_tods, opts().e()),
              "BSSID:00:11:22:33:44:55 SA:66:77:88:99:aa:bb DA:00:aa:bb:cc:dd:ee LLC, dsap SNAP "
              "(0xaa) Individual, ssap SNAP (0xaa) Command, ctrl 0x03: oui Ethernet (0x000000), "
              "ethertype IPv4 (0x0800), length 32: 10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 4\n");
    // Both DS bits and QoS: a 32-byte header and the four-address line.
    EXPECT_EQ(print80211(vec::data_wds_qos), udp);
    EXPECT_NE(print80211(vec::data_wds_qos, opts().e())
                  .find("CF +QoS RA:00:11:22:33:44:55 TA:66:77:88:99:aa:bb DA:00:aa:bb:cc:dd:ee "
                        "SA:00:01:02:03:04:05 LLC"),
              std::string::npos);
    // Null frames print nothing of their own.
    EXPECT_EQ(print80211(vec::data_null), "\n");
    EXPECT_EQ(print80211(vec::data_qos_null, opts().e()),
              "CF +QoS DA:00:11:22:33:44:55 SA:66:77:88:99:aa:bb BSSID:00:11:22:33:44:55 \n");
    EXPECT_EQ(print80211(vec::data_wep), "Data IV:30201 Pad 0 KeyID 2\n");
    // -x after the header: null data takes 24 (26 with QoS) header bytes.
    packet_options x;
    x.hex_dump = 1;
    EXPECT_EQ(print80211("4800000000112233445566778899aabb0011223344550000 abcd", x),
              "\n\t0x0000:  abcd\n");
    EXPECT_EQ(print80211("c800000000112233445566778899aabb0011223344550000 0000 abcd", x),
              "\n\t0x0000:  abcd\n");
}

// The FCS is cut from what the printers after the 802.11 header see, but
// the dump of the whole packet still holds it.
TEST(Ieee80211, FcsNeverReachesTheLlcPrinter)
{
    // Undecoded LLC: its body is dumped up to the FCS (Dot11FCS frame from
    // radiotap, FCS 8cba7f1f), never including it.
    std::vector<uint8_t> f = frame({"0000 0f00 2e000000 10 02 6c09 a000 c4",
                                    "0800 0000 66778899aabb 001122334455 001122334455 0000",
                                    "1010 03 61626364", "8cba7f1f"});
    std::string line = print_packet(DLT_IEEE802_11_RADIO, f, {});
    EXPECT_EQ(line.find("8cba"), std::string::npos) << line;
    EXPECT_NE(line.find("1010 0361 6263 64  "), std::string::npos) << line;
    packet_options xx;
    xx.hex_dump = 2;
    line = print_packet(DLT_IEEE802_11_RADIO, f, xx);
    EXPECT_NE(line.find("6364 8cba\n\t0x0030:  7f1f"), std::string::npos) << line;
    // The UDP length and IP length come out whole: the LLC length is 36,
    // not 40.
    EXPECT_NE(print80211(vec::data_fcs, opts().e()).find("length 36: "), std::string::npos);
}

TEST(Ieee80211, MeshControl)
{
    // QoS data with mesh flags 2 (AE 2: addresses 4 and 5), built by hand.
    std::vector<uint8_t> f = frame({"8800 0000 00112233445566778899aabb001122334455 0000 0000",
                                    "02 05 04030201 0a0b0c0d0e0f 1a1b1c1d1e1f",
                                    "aaaa03000000 0800",
                                    "4500002000010000401166ca0a0000010a00000203e807d0000c1b5561626364"});
    packet_options h = opts().e();
    h.mesh_header = 1;
    EXPECT_EQ(print_packet(DLT_IEEE802_11, f, h),
              "MeshData (AE 2 TTL 5 seq 16909060 A4:0a:0b:0c:0d:0e:0f A5:1a:1b:1c:1d:1e:1f) CF "
              "+QoS DA:00:11:22:33:44:55 SA:66:77:88:99:aa:bb BSSID:00:11:22:33:44:55 LLC, dsap "
              "SNAP (0xaa) Individual, ssap SNAP (0xaa) Command, ctrl 0x03: oui Ethernet "
              "(0x000000), ethertype IPv4 (0x0800), length 32: 10.0.0.1.1000 > 10.0.0.2.2000: UDP, "
              "length 4\n");
    // Without -H the mesh bytes are LLC bytes.
    EXPECT_EQ(print_packet(DLT_IEEE802_11, f, opts().e()).find("MeshData"), std::string::npos);
    // A flags byte of 4 or more is no mesh control; one past the capture
    // is none either.
    f[26] = 4;
    h.print_link_header = 0;
    EXPECT_EQ(print_packet(DLT_IEEE802_11, f, h).find("IP 10"), std::string::npos);
    EXPECT_EQ(print_packet(DLT_IEEE802_11, f, h, 26), "[|llc]\n");
}

TEST(Ieee80211, NameTables)
{
    struct {
        uint8_t subtype;
        const char *name;
    } mgmt_names[] = {{9, "ATIM"},
                      {6, "Unhandled Management subtype(6)"},
                      {7, "Unhandled Management subtype(7)"},
                      {14, "Unhandled Management subtype(e)"},
                      {15, "Unhandled Management subtype(f)"}};
    for (const auto &c : mgmt_names) {
        char fc[8];
        snprintf(fc, sizeof fc, "%02x00", c.subtype << 4);
        EXPECT_EQ(print_packet(DLT_IEEE802_11, mgmt(fc, ""), {}), std::string(c.name) + "\n");
    }
    struct {
        uint16_t code;
        const char *status;
        const char *reason;
    } codes[] = {
        {0, "Successful", "Reserved"},
        {45, "Invalid RSN IE Capabilities",
         "Association denied due to requesting STA not supporting HT features"},
        {46, "Cipher suite is rejected per security policy", "Reserved"},
        {50, "The Destination STA is not a QSTA.", "Reserved"},
        {51, "n/a", "Reserved"},
        {0xffff, "n/a", "Reserved"},
    };
    for (const auto &c : codes) {
        char body[32];
        snprintf(body, sizeof body, "0000 0200 %02x%02x", c.code & 0xff, c.code >> 8);
        EXPECT_EQ(print_packet(DLT_IEEE802_11, mgmt("b000", body), {}),
                  std::string("Authentication (Open System)-2: ") + c.status + "\n");
        snprintf(body, sizeof body, "%02x%02x", c.code & 0xff, c.code >> 8);
        EXPECT_EQ(print_packet(DLT_IEEE802_11, mgmt("a000", body), {}),
                  std::string("Disassociation: ") + c.reason + "\n");
    }
    struct {
        const char *algorithm;
        const char *text;
    } algs[] = {{"0200", "EAP"}, {"0300", "Reserved"}};
    for (const auto &c : algs) {
        std::string body = std::string(c.algorithm) + "0100 0000";
        EXPECT_EQ(print_packet(DLT_IEEE802_11, mgmt("b000", body.c_str()), {}),
                  std::string("Authentication (") + c.text + ")-1: \n");
    }
    struct {
        const char *body;
        const char *text;
    } actions[] = {
        {"0004", "Spectrum Management Act#4"},
        {"0101", "QoS Act#1"},
        {"0202", "DLS Act#2"},
        {"0300", "BA ADDBA Request"},
        {"0302", "BA DELBA"},
        {"0303", "BA Act#3"},
        {"0701", "HT MIMOPwrSave"},
        {"0702", "HT Act#2"},
        {"0d0a", "MeshAction TBTT Adjustment Response"},
        {"0d0b", "MeshAction Act#11"},
        {"0e01", "MultiohopAction Proxy Update Confirmation"},
        {"0e02", "MultiohopAction Act#2"},
        {"0f00", "SelfprotectAction Act#0"},
        {"0f05", "SelfprotectAction Group Key Acknowledge"},
        {"0f06", "SelfprotectAction Act#6"},
        {"7f09", "Vendor Act#9"},
        {"0409", "Reserved(4) Act#9"},
        {"8001", "Reserved(128) Act#1"},
    };
    for (const auto &c : actions)
        EXPECT_EQ(print_packet(DLT_IEEE802_11, mgmt("d000", c.body), opts().e()),
                  std::string("BSSID:00:11:22:33:44:55 DA:66:77:88:99:aa:bb SA:00:11:22:33:44:55 "
                              "Action: ") +
                      c.text + "\n")
            << c.body;
}

// With the header padded to a multiple of 4 bytes, a 26-byte QoS header
// counts as 28.
TEST(Ieee80211, PaddedHeader)
{
    uint32_t taken = 0;
    captured_context c;
    std::vector<uint8_t> f = hex_bytes(vec::data_qos_null);
    f.push_back(0);
    f.push_back(0);
    c.packet(f.data(), f.size());
    taken = ieee802_11_print(&c.ctx, f.data(), (uint32_t)f.size(), (uint32_t)f.size(), 1, 0);
    EXPECT_EQ(taken, 28u);
    taken = ieee802_11_print(&c.ctx, f.data(), (uint32_t)f.size(), (uint32_t)f.size(), 0, 0);
    EXPECT_EQ(taken, 26u);
}

// Every rate byte's text as "%2.1f" prints half of it (the supported-rates
// elements and the radiotap rate), for every value a byte holds.
TEST(Ieee80211, RateTextOfEveryValue)
{
    captured_context c;
    printer_out out{&c.ctx, "test"};
    for (unsigned v = 0; v < 256; v++) {
        c.text.clear();
        {
            text_out text(out);
            add_rate_text(text, v);
        }
        char want[16];
        snprintf(want, sizeof want, "%2.1f", v * 0.5);
        EXPECT_EQ(c.text, want) << v;
    }
}
