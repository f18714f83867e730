// ATM (RFC 1483, Classical IP, Sun ATM with signalling, ILMI, OAM and LANE).
// Payloads marked (scapy) and the OAM cells come from
// vectors/make_atm_juniper_vectors.py; the ATM headers around them are built
// by hand.
#include <gtest/gtest.h>

#include "printer_support/link.h"
#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "quillon_printers_link/atm_juniper_support.h"

using namespace atmjt;

namespace {

const int ATM_RFC1483 = 11;
const int ATM_CLIP = 19;
const int SUNATM = 123;

// (scapy)
const std::string IP_UDP = "4500001c00010000401166ce0a0000010a00000203e807d00008e023";
const std::string LLC_SNAP_IP = "aaaa030000000800";
const std::string LLC_SNAP_ARP = "aaaa0300000008060001080006040001001b210102030a0000010000000000000a000002";
const std::string SNMP_GET = "302602010104067075626c6963a019020107020100020100300e300c06082b060102010101000500";
const std::string ETHER_IP = "001122334455001b2101020308004500001c00010000401166ce0a0000010a00000203e807d00008e023";
const std::string OAM_F4_LOOPBACK_HEC =
    "00000038001801deadbeef0102030405060708090a0b0c2122232425262728292a2b2c6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a024e";

const std::string UDP_LINE = "IP 10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 0";
const std::string UDP_E = UDP_LINE.substr(3);
const std::string SNAP_E = "LLC, dsap SNAP (0xaa) Individual, ssap SNAP (0xaa) Command, ctrl 0x03: "
                           "oui Ethernet (0x000000), ethertype IPv4 (0x0800), length 28: ";

// One bit of a hex fixture flipped (byte index, bit mask).
std::string flip(const std::string &hex, size_t byte, uint8_t mask)
{
    std::vector<uint8_t> b = hex_bytes(hex.c_str());
    b[byte] ^= mask;
    std::string out;
    for (uint8_t x : b) {
        char t[4];
        snprintf(t, sizeof t, "%02x", x);
        out += t;
    }
    return out;
}

} // namespace

TEST(Atm, Rfc1483Frames)
{
    const std::string snap = LLC_SNAP_IP + IP_UDP;
    EXPECT_EQ(line(ATM_RFC1483, snap), UDP_LINE);
    EXPECT_EQ(line(ATM_RFC1483, snap, 1), SNAP_E + UDP_E);
    EXPECT_EQ(run_link(ATM_RFC1483, snap).header_length, 8u);
    EXPECT_EQ(line(ATM_RFC1483, LLC_SNAP_ARP), "ARP, Request who-has 10.0.0.2 tell 10.0.0.1, length 28");
    // Cisco NLPID framing: the OSI demultiplexer from the NLPID byte.
    EXPECT_EQ(line(ATM_RFC1483, "03cc" + IP_UDP), UDP_LINE);
    EXPECT_EQ(line(ATM_RFC1483, "03cc" + IP_UDP, 1).substr(0, 7), "CNLPID ");
    EXPECT_EQ(run_link(ATM_RFC1483, "03cc" + IP_UDP).header_length, 0u);
    // An 802.6 header before the LLC header.
    const std::string mac802_6 = "00000001 00000002 00000003 00000004 00000005";
    EXPECT_EQ(line(ATM_RFC1483, mac802_6 + snap), UDP_LINE);
    EXPECT_EQ(line(ATM_RFC1483, mac802_6 + snap, 1), "0000000100000002 0000000300000004 " + SNAP_E + UDP_E);
    EXPECT_EQ(run_link(ATM_RFC1483, mac802_6 + snap).header_length, 28u);
    // Too short for each form.
    EXPECT_EQ(line(ATM_RFC1483, "aa"), "[|atm]");
    EXPECT_EQ(line(ATM_RFC1483, "00 01 02 03"), "[|atm]");
    EXPECT_EQ(run_link(ATM_RFC1483, "00 01 02 03").header_length, 4u);
    sweep(ATM_RFC1483, mac802_6 + snap, opts().e());
    sweep(ATM_RFC1483, "03cc" + IP_UDP, opts().e());
}

TEST(Atm, ClassicalIp)
{
    EXPECT_EQ(line(ATM_CLIP, LLC_SNAP_IP + IP_UDP), UDP_LINE);
    EXPECT_EQ(line(ATM_CLIP, LLC_SNAP_IP + IP_UDP, 1), "36: " + SNAP_E + UDP_E);
    EXPECT_EQ(run_link(ATM_CLIP, LLC_SNAP_IP + IP_UDP).header_length, 8u);
    EXPECT_EQ(line(ATM_CLIP, IP_UDP), UDP_LINE);
    EXPECT_EQ(run_link(ATM_CLIP, IP_UDP).header_length, 0u);
    // A 4-byte capture compares only 4 bytes of the SNAP prefix.
    std::vector<uint8_t> frame = hex_bytes((LLC_SNAP_IP + IP_UDP).c_str());
    EXPECT_EQ(print_packet(ATM_CLIP, frame, opts(), 4), "[|snap]\n");
    EXPECT_EQ(print_packet(ATM_CLIP, hex_bytes(("aaaa03000001" + IP_UDP).c_str()), opts(), 4), "[|snap]\n");
    EXPECT_EQ(run_link(ATM_CLIP, "").text, "[|cip]");
    sweep(ATM_CLIP, LLC_SNAP_IP + IP_UDP, opts().e());
}

