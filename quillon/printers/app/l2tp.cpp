// L2TP: the version 2 header with its optional fields, the control
// message AVPs of vendor 0 by type, other vendors' AVPs as bytes, and data
// messages handed to PPP.
#include "printers/app/l2tp.h"

#include "engine/reader.h"
#include "printers/link/ppp.h"
#include "engine/field-reader.h"

const value_name l2tp_message_type_names[] = {
    {1, "SCCRQ"}, {2, "SCCRP"}, {3, "SCCCN"}, {4, "StopCCN"}, {6, "HELLO"},
    {7, "OCRQ"},  {8, "OCRP"},  {9, "OCCN"},  {10, "ICRQ"},   {11, "ICRP"},
    {12, "ICCN"}, {14, "CDN"},  {15, "WEN"},  {16, "SLI"},    {0, nullptr},
};

const value_name l2tp_proxy_auth_type_names[] = {
    {0, "Reserved"}, {1, "Textual"}, {2, "CHAP"}, {3, "PAP"}, {4, "No Auth"}, {5, "MS-CHAPv1"}, {0, nullptr},
};

const value_name l2tp_direction_names[] = {
    {0, "global error"}, {1, "at peer"}, {2, "at local"}, {0, nullptr},
};

const value_name l2tp_avp_names[] = {
    {0, "MSGTYPE"},          {1, "RESULT_CODE"},      {2, "PROTO_VER"},       {3, "FRAMING_CAP"},
    {4, "BEARER_CAP"},       {5, "TIE_BREAKER"},      {6, "FIRM_VER"},        {7, "HOST_NAME"},
    {8, "VENDOR_NAME"},      {9, "ASSND_TUN_ID"},     {10, "RECV_WIN_SIZE"},  {11, "CHALLENGE"},
    {12, "Q931_CC"},         {13, "CHALLENGE_RESP"},  {14, "ASSND_SESS_ID"},  {15, "CALL_SER_NUM"},
    {16, "MINIMUM_BPS"},     {17, "MAXIMUM_BPS"},     {18, "BEARER_TYPE"},    {19, "FRAMING_TYPE"},
    {20, "PACKET_PROC_DELAY"}, {21, "CALLED_NUMBER"}, {22, "CALLING_NUMBER"}, {23, "SUB_ADDRESS"},
    {24, "TX_CONN_SPEED"},   {25, "PHY_CHANNEL_ID"},  {26, "INI_RECV_LCP"},   {27, "LAST_SENT_LCP"},
    {28, "LAST_RECV_LCP"},   {29, "PROXY_AUTH_TYPE"}, {30, "PROXY_AUTH_NAME"}, {31, "PROXY_AUTH_CHAL"},
    {32, "PROXY_AUTH_ID"},   {33, "PROXY_AUTH_RESP"}, {34, "CALL_ERRORS"},    {35, "ACCM"},
    {36, "RANDOM_VECTOR"},   {37, "PRIVATE_GRP_ID"},  {38, "RX_CONN_SPEED"},  {39, "SEQ_REQUIRED"},
    {46, "PPP_DISCON_CC"},   {0, nullptr},
};

