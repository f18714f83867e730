// wb: a 12-byte common header (type at byte 10, flags at 11), then the
// message of its type. Addresses are IPv4; numbers big-endian 32-bit.
#include "printers/app/wb.h"

#include "engine/addrtoname.h"
#include "engine/names.h"
#include "engine/reader.h"

namespace {

const char TRUNC[] = "[|wb]";

enum {
    WB_DOP_SKIP = 14,
    WB_DOP_HOLE = 15,
};

// The operations after a draw-operation header at `at` of the reader,
// numbered first..last. False after a truncation that ends the message.
void wb_dops(print_context *ctx, const packet_reader *r, size_t at, uint32_t first, uint32_t last)
{
    printer_out out{ctx, "wb_dops"};
    out(" <");
    size_t op = at + 16;
    for (uint32_t counter = first; counter <= last; counter++) {
        uint32_t seq;
        uint16_t len;
        uint8_t type;
        if (!rd_has_at(r, op, 8) || !rd_be32_at(r, op, &seq) || !rd_be16_at(r, op + 4, &len) ||
            !rd_u8_at(r, op + 7, &type)) {
            out("%s", TRUNC);
            break;
        }
        if (type < 16)
            out(" %s", wb_dop_names[type]);
        else
            out(" dop-%d!", type);
        if (type == WB_DOP_SKIP || type == WB_DOP_HOLE) {
            out("%d", (int)(seq - counter + 1));
            if (seq < counter || seq > last)
                out("[|]");
            if (seq < counter)
                return;
            counter = seq;
        }
        op += ((size_t)len + 11) & ~(size_t)3;
        if (counter == UINT32_MAX)
            break;
    }
    out(" >");
}

bool wb_id(print_context *ctx, const packet_reader *r, uint32_t len)
{
    printer_out out{ctx, "wb_id"};
    out(" wb-id:");
    uint32_t v0, v8, v12, v20;
    const uint8_t *a4, *a16;
    uint16_t count;
    if (len < 28 || !rd_has(r, 28) || !rd_be32_at(r, 0, &v0) || !rd_bytes_at(r, 4, 4, &a4) ||
        !rd_be32_at(r, 8, &v8) || !rd_be32_at(r, 12, &v12) || !rd_bytes_at(r, 16, 4, &a16) ||
        !rd_be32_at(r, 20, &v20) || !rd_be16_at(r, 24, &count))
        return false;
    out(" %u/%s:%u (max %u/%s:%u) ", v12, getname(ctx, a16), v20, v0, getname(ctx, a4), v8);
    // The session name runs from the end of the site entries to the end of
    // the message; with entries reaching past the message there is none.
    size_t names_at = 28 + 8 * (size_t)count;
    if (names_at <= len) {
        const uint8_t *name;
        if (rd_bytes_at(r, names_at, len - names_at, &name)) {
            out("\"");
            fn_print(ctx, name, name + (len - names_at));
            out("\"");
        }
    }
    // The entries, never past the message.
    char sep = '<';
    for (size_t i = 0, at = 28; i < count; i++, at += 8, sep = ',') {
        const uint8_t *a;
        uint32_t v;
        if (at + 8 > len || !rd_bytes_at(r, at, 4, &a) || !rd_be32_at(r, at + 4, &v))
            return false;
        out("%c%s:%u", sep, getname(ctx, a), v);
    }
    out(">");
    return true;
}

bool wb_rreq(print_context *ctx, const packet_reader *r, uint32_t len)
{
    printer_out out{ctx, "wb_rreq"};
    out(" wb-rreq:");
    const uint8_t *requester, *source;
    uint32_t page, first, last;
    if (len < 20 || !rd_bytes_at(r, 0, 4, &requester) || !rd_bytes_at(r, 4, 4, &source) ||
        !rd_be32_at(r, 8, &page) || !rd_be32_at(r, 12, &first) || !rd_be32_at(r, 16, &last))
        return false;
    out(" please repair %s %s:%u<%u:%u>", getname(ctx, requester), getname(ctx, source), page, first, last);
    return true;
}

bool wb_rrep(print_context *ctx, const packet_reader *r, uint32_t len)
{
    printer_out out{ctx, "wb_rrep"};
    out(" wb-rrep:");
    const uint8_t *requester, *source;
    uint32_t page, first, last;
    if (len < 20 || !rd_bytes_at(r, 0, 4, &requester) || !rd_bytes_at(r, 4, 4, &source) ||
        !rd_be32_at(r, 8, &page) || !rd_be32_at(r, 12, &first) || !rd_be32_at(r, 16, &last))
        return false;
    out(" for %s %s:%u<%u:%u>", getname(ctx, requester), getname(ctx, source), page, first, last);
    if (ctx->verbose)
        wb_dops(ctx, r, 4, first, last);
    return true;
}

bool wb_drawop(print_context *ctx, const packet_reader *r, uint32_t len)
{
    printer_out out{ctx, "wb_drawop"};
    out(" wb-dop:");
    const uint8_t *source;
    uint32_t page, first, last;
    if (len < 16 || !rd_bytes_at(r, 0, 4, &source) || !rd_be32_at(r, 4, &page) || !rd_be32_at(r, 8, &first) ||
        !rd_be32_at(r, 12, &last))
        return false;
    out(" %s:%u<%u:%u>", getname(ctx, source), page, first, last);
    if (ctx->verbose)
        wb_dops(ctx, r, 0, first, last);
    return true;
}

bool wb_preq(print_context *ctx, const packet_reader *r, uint32_t len)
{
    printer_out out{ctx, "wb_preq"};
    out(" wb-preq:");
    const uint8_t *a;
    uint32_t v4, v8;
    if (len < 16 || !rd_has(r, 16) || !rd_bytes_at(r, 0, 4, &a) || !rd_be32_at(r, 4, &v4) ||
        !rd_be32_at(r, 8, &v8))
        return false;
    out(" need %u/%s:%u", v8, getname(ctx, a), v4);
    return true;
}

bool wb_prep(print_context *ctx, const packet_reader *r, uint32_t len)
{
    printer_out out{ctx, "wb_prep"};
    out(" wb-prep:");
    uint32_t pages;
    if (len < 4 || !rd_be32_at(r, 0, &pages))
        return false;
    size_t at = 4;
    for (uint32_t p = 0; p < pages; p++) {
        uint32_t v0, v8;
        const uint8_t *a;
        uint16_t items;
        if (!rd_has_at(r, at, 16) || !rd_be32_at(r, at, &v0) || !rd_bytes_at(r, at + 4, 4, &a) ||
            !rd_be32_at(r, at + 8, &v8) || !rd_be16_at(r, at + 12, &items))
            break;
        out(" %u/%s:%u", v0, getname(ctx, a), v8);
        at += 16;
        char sep = '<';
        for (uint32_t i = 0; i < items; i++, at += 8, sep = ',') {
            const uint8_t *ia;
            uint32_t iv;
            if (!rd_bytes_at(r, at, 4, &ia) || !rd_be32_at(r, at + 4, &iv))
                break;
            out("%c%s:%u", sep, getname(ctx, ia), iv);
        }
        out(">");
    }
    return true;
}

} // namespace

