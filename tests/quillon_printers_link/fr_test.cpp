// Frame Relay: Q.922 addresses with both encapsulations, Q.933 / LMI,
// FRF.15, FRF.16 control frames and fragments, and the DLCI texts of an
// inverse ARP. Fixtures marked (scapy) come from the OSI tests' script,
// quillon_printers_routing/vectors/make_osi_vectors.py.
#include <gtest/gtest.h>

#include "engine/timestamp.h"
#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "printer_support/sweep.h"
#include "printers/link/fr.h"

namespace {

const int FRELAY = 107;
const int MFR = 182;

std::string line(int link_type, const std::string &hex, const packet_options &o)
{
    std::string s = print_packet(link_type, hex_bytes(hex.c_str()), o);
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

std::string fr(const std::string &hex, int e = 0, int v = 0, int q = 0)
{
    return line(FRELAY, hex, opts().e(e).q(q).v(v));
}

const char IP_UDP[] = "4500001c00010000401166ce0a0000010a00000203e807d00008e023";
const std::string UDP = "10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 0";
const char FR_INVARP[] = "18410300800000000806000f08000204000818410a000001308100000000";
const char FR_SNAP_IP[] = "184103008000000008004500001c00010000401166ce0a0000010a00000203e807d00008e023";

} // namespace

TEST(FrameRelay, AddressesAndEncapsulations)
{
    const std::string ip = IP_UDP;
    struct {
        std::string hex;
        int e, q;
        std::string expect;
    } cases[] = {
        // 2, 3 and 4 address bytes, the UI byte and the NLPID.
        {"1841 03cc" + ip, 0, 0, "IP " + UDP},
        {"1841 03cc" + ip, 1, 0, "Q.922, hdr-len 2, DLCI 100, Flags [none], NLPID IPv4 (0xcc), length 32: " + UDP},
        {"1841 03cc" + ip, 1, 1, "Q.922, DLCI 100, length 32: " + UDP},
        {"184005 03cc" + ip, 1, 0,
         "No pad! Q.922, hdr-len 3, DLCI 6401, Flags [none], NLPID IPv4 (0xcc), length 33: " + UDP},
        {"18400205 03cc" + ip, 1, 0,
         "Q.922, hdr-len 4, DLCI 819265, Flags [none], NLPID IPv4 (0xcc), length 34: " + UDP},
        // A pad byte.
        {"1841 0300cc" + ip, 0, 0, "Pad! IP " + UDP},
        // The flag bits: command/response, FECN and DE, the 3-byte D/C bit.
        {"1a4b 03cc" + ip, 1, 0, "Q.922, hdr-len 2, DLCI 100, Flags [C!, DE, FECN], NLPID IPv4 (0xcc), length 32: " + UDP},
        {"184007 03cc" + ip, 1, 0,
         "No pad! Q.922, hdr-len 3, DLCI 6401, Flags [sdlcore], NLPID IPv4 (0xcc), length 33: " + UDP},
        // Invalid addresses: EA in the first byte, more than 4 bytes.
        {"1941 03cc", 0, 0, "Q.922, invalid address"},
        {"18400204 0503cc", 0, 0, "Q.922, invalid address"},
        {"1840", 0, 0, "[|fr]"},
        // The Cisco-style encapsulation: an ethertype after the address.
        {"0401 0800" + ip, 0, 0, "IP " + UDP},
        {"0401 0800" + ip, 1, 0,
         "Q.922, hdr-len 2, DLCI 16, Flags [none], cisco-ethertype IPv4 (0x0800), length 32: " + UDP},
        // An ethertype nobody decodes: the UI complaint, then the NLPID path.
        {"0401 1234 0506", 0, 0,
         "UI 12! Q.922, hdr-len 2, DLCI 16, Flags [none], NLPID unknown (0x34), length 6: \n\t0x0000:  0506                                     .."},
        // (scapy) SNAP behind NLPID 0x80.
        {FR_SNAP_IP, 0, 0, "Pad! IP " + UDP},
        // OSI and PPP by NLPID.
        {"1841 0381 1f011f1c00236fb40a490001111111111111000a4900012222222222220061626364", 0, 0,
         "CLNP, 49.0001.2222.2222.2222.00 > 49.0001.1111.1111.1111.00, Data, length 35"},
        {"1841 03cf 0021" + ip, 0, 0, "IP " + UDP},
        // FRF.15.
        {"1841 03b1 c123", 0, 0, "FRF.15, seq 0x023, Flags [Begin, End],Interface Fragmentation, length 2"},
        {"1841 03b1 1e23", 0, 0, "FRF.15, seq 0xf23, Flags [none],End-to-End Fragmentation, length 2"},
        {"1841 03b1 c1", 0, 0, "[|frf.15]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fr(c.hex, c.e, 0, c.q), c.expect) << c.hex;
}

TEST(FrameRelay, InverseArpShowsBothDlcis)
{
    // (scapy) who-is and tell name two DLCIs: each text is kept apart.
    EXPECT_EQ(fr(FR_INVARP), "Pad! ARP, Inverse Request who-is DLCI 200 tell DLCI 100, length 20");

    // The Q.922 text itself.
    captured_context c;
    std::vector<uint8_t> a = hex_bytes("1841 1941");
    c.packet(a.data(), a.size());
    EXPECT_STREQ(q922_dlci_string(&c.ctx, a.data(), 2), "DLCI 100");
    EXPECT_STREQ(q922_dlci_string(&c.ctx, a.data() + 2, 2), "");
}

TEST(FrameRelay, Q933Lmi)
{
    struct {
        std::string msg; // after address 0x0001, UI and NLPID 0x08
        int v;
        std::string expect;
    } cases[] = {
        // ANSI: a locking shift to codeset 5.
        {"00 75 95 010101 0302 0504", 0,
         "Q.933, ANSI, codeset 5, Status Enquiry, TX Seq:   5, RX Seq:   4, length 10"},
        {"00 75 95 010101 0302 0504", 1,
         "Q.933, ANSI, codeset 5, Status Enquiry (0x75), length 10"
         "\n\tANSI Report Type IE (0x01), length 1: Link verify (1)"
         "\n\tANSI Link Verify IE (0x03), length 2: TX Seq:   5, RX Seq:   4"},
        {"00 75 95 010101 0302 0504", 2,
         "Q.933, ANSI, codeset 5, Status Enquiry (0x75), length 10"
         "\n\tANSI Report Type IE (0x01), length 1: Link verify (1)\n\t  0x0000:  01"
         "\n\tANSI Link Verify IE (0x03), length 2: TX Seq:   5, RX Seq:   4\n\t  0x0000:  0504"},
        // CCITT, codeset 0, a full status with PVC status IEs of 3, 4 and 5
        // bytes (a 5-byte one holds a 23-bit DLCI), one invalid.
        {"00 7d 510100 5302 0504 5703 06a082 5704 0008 8282 5705 0008 01 8282 5703 8000 82", 1,
         "Q.933, CCITT, codeset 0, Status Reply (0x7d), length 32"
         "\n\tCCITT Report Type IE (0x51), length 1: Full Status (0)"
         "\n\tCCITT Link Verify IE (0x53), length 2: TX Seq:   5, RX Seq:   4"
         "\n\tCCITT PVC Status IE (0x57), length 3: DLCI 100: status Active"
         "\n\tCCITT PVC Status IE (0x57), length 4: DLCI 65: status Active"
         "\n\tCCITT PVC Status IE (0x57), length 5: DLCI 8257: status Active"
         "\n\tCCITT PVC Status IE (0x57), length 3: Invalid DLCI in PVC STATUS IE"},
        // A PVC status IE one byte longer than the longest and one shorter
        // than the shortest: its bytes are held in an array of 5.
        {"00 7d 5706 0008 01 8282 82 5702 06a0", 1,
         "Q.933, CCITT, codeset 0, Status Reply (0x7d), length 14"
         "\n\tCCITT PVC Status IE (0x57), length 6: Invalid DLCI in PVC STATUS IE"
         "\n\tCCITT PVC Status IE (0x57), length 2: Invalid DLCI in PVC STATUS IE"},
        {"00 7d 5703 06a08a", 0, "Q.933, CCITT, codeset 0, Status Reply, DLCI 100: status New, Active, length 7"},
        // A non-locking shift applies to one IE only.
        {"00 75 9d 010101 0302 0504", 1,
         "Q.933, CCITT, codeset 5, Status Enquiry (0x75), length 10"
         "\n\tANSI Report Type IE (0x01), length 1: Link verify (1)"
         "\n\tANSI Link Verify IE (0x03), length 2: TX Seq:   5, RX Seq:   4"},
        {"00 75 010101 9e 0302 0504 0302 0607", 1,
         "Q.933, CCITT, codeset 0, Status Enquiry (0x75), length 14"
         "\n\tANSI Report Type IE (0x01), length 1: Link verify (1)"
         "\n\tunknown IE (0x03), length 2: \n\t0x0000:  0504"
         "\n\tANSI Link Verify IE (0x03), length 2: TX Seq:   6, RX Seq:   7"},
        // A call reference, an unknown message, an IE of length 0.
        {"01 05 02 0302 0504", 0, "Q.933, CCITT, codeset 0, Call Ref: 0x05, Call proceeding, TX Seq:   5, RX Seq:   4, length 7"},
        {"00 99", 0, "Q.933, CCITT, codeset 0, unknown message 0x99, length 2"},
        {"00 75 0100 0302 0504", 0, "Q.933, CCITT, codeset 0, Status Enquiry"},
        // Truncation.
        {"03 05", 0, "Q.933, length 2[|q.933]"},
        {"00 75 0305 05", 0, "Q.933, CCITT, codeset 0, Status Enquiry, length 5[|q.933]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fr("0001 0308 " + c.msg, 0, c.v), c.expect) << c.msg;
    EXPECT_EQ(fr("0001 0308 00 75 95 010101", 1, 0),
              "Q.922, hdr-len 2, DLCI 0, Flags [none], NLPID Q.933 (0x08), length 10: ANSI, codeset 5, Status Enquiry, length 6");
}

TEST(FrameRelay, Frf16)
{
    const std::string ts = "05 0a 0000000a 00000005"; // 10.000005 s
    const std::string control = "e1 00 01 0106 61626300 0204 7879 0306 11223344 " + ts;
    EXPECT_EQ(line(MFR, control, opts()),
              "FRF.16 Control, Flags [Begin, End, Control], Add Link, length 29");
    packet_options o = opts().v();
    o.timestamp_mode = 2;
    EXPECT_EQ(line(MFR, control, o),
              "0.000000 FRF.16 Control, Flags [Begin, End, Control], Add Link, length 29"
              "\n\tIE Bundle ID (1), length 6: abc"
              "\n\tIE Link ID (2), length 4: xy"
              "\n\tIE Magic Number (3), length 6: 0x11223344"
              "\n\tIE Timestamp (5), length 10: 10.000005 ");
    // Unknown IEs are dumped at -v, every IE at -vv; an IE length of 2 or
    // less ends the walk.
    EXPECT_EQ(line(MFR, "e1 00 09 0904 aabb 0102 00", opts().v()),
              "FRF.16 Control, Flags [Begin, End, Control], Unknown Message (0x09), length 10"
              "\n\tIE Unknown (9), length 4: \n\t  0x0000:  aabb"
              "\n\tIE Bundle ID (1), length 2: ");
    // Fragments.
    EXPECT_EQ(line(MFR, std::string("8005 1841 03cc") + IP_UDP, opts()),
              "FRF.16 Frag, seq 5, Flags [Begin], IP " + UDP);
    EXPECT_EQ(line(MFR, "0006 aabb", opts()), "FRF.16 Frag, seq 6, Flags [none]\n\t0x0000:  0006 aabb");
    EXPECT_EQ(line(MFR, "e100", opts()), "[|mfr]");
}

TEST(FrameRelay, Frf16TimestampLeavesTheRunsTimesAlone)
{
    // Two packets a second apart, the first carrying a time stamp from
    // far later: each style prints the second packet's own time.
    const std::string control = "e1 00 04 050a 00010000 00000000";
    struct {
        int mode;
        std::string first, second;
    } cases[] = {
        {2, "1000.000000 FRF.16 Control, Flags [Begin, End, Control], Hello, length 13"
            "\n\tIE Timestamp (5), length 10: 65536.000000 ",
         "1001.000000 FRF.16"},
        {3, " 00:00:00.000000 FRF.16 Control, Flags [Begin, End, Control], Hello, length 13"
            "\n\tIE Timestamp (5), length 10:  17:55:36.000000 ",
         " 00:00:01.000000 FRF.16"},
        {5, " 00:00:00.000000 FRF.16 Control, Flags [Begin, End, Control], Hello, length 13"
            "\n\tIE Timestamp (5), length 10:  17:55:36.000000 ",
         " 00:00:01.000000 FRF.16"},
    };
    for (const auto &c : cases) {
        ts_reset_delta_base();
        packet_options o = opts().v();
        o.timestamp_mode = c.mode;
        o.ts_seconds = 1000;
        EXPECT_EQ(line(MFR, control, o), c.first) << c.mode;
        o.ts_seconds = 1001;
        EXPECT_EQ(line(MFR, control, o).substr(0, c.second.size()), c.second) << c.mode;
    }
    ts_reset_delta_base();
}

TEST(FrameRelay, TruncationSweeps)
{
    const std::string ip = IP_UDP;
    const std::string frames[] = {"1841 03cc" + ip, "18400205 0300cc" + ip, "0401 0800" + ip,
                                  FR_INVARP, FR_SNAP_IP,
                                  "0001 0308 00 7d 510100 5302 0504 5703 06a082 5705 0008 01 8282",
                                  "0001 0308 00 75 95 010101 0302 0504", "1841 03b1 c123"};
    packet_options o[] = {opts().e(), opts().v(), opts().e().v(2)};
    for (const std::string &f : frames)
        for (const packet_options &opt : o) {
            std::vector<std::string> lines = truncation_sweep(FRELAY, hex_bytes(f.c_str()), opt);
            EXPECT_EQ(lines[2], "[|fr]\n") << f;
            check_sweep(lines, sweep_rule(), f);
        }
    for (const packet_options &opt : o) {
        expect_sweep(MFR, hex_bytes("e1 00 01 0106 61626300 0204 7879 0306 11223344 050a 0000000a 00000005"), opt);
        expect_sweep(MFR, hex_bytes((std::string("8005 1841 03cc") + IP_UDP).c_str()), opt);
    }
}
