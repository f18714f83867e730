// PPTP control messages: the 12-byte header, then the fixed fields of the
// message type, each printed as NAME(value). Every field must lie inside
// the TCP payload and the capture; the first that does not ends the
// message with " [|pptp]".
#include "printers/app/pptp.h"

#include "engine/reader.h"

const char *const pptp_message_type_names[16] = {
    "NOT_DEFINED", "SCCRQ", "SCCRP", "StopCCRQ", "StopCCRP", "ECHORQ", "ECHORP", "OCRQ",
    "OCRP",        "ICRQ",  "ICRP",  "ICCN",     "CCRQ",     "CDN",    "WEN",    "SLI",
};

const value_name pptp_bearer_type_names[] = {{1, "A"}, {2, "D"}, {3, "Any"}, {0, nullptr}};
const value_name pptp_framing_type_names[] = {{1, "A"}, {2, "S"}, {3, "E"}, {0, nullptr}};
const value_name pptp_error_code_names[] = {
    {0, "None"},      {1, "Not-Connected"}, {2, "Bad-Format"}, {3, "Bad-Value"},
    {4, "No-Resource"}, {5, "Bad-Call-ID"}, {6, "PAC-Error"},  {0, nullptr},
};
const value_name pptp_sccrp_result_names[] = {
    {1, "Successful channel establishment"},
    {2, "General error"},
    {3, "Command channel already exists"},
    {4, "Requester is not authorized to establish a command channel"},
    {5, "The protocol version of the requester is not supported"},
    {0, nullptr},
};
const value_name pptp_echorp_result_names[] = {{1, "OK"}, {2, "General Error"}, {0, nullptr}};
const value_name pptp_ocrp_result_names[] = {
    {1, "Connected"},    {2, "General Error"}, {3, "No Carrier"},    {4, "Busy"},
    {5, "No Dial Tone"}, {6, "Time-out"},      {7, "Do Not Accept"}, {0, nullptr},
};
const value_name pptp_icrp_result_names[] = {
    {1, "Connect"}, {2, "General Error"}, {3, "Do Not Accept"}, {0, nullptr},
};
const value_name pptp_cdn_result_names[] = {
    {1, "Lost Carrier"}, {2, "General Error"}, {3, "Admin Shutdown"}, {4, "Request"}, {0, nullptr},
};

