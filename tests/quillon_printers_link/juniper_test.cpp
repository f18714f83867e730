// The Juniper capture header with its fifteen link types. Payloads marked
// (scapy) come from vectors/make_atm_juniper_vectors.py; the Juniper headers
// around them are built by hand.
#include <gtest/gtest.h>

#include "printer_support/link.h"
#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "printers/link/juniper.h"
#include "quillon_printers_link/atm_juniper_support.h"

using namespace atmjt;

namespace {

// (scapy)
const std::string IP_UDP = "4500001c00010000401166ce0a0000010a00000203e807d00008e023";
const std::string LLC_SNAP_IP = "aaaa030000000800";
const std::string ETHER_IP = "001122334455001b2101020308004500001c00010000401166ce0a0000010a00000203e807d00008e023";
const std::string OAM_F5_LOOPBACK =
    "0010020b1801deadbeef0102030405060708090a0b0c2122232425262728292a2b2c6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a024e";
const std::string OAM_F5_AIS =
    "0010020a106a404142434445464748494a4b4c4d4e4f6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a0244";
const std::string OAM_F5_RDI =
    "0010020a116a404142434445464748494a4b4c4d4e4f6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a0152";
const std::string OAM_F5_CC =
    "0010020a146a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a0387";
const std::string OAM_F5_PM =
    "00100208216a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a01a7";
const std::string OAM_F5_SYS =
    "0010020ef36a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a6a0353";

const std::string UDP_LINE = "IP 10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 0";
const std::string UDP_E = UDP_LINE.substr(3);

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

const int J_MLPPP = 130, J_MLFR = 131, J_ES = 132, J_GGSN = 133, J_MFR = 134, J_ATM2 = 135,
          J_SERVICES = 136, J_ATM1 = 137, J_MONITOR = 164, J_PPPOE = 167, J_PPPOE_ATM = 168,
          J_ETHER = 178, J_PPP = 179, J_FRELAY = 180, J_CHDLC = 181;

const std::string MGC = "4d4743";

} // namespace

TEST(Juniper, CaptureHeaderFlagsAndExtensions)
{
    EXPECT_EQ(line(J_ETHER, "001122 01" + ETHER_IP), "no magic-number found!");
    EXPECT_EQ(run_link(J_ETHER, "001122 01" + ETHER_IP).header_length, 0u);
    const std::string ether = MGC + "01" + ETHER_IP;
    const std::string ether_e =
        "00:1b:21:01:02:03 > 00:11:22:33:44:55, ethertype IPv4 (0x0800), length 42: " + UDP_E;
    EXPECT_EQ(line(J_ETHER, ether), UDP_LINE);
    EXPECT_EQ(line(J_ETHER, ether, 1), " In " + ether_e);
    EXPECT_EQ(line(J_ETHER, ether, 2), " In hlen 4, proto 0x0000, " + ether_e);
    EXPECT_EQ(line(J_ETHER, MGC + "00" + ETHER_IP, 1), "Out " + ether_e);
    EXPECT_EQ(run_link(J_ETHER, ether).header_length, 4u);
    EXPECT_EQ(line(J_ETHER, ether, 0, 2).substr(0, 28), "\n\tJuniper VESK Flags [In]IP ");

    // Extension TLVs: values little-endian below type 128, big-endian from
    // it; media types and encapsulations by name; a value longer than 4
    // bytes and the interface name print no value.
    const std::string tlvs = "0104 05000000"   // interface index 5
                             "0203 786530"     // interface name
                             "0302 0001"       // media type 256 (little-endian)
                             "8302 0001"       // 1 (big-endian)
                             "0601 0e"         // encapsulation Ethernet
                             "0702 0200"       // TTP media type FDDI
                             "0405 0102030405"; // too long for a number
    char len[8];
    snprintf(len, sizeof len, "%04zx", hex_bytes(tlvs.c_str()).size());
    const std::string ext = MGC + "81" + len + tlvs + ETHER_IP;
    const std::string want =
              " In \n\tJuniper VESK Flags [Ext, In], VESK Extension(s) total length 33"
              "\n\t  Device Interface Index Extension TLV #1, length 4, value 5"
              "\n\t  Device Interface Name Extension TLV #2, length 3, value "
              "\n\t  Device Media Type Extension TLV #3, length 2, value Unknown (256)"
              "\n\t  Unknown Extension TLV #131, length 2, value 1"
              "\n\t  Logical Interface Encapsulation Extension TLV #6, length 1, value Ethernet (14)"
              "\n\t  TTP derived Device Media Type Extension TLV #7, length 2, value FDDI (2)"
              "\n\t  Logical Interface Index Extension TLV #4, length 5, value "
              "\n\t-----original packet-----\n\t" + ether_e.substr(0, 75);
    EXPECT_EQ(line(J_ETHER, ext, 1, 2).substr(0, want.size()), want);
    EXPECT_EQ(run_link(J_ETHER, ext).header_length, 6u + 33u);
    // A TLV running past the block, a block past the capture, a header past
    // what the byte-wide length holds.
    EXPECT_EQ(line(J_ETHER, MGC + "81 0004 0105 0000"), "[|juniper_hdr], length 10");
    EXPECT_EQ(line(J_ETHER, MGC + "81 0010 0102 0000"), "[|juniper_hdr], length 10");
    // 6 + 249 bytes: the longest header the byte-wide length holds.
    EXPECT_EQ(line(J_ETHER, MGC + "81 00f9" + std::string(498, '0') + ETHER_IP), UDP_LINE);
    EXPECT_EQ(run_link(J_ETHER, MGC + "81 00f9" + std::string(498, '0') + ETHER_IP).header_length, 255u);
    EXPECT_EQ(line(J_ETHER, MGC + "81 00fa" + std::string(500, '0') + ETHER_IP), "[|juniper_hdr], length 298");
    EXPECT_EQ(line(J_ETHER, MGC), "[|juniper_hdr], length 3");
    // No link-layer header: IP 4 bytes after the capture header.
    EXPECT_EQ(line(J_ETHER, MGC + "02 00000000" + IP_UDP), UDP_LINE);
    EXPECT_EQ(line(J_ETHER, MGC + "02 00000000" + IP_UDP, 1), "Out no-L2-hdr, " + UDP_E);
    EXPECT_EQ(run_link(J_ETHER, MGC + "02 00000000" + IP_UDP).header_length, 8u);
    EXPECT_EQ(line(J_ETHER, MGC + "02 00000000 0102"), "no IP-hdr found!");
    EXPECT_EQ(line(J_ETHER, MGC + "02 000000"), "[|juniper_hdr], length 7");
    for (int e = 0; e <= 2; e++) {
        sweep(J_ETHER, ext, opts().e(e).v(2));
        sweep(J_ETHER, MGC + "02 00000000" + IP_UDP, opts().e(e));
    }
}

