// The PPP control protocols with PAP and CHAP. Fixtures marked (scapy) come
// from vectors/make_ppp_vectors.py.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "quillon_printers_link/ppp_support.h"

using namespace pppt;

namespace {

// (scapy) fixtures
const char LCP_CONF[] =
    "ff03c02101070024010405d40206000000000305c223050408c0250000000a0506123456780d0306";
const char LCP_ECHO[] = "ff03c0210903000adeadbeef6869";
const char LCP_TERM[] = "ff03c02105040007627965";
const char LCP_CODE_REJ[] = "ff03c0210705000820010004";
const char LCP_PROT_REJ[] = "ff03c0210806000a805701020004";
const char IPCP[] = "ff0380210101001603060a00000181060a00003584060a000036";
const char PAP_REQ[] = "ff03c0230102001105616c69636506736563726574";
const char PAP_ACK[] = "ff03c0230202000c0777656c636f6d65";
const char CHAP_CHAL[] = "ff03c2230109000c0401020304737276";
const char CHAP_RESP[] = "ff03c2230209001a10000102030405060708090a0b0c0d0e0f616c696365";

// By hand
const char IP6CP[] = "ff038057010100 0e 010a 021122fffe334455";
const char CCP[] = "ff0380fd01020014 15032f 1a047800 1804a503 1105000103";
const char BACP[] = "ff03c02b0103000a 0106 11223344";
const char VENDOR_EXT[] = "ff03c0210001000b 01020304 00000c";
const char IDENT[] = "ff03c0210c05000e aabbccdd 68656c6c6f01";
const char TIME_REM[] = "ff03c0210d06000c 01020304 0000003c";

} // namespace