namespace {

const char TRUNC[] = " [|l2tp]";
const char TOO_SHORT[] = "AVP too short";

enum : uint16_t {
    L2TP_FLAG_TYPE = 0x8000,
    L2TP_FLAG_LENGTH = 0x4000,
    L2TP_FLAG_SEQUENCE = 0x0800,
    L2TP_FLAG_OFFSET = 0x0200,
    L2TP_FLAG_PRIORITY = 0x0100,
    L2TP_VERSION_MASK = 0x000f,
    L2TP_VERSION_L2F = 1,
    L2TP_VERSION_L2TP = 2,
};

enum : uint16_t {
    L2TP_AVP_HDR_FLAG_MANDATORY = 0x8000,
    L2TP_AVP_HDR_FLAG_HIDDEN = 0x4000,
    L2TP_AVP_HDR_LEN_MASK = 0x03ff,
};

// An AVP value: n bytes at p, all captured (the walk checked the whole
// AVP).
struct avp_value : field_reader {
    const uint8_t *p;
    uint32_t n;
};

void print_32bits_val(print_context *ctx, const avp_value &v)
{
    printer_out{ctx, "print_32bits_val"}("%lu", (unsigned long)v.u32(0));
}

// "A" for 0x2, then `low` for 0x1 of a 32-bit value.
void cap_print(print_context *ctx, const char *name, const avp_value &v, const char *low)
{
    printer_out out{ctx, name};
    uint32_t x = v.u32(0);
    if (x & 0x2)
        out("A");
    if (x & 0x1)
        out("%s", low);
}

void result_code_print(print_context *ctx, const avp_value &v)
{
    printer_out out{ctx, "l2tp_result_code_print"};
    uint32_t n = v.n;
    out("%u", v.u16(0));
    if (n == 2)
        return;
    if (n == 3) {
        out(" %s", TOO_SHORT);
        return;
    }
    out("/%u", v.u16(2));
    if (n == 4)
        return;
    out(" ");
    print_string(ctx, v.p + 4, n - 4);
}

void q931_cc_print(print_context *ctx, const avp_value &v)
{
    printer_out out{ctx, "l2tp_q931_cc_print"};
    out("%u, %02x", v.u16(0), v.u8(2));
    if (v.n > 3) {
        out(" ");
        print_string(ctx, v.p + 3, v.n - 3);
    }
}

void accm_print(print_context *ctx, const avp_value &v)
{
    printer_out out{ctx, "l2tp_accm_print"};
    if (v.n < 2 + 4) {
        out("%s", TOO_SHORT);
        return;
    }
    out("send=%08x ", v.u32(2));
    if (v.n < 2 + 4 + 4) {
        out("%s", TOO_SHORT);
        return;
    }
    out("recv=%08x ", v.u32(6));
}

void ppp_discon_cc_print(print_context *ctx, const avp_value &v)
{
    printer_out out{ctx, "l2tp_ppp_discon_cc_print"};
    out("%04x, ", v.u16(0));
    out("%04x ", v.u16(2));
    out("%s", value_to_name(l2tp_direction_names, "Direction-#%u", v.u8(4)));
    if (v.n > 5) {
        out(" ");
        print_string(ctx, v.p + 5, v.n - 5);
    }
}

// The value of a vendor-0 AVP of `type`, n bytes at v (all captured).
void avp_value_print(print_context *ctx, uint16_t type, const uint8_t *p, uint32_t n)
{
    const avp_value v{{ctx, reader_of(ctx, p, n)}, p, n};
    // The bytes each type needs before its printer runs.
    static const uint8_t need[47] = {
        2, 2, 2, 4, 4, 8, 2, 0, 0, 2, 2, 0, 3, 16, 2, 4, 4, 4, 4, 4, 0, 0, 0, 0,
        4, 4, 0, 0, 0, 2, 0, 0, 2, 0, 6, 6, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 5,
    };
    if (type > 46 || (type >= 40 && type <= 45))
        return;
    if (n < need[type]) {
        printer_out{ctx, "l2tp_avp_print"}("%s", TOO_SHORT);
        return;
    }
    switch (type) {
    case 0:
        printer_out{ctx, "l2tp_msgtype_print"}(
            "%s", value_to_name(l2tp_message_type_names, "MSGTYPE-#%u", v.u16(0)));
        break;
    case 1:
        result_code_print(ctx, v);
        break;
    case 2:
        printer_out{ctx, "l2tp_proto_ver_print"}("%u.%u", v.u8(0), v.u8(1));
        break;
    case 3:
        cap_print(ctx, "l2tp_framing_cap_print", v, "S");
        break;
    case 4:
        cap_print(ctx, "l2tp_bearer_cap_print", v, "D");
        break;
    case 5:
        print_octets(ctx, p, 8);
        break;
    case 6:
    case 9:
    case 10:
    case 14:
        print_16bits_val(ctx, p);
        break;
    case 7:
    case 8:
    case 21:
    case 22:
    case 23:
    case 30:
    case 37:
        print_string(ctx, p, n);
        break;
    case 11:
    case 26:
    case 27:
    case 28:
    case 31:
    case 33:
    case 36:
        print_octets(ctx, p, n);
        break;
    case 12:
        q931_cc_print(ctx, v);
        break;
    case 13:
        print_octets(ctx, p, 16);
        break;
    case 15:
    case 16:
    case 17:
    case 24:
    case 25:
    case 38:
        print_32bits_val(ctx, v);
        break;
    case 18:
        cap_print(ctx, "l2tp_bearer_type_print", v, "D");
        break;
    case 19:
        cap_print(ctx, "l2tp_framing_type_print", v, "S");
        break;
    case 20:
        printer_out{ctx, "l2tp_packet_proc_delay_print"}("obsolete");
        break;
    case 29:
        printer_out{ctx, "l2tp_proxy_auth_type_print"}(
            "%s", value_to_name(l2tp_proxy_auth_type_names, "AuthType-#%u", v.u16(0)));
        break;
    case 32:
        printer_out{ctx, "l2tp_proxy_auth_id_print"}("%u", v.u8(1));
        break;
    case 34:
        l2tp_call_errors_print(ctx, p, n);
        break;
    case 35:
        accm_print(ctx, v);
        break;
    case 46:
        ppp_discon_cc_print(ctx, v);
        break;
    default:
        break; // 39: nothing
    }
}

} // namespace