TEST(Atm, SunAtmSignallingIlmiAndLane)
{
    // LLC traffic on VPI 1 VCI 32, received and sent.
    EXPECT_EQ(line(SUNATM, "02 01 0020" + LLC_SNAP_IP + IP_UDP), UDP_LINE);
    EXPECT_EQ(line(SUNATM, "02 01 0020" + LLC_SNAP_IP + IP_UDP, 1), "Rx: VPI:1 VCI:32 " + SNAP_E + UDP_E);
    EXPECT_EQ(line(SUNATM, "82 01 0020" + LLC_SNAP_IP + IP_UDP, 1).substr(0, 4), "Tx: ");
    EXPECT_EQ(run_link(SUNATM, "02 01 0020" + LLC_SNAP_IP + IP_UDP).header_length, 4u);
    // The VCs of VPI 0.
    EXPECT_EQ(line(SUNATM, "02 00 0001 0102"), "meta: ");
    EXPECT_EQ(line(SUNATM, "02 00 0002 0102"), "broadcast sig: ");
    EXPECT_EQ(line(SUNATM, "02 00 0010" + SNMP_GET).substr(0, 6), "ilmi: ");
    EXPECT_NE(line(SUNATM, "02 00 0010" + SNMP_GET).find("GetRequest(25)"), std::string::npos);
    struct { const char *sig; const char *text; } sigs[] = {
        {"09 03 800001 05 80 0000", "Q.2931:Setup CALL_REF:0x800001"},
        {"09 03 000102 5a 80 0000", "Q.2931:Release_complete CALL_REF:0x000102"},
        {"09 03 000102 99", "Q.2931:msgtype#153 CALL_REF:0x000102"},
        {"07 03 000102 05", "SSCOP, proto 7 "},
        {"09 03 0001", "Q.2931 [|atm]"},
        {"", " [|atm]"},
    };
    for (const auto &s : sigs)
        EXPECT_EQ(line(SUNATM, std::string("02 00 0005 ") + s.sig), s.text) << s.sig;
    EXPECT_EQ(line(SUNATM, "02 00 0005 09 03 800001 05", 1), "Rx: VPI:0 VCI:5 Q.2931:Setup CALL_REF:0x800001");
    // LANE: control frames by opcode, data frames through Ethernet.
    EXPECT_EQ(line(SUNATM, "01 01 0020 ff00 01 02 0002 0000"), "lec: proto 1 vers 2 join request");
    EXPECT_EQ(line(SUNATM, "01 01 0020 ff00 01 02 0106"), "lec: proto 1 vers 2 ARP response");
    EXPECT_EQ(line(SUNATM, "01 01 0020 ff00 01 02 0099"), "lec: proto 1 vers 2 opcode-#153");
    EXPECT_EQ(line(SUNATM, "01 01 0020 0005" + ETHER_IP), UDP_LINE);
    EXPECT_EQ(line(SUNATM, "01 01 0020 0005" + ETHER_IP, 1),
              "Rx: VPI:1 VCI:32 lecid:5 00:1b:21:01:02:03 > 00:11:22:33:44:55, ethertype IPv4 (0x0800), "
              "length 42: " + UDP_E);
    EXPECT_EQ(line(SUNATM, "01 01 0020 ff00 01"), "[|lane]");
    EXPECT_EQ(line(SUNATM, "01 01 00"), "[|atm]");
    for (int e = 0; e <= 1; e++) {
        sweep(SUNATM, "01 01 0020 0005" + ETHER_IP, opts().e(e));
        sweep(SUNATM, "02 00 0005 09 03 800001 05 80 0000", opts().e(e));
        sweep(SUNATM, "02 00 0010" + SNMP_GET, opts().e(e).v());
    }
}

TEST(Atm, OamCells)
{
    // F4 loopback on VCI 3 with its HEC byte: summary, then the fields.
    const std::string f4 = "02 00 0003" + OAM_F4_LOOPBACK_HEC;
    const std::string summary =
        "OAM F4 (segment), vpi 0, vci 3, payload [ VCC OAM F5 flow segment ], clp 0, length 53";
    EXPECT_EQ(line(SUNATM, f4), summary);
    EXPECT_EQ(line(SUNATM, f4, 0, 1),
              summary +
                  "\n\tcell-type Fault Management (1), func-type Loopback (8)"
                  "\n\tLoopback-Indicator Request, Correlation-Tag 0xdeadbeef"
                  "\n\tLocation-ID 0102 0304 0506 0708 090a 0b0c "
                  "\n\tSource-ID   2122 2324 2526 2728 292a 2b2c "
                  "\n\tcksum 0x24e (correct)");
    // One flipped bit anywhere in the 48 covered bytes: "incorrect".
    for (size_t byte : {5u + 4u, 5u + 20u, 5u + 47u}) {
        std::string text = line(SUNATM, flip(f4, 4 + byte, 0x01), 0, 1);
        EXPECT_NE(text.find("(incorrect)"), std::string::npos) << byte;
    }
    // Cells cut before the cell type, inside the fields, before the CRC.
    EXPECT_EQ(line(SUNATM, "02 00 0003 00000038 00"), "[|oam]");
    std::string cut = line(SUNATM, f4.substr(0, f4.size() - 40), 0, 1);
    EXPECT_EQ(cut.substr(cut.size() - 6), "[|oam]");
    cut = line(SUNATM, f4.substr(0, f4.size() - 2), 0, 1);
    EXPECT_EQ(cut.substr(cut.size() - 6), "[|oam]");
    sweep(SUNATM, f4, opts().e().v());
}
