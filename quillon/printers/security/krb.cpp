// Kerberos on UDP 88 and 750: the version, and version-4 messages.
#include "printers/security/krb.h"

#include "engine/names.h"
#include "engine/reader.h"

const value_name krb4_message_types[] = {
    {2, "KDC_REQUEST"},  {4, "KDC_REPLY"}, {6, "APPL_REQUEST"}, {8, "APPL_REQUEST_MUTUAL"},
    {10, "ERR_REPLY"},   {12, "PRIVATE"},  {14, "SAFE"},        {16, "APPL_ERR"},
    {126, "DIE"},        {0, nullptr},
};

const value_name krb4_error_codes[] = {
    {0, "OK"},
    {1, "NAME_EXP"},
    {2, "SERVICE_EXP"},
    {3, "AUTH_EXP"},
    {4, "PKT_VER"},
    {5, "NAME_MAST_KEY_VER"},
    {6, "SERV_MAST_KEY_VER"},
    {7, "BYTE_ORDER"},
    {8, "PRINCIPAL_UNKNOWN"},
    {9, "PRINCIPAL_NOT_UNIQUE"},
    {10, "NULL_KEY"},
    {0, nullptr},
};

namespace {

const char TRUNC[] = " [|kerberos]";

enum {
    AUTH_MSG_KDC_REQUEST = 2,
    AUTH_MSG_KDC_REPLY = 4,
    AUTH_MSG_APPL_REQUEST = 6,
    AUTH_MSG_ERR_REPLY = 10,
};

// A multi-byte field in the sender's byte order (type bit 0: little-endian).
bool sender_u16(const packet_reader *r, size_t off, bool le, uint32_t *v)
{
    uint16_t x;
    if (!(le ? rd_le16_at(r, off, &x) : rd_be16_at(r, off, &x)))
        return false;
    *v = x;
    return true;
}

bool sender_u32(const packet_reader *r, size_t off, bool le, uint32_t *v)
{
    return le ? rd_le32_at(r, off, v) : rd_be32_at(r, off, v);
}

// A string through c_print, or the marker.
const uint8_t *string_or_trunc(print_context *ctx, const char *printer, const uint8_t *cp)
{
    const uint8_t *next = c_print(ctx, cp, ctx->snapend);
    if (next == nullptr) {
        printer_out out{ctx, printer};
        out("%s", TRUNC);
    }
    return next;
}

} // namespace

const uint8_t *c_print(print_context *ctx, const uint8_t *s, const uint8_t *end)
{
    printer_out out{ctx, "c_print"};
    packet_reader r = reader_of(ctx, s, bytes_before(s, end));
    for (size_t i = 0;; i++) {
        uint8_t c;
        if (!rd_u8_at(&r, i, &c))
            return nullptr;
        if (c == '\0')
            return s + i + 1;
        if (c & 0x80) {
            out("M-");
            c &= 0x7f;
        }
        if (c < 0x20 || c > 0x7e) {
            out("^");
            c ^= 0x40;
        }
        out("%c", c);
    }
}

const uint8_t *krb4_print_hdr(print_context *ctx, const uint8_t *message)
{
    printer_out out{ctx, "krb4_print_hdr"};
    const uint8_t *cp = ctx_advance(ctx, message, 2);
    if (cp == nullptr) {
        out("%s", TRUNC);
        return nullptr;
    }
    if ((cp = string_or_trunc(ctx, "krb4_print_hdr", cp)) == nullptr)
        return nullptr;
    out(".");
    if ((cp = string_or_trunc(ctx, "krb4_print_hdr", cp)) == nullptr)
        return nullptr;
    out("@");
    return string_or_trunc(ctx, "krb4_print_hdr", cp);
}

void krb4_print(print_context *ctx, const uint8_t *bp)
{
    printer_out out{ctx, "krb4_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t type_byte;
    if (!rd_u8_at(&r, 1, &type_byte)) {
        out("%s", TRUNC);
        return;
    }
    bool le = (type_byte & 0x01) != 0;
    uint32_t type = type_byte & 0xfe;
    out(" %s %s: ", le ? "le" : "be", value_to_name(krb4_message_types, nullptr, type));
    const uint8_t *cp;
    switch (type) {
    case AUTH_MSG_KDC_REQUEST: {
        if ((cp = krb4_print_hdr(ctx, bp)) == nullptr)
            return;
        packet_reader f = reader_of_captured(ctx, cp);
        uint8_t life;
        if (!rd_u8_at(&f, 4, &life)) {
            out("%s", TRUNC);
            return;
        }
        out(" %dmin ", life * 5);
        if ((cp = string_or_trunc(ctx, "krb4_print", cp + 5)) == nullptr)
            return;
        out(".");
        string_or_trunc(ctx, "krb4_print", cp);
        break;
    }
    case AUTH_MSG_APPL_REQUEST: {
        uint8_t kvno, ticket, auth;
        if (!rd_u8_at(&r, 2, &kvno)) {
            out("%s", TRUNC);
            return;
        }
        out("v%d ", kvno);
        if ((cp = string_or_trunc(ctx, "krb4_print", bp + 3)) == nullptr)
            return;
        packet_reader f = reader_of_captured(ctx, cp);
        if (!rd_u8_at(&f, 0, &ticket)) {
            out("%s", TRUNC);
            return;
        }
        out(" (%d)", ticket);
        if (!rd_u8_at(&f, 1, &auth)) {
            out("%s", TRUNC);
            return;
        }
        out(" (%d)", auth);
        break;
    }
    case AUTH_MSG_KDC_REPLY: {
        if ((cp = krb4_print_hdr(ctx, bp)) == nullptr)
            return;
        packet_reader f = reader_of_captured(ctx, cp);
        uint32_t len;
        if (!sender_u16(&f, 10, le, &len)) {
            out("%s", TRUNC);
            return;
        }
        out(" (%d)", (int)len);
        break;
    }
    case AUTH_MSG_ERR_REPLY: {
        if ((cp = krb4_print_hdr(ctx, bp)) == nullptr)
            return;
        // After the 4-byte time stamp, the 4-byte error code.
        packet_reader f = reader_of_captured(ctx, cp);
        uint32_t code;
        if (!sender_u32(&f, 4, le, &code)) {
            out("%s", TRUNC);
            return;
        }
        out(" %s ", value_to_name(krb4_error_codes, nullptr, code));
        if (ctx_advance(ctx, cp, 8) == nullptr) {
            out("%s", TRUNC);
            return;
        }
        string_or_trunc(ctx, "krb4_print", cp + 8);
        break;
    }
    default:
        out("(unknown)");
        break;
    }
}

void krb_print(print_context *ctx, const uint8_t *bp)
{
    printer_out out{ctx, "krb_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t first;
    if (!rd_u8_at(&r, 0, &first)) {
        out("%s", TRUNC);
        return;
    }
    switch (first) {
    case 1:
    case 2:
    case 3:
        out(" v%d", first);
        break;
    case 4:
        out(" v%d", first);
        krb4_print(ctx, bp);
        break;
    case 106:
    case 107:
        out(" v5");
        break;
    default:
        break;
    }
}

void krb_udp_print(print_context *ctx, const port_payload *p) { krb_print(ctx, p->bytes); }
