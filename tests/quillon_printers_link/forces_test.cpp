// ForCES: the header at each verbosity, message types and lengths, the
// top-level TLV rules, association and redirect TLVs, LFB selectors with
// their operations, path data with IDs, ranges and keys, each content
// TLV, the nesting limit of path data, and short captures.
#include <gtest/gtest.h>

#include "printer_support/packet.h"
#include "printers/link/forces.h"
#include "quillon_printers_link/forces_support.h"

using namespace forcest;

const std::string HEAD_V1 = "\n\tForCES Version 1 len %uB flags 0x40400000 \n\tSrcID 0x40000001(CE) DstID 0x1(FE) "
                            "Correlator 0x7";

std::string head(const char *name, unsigned len, int verbose)
{
    std::string s = std::string("\n\tForCES ") + name + " ";
    if (verbose >= 1) {
        std::string h = HEAD_V1;
        h.replace(h.find("%u"), 2, std::to_string(len));
        s += h;
    }
    if (verbose >= 2)
        s += "\n\tForCES flags:\n\t  SuccessACK(0x1), prio=0, execute-all-or-none(0x1),\n\t  Standalone(0x0), "
             "StartofTransaction(0x0)\n\t  Extra flags: rsv(b5-7) 0x0 rsv(b13-31) 0x0\n";
    return s;
}

TEST(Forces, HeaderAndMessageTypes)
{
    EXPECT_EQ(forces(message(15, ""), 0), head("HeartBeat", 24, 0) + "\n\n");
    EXPECT_EQ(forces(message(15, ""), 2), head("HeartBeat", 24, 2) + "\n\n");
    // Too short for the header.
    std::vector<uint8_t> m = message(15, "");
    m.resize(20);
    EXPECT_EQ(forces(m, 1), "[|forces]\n");
    // Types that are not valid, or valid without a row: the dump.
    const std::string DUMP16 = "\n\t[0x0000:  1010 0006 4000 0001 0000 0001 0000 0000\n\t[0x0010:  0000 0007 4040 0000\n\t]\n";
    EXPECT_EQ(forces(message(16, ""), 1), "Invalid ForCES message type 16\n" + DUMP16);
    EXPECT_EQ(forces(message(18, ""), 1),
              "\n\tUnknown ForCES message type=0x12\n\t[0x0000:  1012 0006 4000 0001 0000 0001 0000 0000\n\t[0x0010:  "
              "0000 0007 4040 0000\n\t]\n");
    EXPECT_EQ(forces(message(15, "", 0, 7), 1),
              "\n\tForCES HeartBeat Illegal ForCES pkt len - min 24, total recvd 24, advertised 28 \n\t[0x0000:  100f "
              "0007 4000 0001 0000 0001 0000 0000\n\t[0x0010:  0000 0007 0000 0000\n\t]\n");
    // The ID classes and the other flag names.
    std::vector<uint8_t> ids = message(15, "", 0xb8a80000);
    ids[4] = 0xff, ids[5] = 0xff, ids[6] = 0xff, ids[7] = 0xf5;
    ids[8] = 0xc0, ids[11] = 0x05;
    EXPECT_EQ(forces(ids, 2),
              "\n\tForCES HeartBeat \n\tForCES Version 1 len 24B flags 0xb8a80000 \n\tSrcID 0xfffffff5(ForCESreserved) "
              "DstID 0xc0000005(AllMulticast) Correlator 0x7\n\tForCES flags:\n\t  FailureACK(0x2), prio=7, "
              "execute-until-failure(0x2),\n\t  2PCtransaction(0x1), MiddleofTransaction(0x1)\n\t  Extra flags: "
              "rsv(b5-7) 0x0 rsv(b13-31) 0x0\n\n\n");
    // A HeartBeat with TLVs; a Config without them.
    EXPECT_EQ(forces(message(15, "0001 0008 00000000"), 0).substr(0, 47),
              "\n\tForCES HeartBeat <0x1>Illegal Top level TLV!\n");
    EXPECT_EQ(forces(message(3, "00000000"), 0).substr(0, 48), "\n\tForCES Config \tTop level TLV Data missing!\n\n\t[");
    // -vvvv adds the raw message.
    EXPECT_EQ(forces(message(15, ""), 4).substr(head("HeartBeat", 24, 2).size()),
              "\n\t  Raw ForCES message\n\t [\n\t 0x0000:  100f 0006 4000 0001 0000 0001 0000 0000\n\t 0x0010:  "
              "0000 0007 4040 0000\n\t ]\n\n");
}

