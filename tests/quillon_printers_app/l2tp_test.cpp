// L2TP: header flags and fields, data messages carrying PPP, control
// messages with each AVP value kind, hidden and vendor AVPs, short values,
// bad AVP lengths, length errors and short captures.
#include <gtest/gtest.h>

#include "printer_support/packet.h"

namespace {

const int RAW = 12;
const std::string A = "IP 10.0.0.1.1701 > 10.0.0.2.1701: ";

// An IPv4/UDP datagram 1701 > 1701 holding `l2tp`.
std::vector<uint8_t> udp(const std::string &l2tp)
{
    auto b = hex_bytes(l2tp.c_str());
    auto p = hex_bytes("45000000 0001 0000 4011 0000 0a000001 0a000002 06a5 06a5 0000 0000");
    p[3] = (uint8_t)(28 + b.size());
    p[2] = (uint8_t)((28 + b.size()) >> 8);
    p[24] = (uint8_t)((8 + b.size()) >> 8);
    p[25] = (uint8_t)(8 + b.size());
    p.insert(p.end(), b.begin(), b.end());
    return p;
}

// A control message (T, L, S; tunnel 5, session 6, Ns 1, Nr 2) of `avps`.
std::string control(const std::string &avps)
{
    size_t len = 12 + hex_bytes(avps.c_str()).size();
    char head[64];
    snprintf(head, sizeof head, "c802 %04zx 0005 0006 0001 0002 ", len);
    return head + avps;
}

std::string print(const std::vector<uint8_t> &f, size_t caplen = 0)
{
    packet_options o;
    return print_packet(RAW, f, o, caplen != 0 ? caplen : f.size());
}

} // namespace