void print_16bits_val(print_context *ctx, const uint8_t *bytes)
{
    packet_reader r = reader_of(ctx, bytes, 2);
    uint16_t x;
    if (rd_be16_at(&r, 0, &x))
        printer_out{ctx, "print_16bits_val"}("%u", x);
}

void print_octets(print_context *ctx, const uint8_t *bytes, uint32_t count)
{
    printer_out out{ctx, "print_octets"};
    packet_reader r = reader_of(ctx, bytes, count);
    uint8_t b;
    for (uint32_t i = 0; i < count && rd_u8_at(&r, i, &b); i++)
        out("%02x", b);
}

void print_string(print_context *ctx, const uint8_t *bytes, uint32_t count)
{
    ctx->printer_name = "print_string";
    fn_printn(ctx, bytes, count, ctx->snapend);
}

void l2tp_call_errors_print(print_context *ctx, const uint8_t *bytes, uint32_t n)
{
    printer_out out{ctx, "l2tp_call_errors_print"};
    if (n < 2) {
        out("%s", TOO_SHORT);
        return;
    }
    static const char *const formats[6] = {
        "CRCErr=%u ", "FrameErr=%u ", "HardOver=%u ", "BufOver=%u ", "Timeout=%u ", "AlignErr=%u ",
    };
    packet_reader r = reader_of(ctx, bytes, n);
    size_t at = 2;
    for (const char *f : formats) {
        uint32_t x;
        if (n - at < 4 || !rd_be32_at(&r, at, &x)) {
            out("%s", TOO_SHORT);
            return;
        }
        out(f, x);
        at += 4;
    }
}

