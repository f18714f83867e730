// CFM: continuity checks, linktrace messages and replies, other opcodes,
// and the TLVs with the Sender ID's parts.
#include <gtest/gtest.h>

#include "printer_support/sweep.h"
#include "quillon_printers_link/vectors/switch_vectors.h"

namespace {

std::vector<uint8_t> cfm(const std::string &pdu)
{
    return hex_bytes(("0180c2000037 001122334455 8902 " + pdu).c_str());
}

// A CCM at MD level 7, RDI and interval 4, with the MAID given and zeros
// up to the 70-byte body.
std::string ccm(const std::string &maid)
{
    std::string body = "00000001 0064 " + maid;
    size_t n = hex_bytes(body.c_str()).size();
    return "e0 01 84 46 " + body + std::string(2 * (70 - n), '0');
}

const char *CCM_LINES = "\n\tFirst TLV offset 70, Flags [CCM Interval 4, RDI]"
                        "\n\t  CCM Interval 1.000s, min CCM Lifetime 3.250s, max CCM Lifetime 3.500s"
                        "\n\t  Sequence Number 0x00000001, MA-End-Point-ID 0x0064";

std::string cfm_text(const std::string &pdu, int v)
{
    std::string s = print_packet(DLT_EN10MB, cfm(pdu), opts().v(v));
    return s.substr(0, s.size() - 1);
}

} // namespace