TEST(Juniper, CookiesAndLinkTypes)
{
    const std::string ppp_ip = "ff030021" + IP_UDP;
    // MLPPP: an LS cookie is 4 bytes, its bundle the second byte.
    const std::string mlppp_ls = MGC + "00 5407aabb" + ppp_ip;
    EXPECT_EQ(line(J_MLPPP, mlppp_ls), UDP_LINE);
    EXPECT_EQ(line(J_MLPPP, mlppp_ls, 1).substr(0, 61),
              "Out MLPPP-PIC, cookie-len 4, cookie 0x5407aabb: Bundle-ID 7: ");
    EXPECT_EQ(line(J_MLPPP, mlppp_ls, 2).substr(0, 83),
              "Out MLPPP-PIC, cookie-len 4, cookie 0x5407aabb: hlen 8, proto 0xff03, Bundle-ID 7: ");
    EXPECT_EQ(run_link(J_MLPPP, mlppp_ls).header_length, 8u);
    // A cookie of 0x0023 begins the PPP frame itself (PPP's OSI protocol,
    // here NLPID 0xcc).
    EXPECT_EQ(line(J_MLPPP, MGC + "00 0023 cc" + IP_UDP), UDP_LINE);
    EXPECT_EQ(line(J_MLPPP, MGC + "00 0023 cc" + IP_UDP, 1).substr(0, 47),
              "Out MLPPP-PIC, cookie-len 2, cookie 0x0023: OSI");
    // An AS cookie: 8 bytes, the protocol from its sixth byte.
    EXPECT_EQ(line(J_MLPPP, MGC + "00 4700000000000038" + IP_UDP, 1).substr(0, 71),
              "Out MLPPP-PIC, cookie-len 8, cookie 0x4700000000000038: Bundle-ID 7: 10");

    // MFR: a member link (first byte with both top bits) has no cookie.
    const std::string mfr_member = MGC + "00 c1" + "0102";
    EXPECT_EQ(line(J_MFR, mfr_member, 1).substr(0, 27), "Out MFR-PIC, cookie-len 0: ");
    EXPECT_EQ(run_link(J_MFR, mfr_member).header_length, 4u);
    // MFR with an LS cookie: the protocol word is header, its last byte
    // the NLPID the OSI printer sees.
    const std::string mfr_ls = MGC + "00 540100000002 03cc" + IP_UDP;
    EXPECT_EQ(line(J_MFR, mfr_ls), UDP_LINE);
    EXPECT_EQ(line(J_MFR, mfr_ls, 1).substr(0, 63),
              "Out MFR-PIC, cookie-len 6, cookie 0x540100000002: Bundle-ID 1, ");
    EXPECT_EQ(run_link(J_MFR, mfr_ls).header_length, 12u);
    EXPECT_EQ(line(J_MFR, MGC + "00 4700000000200000 000000010000" + IP_UDP).substr(0, 5), "MPLS ");
    EXPECT_EQ(line(J_MFR, MGC + "00 00000001 1234 00"), "unknown protocol 0x1234, length 3");

    // MLFR: the 2-byte cookie's "Bundle-ID" test sees only its own bytes
    // (the bytes after it on the wire are not cookie bytes).
    EXPECT_EQ(line(J_MLFR, MGC + "00 0000 03cc" + IP_UDP), UDP_LINE);
    EXPECT_EQ(line(J_MLFR, MGC + "00 0000 0001 00", 1).substr(0, 56),
              "Out MLFR-PIC, cookie-len 2, cookie 0x0000: Bundle-ID 0, ");
    EXPECT_EQ(run_link(J_MLFR, MGC + "00 0000 03cc" + IP_UDP).header_length, 8u);
    EXPECT_EQ(line(J_MLFR, MGC + "00 5401 0203 0300 cc" + IP_UDP), UDP_LINE);
    EXPECT_EQ(line(J_MLFR, MGC + "00 5401 0203 0300 cc" + IP_UDP, 1),
              "Out MLFR-PIC, cookie-len 4, cookie 0x54010203: Bundle-ID 1, OSI NLPID IPv4 (0xcc): " + UDP_E);

    // ATM1: cookie byte 0 of 0x80 is an OAM cell; else LLC, NLPID or IP.
    EXPECT_EQ(line(J_ATM1, MGC + "00 80000000" + OAM_F5_LOOPBACK),
              "OAM F5, vpi 1, vci 32, payload [ VCC OAM F5 flow end-to-end ], clp 1, length 52");
    EXPECT_EQ(line(J_ATM1, MGC + "00 00000000" + LLC_SNAP_IP + IP_UDP), UDP_LINE);
    EXPECT_EQ(line(J_ATM1, MGC + "00 00000000 03cc" + IP_UDP), UDP_LINE);
    EXPECT_EQ(line(J_ATM1, MGC + "00 00000000" + IP_UDP), UDP_LINE);
    EXPECT_EQ(line(J_ATM1, MGC + "00 00000000 4500"), "[|juniper_atm1]");

    // ATM2: cookie byte 7 with a bit of 0x70 is an OAM cell; a control
    // word before it is header, and the cell's length leaves it out.
    const std::string oam_cookie = "0000000000000010";
    EXPECT_EQ(line(J_ATM2, MGC + "00" + oam_cookie + "08000000" + OAM_F5_LOOPBACK, 1),
              "Out ATM2-PIC, cookie-len 8, cookie 0x" + oam_cookie + ": control-word 0x08000000 "
              "OAM F5, vpi 1, vci 32, payload [ VCC OAM F5 flow end-to-end ], clp 1, length 52");
    EXPECT_EQ(run_link(J_ATM2, MGC + "00" + oam_cookie + "08000000" + OAM_F5_LOOPBACK).header_length, 16u);
    EXPECT_EQ(line(J_ATM2, MGC + "00" + oam_cookie + OAM_F5_LOOPBACK),
              "OAM F5, vpi 1, vci 32, payload [ VCC OAM F5 flow end-to-end ], clp 1, length 52");
    EXPECT_EQ(line(J_ATM2, MGC + "00" + oam_cookie + OAM_F5_AIS, 0, 1),
              "OAM F5, vpi 1, vci 32, payload [ VCC OAM F5 flow end-to-end ], clp 0, length 52"
              "\n\tcell-type Fault Management (1), func-type AIS (0)\n\tFailure-type 0x6a"
              "\n\tLocation-ID 4041 4243 4445 4647 4849 4a4b 4c4d 4e4f \n\tcksum 0x244 (correct)");
    EXPECT_NE(line(J_ATM2, MGC + "00" + oam_cookie + flip(OAM_F5_AIS, 30, 0x80), 0, 1).find("cksum 0x244 (incorrect)"),
              std::string::npos);
    struct { const std::string *cell; const char *tail; } cells[] = {
        {&OAM_F5_RDI, "func-type RDI (1)\n\tFailure-type 0x6a"},
        {&OAM_F5_CC, "func-type Continuity Check (4)\n\tcksum 0x387 (correct)"},
        {&OAM_F5_PM, "cell-type Performance Management (2), func-type Backward Reporting (1)\n\tcksum 0x1a7 (correct)"},
        {&OAM_F5_SYS, "cell-type System Management (15), func-type unknown (3)\n\tcksum 0x353 (correct)"},
    };
    for (const auto &c : cells) {
        std::string text = line(J_ATM2, MGC + "00" + oam_cookie + *c.cell, 0, 1);
        EXPECT_NE(text.find(c.tail), std::string::npos) << text;
    }
    // Not OAM: LLC, then Ethernet for cookies of an outgoing Ethernet VC,
    // then NLPID, PPP and IP.
    EXPECT_EQ(line(J_ATM2, MGC + "00 0000000000000000" + LLC_SNAP_IP + IP_UDP), UDP_LINE);
    EXPECT_EQ(line(J_ATM2, MGC + "00 0000000100000000" + ETHER_IP), UDP_LINE);
    EXPECT_EQ(line(J_ATM2, MGC + "01 0000000100000000 03cc" + IP_UDP), UDP_LINE);
    EXPECT_EQ(line(J_ATM2, MGC + "01 0000000000000000 0021" + IP_UDP), UDP_LINE);
    EXPECT_EQ(line(J_ATM2, MGC + "01 0000000000000000" + IP_UDP), UDP_LINE);
    EXPECT_EQ(line(J_ATM2, MGC + "01 0000000000000000 45"), "[|juniper_hdr], length 13");

    // ES: bundles and the rewrite types that skip 16 bytes.
    const std::string sa = "0005 40 03 00001234 0a000001 0a000002";
    EXPECT_EQ(line(J_ES, MGC + "00" + sa + IP_UDP, 1),
              "Out ES-PIC, cookie-len 0: ES SA, index 5, ttl 64 type ESP AUTH (3), spi 4660, "
              "Tunnel 10.0.0.1 > 10.0.0.2, length 28\n" + UDP_E);
    EXPECT_EQ(line(J_ES, MGC + "00 0005 40 01 00001234 0a000001 0a000002", 1).substr(0, 83),
              "Out ES-PIC, cookie-len 0: ES SA, index 5, ttl 64 type ESP ENCR-AUTH (1), length 16\n");
    EXPECT_EQ(line(J_ES, MGC + "00 0005 40 09 00001234 0a000001 0a000002"), "ES Invalid type 9, length 16");
    EXPECT_EQ(line(J_ES, MGC + "00 0005 40 03 0000"), "[|juniper_services]");

    // GGSN: the cookie is the GGSN header.
    EXPECT_EQ(line(J_GGSN, MGC + "00 0100020000640000" + IP_UDP, 1),
              "Out GGSN-PIC, cookie-len 8, cookie 0x0100020000640000: proto IPv4 (2), vlan 100: " + UDP_E);
    EXPECT_EQ(line(J_GGSN, MGC + "00 0100090000640000 0102"), "unknown GGSN proto (9)");

    // Monitor and services headers: their fields are read where the
    // payload starts, and IP is guessed from the same byte.
    EXPECT_EQ(line(J_MONITOR, MGC + "00 0000000000000000" + IP_UDP, 1),
              "Out MONITOR-PIC, cookie-len 8, cookie 0x0000000000000000: service-id 65536, iif 28, pkt-type 69: " +
                  UDP_E);
    EXPECT_EQ(line(J_SERVICES, MGC + "00 0000000000000000" + IP_UDP, 1),
              "Out AS-PIC, cookie-len 8, cookie 0x0000000000000000: service-id 69 flags 0x00 "
              "service-set-id 0x001c iif 65536: " + UDP_E);
    EXPECT_EQ(line(J_MONITOR, MGC + "00 0000000000000000 03 00 0007 00000009"), "");
    EXPECT_EQ(line(J_SERVICES, MGC + "00 0000000000000000 0210"), "[|juniper_services]");

    // PPPoE over ATM: an ethertype first; PPPoE: Ethernet.
    EXPECT_EQ(line(J_PPPOE_ATM, MGC + "00 0800" + IP_UDP), UDP_LINE);
    EXPECT_EQ(line(J_PPPOE_ATM, MGC + "00 88b5 0102"), "unknown ethertype 0x88b5");
    EXPECT_EQ(line(J_PPPOE_ATM, MGC + "00 08"), "[|juniper_hdr], length 5");
    EXPECT_EQ(line(J_PPPOE, MGC + "00" + ETHER_IP), UDP_LINE);
    // PPP, Frame Relay and Cisco HDLC carry no cookie.
    EXPECT_EQ(line(J_PPP, MGC + "00" + ppp_ip), UDP_LINE);
    EXPECT_EQ(line(J_CHDLC, MGC + "00 0f000800" + IP_UDP), UDP_LINE);
    EXPECT_EQ(line(J_FRELAY, MGC + "00 0401 03cc" + IP_UDP), UDP_LINE);
    EXPECT_EQ(line(J_CHDLC, MGC + "00 0f000800" + IP_UDP, 2).substr(0, 26), "Out hlen 4, proto 0x0000, ");

    // Every cut of each, at -e, -e -e and -vv.
    const std::pair<int, std::string> all[] = {
        {J_MLPPP, mlppp_ls},
        {J_MLPPP, MGC + "00 4700000000000038" + IP_UDP},
        {J_MFR, mfr_ls},
        {J_MFR, MGC + "00 4700000000200000 000000010000" + IP_UDP},
        {J_MLFR, MGC + "00 0000 03cc" + IP_UDP},
        {J_MLFR, MGC + "00 5401 0203 0300 cc" + IP_UDP},
        {J_ATM1, MGC + "00 80000000" + OAM_F5_LOOPBACK},
        {J_ATM2, MGC + "00" + oam_cookie + "08000000" + OAM_F5_LOOPBACK},
        {J_ATM2, MGC + "00 0000000100000000" + ETHER_IP},
        {J_ES, MGC + "00" + sa + IP_UDP},
        {J_GGSN, MGC + "00 0100020000640000" + IP_UDP},
        {J_MONITOR, MGC + "00 0000000000000000" + IP_UDP},
        {J_SERVICES, MGC + "00 0000000000000000" + IP_UDP},
        {J_PPPOE_ATM, MGC + "00 0800" + IP_UDP},
        {J_FRELAY, MGC + "00 0401 03cc" + IP_UDP},
        {J_CHDLC, MGC + "80 0006 0304 01000000 0f000800" + IP_UDP},
    };
    for (const auto &f : all) {
        sweep(f.first, f.second, opts().e());
        sweep(f.first, f.second, opts().e(2).v(2));
    }
}

