// The lightweight resolver protocol: the header, the opcode with a request
// mark, and the names, addresses and data of the three lookups.
#include "printers/app/lwres.h"
#include "engine/addrtoname.h"
#include "engine/reader.h"
#include "engine/timestamp.h"
#include "printers/app/dns.h"
#include "printers/app/zephyr.h"

const value_name lwres_opcode_names[] = {
    {0x00000000, "noop"},
    {0x00010001, "getaddrsbyname"},
    {0x00010002, "getnamebyaddr"},
    {0x00010003, "getrdatabyname"},
    {0, nullptr},
};

namespace {

const char TRUNC[] = "[|lwres]";
const size_t HEADER = 28;

enum {
    OP_NOOP = 0,
    OP_GETADDRSBYNAME = 0x10001,
    OP_GETNAMEBYADDR = 0x10002,
    OP_GETRDATABYNAME = 0x10003,
};

// A name of `length` bytes at p and its NUL: the bytes taken, or -1.
long lwres_printname(print_context *ctx, size_t length, const uint8_t *p)
{
    printer_out out{ctx, "lwres_printname"};
    packet_reader r = reader_of_captured(ctx, p);
    if (!rd_has(&r, length + 1))
        return -1;
    out(" ");
    uint8_t c = 0;
    for (size_t i = 0; i < length; i++) {
        rd_u8_at(&r, i, &c);
        safeputchar(ctx, c);
    }
    return (long)length + 1;
}

long lwres_printname16(print_context *ctx, const uint8_t *p)
{
    packet_reader r = reader_of_captured(ctx, p);
    uint16_t length;
    if (!rd_be16_at(&r, 0, &length))
        return -1;
    long n = lwres_printname(ctx, length, p + 2);
    return n < 0 ? -1 : n + 2;
}

long lwres_printbinlen(print_context *ctx, const uint8_t *p)
{
    printer_out out{ctx, "lwres_printbinlen"};
    packet_reader r = reader_of_captured(ctx, p);
    uint16_t length;
    if (!rd_be16_at(&r, 0, &length) || !rd_has(&r, 2 + (size_t)length))
        return -1;
    uint8_t c = 0;
    for (size_t i = 0; i < length; i++) {
        rd_u8_at(&r, 2 + i, &c);
        out("%02x", c);
    }
    return (long)length + 2;
}

long lwres_printaddr(print_context *ctx, const uint8_t *p)
{
    printer_out out{ctx, "lwres_printaddr"};
    packet_reader r = reader_of_captured(ctx, p);
    uint32_t family;
    uint16_t length;
    const uint8_t *addr;
    if (!rd_be32_at(&r, 0, &family) || !rd_be16_at(&r, 4, &length) ||
        !rd_bytes_at(&r, 6, length, &addr))
        return -1;
    if (family == 1 || family == 2) {
        size_t need = family == 1 ? 4 : 16;
        if (length < need)
            return -1;
        out(" %s", family == 1 ? getname(ctx, addr) : getname6(ctx, addr));
        return (long)(6 + need);
    }
    out(" %u/", family);
    for (size_t i = 0; i < length; i++) {
        uint8_t c = 0;
        rd_u8_at(&r, 6 + i, &c);
        out("%02x", c);
    }
    return 6 + (long)length;
}

const char *type_name(uint16_t type) { return value_to_name(ns_type_names, "Type%d", type); }
const char *class_name(uint16_t klass) { return value_to_name(ns_class_names, "Class%d", klass); }

// The body of a lookup; the offset of the end of the printed part, or -1
// after the marker.
long body_print(print_context *ctx, const printer_out &out, uint32_t opcode, bool response,
                const packet_reader &r)
{
    const uint8_t *bp = r.cur;
    size_t fixed;
    switch (opcode) {
    case OP_GETADDRSBYNAME: fixed = 38; break;
    case OP_GETNAMEBYADDR: fixed = response ? 36 : 38; break;
    default: fixed = response ? 44 : 38; break;
    }
    uint32_t flags;
    if (!rd_has(&r, fixed) || !rd_be32_at(&r, 28, &flags)) {
        out("%s", TRUNC);
        return -1;
    }
    if (ctx->verbose > 2)
        out(" flags:0x%x", flags);
    long at;
    auto item = [&](long n) {
        if (n < 0)
            return false;
        at += n;
        return true;
    };
    uint16_t a = 0, b = 0, namelen = 0;
    if (opcode == OP_GETADDRSBYNAME && !response) {
        uint32_t types = 0;
        rd_be32_at(&r, 32, &types);
        rd_be16_at(&r, 36, &namelen);
        static const char *const type_texts[] = {"", " IPv4", " IPv6", " IPv4/6"};
        out("%s", type_texts[types & 3]);
        if (types & ~3u)
            out("[0x%x]", types);
        at = 38;
        if (!item(lwres_printname(ctx, namelen, bp + 38)))
            goto cut;
    } else if (opcode == OP_GETNAMEBYADDR && !response) {
        at = 32;
        if (!item(lwres_printaddr(ctx, bp + 32)))
            goto cut;
    } else if (opcode == OP_GETRDATABYNAME && !response) {
        rd_be16_at(&r, 32, &a);
        rd_be16_at(&r, 34, &b);
        rd_be16_at(&r, 36, &namelen);
        out(" %s", type_name(b));
        if (a != 1)
            out(" %s", class_name(a));
        at = 38;
        if (!item(lwres_printname(ctx, namelen, bp + 38)))
            goto cut;
    } else if (opcode == OP_GETADDRSBYNAME) {
        rd_be16_at(&r, 32, &a); // aliases
        rd_be16_at(&r, 34, &b); // addresses
        rd_be16_at(&r, 36, &namelen);
        out(" %u/%u", a, b);
        at = 38;
        if (!item(lwres_printname(ctx, namelen, bp + 38)))
            goto cut;
        for (uint32_t i = 0; i < a; i++)
            if (!item(lwres_printname16(ctx, bp + at)))
                goto cut;
        for (uint32_t i = 0; i < b; i++)
            if (!item(lwres_printaddr(ctx, bp + at)))
                goto cut;
    } else if (opcode == OP_GETNAMEBYADDR) {
        rd_be16_at(&r, 32, &a);
        rd_be16_at(&r, 34, &namelen);
        out(" %u", a);
        at = 36;
        if (!item(lwres_printname(ctx, namelen, bp + 36)))
            goto cut;
        for (uint32_t i = 0; i < a; i++)
            if (!item(lwres_printname16(ctx, bp + at)))
                goto cut;
    } else {
        uint16_t klass = 0, type = 0, nrdatas = 0, nsigs = 0;
        uint32_t ttl = 0;
        rd_be16_at(&r, 32, &klass);
        rd_be16_at(&r, 34, &type);
        rd_be32_at(&r, 36, &ttl);
        rd_be16_at(&r, 40, &nrdatas);
        rd_be16_at(&r, 42, &nsigs);
        out(" %s", type_name(type));
        if (klass != 1)
            out(" %s", class_name(klass));
        out(" TTL ");
        unsigned_relts_print(ctx, ttl);
        out(" %u/%u", nrdatas, nsigs);
        at = 44;
        if (!item(lwres_printname16(ctx, bp + 44)))
            goto cut;
        for (uint32_t i = 0; i < (uint32_t)nrdatas + nsigs; i++)
            if (!item(lwres_printbinlen(ctx, bp + at)))
                goto cut;
    }
    return at;
cut:
    out("%s", TRUNC);
    return -1;
}

} // namespace

