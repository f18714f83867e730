// RPL control messages: secured or clear, the message name, and with -v
// the DIO, DAO and DAO-ACK bases; with -vv their options.
#include "printers/core/rpl.h"

#include "engine/addrtoname.h"
#include "engine/dump.h"
#include "engine/names.h"
#include "engine/reader.h"

namespace {

enum {
    RPL_DIS = 0,
    RPL_DIO = 1,
    RPL_DAO = 2,
    RPL_DAO_ACK = 3,
    RPL_SECURED = 0x80,
};

const uint8_t DAO_K = 0x80;
const uint8_t DAO_D = 0x40;
const uint8_t DAO_ACK_D = 0x80;

const value_name rpl_mop_names[] = {
    {0, "nonstoring"},
    {1, "storing"},
    {2, "nonstoring-multicast"},
    {3, "storing-multicast"},
    {0, nullptr},
};

const value_name rpl_option_names[] = {
    {0, "pad0"},        {1, "padN"},        {2, "metrics"},    {3, "routinginfo"},
    {4, "config"},      {5, "rpltarget"},   {6, "transitinfo"}, {8, "destprefix"},
    {9, "rpltargetdesc"}, {0, nullptr},
};

// The position `off` bytes into `r`, or null past the capture.
const uint8_t *position_at(const packet_reader *r, size_t off)
{
    const uint8_t *p = nullptr;
    return rd_bytes_at(r, off, 0, &p) ? p : nullptr;
}

void rpl_dio_print(print_context *ctx, const uint8_t *body, uint32_t length)
{
    printer_out out{ctx, "rpl_dio_print"};
    packet_reader r = reader_of_captured(ctx, body);
    const uint8_t *dagid;
    if (!rd_has(&r, 24) || !rd_bytes_at(&r, 8, 16, &dagid)) {
        out(" [|truncated]");
        return;
    }
    uint8_t instance = 0, mop_prf = 0, dtsn = 0;
    uint16_t rank = 0;
    rd_u8_at(&r, 0, &instance);
    rd_be16_at(&r, 2, &rank);
    rd_u8_at(&r, 4, &mop_prf);
    rd_u8_at(&r, 5, &dtsn);
    const char *dagid_name = getname6(ctx, dagid);
    out(" [dagid:%s,seq:%u,instance:%u,rank:%u,%smop:%s,prf:%u]", dagid_name, dtsn, instance,
        rank, (mop_prf & 0x80) ? "grounded," : "",
        value_to_name(rpl_mop_names, "mop%u", (mop_prf >> 3) & 0x7), mop_prf & 0x7);
    if (ctx->verbose > 1)
        rpl_dio_printopt(ctx, position_at(&r, 24), (int)length - 24);
}

// The DAO and DAO-ACK bases share their shape: 4 bytes, then the DODAG
// identifier when the D flag is set, then options.
struct dao_texts {
    const char *printer;  // printer name
    const char *truncated; // marker of a short capture
    const char *too_short; // marker of a short length
};

// Reads the identifier; false after a marker. On success `dagid` holds
// its text and `off` the options' offset.
bool dao_identifier(print_context *ctx, const printer_out &out, const dao_texts &t,
                    const packet_reader *r, uint32_t length, bool d_flag, const char **dagid,
                    size_t *off)
{
    if (!rd_has(r, 4)) {
        out("%s", t.truncated);
        return false;
    }
    if (length < 4) {
        out("%s", t.too_short);
        return false;
    }
    *dagid = "<elided>";
    *off = 4;
    if (d_flag) {
        const uint8_t *id;
        if (!rd_bytes_at(r, 4, 16, &id)) {
            out("%s", t.truncated);
            return false;
        }
        if (length - 4 < 16) {
            out("%s", t.too_short);
            return false;
        }
        *dagid = getname6(ctx, id);
        *off = 20;
    }
    return true;
}

void rpl_dao_print(print_context *ctx, const uint8_t *body, uint32_t length)
{
    static const dao_texts texts = {"rpl_dao_print", " [|truncated]", " [|length too short]"};
    printer_out out{ctx, texts.printer};
    packet_reader r = reader_of_captured(ctx, body);
    uint8_t instance = 0, flags = 0, seq = 0;
    rd_u8_at(&r, 0, &instance);
    rd_u8_at(&r, 1, &flags);
    rd_u8_at(&r, 3, &seq);
    const char *dagid;
    size_t off;
    if (!dao_identifier(ctx, out, texts, &r, length, (flags & DAO_D) != 0, &dagid, &off))
        return;
    out(" [dagid:%s,seq:%u,instance:%u%s%s,%02x]", dagid, seq, instance,
        (flags & DAO_K) ? ",acK" : "", (flags & DAO_D) ? ",Dagid" : "", flags);
    if (ctx->verbose > 1)
        rpl_dio_printopt(ctx, position_at(&r, off), (int)(length - off));
}

void rpl_daoack_print(print_context *ctx, const uint8_t *body, uint32_t length)
{
    static const dao_texts texts = {"rpl_daoack_print", " [|dao-truncated]",
                                    " [|dao-length too short]"};
    printer_out out{ctx, texts.printer};
    packet_reader r = reader_of_captured(ctx, body);
    uint8_t instance = 0, flags = 0, seq = 0, status = 0;
    rd_u8_at(&r, 0, &instance);
    rd_u8_at(&r, 1, &flags);
    rd_u8_at(&r, 2, &seq);
    rd_u8_at(&r, 3, &status);
    const char *dagid;
    size_t off;
    if (!dao_identifier(ctx, out, texts, &r, length, (flags & DAO_ACK_D) != 0, &dagid, &off))
        return;
    out(" [dagid:%s,seq:%u,instance:%u,status:%u]", dagid, seq, instance, status);
    if (ctx->verbose > 1)
        rpl_dio_printopt(ctx, position_at(&r, off), (int)(length - off));
}

} // namespace

