// ForCES below the top level: operations, path data and its nesting limit.
#include <gtest/gtest.h>

#include "quillon_printers_link/forces_support.h"

using namespace forcest;

namespace {

// The text after the selector's class line, for a message of `type`
// holding one selector of `ops`.
std::string after_selector(int type, const std::string &ops, int verbose)
{
    std::string s = forces(message(type, selector(ops)), verbose);
    const std::string at = "FEObj LFB(Classid 1) instance 1\n";
    size_t i = s.find(at);
    if (i != std::string::npos)
        return s.substr(i + at.size());
    i = s.find("Bytes)");
    return i == std::string::npos ? s : s.substr(i + 6);
}

} // namespace

TEST(Forces, OperationsAndPathData)
{
    const std::string PD_ID5 = "0000 0001 00000005 ";
    struct {
        int type;
        std::string ops;
        std::string expect;
    } cases[] = {
        // Set of path data ID 5 with full data.
        {3, tlv(1, tlv(0x110, PD_ID5 + tlv(0x112, "01020304"))),
         "          Oper TLV  Set(0x1) length 24\n"
         "           PATH-DATA TLV, length 20 (data encapsulated 16 Bytes)\n"
         "            Pathdata: Flags 0x0 ID count 1\n            ID#01: 5\n"
         "              FULLDATA TLV (Length 8 DataLen 4 Bytes)\n               [\n"
         "               0x0000:  0102 0304\n               ]\n\n\n"},
        // A Commit prints its header line only.
        {3, tlv(12, "00000000 00000000"),
         "          Oper TLV  Commit(0xc) length 12\n\n\n"},
        // Codes from 0x8000 are allowed and dumped.
        {3, tlv(0x8001, "01020304 05060708"),
         "          Oper TLV Invalid OPTLV(0x8001) length 12\n          Data[\n"
         "          0x0000:  0102 0304 0506 0708\n          ]\n\n\n"},
        // Too little data for an operation.
        {3, tlv(1, "01020304"),
         "          Oper TLV  Set(0x1) length 8\n\t\tOper TLV  Set(0x1) length 8\n"
         "\t\tTruncated data size 4 minimum required 8\n         Data[\n         0x0000:  0102 0304\n"
         "         ]\n\n\n"},
        // Keys and table ranges together.
        {3, tlv(1, tlv(0x110, "0003 0000 00000000 00000000 00000000")),
         "          Oper TLV  Set(0x1) length 24\n"
         "           PATH-DATA TLV, length 20 (data encapsulated 16 Bytes)\n"
         "            Pathdata: Flags 0x3 ID count 0\n\t\t\tIllegal to have both Table ranges and keys\n\n\n"},
        // A table range and an append.
        {3, tlv(1, tlv(0x110, "0006 0001 00000002 00000000 00000001 0000000a")),
         "          Oper TLV  Set(0x1) length 28\n"
         "           PATH-DATA TLV, length 24 (data encapsulated 20 Bytes)\n"
         "            Pathdata: Flags 0x6 ID count 1\n            TABLE APPEND\n            ID#01: 2\n"
         "            Table range: [1,10]\n\n\n"},
        // IDs that do not fit.
        {3, tlv(1, tlv(0x110, "0000 0003 00000001 00000002")),
         "          Oper TLV  Set(0x1) length 20\n"
         "           PATH-DATA TLV, length 16 (data encapsulated 12 Bytes)\n"
         "            Pathdata: Flags 0x0 ID count 3\n\t\t\ttruncated IDs expected 12B got 8B\n"
         "\t\t\tID Data[0x0000:  0000 0001 0000 0002]\n\n\n"},
        // Results in a Config Response: a named code and a reserved one.
        {19, tlv(3, tlv(0x110, PD_ID5 + tlv(0x114, "ff000000"))),
         "          Oper TLV  SetResp(0x3) length 24\n"
         "           PATH-DATA TLV, length 20 (data encapsulated 16 Bytes)\n"
         "            Pathdata: Flags 0x0 ID count 1\n            ID#01: 5\n"
         "              RESULT TLV (Length 8 DataLen 4 Bytes)\n"
         "                Result: UNSPECIFIED ERROR (code 0xff)\n\n\n"},
        {19, tlv(3, tlv(0x110, PD_ID5 + tlv(0x114, "18000000"))),
         "          Oper TLV  SetResp(0x3) length 24\n"
         "           PATH-DATA TLV, length 20 (data encapsulated 16 Bytes)\n"
         "            Pathdata: Flags 0x0 ID count 1\n            ID#01: 5\n"
         "              RESULT TLV (Length 8 DataLen 4 Bytes)\nillegal reserved result code: 0x18!\n\n\n"},
        // Full data where the operation allows none: reported, still dumped.
        {4, tlv(7, tlv(0x110, PD_ID5 + tlv(0x112, "01020304"))),
         "          Oper TLV  Get(0x7) length 24\n"
         "           PATH-DATA TLV, length 20 (data encapsulated 16 Bytes)\n"
         "            Pathdata: Flags 0x0 ID count 1\n            ID#01: 5\n"
         "              FULLDATA TLV (Length 8 DataLen 4 Bytes)\n"
         "Illegal DATA encoding for type 0x112 programmed 1 got 0 \n               [\n"
         "               0x0000:  0102 0304\n               ]\n\n\n"},
        // A content TLV of 5 bytes is padded to 8 for its printer.
        {3, tlv(1, tlv(0x110, PD_ID5 + tlv(0x112, "0a"))),
         "          Oper TLV  Set(0x1) length 24\n"
         "           PATH-DATA TLV, length 20 (data encapsulated 16 Bytes)\n"
         "            Pathdata: Flags 0x0 ID count 1\n            ID#01: 5\n"
         "              FULLDATA TLV (Length 5 DataLen 1 pad 3 Bytes)\n               [\n"
         "               0x0000:  0a00 0000\n               ]\n\n\n"},
        // Sparse data: one ILV, then one whose length runs past the TLV:
        // what is left is dumped from that ILV's header.
        {3, tlv(1, tlv(0x110, PD_ID5 + tlv(0x113, "00000001 0000000c 0a0b0c0d 00000002 00000040"))),
         "          Oper TLV  Set(0x1) length 40\n"
         "           PATH-DATA TLV, length 36 (data encapsulated 32 Bytes)\n"
         "            Pathdata: Flags 0x0 ID count 1\n            ID#01: 5\n"
         "              SPARSEDATA TLV (Length 24 DataLen 20 Bytes)\n\n               ILV: type 1 length 12\n"
         "\t\t[0x0000:  0a0b 0c0d              [\n              0x0000:  0000 0002 0000 0040\n"
         "              ]\n\n\n"},
        // Key selection: the key, then the KEYINFO content whose TLV after
        // the key ID is the full data itself.
        {3, tlv(1, tlv(0x110, "0001 0001 00000005 00000009 0112 0008 0a0b0c0d " +
                                  tlv(0x111, "00000009 " + tlv(0x112, "01020304")))),
         "          Oper TLV  Set(0x1) length 44\n"
         "           PATH-DATA TLV, length 40 (data encapsulated 36 Bytes)\n"
         "            Pathdata: Flags 0x1 ID count 1\n            ID#01: 5\n"
         "              KEYINFO TLV (Length 16 DataLen 12 Bytes)\n              Keyinfo: Key 0x9\n"
         "               [\n               0x0000:  0102 0304\n               ]\n\n\n"},
        {3, tlv(1, tlv(0x110, "0001 0001 00000005 00000009 0112 0008 0a0b0c0d " +
                                  tlv(0x111, "00000009 " + tlv(0x113, "01020304")))),
         "          Oper TLV  Set(0x1) length 44\n"
         "           PATH-DATA TLV, length 40 (data encapsulated 36 Bytes)\n"
         "            Pathdata: Flags 0x1 ID count 1\n            ID#01: 5\n"
         "              KEYINFO TLV (Length 16 DataLen 12 Bytes)\n              Keyinfo: Key 0x9\n"
         "Error: expecting FULLDATA!\n\n\n"},
        {3, tlv(1, tlv(0x110, "0001 0001 00000005 00000009 0112 0008 0a0b0c0d " +
                                  tlv(0x111, "00000009 0112 0010 01020304"))),
         "          Oper TLV  Set(0x1) length 44\n"
         "           PATH-DATA TLV, length 40 (data encapsulated 36 Bytes)\n"
         "            Pathdata: Flags 0x1 ID count 1\n            ID#01: 5\n"
         "              KEYINFO TLV (Length 16 DataLen 12 Bytes)\n              Keyinfo: Key 0x9\n"
         "xLV too long TLV type 0x112 len 16\n\n\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(after_selector(c.type, c.ops, 3), c.expect) << c.ops;

    // An operation the message does not allow: below -vvv a newline, the
    // INValid text, and the next operation is still walked.
    std::string get_then_set = tlv(7, tlv(0x110, PD_ID5)) + tlv(13, tlv(0x110, PD_ID5));
    std::string s = after_selector(3, get_then_set, 0);
    EXPECT_NE(s.find("\n\t\tINValid oper-TLV type 0x7 length 16 for this ForCES message\n\n\t\tINValid oper-TLV "
                     "type 0xd length 16 for this ForCES message\n"),
              std::string::npos)
        << s;
    s = after_selector(19, tlv(13, tlv(0x110, PD_ID5)), 3);
    EXPECT_NE(s.find("          Oper TLV  RCommit(0xd) length 16\ngenoptlvprint - PATH-DATA TLV TLV type 0x110 len "
                     "12\n           PATH-DATA TLV, length 12 (data length 8 Bytes)\n            Pathdata: Flags 0x0 ID "
                     "count 1\n            ID#01: 5\n"),
              std::string::npos)
        << s;
}

TEST(Forces, PathDataNestedPastTheLimit)
{
    // 40 levels of path data inside one GetResp: the guard of the nested
    // walk ends it with its marker.
    std::string pd = tlv(0x110, "0000 0000");
    for (int i = 0; i < 40; i++)
        pd = tlv(0x110, "0000 0000 " + pd);
    std::string s = after_selector(20, tlv(9, pd), 3);
    EXPECT_NE(s.find("[|nesting too deep]"), std::string::npos) << s.substr(0, 400);
    s = after_selector(20, tlv(9, pd), 0);
    EXPECT_NE(s.find("[|nesting too deep]"), std::string::npos);
}