TEST(PppControl, MessagesFromScapy)
{
    struct {
        const char *hex;
        int e, v;
        std::string expect;
    } cases[] = {
        {LCP_CONF, 0, 0, "LCP, Conf-Request (0x01), id 7, length 38"},
        {LCP_CONF, 0, 1,
         "LCP, Conf-Request (0x01), id 7, length 38\n\tencoded length 36 (=Option(s) length 32)"
         "\n\t  MRU Option (0x01), length 4: 1492"
         "\n\t  ACCM Option (0x02), length 6: 0x00000000"
         "\n\t  Auth-Prot Option (0x03), length 5: CHAP, MD5"
         "\n\t  Qual-Prot Option (0x04), length 8: LQR"
         "\n\t  Magic-Num Option (0x05), length 6: 0x12345678"
         "\n\t  Call-Back Option (0x0d), length 3: Callback Operation CBCP (6)"},
        {LCP_CONF, 1, 2,
         "LCP (0xc021), length 40: LCP, Conf-Request (0x01), id 7, length 38"
         "\n\tencoded length 36 (=Option(s) length 32)"
         "\n\t0x0000:  c021 0107 0024"
         "\n\t  MRU Option (0x01), length 4: 1492\n\t    0x0000:  05d4"
         "\n\t  ACCM Option (0x02), length 6: 0x00000000\n\t    0x0000:  0000 0000"
         "\n\t  Auth-Prot Option (0x03), length 5: CHAP, MD5\n\t    0x0000:  c223 05"
         "\n\t  Qual-Prot Option (0x04), length 8: LQR\n\t    0x0000:  c025 0000 000a"
         "\n\t  Magic-Num Option (0x05), length 6: 0x12345678\n\t    0x0000:  1234 5678"
         "\n\t  Call-Back Option (0x0d), length 3: Callback Operation CBCP (6)\n\t    0x0000:  06"},
        {LCP_ECHO, 0, 1,
         "LCP, Echo-Request (0x09), id 3, length 12\n\tencoded length 10 (=Option(s) length 6)"
         "\n\t  Magic-Num 0xdeadbeef\n\t  -----trailing data-----\n\t  0x0000:  6869"},
        {LCP_TERM, 0, 1,
         "LCP, Term-Request (0x05), id 4, length 9\n\tencoded length 7 (=Option(s) length 3)"},
        {LCP_CODE_REJ, 0, 1,
         "LCP, Code-Reject (0x07), id 5, length 10\n\tencoded length 8 (=Option(s) length 4)"},
        // The rejected packet is what follows the protocol: len - 6 bytes.
        {LCP_PROT_REJ, 0, 1,
         "LCP, Prot-Reject (0x08), id 6, length 12\n\tencoded length 10 (=Option(s) length 6)"
         "\n\t  Rejected IP6CP Protocol (0x8057)\n\t  Rejected Packet\n\t    0x0000:  0102 0004"},
        {IPCP, 0, 1,
         "IPCP, Conf-Request (0x01), id 1, length 24\n\tencoded length 22 (=Option(s) length 18)"
         "\n\t  IP-Addr Option (0x03), length 6: 10.0.0.1"
         "\n\t  Pri-DNS Option (0x81), length 6: 10.0.0.53"
         "\n\t  Sec-NBNS Option (0x84), length 6: 10.0.0.54"},
        // The second string of a request is its password, shown as sent.
        {PAP_REQ, 0, 0, "PAP, Auth-Req (0x01), id 2, Peer alice, Name secret"},
        {PAP_ACK, 1, 0, "PAP (0xc023), length 16: PAP, Auth-ACK (0x02), id 2, Msg welcome"},
        {CHAP_CHAL, 0, 0, "CHAP, Challenge (0x01), id 9, Value 01020304, Name srv"},
        {CHAP_RESP, 0, 0,
         "CHAP, Response (0x02), id 9, Value 000102030405060708090a0b0c0d0e0f, Name alice"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ppp(c.hex, c.e, c.v), c.expect) << c.hex;
}

TEST(PppControl, MessagesByHand)
{
    struct {
        const char *hex;
        int v;
        std::string expect;
    } cases[] = {
        {IP6CP, 1,
         "IP6CP, Conf-Request (0x01), id 1, length 16\n\tencoded length 14 (=Option(s) length 10)"
         "\n\t  Interface-ID Option (0x01), length 10: 0211:22ff:fe33:4455"},
        {CCP, 1,
         "CCP, Conf-Request (0x01), id 2, length 22\n\tencoded length 20 (=Option(s) length 16)"
         "\n\t  BSD-Comp Option (0x15), length 3: Version: 1, Dictionary Bits: 15"
         "\n\t  Deflate Option (0x1a), length 4: Window: 7K, Method: zlib (0x8), MBZ: 0, CHK: 0"
         "\n\t  MVRCA Option (0x18), length 4: Features: 2, PxP: Enabled, History: 5, #CTX-ID: 3"
         "\n\t  Stac-LZS Option (0x11), length 5\n\t    0x0000:  0001 03"},
        {BACP, 2,
         "BACP, Conf-Request (0x01), id 3, length 12\n\tencoded length 10 (=Option(s) length 6)"
         "\n\t0x0000:  c02b 0103 000a"
         "\n\t  Favored-Peer Option (0x01), length 6: Magic-Num 0x11223344\n\t    0x0000:  1122 3344"},
        {VENDOR_EXT, 1,
         "LCP, Vendor-Extension (0x00), id 1, length 13\n\tencoded length 11 (=Option(s) length 7)"
         "\n\t  Magic-Num 0x01020304 Vendor: Cisco (12)"},
        {IDENT, 1,
         "LCP, Ident (0x0c), id 5, length 16\n\tencoded length 14 (=Option(s) length 10)"
         "\n\t  Magic-Num 0xaabbccdd\n\t  Message\n\t    hello^A"},
        {TIME_REM, 1,
         "LCP, Time-Rem (0x0d), id 6, length 14\n\tencoded length 12 (=Option(s) length 8)"
         "\n\t  Magic-Num 0x01020304, Seconds-Remaining 60s"},
        // Codes above Time-Rem are dumped at -v.
        {"ff0380fd0e010006aabb", 1,
         "CCP, Reset-Req (0x0e), id 1, length 8\n\tencoded length 6 (=Option(s) length 2)"
         "\n\t  0x0000:  80fd 0e01 0006 aabb"},
        // The IP header compression option with its sub-options.
        {"ff038021 0101 0016 0212 0061 000f 0010 0011 0012 0013 0102 0202", 2,
         "IPCP, Conf-Request (0x01), id 1, length 24\n\tencoded length 22 (=Option(s) length 18)"
         "\n\t0x0000:  8021 0101 0016"
         "\n\t  IP-Comp Option (0x02), length 18: IP Header Compression (0x61):"
         "\n\t    TCP Space 15, non-TCP Space 16, maxPeriod 17, maxTime 18, maxHdr 19"
         "\n\t      Suboptions, length 4"
         "\n\t\tRTP-Compression Suboption #1, length 2"
         "\n\t\tEnhanced RTP-Compression Suboption #2, length 2"
         "\n\t    0x0000:  0061 000f 0010 0011 0012 0013 0102 0202"},
        {"ff038021 0101 000e 010a 0a000001 0a000002", 1,
         "IPCP, Conf-Request (0x01), id 1, length 16\n\tencoded length 14 (=Option(s) length 10)"
         "\n\t  IP-Addrs Option (0x01), length 10: src 10.0.0.1, dst 10.0.0.2"},
        // OSICP has no option printer.
        {"ff038023 0101 0008 0104 05dc", 1,
         "OSICP, Conf-Request (0x01), id 1, length 10\n\tencoded length 8 (=Option(s) length 4)"},
        {"ff03c021 01", 0, "LCP, [|LCP]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ppp(c.hex, 0, c.v), c.expect) << c.hex;
}

// Option lengths that let the walk go on or stop it, and packet length
// fields above and below the frame.
TEST(PppControl, OptionLengthsAndPacketLength)
{
    const std::string head = "LCP, Conf-Request (0x01), id 1, length ";
    struct {
        const char *hex;
        std::string expect;
    } cases[] = {
        // ACCM of length 5: complaint, the walk goes on.
        {"ff03c021 0101 000d 0205 000000 0104 05dc",
         head + "15\n\tencoded length 13 (=Option(s) length 9)"
                "\n\t  ACCM Option (0x02), length 5 (length bogus, should be = 6)"
                "\n\t  MRU Option (0x01), length 4: 1500"},
        // Magic-Num of length 5: complaint, the walk stops.
        {"ff03c021 0101 000d 0505 000000 0104 05dc",
         head + "15\n\tencoded length 13 (=Option(s) length 9)"
                "\n\t  Magic-Num Option (0x05), length 5 (length bogus, should be = 6)"},
        // An unknown type above 30: its line, the walk goes on.
        {"ff03c021 0101 000a 3002 0104 05dc",
         head + "12\n\tencoded length 10 (=Option(s) length 6)"
                "\n\tunknown LCP option 0x30\n\t  MRU Option (0x01), length 4: 1500"},
        // The last type with a name, and the first past the names.
        {"ff03c021 0101 000a 1e02 0104 05dc",
         head + "12\n\tencoded length 10 (=Option(s) length 6)"
                "\n\t  PPP-Muxing Option (0x1e), length 2\n\t  MRU Option (0x01), length 4: 1500"},
        {"ff03c021 0101 000a 1f02 0104 05dc",
         head + "12\n\tencoded length 10 (=Option(s) length 6)"
                "\n\tunknown LCP option 0x1f\n\t  MRU Option (0x01), length 4: 1500"},
        // A length below the header stops the walk.
        {"ff03c021 0101 000a 0101 0104 05dc",
         head + "12\n\tencoded length 10 (=Option(s) length 6)"
                "\n\t  MRU Option (0x01), length 1 (length bogus, should be >= 2)"},
        // An option longer than the packet ends the walk without output.
        {"ff03c021 0101 000a 0104 05dc 0109",
         head + "12\n\tencoded length 10 (=Option(s) length 6)\n\t  MRU Option (0x01), length 4: 1500"},
        // CHAP named in a 4-byte option: no algorithm byte to name.
        {"ff03c021 0101 0008 0304 c223",
         head + "10\n\tencoded length 8 (=Option(s) length 4)\n\t  Auth-Prot Option (0x03), length 4: CHAP"},
        // An unnamed authentication protocol dumps the option.
        {"ff03c021 0101 0008 0304 1234",
         head + "10\n\tencoded length 8 (=Option(s) length 4)"
                "\n\t  Auth-Prot Option (0x03), length 4: Unknown Auth Proto (0x1234)\n\t0x0000:  0304 1234"},
        // End-Disc classes.
        {"ff03c021 0101 000b 1307 02 0a000001",
         head + "13\n\tencoded length 11 (=Option(s) length 7)\n\t  End-Disc Option (0x13), length 7: IPv4 10.0.0.1"},
        {"ff03c021 0101 000d 1309 03 001122334455",
         head + "15\n\tencoded length 13 (=Option(s) length 9)"
                "\n\t  End-Disc Option (0x13), length 9: MAC 00:11:22:33:44:55"},
        {"ff03c021 0101 000a 1306 02 0a0000",
         head + "12\n\tencoded length 10 (=Option(s) length 6)"
                "\n\t  End-Disc Option (0x13), length 6 (length bogus, should be = 7)"},
        {"ff03c021 0101 0008 0002 0702",
         head + "10\n\tencoded length 8 (=Option(s) length 4)"
                "\n\t  Vend-Ext Option (0x00), length 2 (length bogus, should be >= 6)"
                "\n\t  PFC Option (0x07), length 2"},
        // The length field ends the packet before the frame does: the bytes
        // after it (here looking like an option) are not shown.
        {"ff03c021 0101 0008 0104 05dc 0206 00000000",
         head + "16\n\tencoded length 8 (=Option(s) length 4)\n\t  MRU Option (0x01), length 4: 1500"},
        // ... and a length field past the frame is cut to the frame.
        {"ff03c021 0101 0040 0104 05dc",
         head + "10\n\tencoded length 64 (=Option(s) length 60)\n\t  MRU Option (0x01), length 4: 1500"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ppp(c.hex, 0, 1), c.expect) << c.hex;

    // Each option's shortest value, and one byte shorter (its value is not
    // read from the option after it). LCP, then CCP.
    auto lcp = [](const std::string &options) {
        std::vector<uint8_t> o = hex_bytes(options.c_str());
        char len[8];
        snprintf(len, sizeof len, "%04x", (unsigned)(o.size() + 4));
        return std::string("ff03c021 0101 ") + len + options;
    };
    auto ccp = [](const std::string &options) {
        std::vector<uint8_t> o = hex_bytes(options.c_str());
        char len[8];
        snprintf(len, sizeof len, "%04x", (unsigned)(o.size() + 4));
        return std::string("ff0380fd 0101 ") + len + options;
    };
    // What follows the encoded length line.
    auto options_text = [](const std::string &text) {
        size_t at = text.find("\n\t  ");
        return at == std::string::npos ? std::string() : text.substr(at);
    };
    const std::string mru = "\n\t  MRU Option (0x01), length 4: 1500";
    const std::string bsd = "\n\t  BSD-Comp Option (0x15), length 3: Version: 1, Dictionary Bits: 15";
    struct {
        bool ccp;
        const char *option;
        std::string expect; // then the option after it, when the walk goes on
    } shortest[] = {
        {false, "0006 00000c01", "\n\t  Vend-Ext Option (0x00), length 6: Vendor: Cisco (12)" + mru},
        {false, "0005 00000c", "\n\t  Vend-Ext Option (0x00), length 5 (length bogus, should be >= 6)" + mru},
        {false, "0304 c023", "\n\t  Auth-Prot Option (0x03), length 4: PAP" + mru},
        {false, "0303 c0", "\n\t  Auth-Prot Option (0x03), length 3 (length bogus, should be >= 4)" + mru},
        {false, "0404 c025", "\n\t  Qual-Prot Option (0x04), length 4: LQR" + mru},
        {false, "0403 c0", "\n\t  Qual-Prot Option (0x04), length 3 (length bogus, should be >= 4)"},
        {false, "0d03 00", "\n\t  Call-Back Option (0x0d), length 3: Callback Operation UserAuth (0)" + mru},
        {false, "0d02", "\n\t  Call-Back Option (0x0d), length 2 (length bogus, should be >= 3)"},
        {false, "1303 00", "\n\t  End-Disc Option (0x13), length 3: Null" + mru},
        {false, "1302", "\n\t  End-Disc Option (0x13), length 2 (length bogus, should be >= 3)"},
        {true, "1503 2f", bsd + bsd},
        {true, "1502", "\n\t  BSD-Comp Option (0x15), length 2 (length bogus, should be >= 3)" + bsd},
        {true, "1804 0000", "\n\t  MVRCA Option (0x18), length 4: Features: 0, PxP: Disabled, History: 0, #CTX-ID: 0" + bsd},
        {true, "1803 00", "\n\t  MVRCA Option (0x18), length 3 (length bogus, should be >= 4)" + bsd},
        {true, "1a04 7800", "\n\t  Deflate Option (0x1a), length 4: Window: 7K, Method: zlib (0x8), MBZ: 0, CHK: 0" + bsd},
        {true, "1a03 78", "\n\t  Deflate Option (0x1a), length 3 (length bogus, should be >= 4)" + bsd},
    };
    for (const auto &c : shortest) {
        std::string hex = c.ccp ? ccp(std::string(c.option) + " 1503 2f") : lcp(std::string(c.option) + " 0104 05dc");
        EXPECT_EQ(options_text(ppp(hex.c_str(), 0, 1)), c.expect) << c.option;
    }

    // IPCP's ROHC compression option: its 14 fixed bytes, and one short
    // (the next option's bytes are not read as its fields).
    const std::string ipcp = "IPCP, Conf-Request (0x01), id 1, length ";
    struct {
        const char *hex;
        std::string expect;
    } ipcp_cases[] = {
        {"ff038021 0101 0018 020e 0061 0001 0002 0003 0004 0005 0306 0a000001",
         ipcp + "26\n\tencoded length 24 (=Option(s) length 20)"
                "\n\t  IP-Comp Option (0x02), length 14: IP Header Compression (0x61):"
                "\n\t    TCP Space 1, non-TCP Space 2, maxPeriod 3, maxTime 4, maxHdr 5"
                "\n\t  IP-Addr Option (0x03), length 6: 10.0.0.1"},
        {"ff038021 0101 0017 020d 0061 0001 0002 0003 0004 00 0306 0a000001",
         ipcp + "25\n\tencoded length 23 (=Option(s) length 19)"
                "\n\t  IP-Comp Option (0x02), length 13: IP Header Compression (0x61): (length bogus, should be >= 14)"},
    };
    for (const auto &c : ipcp_cases)
        EXPECT_EQ(ppp(c.hex, 0, 1), c.expect) << c.hex;

    struct {
        const char *hex;
        std::string expect;
    } packets[] = {
        // Echo whose length field stops before bytes that follow the frame.
        {"ff03c021 0901 000a deadbeef 6869 0000",
         "LCP, Echo-Request (0x09), id 1, length 14\n\tencoded length 10 (=Option(s) length 6)"
         "\n\t  Magic-Num 0xdeadbeef\n\t  -----trailing data-----\n\t  0x0000:  6869"},
        // Each packet's fixed data at the length field's end and one byte
        // past it (bytes follow in the frame, never read as the data).
        {"ff03c021 0901 0008 deadbeef 6869",
         "LCP, Echo-Request (0x09), id 1, length 12\n\tencoded length 8 (=Option(s) length 4)\n\t  Magic-Num 0xdeadbeef"},
        {"ff03c021 0901 0007 deadbeef 6869",
         "LCP, Echo-Request (0x09), id 1, length 12\n\tencoded length 7 (=Option(s) length 3)"},
        {"ff03c021 0901 0009 deadbeef 6869",
         "LCP, Echo-Request (0x09), id 1, length 12\n\tencoded length 9 (=Option(s) length 5)\n\t  Magic-Num 0xdeadbeef\n\t  -----trailing data-----\n\t  0x0000:  68"},
        {"ff03c021 0c01 0008 aabbccdd 6869",
         "LCP, Ident (0x0c), id 1, length 12\n\tencoded length 8 (=Option(s) length 4)\n\t  Magic-Num 0xaabbccdd"},
        {"ff03c021 0c01 0007 aabbccdd 6869",
         "LCP, Ident (0x0c), id 1, length 12\n\tencoded length 7 (=Option(s) length 3)"},
        {"ff03c021 0d01 000c 01020304 0000003c 6869",
         "LCP, Time-Rem (0x0d), id 1, length 16\n\tencoded length 12 (=Option(s) length 8)"
         "\n\t  Magic-Num 0x01020304, Seconds-Remaining 60s"},
        {"ff03c021 0d01 000b 01020304 0000003c 6869",
         "LCP, Time-Rem (0x0d), id 1, length 16\n\tencoded length 11 (=Option(s) length 7)"},
        {"ff03c021 0801 0006 8057 0102",
         "LCP, Prot-Reject (0x08), id 1, length 10\n\tencoded length 6 (=Option(s) length 2)"
         "\n\t  Rejected IP6CP Protocol (0x8057)"},
        {"ff03c021 0801 0005 8057 0102",
         "LCP, Prot-Reject (0x08), id 1, length 10\n\tencoded length 5 (=Option(s) length 1)"},
        {"ff03c021 0801 0007 8057 0102",
         "LCP, Prot-Reject (0x08), id 1, length 10\n\tencoded length 7 (=Option(s) length 3)"
         "\n\t  Rejected IP6CP Protocol (0x8057)\n\t  Rejected Packet\n\t    0x0000:  01"},
        {"ff03c021 0001 000b 01020304 00000c 6869",
         "LCP, Vendor-Extension (0x00), id 1, length 15\n\tencoded length 11 (=Option(s) length 7)"
         "\n\t  Magic-Num 0x01020304 Vendor: Cisco (12)"},
        {"ff03c021 0001 000a 01020304 00000c 6869",
         "LCP, Vendor-Extension (0x00), id 1, length 15\n\tencoded length 10 (=Option(s) length 6)"},
        // A length field below the header: the data show nothing.
        {"ff03c021 0901 0003 deadbeef 6869",
         "LCP, Echo-Request (0x09), id 1, length 12\n\tencoded length 3 (=Option(s) length 4294967295)"},
        {"ff03c021 0806 0006 8057 0102",
         "LCP, Prot-Reject (0x08), id 6, length 10\n\tencoded length 6 (=Option(s) length 2)"
         "\n\t  Rejected IP6CP Protocol (0x8057)"},
        {"ff03c021 0c05 000a aabbccdd 6869 7a7a",
         "LCP, Ident (0x0c), id 5, length 14\n\tencoded length 10 (=Option(s) length 6)"
         "\n\t  Magic-Num 0xaabbccdd\n\t  Message\n\t    hi"},
        // CHAP name and message end at the length field; below the header
        // nothing of them is printed.
        {"ff03c223 0109 000b 0401020304 7372767878",
         "CHAP, Challenge (0x01), id 9, Value 01020304, Name sr"},
        {"ff03c223 0109 0009 0401020304 737276",
         "CHAP, Challenge (0x01), id 9, Value 01020304, Name "},
        {"ff03c223 0109 0008 0401020304 737276", "CHAP, Challenge (0x01), id 9"},
        {"ff03c223 0309 0006 6f6b 7878", "CHAP, Success (0x03), id 9, Msg ok"},
        {"ff03c223 0409 0002 6f6b", "CHAP, Fail (0x04), id 9, Msg "},
        {"ff03c223 01", "[|chap 0x01]"},
        // PAP length checks.
        {"ff03c023 0202 0020 0161", "PAP, Auth-ACK (0x02), id 2, length 32 > packet size"},
        {"ff03c023 0202 0003 0161", "PAP, Auth-ACK (0x02), id 2, length 3 < PAP header length"},
        {"ff03c023 0202 0004 0161", "PAP, Auth-ACK (0x02), id 2[|pap]"},
        {"ff03c023 01", "[|pap 0x01]"},
        // The password of a request: every byte shown, a byte outside the
        // printable range as its number; a password beyond the length is
        // not printed.
        {"ff03c023 0102 000c 0161 05 70017fff77",
         "PAP, Auth-Req (0x01), id 2, Peer a, Name p\\0x01\\0x7f\\0xffw"},
        {"ff03c023 0102 000b 0161 05 70717273 74", "PAP, Auth-Req (0x01), id 2, Peer a"},
    };
    for (const auto &c : packets)
        EXPECT_EQ(ppp(c.hex, 0, 1), c.expect) << c.hex;
    // A password cut by the capture ends in the truncation mark.
    EXPECT_EQ(print_packet(PPP, hex_bytes(PAP_REQ), opts().v(), 18),
              "PAP, Auth-Req (0x01), id 2, Peer alice, Name sec[|pap]\n");
}