namespace {

const char TRUNC[] = " [|pptp]";
const uint32_t PPTP_MAGIC = 0x1a2b3c4d;

// What a field prints. RESERVED is only tested; U8/U16/U32 print their
// value with the field's own format; TEXT prints up to its first NUL.
enum field_kind {
    RESERVED,
    PROTO_VER,
    FRAMING_CAP,
    BEARER_CAP,
    RESULT_CODE,
    ERR_CODE,
    REASON,
    BEARER_TYPE,
    FRAMING_TYPE,
    NUMBER,
    TEXT,
};

struct field {
    unsigned width;      // bytes
    field_kind kind;
    const char *format;  // NUMBER: printf format of the value; TEXT: the item name
    const char *printer; // the field printer's name
};

struct message {
    const char *printer;
    const value_name *results; // RESULT_CODE's table
    std::initializer_list<field> fields;
};

const field F_PROTO_VER{2, PROTO_VER, nullptr, "pptp_proto_ver_print"};
const field F_FRAMING_CAP{4, FRAMING_CAP, nullptr, "pptp_framing_cap_print"};
const field F_BEARER_CAP{4, BEARER_CAP, nullptr, "pptp_bearer_cap_print"};
const field F_MAX_CHAN{2, NUMBER, " MAX_CHAN(%u)", "pptp_max_channel_print"};
const field F_FIRM_REV{2, NUMBER, " FIRM_REV(%u)", "pptp_firm_rev_print"};
const field F_HOSTNAME{64, TEXT, "HOSTNAME", "pptp_hostname_print"};
const field F_VENDOR{64, TEXT, "VENDOR", "pptp_vendor_print"};
const field F_RESULT{1, RESULT_CODE, nullptr, "pptp_result_code_print"};
const field F_ERR{1, ERR_CODE, nullptr, "pptp_err_code_print"};
const field F_ID{4, NUMBER, " ID(%u)", "pptp_id_print"};
const field F_CALL_ID{2, NUMBER, " CALL_ID(%u)", "pptp_call_id_print"};
const field F_PEER_CALL_ID{2, NUMBER, " PEER_CALL_ID(%u)", "pptp_peer_call_id_print"};
const field F_CALL_SER{2, NUMBER, " CALL_SER_NUM(%u)", "pptp_call_ser_print"};
const field F_BEARER_TYPE{4, BEARER_TYPE, nullptr, "pptp_bearer_type_print"};
const field F_FRAMING_TYPE{4, FRAMING_TYPE, nullptr, "pptp_framing_type_print"};
const field F_RECV_WIN{2, NUMBER, " RECV_WIN(%u)", "pptp_recv_winsiz_print"};
const field F_PROC_DELAY{2, NUMBER, " PROC_DELAY(%u)", "pptp_pkt_proc_delay_print"};
const field F_PHY_CHAN_ID{4, NUMBER, " PHY_CHAN_ID(%u)", "pptp_phy_chan_id_print"};
const field F_CONN_SPEED{4, NUMBER, " CONN_SPEED(%u)", "pptp_conn_speed_print"};
const field F_CAUSE{2, NUMBER, " CAUSE_CODE(%u)", "pptp_cause_code_print"};
const field F_SUBADDR{64, TEXT, "SUB_ADDR", "pptp_subaddr_print"};
const field R1{1, RESERVED, nullptr, nullptr};
const field R2{2, RESERVED, nullptr, nullptr};

field number(unsigned width, const char *format, const char *printer)
{
    return field{width, NUMBER, format, printer};
}

field text(unsigned width, const char *name, const char *printer)
{
    return field{width, TEXT, name, printer};
}

// The message of each type 1 to 15.
const message *message_of(uint16_t type)
{
    static const message messages[15] = {
        {"pptp_sccrq_print", nullptr,
         {F_PROTO_VER, R2, F_FRAMING_CAP, F_BEARER_CAP, F_MAX_CHAN, F_FIRM_REV, F_HOSTNAME, F_VENDOR}},
        {"pptp_sccrp_print", pptp_sccrp_result_names,
         {F_PROTO_VER, F_RESULT, F_ERR, F_FRAMING_CAP, F_BEARER_CAP, F_MAX_CHAN, F_FIRM_REV,
          F_HOSTNAME, F_VENDOR}},
        {"pptp_stopccrq_print", nullptr, {field{1, REASON, nullptr, "pptp_stopccrq_print"}, R1, R2}},
        {"pptp_stopccrp_print", pptp_echorp_result_names, {F_RESULT, F_ERR, R2}},
        {"pptp_echorq_print", nullptr, {F_ID}},
        {"pptp_echorp_print", pptp_echorp_result_names, {F_ID, F_RESULT, F_ERR, R2}},
        {"pptp_ocrq_print", nullptr,
         {F_CALL_ID, F_CALL_SER, number(4, " MIN_BPS(%u)", "pptp_ocrq_print"),
          number(4, " MAX_BPS(%u)", "pptp_ocrq_print"), F_BEARER_TYPE, F_FRAMING_TYPE, F_RECV_WIN,
          F_PROC_DELAY, number(2, " PHONE_NO_LEN(%u)", "pptp_ocrq_print"), R2,
          text(64, "PHONE_NO", "pptp_ocrq_print"), F_SUBADDR}},
        {"pptp_ocrp_print", pptp_ocrp_result_names,
         {F_CALL_ID, F_PEER_CALL_ID, F_RESULT, F_ERR, F_CAUSE, F_CONN_SPEED, F_RECV_WIN, F_PROC_DELAY,
          F_PHY_CHAN_ID}},
        {"pptp_icrq_print", nullptr,
         {F_CALL_ID, F_CALL_SER, F_BEARER_TYPE, F_PHY_CHAN_ID,
          number(2, " DIALED_NO_LEN(%u)", "pptp_icrq_print"),
          number(2, " DIALING_NO_LEN(%u)", "pptp_icrq_print"), text(64, "DIALED_NO", "pptp_icrq_print"),
          text(64, "DIALING_NO", "pptp_icrq_print"), F_SUBADDR}},
        {"pptp_icrp_print", pptp_icrp_result_names,
         {F_CALL_ID, F_PEER_CALL_ID, F_RESULT, F_ERR, F_RECV_WIN, F_PROC_DELAY, R2}},
        {"pptp_iccn_print", nullptr, {F_PEER_CALL_ID, R2, F_CONN_SPEED, F_RECV_WIN, F_PROC_DELAY, F_FRAMING_TYPE}},
        {"pptp_ccrq_print", nullptr, {F_CALL_ID, R2}},
        {"pptp_cdn_print", pptp_cdn_result_names,
         {F_CALL_ID, F_RESULT, F_ERR, F_CAUSE, R2, text(128, "CALL_STATS", "pptp_cdn_print")}},
        {"pptp_wen_print", nullptr,
         {F_PEER_CALL_ID, R2, number(4, " CRC_ERR(%u)", "pptp_wen_print"),
          number(4, " FRAMING_ERR(%u)", "pptp_wen_print"),
          number(4, " HARDWARE_OVERRUN(%u)", "pptp_wen_print"),
          number(4, " BUFFER_OVERRUN(%u)", "pptp_wen_print"),
          number(4, " TIMEOUT_ERR(%u)", "pptp_wen_print"), number(4, " ALIGN_ERR(%u)", "pptp_wen_print")}},
        {"pptp_sli_print", nullptr,
         {F_PEER_CALL_ID, R2, number(4, " SEND_ACCM(0x%08x)", "pptp_sli_print"),
          number(4, " RECV_ACCM(0x%08x)", "pptp_sli_print")}},
    };
    return type >= 1 && type <= 15 ? &messages[type - 1] : nullptr;
}

void print_field(print_context *ctx, const field &f, const message &m, const packet_reader *r,
                 size_t at)
{
    printer_out out{ctx, f.printer};
    uint32_t v = 0;
    if (f.kind != TEXT) {
        uint8_t b[4] = {0, 0, 0, 0};
        rd_copy_at(r, at, b, f.width);
        for (unsigned i = 0; i < f.width; i++)
            v = v << 8 | b[i];
    }
    switch (f.kind) {
    case RESERVED:
        break;
    case PROTO_VER:
        out(" PROTO_VER(%u.%u)", v >> 8, v & 0xff);
        break;
    case FRAMING_CAP:
        out(" FRAME_CAP(");
        if (v & 0x1)
            out("A");
        if (v & 0x2)
            out("S");
        out(")");
        break;
    case BEARER_CAP:
        out(" BEARER_CAP(%s%s)", v & 0x2 ? "D" : "", v & 0x1 ? "A" : "");
        break;
    case RESULT_CODE:
        out(" RESULT_CODE(%u", v);
        if (ctx->verbose)
            out(":%s", m.results != nullptr ? value_to_name(m.results, "?", v) : "?");
        out(")");
        break;
    case ERR_CODE:
        out(" ERR_CODE(%u", v);
        if (ctx->verbose)
            out(":%s", value_to_name(pptp_error_code_names, "?", v));
        out(")");
        break;
    case REASON:
        out(" REASON(%u", v);
        if (ctx->verbose)
            out(":%s", v == 1 ? "None" : v == 2 ? "Stop-Protocol" : v == 3 ? "Stop-Local-Shutdown" : "?");
        out(")");
        break;
    case BEARER_TYPE:
        out(" BEARER_TYPE(%s)", value_to_name(pptp_bearer_type_names, "?", v));
        break;
    case FRAMING_TYPE:
        out(" FRAME_TYPE(%s)", value_to_name(pptp_framing_type_names, "?", v));
        break;
    case NUMBER:
        out(f.format, v);
        break;
    case TEXT: {
        const uint8_t *t = nullptr;
        rd_bytes_at(r, at, f.width, &t);
        out(" %s(", f.format);
        fn_printzp(ctx, t, f.width, t + f.width);
        out(")");
        break;
    }
    }
}

} // namespace

