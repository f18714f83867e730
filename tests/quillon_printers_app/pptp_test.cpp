// PPTP control messages: one of each type, plain and with -v, the header
// items, short captures, a segment shorter than its message, and text
// fields without a NUL or holding escape bytes.
#include <gtest/gtest.h>

#include "printer_support/packet.h"
#include "quillon_printers_app/vectors/gre_pptp_l2tp_vectors.h"

namespace {

const int RAW = 12;
const size_t HEADERS = 40; // IPv4 and TCP

// The PPTP part of the line: from ": pptp" on.
std::string pptp_text(const std::vector<uint8_t> &f, int verbose, size_t caplen = 0)
{
    packet_options o;
    o.verbose = verbose;
    std::string s = print_packet(RAW, f, o, caplen != 0 ? caplen : f.size());
    size_t at = s.find(": pptp");
    return at == std::string::npos ? s : s.substr(at);
}

} // namespace

TEST(Pptp, EachMessage)
{
    const std::string H = ": pptp CTRL_MSGTYPE=";
    struct {
        const char *frame;
        std::string expect;
    } cases[] = {
        {PPTP_SCCRQ, H + "SCCRQ PROTO_VER(1.0) FRAME_CAP(AS) BEARER_CAP(DA) MAX_CHAN(10) FIRM_REV(2) "
                         "HOSTNAME(client) VENDOR(quillon)"},
        {PPTP_SCCRP, H + "SCCRP PROTO_VER(1.0) RESULT_CODE(1) ERR_CODE(0) FRAME_CAP(A) BEARER_CAP(D) "
                         "MAX_CHAN(65535) FIRM_REV(256) HOSTNAME(server) VENDOR(linux)"},
        {PPTP_STOPCCRQ, H + "StopCCRQ REASON(2)"},
        {PPTP_STOPCCRP, H + "StopCCRP RESULT_CODE(2) ERR_CODE(3)"},
        {PPTP_ECHORQ, H + "ECHORQ ID(16909060)"},
        {PPTP_ECHORP, H + "ECHORP ID(16909060) RESULT_CODE(1) ERR_CODE(0)"},
        {PPTP_OCRQ, H + "OCRQ CALL_ID(7) CALL_SER_NUM(8) MIN_BPS(9600) MAX_BPS(1000000) BEARER_TYPE(Any) "
                        "FRAME_TYPE(E) RECV_WIN(16) PROC_DELAY(1) PHONE_NO_LEN(4) PHONE_NO(5551) SUB_ADDR(sub)"},
        {PPTP_OCRP, H + "OCRP CALL_ID(9) PEER_CALL_ID(7) RESULT_CODE(1) ERR_CODE(0) CAUSE_CODE(0) "
                        "CONN_SPEED(64000) RECV_WIN(16) PROC_DELAY(0) PHY_CHAN_ID(3)"},
        {PPTP_ICRQ, H + "ICRQ CALL_ID(7) CALL_SER_NUM(8) BEARER_TYPE(A) PHY_CHAN_ID(2) DIALED_NO_LEN(3) "
                        "DIALING_NO_LEN(3) DIALED_NO(123) DIALING_NO(456) SUB_ADDR()"},
        {PPTP_ICRP, H + "ICRP CALL_ID(9) PEER_CALL_ID(7) RESULT_CODE(3) ERR_CODE(5) RECV_WIN(8) PROC_DELAY(2)"},
        {PPTP_ICCN, H + "ICCN PEER_CALL_ID(9) CONN_SPEED(64000) RECV_WIN(8) PROC_DELAY(2) FRAME_TYPE(S)"},
        {PPTP_CCRQ, H + "CCRQ CALL_ID(7)"},
        {PPTP_CDN, H + "CDN CALL_ID(7) RESULT_CODE(3) ERR_CODE(0) CAUSE_CODE(16) CALL_STATS(stats)"},
        {PPTP_WEN, H + "WEN PEER_CALL_ID(9) CRC_ERR(1) FRAMING_ERR(2) HARDWARE_OVERRUN(3) BUFFER_OVERRUN(4) "
                       "TIMEOUT_ERR(5) ALIGN_ERR(6)"},
        {PPTP_SLI, H + "SLI PEER_CALL_ID(9) SEND_ACCM(0xffffffff) RECV_ACCM(0x0000000a)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pptp_text(hex_bytes(c.frame), 0), c.expect + "\n");
}

TEST(Pptp, VerboseItems)
{
    const std::string H = ": pptp Length=16 CTRL-MSG Magic-Cookie=1a2b3c4d CTRL_MSGTYPE=";
    struct {
        const char *frame;
        std::string expect;
    } cases[] = {
        {PPTP_STOPCCRQ, H + "StopCCRQ REASON(2:Stop-Protocol)"},
        {PPTP_STOPCCRP, H + "StopCCRP RESULT_CODE(2:General Error) ERR_CODE(3:Bad-Value)"},
        {PPTP_CCRQ, H + "CCRQ CALL_ID(7)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pptp_text(hex_bytes(c.frame), 1), c.expect + "\n");
    // Each message type's own result names.
    EXPECT_NE(pptp_text(hex_bytes(PPTP_SCCRP), 1).find("RESULT_CODE(1:Successful channel establishment) ERR_CODE(0:None)"),
              std::string::npos);
    EXPECT_NE(pptp_text(hex_bytes(PPTP_OCRP), 1).find("RESULT_CODE(1:Connected)"), std::string::npos);
    EXPECT_NE(pptp_text(hex_bytes(PPTP_ICRP), 1).find("RESULT_CODE(3:Do Not Accept) ERR_CODE(5:Bad-Call-ID)"),
              std::string::npos);
    EXPECT_NE(pptp_text(hex_bytes(PPTP_CDN), 1).find("RESULT_CODE(3:Admin Shutdown)"), std::string::npos);
    EXPECT_NE(pptp_text(hex_bytes(PPTP_ECHORP), 1).find("RESULT_CODE(1:OK)"), std::string::npos);

    // Other header values: a management message, a wrong cookie (reported
    // even without -v), an unknown and an undefined control type.
    std::vector<uint8_t> f = hex_bytes(PPTP_CCRQ);
    f[HEADERS + 3] = 2;
    EXPECT_EQ(pptp_text(f, 1), ": pptp Length=16 MGMT-MSG Magic-Cookie=1a2b3c4d CTRL_MSGTYPE=CCRQ CALL_ID(7)\n");
    f[HEADERS + 3] = 9;
    f[HEADERS + 7] = 0x4e;
    EXPECT_EQ(pptp_text(f, 1), ": pptp Length=16 UNKNOWN-MSG-TYPE UNEXPECTED Magic-Cookie!!(1a2b3c4e) "
                               "Magic-Cookie=1a2b3c4e CTRL_MSGTYPE=CCRQ CALL_ID(7)\n");
    EXPECT_EQ(pptp_text(f, 0), ": pptp UNEXPECTED Magic-Cookie!!(1a2b3c4e) Magic-Cookie=1a2b3c4e "
                               "CTRL_MSGTYPE=CCRQ CALL_ID(7)\n");
    f = hex_bytes(PPTP_CCRQ);
    f[HEADERS + 9] = 16;
    EXPECT_EQ(pptp_text(f, 0), ": pptp UNKNOWN_CTRL_MSGTYPE(16)\n");
    f[HEADERS + 9] = 0;
    EXPECT_EQ(pptp_text(f, 0), ": pptp CTRL_MSGTYPE=NOT_DEFINED\n");
}

TEST(Pptp, ShortMessagesAndTexts)
{
    // Reserved bytes not captured, a CDN cut after its cause code.
    std::vector<uint8_t> stop = hex_bytes(PPTP_STOPCCRQ);
    EXPECT_EQ(pptp_text(stop, 0, stop.size() - 1), ": pptp CTRL_MSGTYPE=StopCCRQ REASON(2) [|pptp]\n");
    std::vector<uint8_t> cdn = hex_bytes(PPTP_CDN);
    EXPECT_EQ(pptp_text(cdn, 0, HEADERS + 12 + 6),
              ": pptp CTRL_MSGTYPE=CDN CALL_ID(7) RESULT_CODE(3) ERR_CODE(0) CAUSE_CODE(16) [|pptp]\n");
    // The header cut short.
    EXPECT_EQ(pptp_text(cdn, 0, HEADERS + 10), ": pptp CTRL_MSGTYPE=CDN [|pptp]\n");
    EXPECT_EQ(pptp_text(cdn, 1, HEADERS + 3), ": pptp Length=148 [|pptp]\n");

    // A segment that ends inside its message: the fields stop at the
    // segment's end, whatever follows it in the capture.
    std::vector<uint8_t> sccrq = hex_bytes(PPTP_SCCRQ);
    sccrq[2] = 0;
    sccrq[3] = HEADERS + 20;
    EXPECT_EQ(pptp_text(sccrq, 0), ": pptp CTRL_MSGTYPE=SCCRQ PROTO_VER(1.0) FRAME_CAP(AS) [|pptp]\n");

    // A host name of 64 bytes without a NUL; escape bytes in the vendor.
    sccrq = hex_bytes(PPTP_SCCRQ);
    for (size_t i = 0; i < 64; i++)
        sccrq[HEADERS + 28 + i] = 'h';
    sccrq[HEADERS + 92] = 0x1b;
    sccrq[HEADERS + 93] = 0xe9;
    std::string t = pptp_text(sccrq, 0);
    EXPECT_NE(t.find(" HOSTNAME(" + std::string(64, 'h') + ") VENDOR(^[M-iillon)"), std::string::npos) << t;

    // Every cut of the message ends in the marker.
    std::vector<uint8_t> whole = hex_bytes(PPTP_SCCRQ);
    for (size_t n = HEADERS + 1; n < whole.size(); n++)
        EXPECT_NE(pptp_text(whole, 1, n).find(" [|pptp]"), std::string::npos) << n;
}