TEST(Forces, TopLevelTlvs)
{
    struct {
        int type;
        std::string body;
        std::string expect; // after the header lines at -vvv
    } cases[] = {
        {17, "0010 0008 00000000", "\tASResult TLV, length 8 (data length 4 Bytes)\n         Success (0)\n         \n"},
        {17, "0010 0008 00000003", "\tASResult TLV, length 8 (data length 4 Bytes)\n         Unknown (3)\n         \n"},
        {17, "0010 0008 00000004", "\tASResult TLV, length 8 (data length 4 Bytes)illegal ASRresult result code: 4!\n"},
        {17, "0010 000c 00000000 00000000", "\tASResult TLV, length 12 (data length 8 Bytes)illegal ASRresult-TLV: 8 bytes!\n"},
        {2, "0011 0008 00000003", "\tASTreason TLV, length 8 (data length 4 Bytes)Teardown reason:\n         Out of "
                                  "Memory(3)\n         \n"},
        // The last reason with a name, and the first past them.
        {2, "0011 0008 00000004", "\tASTreason TLV, length 8 (data length 4 Bytes)Teardown reason:\n         Application "
                                  "Crash(4)\n         \n"},
        {2, "0011 0008 00000005", "\tASTreason TLV, length 8 (data length 4 Bytes)Teardown reason:\n         Unknown "
                                  "Teardown reason(5)\n         \n"},
        {2, "0011 0008 00000009", "\tASTreason TLV, length 8 (data length 4 Bytes)Teardown reason:\n         Unknown "
                                  "Teardown reason(9)\n         \n"},
        // A TearDown carries one TLV: a second one is the mess text.
        {2, "0011 0008 00000001 0011 0008 00000001",
         "\tASTreason TLV, length 8 (data length 4 Bytes)Teardown reason:\n         Loss of Heartbeats(1)\n         "
         "\tMess TopTLV header: min 4, total 8 advertised 8 "},
        {3, "0099 0008 00000000", "\n\tInvalid ForCES Top TLV type=0x99"},
        {3, "1000 0010 00000001 00000001 00000000", "\tLFBselect TLV, length 16 (data length 12 Bytes)\n\t\ttruncated lfb "
                                           "selector: 0 bytes missing! "},
        // Packet redirect: metadata and redirect data.
        {6, "0001 001c 0115 0010 00000001 0000000c 0a0b0c0d 0116 0008 01020304",
         "\tREDIRECT TLV, length 28 (data length 24 Bytes)\n           METADATA length 12 \n           MetaID 0x1 "
         "length 12\n\t\t[0x0000:  0a0b 0c0d ]\n\n           Redirect Data length 4 \n\t\t[\n"
         "\t\t0x0000:  0102 0304\n\t\t]\n"},
        {6, "0001 000c 00000000 00000000", "\tREDIRECT TLV, length 12 (data length 8 Bytes)\n\t\ttruncated Redirect TLV: 0 "
                                  "bytes missing! "},
        {6, "0001 0010 0117 0008 01020304 00000000", "\tREDIRECT TLV, length 16 (data length 12 Bytes)Unknown REDIRECT TLV "
                                            "0x117 len 8\nBad Redirect data\n\n\t\tMessy Redirect TLV header, type "
                                            "(0x0)\n\t\texcess of 4 Bytes "},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> m = message(c.type, c.body);
        std::string s = forces(m, 3);
        const char *names[] = {"", "", "Association TearDown", "Config", "", "", "Packet Redirect", "", "", "", "",
                               "", "", "", "", "", "", "Association Response"};
        std::string h = head(names[c.type], (unsigned)m.size(), 2);
        ASSERT_EQ(s.substr(0, h.size()), h) << c.body;
        std::string rest = s.substr(h.size());
        EXPECT_EQ(rest.substr(0, c.expect.size()), c.expect) << c.body;
    }
}

// The indent text of a level held in a 256-byte buffer: level 255 fills
// it, and deeper levels indent as 255.
TEST(Forces, IndentAtItsBufferLimit)
{
    EXPECT_EQ(std::string(forces_indent(255, false)), std::string(255, ' '));
    EXPECT_EQ(std::string(forces_indent(256, false)), std::string(255, ' '));
    EXPECT_EQ(std::string(forces_indent(255, true)), "\n" + std::string(254, ' '));
    EXPECT_EQ(std::string(forces_indent(256, true)), "\n" + std::string(254, ' '));
    EXPECT_EQ(std::string(forces_indent(-1, false)), "");
    EXPECT_EQ(std::string(forces_indent(0, true)), "\n");
}

TEST(Forces, ShortCaptures)
{
    // Every cut of a Config with a key, key info, full and sparse data ends
    // in a marker (the SCTP printer's for cuts inside the first bytes), but
    // for the last ILV's value, whose dump stops at the capture.
    std::vector<uint8_t> m = message(3, selector(tlv(1, tlv(0x110, "0001 0001 00000005 00000009 0112 0008 0a0b0c0d " +
                                                                      tlv(0x111, "00000009 " + tlv(0x112, "01020304")))) +
                                                 tlv(1, tlv(0x110, "0000 0001 00000005 " + tlv(0x113, "00000001 0000000c 0a0b0c0d")))));
    for (int verbose : {0, 1, 3})
        for (size_t n = 1; n < m.size() - 4; n++)
            EXPECT_NE(forces(m, verbose, n).find("[|"), std::string::npos) << n << " -v" << verbose;
}