void lwres_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "lwres_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint32_t mlen, serial, opcode, result, recvlen;
    uint16_t version, flags, authtype, authlen;
    if (!rd_has(&r, HEADER) || !rd_be32_at(&r, 0, &mlen) || !rd_be16_at(&r, 4, &version) ||
        !rd_be16_at(&r, 6, &flags) || !rd_be32_at(&r, 8, &serial) || !rd_be32_at(&r, 12, &opcode) ||
        !rd_be32_at(&r, 16, &result) || !rd_be32_at(&r, 20, &recvlen) ||
        !rd_be16_at(&r, 24, &authtype) || !rd_be16_at(&r, 26, &authlen)) {
        out("%s", TRUNC);
        return;
    }
    out(" lwres");
    if (ctx->verbose || version != 0)
        out(" v%u", version);
    bool named = false;
    long printed = (long)mlen; // a message of another version counts as printed
    if (version == 0) {
        bool response = flags & 1;
        out(" %s%s", value_to_name(lwres_opcode_names, "#0x%x", opcode), response ? "" : "?");
        if (flags & ~1u)
            out("[0x%x]", flags);
        if (ctx->verbose > 1) {
            out(" (");
            out("serial:0x%x", serial);
            out(" result:0x%x", result);
            out(" recvlen:%u", recvlen);
            if (ctx->verbose > 2) {
                out(" authtype:0x%x", authtype);
                out(" authlen:%u", authlen);
            }
            out(")");
        }
        switch (opcode) {
        case OP_NOOP:
            named = true;
            printed = HEADER;
            break;
        case OP_GETADDRSBYNAME:
        case OP_GETNAMEBYADDR:
        case OP_GETRDATABYNAME:
            named = true;
            printed = body_print(ctx, out, opcode, response, r);
            if (printed < 0)
                return;
            break;
        default:
            break;
        }
    }
    if (mlen != length)
        out(" [len: %u != %u]", mlen, length);
    if (named && (uint64_t)printed < mlen)
        out("[extra]");
}

void lwres_udp_print(print_context *ctx, const port_payload *p)
{
    lwres_print(ctx, p->bytes, p->length);
}