const char *const wb_dop_names[16] = {
    "dop-0!", "dop-1!", "RECT", "LINE", "ML", "DEL", "XFORM", "ELL",
    "CHAR", "STR", "NOP", "PSCODE", "PSCOMP", "REF", "SKIP", "HOLE",
};

void wb_print(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "wb_print"};
    packet_reader head = reader_of(ctx, bp, length);
    uint8_t type, flags;
    if (length < 12 || !rd_has(&head, 12) || !rd_u8_at(&head, 10, &type) || !rd_u8_at(&head, 11, &flags)) {
        out("%s", TRUNC);
        return;
    }
    if (flags != 0)
        out("*");
    uint32_t len = length - 12;
    packet_reader r = rd_sub(&head, 12, len);
    bool ok = true;
    switch (type) {
    case 0: ok = wb_drawop(ctx, &r, len); break;
    case 1: ok = wb_id(ctx, &r, len); break;
    case 2: ok = wb_rreq(ctx, &r, len); break;
    case 3: ok = wb_rrep(ctx, &r, len); break;
    case 4: out(" wb-kill"); break;
    case 5: ok = wb_preq(ctx, &r, len); break;
    case 7: ok = wb_prep(ctx, &r, len); break;
    default: out(" wb-%d!", type); break;
    }
    if (!ok)
        out("%s", TRUNC);
}

void wb_udp_print(print_context *ctx, const port_payload *p) { wb_print(ctx, p->bytes, p->length); }