TEST(Cfm, Messages)
{
    std::string pdu = ccm("04 04 646f6d31 02 03 6d6131") + "02 0001 02  03 0001 01  01 0009 06 04 001122334455 00"
                                                           "  1f 0005 00120f 01 ab  00";
    EXPECT_EQ(cfm_text(pdu, 0), "CFMv0 Continuity Check Message, MD Level 7, length 103");
    EXPECT_EQ(cfm_text(pdu, 1),
              std::string("CFMv0 Continuity Check Message, MD Level 7, length 103") + CCM_LINES +
                  "\n\t  MD Name Format Character string (4), MD Name length 4\n\t  MD Name: dom1"
                  "\n\t  MA Name-Format Character string (2), MA name length 3\n\t  MA Name: ma1"
                  "\n\tPort status TLV (0x02), length 1, Status: Up (2)"
                  "\n\tInterface status TLV (0x03), length 1, Status: Up (1)"
                  "\n\tSender ID TLV (0x01), length 9\n\t  Chassis-ID Type MAC address (4), Chassis-ID length 6"
                  "\n\t  MAC 00:11:22:33:44:55\n\t  Management Address Domain Length 0"
                  "\n\tOrganization Specific TLV (0x1f), length 5, Vendor: IEEE 802.3 Private (4623), Sub-Type 1"
                  "\n\t  0x0000:  0012 0f01 ab\n\tEnd TLV (0x00)");
    struct {
        std::string pdu;
        int v;
        std::string expect;
    } cases[] = {
        {"21 01 00 00", 0, "CFMv1 not supported, length 4"},
        {"e0 05 80 11 00000005 40 001122334455 00aabbccddee 00", 1,
         "CFMv0 Linktrace Message, MD Level 7, length 22\n\tFirst TLV offset 17, Flags [Use Forwarding-DB only]"
         "\n\t  Transaction-ID 0x00000005, ttl 64\n\t  Original-MAC 00:11:22:33:44:55, Target-MAC "
         "00:aa:bb:cc:dd:ee\n\tEnd TLV (0x00)"},
        {"e0 04 60 06 00000005 3f 01 04 0002 abcd 00", 1,
         "CFMv0 Linktrace Reply, MD Level 7, length 16\n\tFirst TLV offset 6, Flags [FwdYes, Terminal MEP]"
         "\n\t  Transaction-ID 0x00000005, ttl 63\n\t  Replay-Action Exact Match (1)"
         "\n\tData TLV (0x04), length 2\n\t  0x0000:  abcd\n\tEnd TLV (0x00)"},
        // Another opcode: the body before the TLVs is dumped.
        {"00 03 00 04 00000007 04 0002 abcd 00", 1,
         "CFMv0 Loopback Message, MD Level 0, length 14\n\tFirst TLV offset 4\n\t  0x0000:  0000 0007 0400"
         "\n\tData TLV (0x04), length 2\n\t  0x0000:  abcd\n\tEnd TLV (0x00)"},
        {"00 03 00 0b 00000007", 1, "CFMv0 Loopback Message, MD Level 0, length 8\n\tFirst TLV offset 11 (too large, must be <= 4)"},
        {"e0 01 84 40 00000001", 1, "CFMv0 Continuity Check Message, MD Level 7, length 8\n\tFirst TLV offset 64 (too large, must be <= 4)"},
        {"e0 01 84 06 00000001 0000", 1, "CFMv0 Continuity Check Message, MD Level 7, length 10\n\tFirst TLV offset 6 (too small 1, must be >= 70)"},
        {"e0 05 00 06 00000001 0000", 1, "CFMv0 Linktrace Message, MD Level 7, length 10\n\tFirst TLV offset 6 (too small 4, must be >= 17)"},
        {"e0 04 00 05 00000001 00", 1, "CFMv0 Linktrace Reply, MD Level 7, length 9\n\tFirst TLV offset 5 (too small 5, must be >= 6)"},
        // The MD name too long; the MA name longer than the room after it.
        {ccm("02 2c"), 1,
         std::string("CFMv0 Continuity Check Message, MD Level 7, length 74") + CCM_LINES +
             "\n\t  MD Name Format DNS string (2), MD Name length 44 (too large, must be <= 44)"},
        {ccm("04 04 646f6d31 02 29"), 1,
         std::string("CFMv0 Continuity Check Message, MD Level 7, length 74") + CCM_LINES +
             "\n\t  MD Name Format Character string (4), MD Name length 4\n\t  MD Name: dom1"
             "\n\t  MA Name-Format Character string (2), MA name length 41 (too large, must be <= 40)"},
        // ... and each at the longest that fits.
        {ccm("02 2b " + std::string(86, '6') + " 02 01 62"), 1,
         std::string("CFMv0 Continuity Check Message, MD Level 7, length 74") + CCM_LINES +
             "\n\t  MD Name Format DNS string (2), MD Name length 43\n\t  MD Name: " + std::string(43, 'f') +
             "\n\t  MA Name-Format Character string (2), MA name length 1\n\t  MA Name: b"},
        {ccm("04 04 646f6d31 02 28 " + std::string(80, '6')), 1,
         std::string("CFMv0 Continuity Check Message, MD Level 7, length 74") + CCM_LINES +
             "\n\t  MD Name Format Character string (4), MD Name length 4\n\t  MD Name: dom1"
             "\n\t  MA Name-Format Character string (2), MA name length 40\n\t  MA Name: " + std::string(40, 'f')},
        {ccm("01 02 2d " + std::string(90, '6')), 1,
         std::string("CFMv0 Continuity Check Message, MD Level 7, length 74") + CCM_LINES +
             "\n\t  MD Name Format No MD Name present (1)"
             "\n\t  MA Name-Format Character string (2), MA name length 45\n\t  MA Name: " + std::string(45, 'f')},
        {ccm("01 02 2e " + std::string(90, '6')), 1,
         std::string("CFMv0 Continuity Check Message, MD Level 7, length 74") + CCM_LINES +
             "\n\t  MD Name Format No MD Name present (1)"
             "\n\t  MA Name-Format Character string (2), MA name length 46 (too large, must be <= 45)"},
        {ccm("01 03 02 0064"), 1,
         std::string("CFMv0 Continuity Check Message, MD Level 7, length 74") + CCM_LINES +
             "\n\t  MD Name Format No MD Name present (1)\n\t  MA Name-Format 16Bit Integer (3), MA name length 2"
             "\n\t  MA Name: \n\t    0x0000:  0064"},
        {ccm("03 06 001122334455 02 01 61"), 1,
         std::string("CFMv0 Continuity Check Message, MD Level 7, length 74") + CCM_LINES +
             "\n\t  MD Name Format MAC + 16Bit Integer (3), MD Name length 6\n\t  MD Name: \n\t  MAC 00:11:22:33:44:55"
             "\n\t  MA Name-Format Character string (2), MA name length 1\n\t  MA Name: a"},
        {"e0 01 04 46 00000001", 1, "CFMv0 Continuity Check Message, MD Level 7, length 8\n\tFirst TLV offset 70 (too large, must be <= 4)"},
        {"e0 01", 1, "\n\t\t packet is too short"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cfm_text(c.pdu, c.v), c.expect) << c.pdu;
}

TEST(Cfm, SenderId)
{
    const char *ltr = "e0 04 00 06 00000005 3f 01 ";
    const char *head = "CFMv0 Linktrace Reply, MD Level 7, length %d\n\tFirst TLV offset 6, Flags [none]"
                       "\n\t  Transaction-ID 0x00000005, ttl 63\n\t  Replay-Action Exact Match (1)";
    auto text = [&](int len, const std::string &rest) {
        char b[512];
        snprintf(b, sizeof b, head, len);
        return std::string(b) + rest;
    };
    struct {
        std::string tlvs;
        int v;
        std::string expect;
    } cases[] = {
        // A Sender ID as the last TLV: the walk ends with the PDU.
        {"01 0009 06 04 001122334455 00", 1,
         text(22, "\n\tSender ID TLV (0x01), length 9\n\t  Chassis-ID Type MAC address (4), Chassis-ID length 6"
                  "\n\t  MAC 00:11:22:33:44:55\n\t  Management Address Domain Length 0")},
        // At -vv the dump holds the bytes the decoding left, not the first.
        {"01 0004 00 00 ffff", 2,
         text(17, "\n\tSender ID TLV (0x01), length 4"
                  "\n\t  Management Address Domain Length 0\n\t  0x0000:  ffff")},
        {"01 0007 05 04 0011223344", 1,
         text(20, "\n\tSender ID TLV (0x01), length 7\n\t  Chassis-ID Type MAC address (4), Chassis-ID length 5"
                  " (invalid MAC address length)\n\t  0x0000:  0011 2233 44")},
        {"01 0007 05 05 010a000001", 1,
         text(20, "\n\tSender ID TLV (0x01), length 7\n\t  Chassis-ID Type Network address (5), Chassis-ID length 5"
                  "\n\t  Network Address Type IPv4 (1), 10.0.0.1")},
        {"01 0006 04 05 020a0000", 1,
         text(19, "\n\tSender ID TLV (0x01), length 6\n\t  Chassis-ID Type Network address (5), Chassis-ID length 4"
                  "\n\t  Network Address Type IPv6 (2)(invalid IPv6 address length 3)\n\t  0x0000:  020a 0000")},
        {"01 0006 03 07 616263 00", 1,
         text(19, "\n\tSender ID TLV (0x01), length 6\n\t  Chassis-ID Type Locally assigned (7), Chassis-ID length 3"
                  "abc\n\t  Management Address Domain Length 0")},
        {"01 0008 00 02 abcd 03 0a0000", 1,
         text(21, "\n\tSender ID TLV (0x01), length 8\n\t  Management Address Domain Length 2"
                  "\n\t  Management Address Domain: 0x0000:  abcd\n\t  Management Address Length 3"
                  "\n\t  Management Address: 0x0000:  0a00 00")},
        {"01 0004 00 02 abcd", 1,
         text(17, "\n\tSender ID TLV (0x01), length 4\n\t  Management Address Domain Length 2"
                  "\n\t  Management Address Domain: 0x0000:  abcd (Management Address Length is missing)"
                  "\n\t  0x0000:  0002 abcd")},
        {"01 0006 00 02 abcd 05 00", 1,
         text(19, "\n\tSender ID TLV (0x01), length 6\n\t  Management Address Domain Length 2"
                  "\n\t  Management Address Domain: 0x0000:  abcd\n\t  Management Address Length 5"
                  "\n\t  (TLV too short)")},
        {"01 0002 09 01 00", 1,
         text(16, "\n\tSender ID TLV (0x01), length 2\n\t  Chassis-ID Type Chassis component (1), Chassis-ID length 9"
                  "\n\t  (TLV too short)\n\tEnd TLV (0x00)")},
        {"01 0000 00", 1, text(14, "\n\tSender ID TLV (0x01), length 0 (too short, must be >= 1)\n\tEnd TLV (0x00)")},
        {"02 0000", 1, text(13, "\n\tPort status TLV (0x02), length 0 (too short, must be >= 1)")},
        {"1f 0003 00120f", 1, text(16, "\n\tOrganization Specific TLV (0x1f), length 3 (too short, must be >= 4)")},
        {"1f 0004 00120f01 00", 1,
         text(18, "\n\tOrganization Specific TLV (0x1f), length 4, Vendor: IEEE 802.3 Private (4623), Sub-Type 1"
                  "\n\t  0x0000:  0012 0f01\n\tEnd TLV (0x00)")},
        {"04 0009 ab", 1, text(14, "\n\tData TLV (0x04), length 9\n\t\t packet is too short")},
        {"04 00", 1, text(12, "\n\tData TLV (0x04)\n\t\t packet is too short")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cfm_text(ltr + c.tlvs, c.v), c.expect) << c.tlvs;
}

TEST(Cfm, TruncationSweep)
{
    std::string pdu = ccm("04 04 646f6d31 02 03 6d6131") + "02 0001 02 01 000c 06 04 001122334455 02 abcd 00"
                                                           " 1f 0005 00120f 01 ab 00";
    sweep_rule r;
    r.markers = {"[|", "\n\t\t packet exceeded snapshot"};
    for (int v = 0; v < 3; v++)
        expect_sweep(DLT_EN10MB, cfm(pdu), opts().v(v), r);
}