// The header's byte-wide length with a cookie after the extensions: 255
// bytes in all is taken, 256 is the marker (never a length that wrapped).
// A cookie of 10 bytes (an LS cookie on ATM2) keeps its first 8, and
// nothing of it lands in the fields after them.
TEST(Juniper, CookieAtTheHeaderAndArrayLimits)
{
    auto ext = [](size_t n) {
        char head[8];
        snprintf(head, sizeof head, "81 %04x", (unsigned)n);
        return MGC + head + std::string(2 * n, '0');
    };
    EXPECT_EQ(line(J_ATM1, ext(245) + "00000000" + IP_UDP), UDP_LINE);
    EXPECT_EQ(run_link(J_ATM1, ext(245) + "00000000" + IP_UDP).header_length, 255u);
    EXPECT_EQ(line(J_ATM1, ext(246) + "00000000" + IP_UDP), "[|juniper_hdr], length 284");

    std::vector<uint8_t> f = hex_bytes((MGC + "00 54010203040506070809 45").c_str());
    captured_context c;
    guarded_buffer buf(f.size());
    const uint8_t *p = buf.place(f.data(), f.size());
    c.packet(p, f.size());
    vesk_packet_header h{0, 0, (uint32_t)f.size(), (uint32_t)f.size()};
    juniper_l2_info info;
    memset(&info, 0, sizeof info);
    info.pictype = J_ATM2;
    juniper_parse_header(&c.ctx, p, &h, &info);
    EXPECT_EQ(info.cookie_len, 10u);
    EXPECT_EQ(std::vector<uint8_t>(info.cookie, info.cookie + 8), hex_bytes("5401020304050607"));
    EXPECT_EQ(info.bundle, 0u);
}
