// Spanning-tree BPDUs of every version, and the truncation sweep of the
// spanning-tree and CDP frames.
#include <gtest/gtest.h>

#include "printer_support/sweep.h"
#include "quillon_printers_link/vectors/switch_vectors.h"

namespace {

// A BPDU in 802.3 with the LLC header 42 42 03 (or another control).
std::vector<uint8_t> stp_frame(const std::string &bpdu_hex, const char *control = "03")
{
    std::vector<uint8_t> bpdu = hex_bytes(bpdu_hex.c_str());
    char len[8];
    snprintf(len, sizeof len, "%04x", (unsigned)(bpdu.size() + 3));
    std::string s = std::string("0180c2000000 001122334455 ") + len + "4242" + control + bpdu_hex;
    return hex_bytes(s.c_str());
}

// The common part of the MSTP BPDUs: CIST, timers, version 3 length
// (hex), MST configuration identifier and the CIST bridge.
std::string mstp(const char *version, const char *v1len, const char *v3len)
{
    return std::string("0000") + version + "02 7c 8000001122334455 00000000 8000001122334455 8001 " +
           "0000 1400 0200 0f00 " + v1len + v3len + " 00 " + "726567696f6e31" +
           std::string(2 * 25, '0') + " 0001 00112233445566778899aabbccddeeff 00000014 " +
           "800000aabbccddee 14";
}

const char *MSTI = "7c 800100aabbccddee 00000014 80 90 14";

const char *MSTP_TEXT =
    "\n\tport-role Designated, CIST root-id 8000.00:11:22:33:44:55, CIST ext-pathcost 0"
    "\n\tCIST regional-root-id 8000.00:11:22:33:44:55, CIST port-id 8001,"
    "\n\tmessage-age 0.00s, max-age 20.00s, hello-time 2.00s, forwarding-delay 15.00s"
    "\n\tv3len %d, MCID Name region1, rev 1,\n\t\tdigest 00112233445566778899aabbccddeeff, "
    "CIST int-root-pathcost 20,\n\tCIST bridge-id 8000.00:aa:bb:cc:dd:ee, CIST remaining-hops 20";

std::string mstp_text(int v3len)
{
    char buf[1024];
    snprintf(buf, sizeof buf, MSTP_TEXT, v3len);
    return buf;
}

// SPB record with the given version 4 length.
std::string spb(const char *v4len)
{
    return std::string(v4len) + "00 " + "617578" + std::string(2 * 29, '0') +
           " 0002 ffeeddccbbaa99887766554433221100 e8 00 12 34 0005 " + std::string(2 * 8, '0') +
           "0102030405060708090a0b0c0d0e0f1011121314";
}

} // namespace