void l2tp_avp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "l2tp_avp_print"};
    const uint8_t *at = bytes;
    while (length > 0) {
        out(" ");
        packet_reader r = reader_of_captured(ctx, at);
        uint16_t word, vendor, type;
        if (!rd_be16_at(&r, 0, &word)) {
            out("|...");
            return;
        }
        uint32_t len = word & L2TP_AVP_HDR_LEN_MASK;
        const uint8_t *v;
        if (len < 6 || len > length || !rd_bytes_at(&r, 0, len, &v) || !rd_be16_at(&r, 2, &vendor) ||
            !rd_be16_at(&r, 4, &type)) {
            out("|...");
            return;
        }
        v += 6;
        uint32_t n = len - 6;
        if (word & L2TP_AVP_HDR_FLAG_MANDATORY)
            out("*");
        if (word & L2TP_AVP_HDR_FLAG_HIDDEN)
            out("?");
        if (vendor != 0) {
            out("VENDOR%04x:", vendor);
            out("ATTR%04x", type);
            out("(");
            print_octets(ctx, v, n);
            out(")");
        } else {
            out("%s", value_to_name(l2tp_avp_names, "AVP-#%u", type));
            out("(");
            if (word & L2TP_AVP_HDR_FLAG_HIDDEN)
                out("???");
            else
                avp_value_print(ctx, type, v, n);
            out(")");
        }
        at += len;
        length -= len;
    }
}

void l2tp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "l2tp_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint16_t flags;
    if (!rd_be16_at(&r, 0, &flags)) {
        out("%s", TRUNC);
        return;
    }
    switch (flags & L2TP_VERSION_MASK) {
    case L2TP_VERSION_L2TP:
        break;
    case L2TP_VERSION_L2F:
        out(" l2f:");
        return;
    default:
        out(" Unknown Version, neither L2F(1) nor L2TP(2)");
        return;
    }
    out(" l2tp:");
    out("[");
    static const struct {
        uint16_t bit;
        const char *letter;
    } letters[] = {
        {L2TP_FLAG_TYPE, "T"},   {L2TP_FLAG_LENGTH, "L"},   {L2TP_FLAG_SEQUENCE, "S"},
        {L2TP_FLAG_OFFSET, "O"}, {L2TP_FLAG_PRIORITY, "P"},
    };
    for (const auto &l : letters)
        if (flags & l.bit)
            out("%s", l.letter);
    out("]");

    size_t at = 2;
    uint32_t hdr = 6;
    uint16_t l2tp_len = 0, tunnel, session, ns, nr, pad;
    if (flags & L2TP_FLAG_LENGTH) {
        if (!rd_be16_at(&r, at, &l2tp_len))
            goto trunc;
        at += 2;
        hdr = 8;
    }
    if (!rd_be16_at(&r, at, &tunnel))
        goto trunc;
    out("(%u/", tunnel);
    if (!rd_be16_at(&r, at + 2, &session))
        goto trunc;
    out("%u)", session);
    at += 4;
    if (flags & L2TP_FLAG_SEQUENCE) {
        if (!rd_be16_at(&r, at, &ns))
            goto trunc;
        out("Ns=%u,", ns);
        if (!rd_be16_at(&r, at + 2, &nr))
            goto trunc;
        out("Nr=%u", nr);
        at += 4;
        hdr += 4;
    }
    if (flags & L2TP_FLAG_OFFSET) {
        if (!rd_be16_at(&r, at, &pad))
            goto trunc;
        at += 2 + (size_t)pad;
        hdr += 2 + (uint32_t)pad;
    }
    if (flags & L2TP_FLAG_LENGTH) {
        if (length < l2tp_len) {
            out(" Length %u larger than packet", l2tp_len);
            return;
        }
        length = l2tp_len;
    }
    if (length < hdr) {
        out(" Length %u smaller than header length", length);
        return;
    }
    if (flags & L2TP_FLAG_TYPE) {
        if ((flags & L2TP_FLAG_LENGTH) == 0) {
            out(" No length");
            return;
        }
        if (length == hdr)
            out(" ZLB");
        else
            l2tp_avp_print(ctx, bytes + hdr, length - hdr);
    } else {
        out(" {");
        ppp_print(ctx, bytes + hdr, length - hdr);
        out("}");
    }
    return;
trunc:
    out("%s", TRUNC);
}

void l2tp_udp_print(print_context *ctx, const port_payload *p) { l2tp_print(ctx, p->bytes, p->length); }