TEST(L2tp, Headers)
{
    struct {
        std::string l2tp;
        std::string expect;
    } cases[] = {
        // Data with L and S: the PPP frame between braces.
        {"4802 0018 0005 0006 0001 0002 ff03c021 09010008 01020304",
         " l2tp:[LS](5/6)Ns=1,Nr=2 {LCP, Echo-Request (0x09), id 1, length 10}"},
        // No optional fields; an offset and its padding; the priority bit.
        {"0002 0005 0006 ff03c021 09010008 01020304",
         " l2tp:[](5/6) {LCP, Echo-Request (0x09), id 1, length 10}"},
        {"0302 0005 0006 0002 aaaa ff03c021 09010008 01020304",
         " l2tp:[OP](5/6) {LCP, Echo-Request (0x09), id 1, length 10}"},
        // Control messages: a zero-length body, one without a length.
        {"c802 000c 0005 0006 0001 0002", " l2tp:[TLS](5/6)Ns=1,Nr=2 ZLB"},
        {"8802 0005 0006 0001 0002", " l2tp:[TS](5/6)Ns=1,Nr=2 No length"},
        // Lengths that do not fit.
        {"c802 0040 0005 0006 0001 0002", " l2tp:[TLS](5/6)Ns=1,Nr=2 Length 64 larger than packet"},
        {"c802 000a 0005 0006 0001 0002", " l2tp:[TLS](5/6)Ns=1,Nr=2 Length 10 smaller than header length"},
        {"0202 0005 0006 0010", " l2tp:[O](5/6) Length 8 smaller than header length"},
        // Other versions.
        {"0001 0005 0006", " l2f:"},
        {"0003 0005 0006", " Unknown Version, neither L2F(1) nor L2TP(2)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(print(udp(c.l2tp)), A + c.expect + "\n") << c.l2tp;

    // Short captures: the marker after what was printed.
    std::vector<uint8_t> f = udp("c802 000c 0005 0006 0001 0002");
    EXPECT_EQ(print(f, 28 + 1), A + " [|l2tp]\n");
    EXPECT_EQ(print(f, 28 + 3), A + " l2tp:[TLS] [|l2tp]\n");
    EXPECT_EQ(print(f, 28 + 7), A + " l2tp:[TLS](5/ [|l2tp]\n");
    EXPECT_EQ(print(f, 28 + 11), A + " l2tp:[TLS](5/6)Ns=1, [|l2tp]\n");
}

TEST(L2tp, AvpValues)
{
    struct {
        const char *avp;
        std::string expect;
    } cases[] = {
        {"8008 0000 0000 0001", "*MSGTYPE(SCCRQ)"},
        {"8008 0000 0000 0063", "*MSGTYPE(MSGTYPE-#99)"},
        {"800d 0000 0001 0002 0006 627965", "*RESULT_CODE(2/6 bye)"},
        {"8008 0000 0001 0001", "*RESULT_CODE(1)"},
        {"8009 0000 0001 0002 01", "*RESULT_CODE(2 AVP too short)"},
        {"800a 0000 0001 0002 0006", "*RESULT_CODE(2/6)"},
        {"8008 0000 0002 0100", "*PROTO_VER(1.0)"},
        {"800a 0000 0003 00000003", "*FRAMING_CAP(AS)"},
        {"800a 0000 0004 00000003", "*BEARER_CAP(AD)"},
        {"000e 0000 0005 0102030405060708", "TIE_BREAKER(0102030405060708)"},
        {"0008 0000 0006 0680", "FIRM_VER(1664)"},
        {"800b 0000 0007 6c61633031", "*HOST_NAME(lac01)"},
        // Packet text is printed with escapes.
        {"0009 0000 0008 711b78", "VENDOR_NAME(q^[x)"},
        {"800a 0000 000b a1b2c3d4", "*CHALLENGE(a1b2c3d4)"},
        {"000b 0000 000c 0010 02 6162", "Q931_CC(16, 02 ab)"},
        {"0009 0000 000c 0010 02", "Q931_CC(16, 02)"},
        {"000a 0000 000c 0010 02 61", "Q931_CC(16, 02 a)"},
        {"0016 0000 000d 000102030405060708090a0b0c0d0e0f", "CHALLENGE_RESP(000102030405060708090a0b0c0d0e0f)"},
        {"000a 0000 000f 00010000", "CALL_SER_NUM(65536)"},
        {"000a 0000 0012 00000001", "BEARER_TYPE(D)"},
        {"000a 0000 0013 00000002", "FRAMING_TYPE(A)"},
        {"0008 0000 0014 0000", "PACKET_PROC_DELAY(obsolete)"},
        {"0008 0000 001d 0002", "PROXY_AUTH_TYPE(CHAP)"},
        {"0008 0000 001d 0009", "PROXY_AUTH_TYPE(AuthType-#9)"},
        {"0007 0000 001d 01", "PROXY_AUTH_TYPE(AVP too short)"},
        {"0008 0000 0020 0107", "PROXY_AUTH_ID(7)"},
        {"0020 0000 0022 0000 00000001 00000002 00000003 00000004 00000005 00000006",
         "CALL_ERRORS(CRCErr=1 FrameErr=2 HardOver=3 BufOver=4 Timeout=5 AlignErr=6 )"},
        {"0010 0000 0022 0000 00000001 00000002", "CALL_ERRORS(CRCErr=1 FrameErr=2 AVP too short)"},
        {"0007 0000 0022 00", "CALL_ERRORS(AVP too short)"},
        {"0010 0000 0023 0000 ffffffff 0000000a", "ACCM(send=ffffffff recv=0000000a )"},
        {"000c 0000 0023 0000 ffffffff", "ACCM(send=ffffffff AVP too short)"},
        {"000f 0000 0023 0000 ffffffff 000000", "ACCM(send=ffffffff AVP too short)"},
        {"8006 0000 0027", "*SEQ_REQUIRED()"},
        {"0008 0000 0028 0102", "AVP-#40()"},
        {"0008 0000 002f 0102", "AVP-#47()"},
        // A disconnect cause of exactly 5 bytes has no message.
        {"000b 0000 002e 0001 c021 01", "PPP_DISCON_CC(0001, c021 at peer)"},
        {"000d 0000 002e 0001 c021 07 6f6b", "PPP_DISCON_CC(0001, c021 Direction-#7 ok)"},
        {"000a 0000 002e 0001 c021", "PPP_DISCON_CC(AVP too short)"},
        {"000c 0000 002e 0001 c021 07 6f", "PPP_DISCON_CC(0001, c021 Direction-#7 o)"},
        // Hidden values are not decoded; other vendors' values are bytes.
        {"c00a 0000 0009 01020304", "*?ASSND_TUN_ID(\?\?\?)"},
        {"400a 0137 0001 deadbeef", "?VENDOR0137:ATTR0001(deadbeef)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(print(udp(control(c.avp))), A + " l2tp:[TLS](5/6)Ns=1,Nr=2 " + c.expect + "\n") << c.avp;

    // Several AVPs in one message.
    EXPECT_EQ(print(udp(control("8008 0000 0000 0001 8008 0000 0002 0100 8008 0000 0009 0005"))),
              A + " l2tp:[TLS](5/6)Ns=1,Nr=2 *MSGTYPE(SCCRQ) *PROTO_VER(1.0) *ASSND_TUN_ID(5)\n");
}

TEST(L2tp, BadAvps)
{
    std::string h = A + " l2tp:[TLS](5/6)Ns=1,Nr=2 ";
    // A length below the header, past the message, or not captured: the
    // walk ends.
    EXPECT_EQ(print(udp(control("8008 0000 0000 0001 0004 0000 0000 0000"))), h + "*MSGTYPE(SCCRQ) |...\n");
    EXPECT_EQ(print(udp(control("8008 0000 0000 0001 0005 0000 0000 0000"))), h + "*MSGTYPE(SCCRQ) |...\n");
    // An AVP one byte longer than the message's length field (the byte
    // after it is in the datagram).
    std::vector<uint8_t> past = udp(control("8008 0000 0000 0001 8009 0000 0000 0000 07"));
    past[28 + 3] -= 1;
    EXPECT_EQ(print(past), h + "*MSGTYPE(SCCRQ) |...\n");
    EXPECT_EQ(print(udp(control("8008 0000 0000 0001 8008 0000 0000 0001"))),
              h + "*MSGTYPE(SCCRQ) *MSGTYPE(SCCRQ)\n");
    EXPECT_EQ(print(udp(control("8010 0000 0000 0001"))), h + "|...\n");
    std::vector<uint8_t> f = udp(control("8008 0000 0000 0001 800b 0000 0007 6c61633031"));
    EXPECT_EQ(print(f, f.size() - 1), h + "*MSGTYPE(SCCRQ) |...\n");
    EXPECT_EQ(print(udp(control("80"))), h + "|...\n");
}

TEST(L2tp, EveryCutOfAControlMessage)
{
    std::vector<uint8_t> f = udp(control("8008 0000 0000 0001 800d 0000 0001 0002 0006 627965 "
                                         "0020 0000 0022 0000 00000001 00000002 00000003 00000004 "
                                         "00000005 00000006 000b 0000 002e 0001 c021 01"));
    packet_options o;
    std::vector<std::string> lines = truncation_sweep(RAW, f, o);
    for (size_t n = 28 + 1; n < f.size(); n++) {
        const std::string &s = lines[n];
        EXPECT_TRUE(s.find("[|l2tp]") != std::string::npos || s.find("|...") != std::string::npos)
            << n << " " << s;
    }
    EXPECT_EQ(lines.back(), A + " l2tp:[TLS](5/6)Ns=1,Nr=2 *MSGTYPE(SCCRQ) *RESULT_CODE(2/6 bye) CALL_ERRORS(CRCErr=1 "
                                "FrameErr=2 HardOver=3 BufOver=4 Timeout=5 AlignErr=6 ) PPP_DISCON_CC(0001, c021 at peer)\n");
}