TEST(Stp, BpduForms)
{
    const char *config_text =
        "STP 802.1d, Config, Flags [Topology change], bridge-id 8001.00:aa:bb:cc:dd:ee.8002, length 35";
    EXPECT_EQ(print_packet(DLT_EN10MB, hex_bytes(vec::stp_config), {}), std::string(config_text) + "\n");
    EXPECT_EQ(print_packet(DLT_EN10MB, hex_bytes(vec::stp_config), opts().v()),
              std::string(config_text) +
                  "\n\tmessage-age 1.00s, max-age 20.00s, hello-time 2.00s, forwarding-delay 15.00s"
                  "\n\troot-id 8000.00:11:22:33:44:55, root-pathcost 4\n");
    struct {
        std::string bpdu;
        int v;
        std::string expect;
    } cases[] = {
        {"0000 00 80", 0, "STP 802.1d, Topology Change"},
        {"0000 01 00", 0, "STP Unknown STP protocol (0x01)"},
        {"0000 05 02", 0, "STP Unknown STP protocol (0x05)"},
        {"0001 00 00", 0, "unknown STP version, length 4"},
        {"0000 00 07", 0, "STP 802.1d, Unknown BPDU Type (0x07)"},
        {"0000 00 02", 0, "STP 802.1d, Rapid STP"},
        {"0000", 0, "[|stp 2]"},
        {"0000 00", 0, "[|stp 3]"},
        // 34 bytes of configuration BPDU.
        {"0000 00 00 01 8000001122334455 00000004 800100aabbccddee 8002 0100 1400 0200 0f", 0,
         "STP 802.1d, Config[|stp 34]"},
        // RSTP: the port role at -v.
        {"0000 02 02 3c 8000001122334455 00000004 800100aabbccddee 8002 0100 1400 0200 0f00 00", 1,
         "STP 802.1w, Rapid STP, Flags [Learn, Forward], bridge-id 8001.00:aa:bb:cc:dd:ee.8002, length 36"
         "\n\tmessage-age 1.00s, max-age 20.00s, hello-time 2.00s, forwarding-delay 15.00s"
         "\n\troot-id 8000.00:11:22:33:44:55, root-pathcost 4, port-role Designated"},
        {"0000 02 02 3c 8000001122334455 00000004 800100aabbccddee 8002 0100 1400 0200 0f00", 0,
         "STP 802.1w, Rapid STP[|stp 35]"},
        // MSTP: no MSTI at version 3 length 64, one at 80, none at 79.
        {mstp("03", "00", "0040"), 0, "STP 802.1s, Rapid STP, CIST Flags [Learn, Forward, Agreement], length 102"},
        {mstp("03", "00", "0040"), 1,
         "STP 802.1s, Rapid STP, CIST Flags [Learn, Forward, Agreement], length 102" + mstp_text(64)},
        {mstp("03", "00", "0050") + MSTI, 1,
         "STP 802.1s, Rapid STP, CIST Flags [Learn, Forward, Agreement], length 118" + mstp_text(80) +
             "\n\tMSTI 1, Flags [Learn, Forward, Agreement], port-role Designated"
             "\n\t\tMSTI regional-root-id 8001.00:aa:bb:cc:dd:ee, pathcost 20"
             "\n\t\tMSTI bridge-prio 8, port-prio 9, hops 20"},
        {mstp("03", "00", "004f") + "7c 800100aabbccddee 00000014 80 90", 1,
         "STP 802.1s, Rapid STP, CIST Flags [Learn, Forward, Agreement], length 117" + mstp_text(79)},
        // Version 3 length beyond the BPDU; a version 1 length not 0.
        {mstp("03", "00", "0050"), 0, "STP 802.1s, Rapid STP[|stp 102]"},
        // A version 3 length one byte past the BPDU, and with that byte.
        {mstp("03", "00", "0041"), 0, "STP 802.1s, Rapid STP[|stp 102]"},
        {mstp("03", "00", "0041") + "00", 0, "STP 802.1s, Rapid STP, CIST Flags [Learn, Forward, Agreement], length 103"},
        // 101 bytes, as long as a version 3 length of 63 asks: below the
        // shortest MSTP BPDU.
        {mstp("03", "00", "003f").substr(0, mstp("03", "00", "003f").size() - 2), 0, "STP 802.1s, Rapid STP[|stp 101]"},
        {mstp("03", "01", "0040"), 0, "STP 802.1s, Rapid STP[|stp 102]"},
        // SPB: version 4 length 84 is too short, after the whole MSTP part.
        {mstp("04", "00", "0040") + spb("0054"), 1,
         "STP 802.1aq, Rapid STP, CIST Flags [Learn, Forward, Agreement], length 189" + mstp_text(64) +
             "[|stp 189]"},
        {mstp("04", "00", "0040") + spb("0055"), 1,
         "STP 802.1aq, Rapid STP, CIST Flags [Learn, Forward, Agreement], length 189" + mstp_text(64) +
             "\n\tv4len 85, AUXMCID Name aux, Rev 2,\n\t\tdigest ffeeddccbbaa99887766554433221100"
             "\n\tAgreement num 3, Discarded Agreement num 2, Agreement valid-flag 1,\n\tRestricted "
             "role-flag: 0, Format id 1 cap 2, Convention id 3 cap 4,\n\tEdge count 5, Agreement digest "
             "0102030405060708090a0b0c0d0e0f1011121314\n"},
        {mstp("04", "00", "0040") + spb("0055"), 0,
         "STP 802.1aq, Rapid STP, CIST Flags [Learn, Forward, Agreement], length 189"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(print_packet(DLT_EN10MB, stp_frame(c.bpdu), opts().v(c.v)), c.expect + "\n") << c.bpdu;
}

TEST(Stp, OnlyUiFramesAndSnap)
{
    // Another LLC control: the LLC printer shows the frame undecoded.
    std::string line = print_packet(DLT_EN10MB, stp_frame("0000 00 80", "13"), {});
    EXPECT_EQ(line.find("STP 802.1d"), std::string::npos) << line;
    // Cisco's PVST+ over SNAP.
    std::vector<uint8_t> pvst = hex_bytes("01000ccccccd 001122334455 000c aaaa03 00000c 010b 0000 00 80");
    EXPECT_EQ(print_packet(DLT_EN10MB, pvst, {}), "STP 802.1d, Topology Change\n");
}

namespace {

// A CDP PDU in SNAP with the given TLVs (hex).
std::vector<uint8_t> cdp_frame(const std::string &tlvs)
{
    std::string pdu = "02 b4 0000 " + tlvs;
    size_t n = hex_bytes(pdu.c_str()).size() + 8;
    char len[8];
    snprintf(len, sizeof len, "%04x", (unsigned)n);
    return hex_bytes(("01000ccccccc 001122334455 " + std::string(len) + "aaaa03 00000c 2000 " + pdu).c_str());
}

} // namespace

TEST(SwitchSweep, EveryCapturedLength)
{
    std::vector<std::vector<uint8_t>> frames = {
        hex_bytes(vec::cdp), hex_bytes(vec::stp_config),
        stp_frame(mstp("03", "00", "0050") + MSTI), stp_frame(mstp("04", "00", "0040") + spb("0055")),
        cdp_frame("0002 001a 00000001 0101cc 0004 0a000001 0101cc 0004 0a000002 0007 0009 0a00000008 0017 0007 05 6162"),
    };
    for (const auto &f : frames)
        for (int v = 0; v < 3; v++)
            expect_sweep(DLT_EN10MB, f, opts().v(v));
}