void pptp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "pptp_print"};
    packet_reader r = reader_of(ctx, bytes, length);
    out(": pptp");
    uint16_t len, msg_type, ctrl_type;
    uint32_t cookie;
    if (!rd_be16_at(&r, 0, &len))
        goto trunc;
    if (ctx->verbose)
        out(" Length=%u", len);
    if (!rd_be16_at(&r, 2, &msg_type))
        goto trunc;
    if (ctx->verbose)
        out(msg_type == 1 ? " CTRL-MSG" : msg_type == 2 ? " MGMT-MSG" : " UNKNOWN-MSG-TYPE");
    if (!rd_be32_at(&r, 4, &cookie))
        goto trunc;
    if (cookie != PPTP_MAGIC)
        out(" UNEXPECTED Magic-Cookie!!(%08x)", cookie);
    if (ctx->verbose || cookie != PPTP_MAGIC)
        out(" Magic-Cookie=%08x", cookie);
    if (!rd_be16_at(&r, 8, &ctrl_type))
        goto trunc;
    if (ctrl_type < 16)
        out(" CTRL_MSGTYPE=%s", pptp_message_type_names[ctrl_type]);
    else
        out(" UNKNOWN_CTRL_MSGTYPE(%u)", ctrl_type);
    if (!rd_has(&r, 12))
        goto trunc;
    if (const message *m = message_of(ctrl_type)) {
        size_t at = 12;
        for (const field &f : m->fields) {
            if (!rd_has_at(&r, at, f.width)) {
                printer_out{ctx, m->printer}("%s", TRUNC);
                return;
            }
            print_field(ctx, f, *m, &r, at);
            at += f.width;
        }
    }
    return;
trunc:
    out("%s", TRUNC);
}

void pptp_tcp_print(print_context *ctx, const port_payload *p) { pptp_print(ctx, p->bytes, p->length); }