void rpl_dio_printopt(print_context *ctx, const uint8_t *options, int length)
{
    printer_out out{ctx, "rpl_dio_printopt"};
    if (length < 2)
        return;
    int remaining = length - 2;
    packet_reader r = reader_of_captured(ctx, options);
    if (!rd_has(&r, 2)) {
        out(" [|truncated]");
        return;
    }
    uint8_t type;
    while (rd_u8_at(&r, 0, &type)) {
        if (type == 0) {
            out(" opt:pad0");
            rd_skip(&r, 1);
            remaining -= 1;
            continue;
        }
        uint8_t len;
        if (!rd_u8_at(&r, 1, &len) || !rd_has(&r, (size_t)len + 2))
            return;
        out(" opt:%s len:%u ", value_to_name(rpl_option_names, "subopt:%u", type), len + 2u);
        if (ctx->verbose > 2) {
            uint32_t n = len;
            if (remaining >= 0 && (uint32_t)remaining < n)
                n = (uint32_t)remaining;
            const uint8_t *data;
            if (rd_bytes_at(&r, 2, n, &data))
                hex_print_from_start(ctx, " ", data, n);
        }
        rd_skip(&r, (size_t)len + 2);
        remaining -= len + 2;
    }
}

void rpl_print(print_context *ctx, const uint8_t *icmp6_header, const uint8_t *body,
               uint32_t length)
{
    printer_out out{ctx, "rpl_print"};
    packet_reader h = reader_of_captured(ctx, icmp6_header);
    uint8_t code;
    if (!rd_u8_at(&h, 1, &code))
        return;
    if (code & RPL_SECURED) {
        out(", (SEC) [worktodo]");
        return;
    }
    out(", (CLR)");
    switch (code & ~RPL_SECURED) {
    case RPL_DIS:
        out("DODAG Information Solicitation");
        break;
    case RPL_DIO:
        out("DODAG Information Object");
        if (ctx->verbose)
            rpl_dio_print(ctx, body, length);
        break;
    case RPL_DAO:
        out("Destination Advertisement Object");
        if (ctx->verbose)
            rpl_dao_print(ctx, body, length);
        break;
    case RPL_DAO_ACK:
        out("Destination Advertisement Object Ack");
        if (ctx->verbose)
            rpl_daoack_print(ctx, body, length);
        break;
    default:
        out("RPL message, unknown code %u", code);
        break;
    }
}
