// AODV: route requests, replies and errors in the IPv4, IPv6 and IPv6
// draft layouts, with the first extension after a request or reply.
#include "printers/routing/aodv.h"

#include "engine/addrtoname.h"
#include "engine/reader.h"

namespace {

enum { RREQ = 1, RREP = 2, RERR = 3, RREP_ACK = 4, V6_DRAFT_RREQ = 16, V6_DRAFT_RREP = 17,
       V6_DRAFT_RERR = 18, V6_DRAFT_RREP_ACK = 19 };

// Fixed parts: an address layout by message.
struct rreq_layout {
    const char *name;
    const char *head; // " rreq" or " v6 rreq"
    uint32_t size, id, dst, dst_seq, src, src_seq;
    bool v6;
};

const rreq_layout RREQ_V4 = {"aodv_rreq", " rreq", 24, 4, 8, 12, 16, 20, false};
const rreq_layout RREQ_V6 = {"aodv_v6_rreq", " v6 rreq", 48, 4, 8, 24, 28, 44, true};
const rreq_layout RREQ_DRAFT = {"aodv_v6_draft_01_rreq", " rreq", 48, 4, 16, 8, 32, 12, true};

struct rrep_layout {
    const char *name;
    uint32_t size, dst, dst_seq, src, lifetime;
    bool v6;
};

const rrep_layout RREP_V4 = {"aodv_rrep", 20, 4, 8, 12, 16, false};
const rrep_layout RREP_V6 = {"aodv_v6_rrep", 44, 4, 20, 24, 40, true};
const rrep_layout RREP_DRAFT = {"aodv_v6_draft_01_rrep", 44, 8, 4, 24, 40, true};

const char *address(print_context *ctx, const uint8_t *p, bool v6)
{
    return v6 ? getname6(ctx, p) : getname(ctx, p);
}

void extension_print(print_context *ctx, const uint8_t *p, uint32_t left)
{
    printer_out out{ctx, "aodv_extension"};
    packet_reader r = reader_of_captured(ctx, p);
    uint8_t type, len;
    if (!rd_u8_at(&r, 0, &type) || !rd_u8_at(&r, 1, &len)) {
        out(" [|hello]");
        return;
    }
    if (type != 1) {
        out("\n\text %u %u", type, len);
        return;
    }
    uint32_t interval;
    if (left < 6 || !rd_be32_at(&r, 2, &interval)) {
        out(" [|hello]");
        return;
    }
    if (len < 4)
        out("\n\text HELLO - bad length %u", len);
    else
        out("\n\text HELLO %ld ms", (long)interval);
}

void rreq_print(print_context *ctx, const uint8_t *p, uint32_t length, const rreq_layout &l)
{
    printer_out out{ctx, l.name};
    packet_reader r = reader_of_captured(ctx, p);
    uint8_t flags, hops;
    uint32_t id, dst_seq, src_seq;
    const uint8_t *dst, *src;
    unsigned alen = l.v6 ? 16 : 4;
    if (length < l.size || !rd_has(&r, l.size) || !rd_u8_at(&r, 1, &flags) || !rd_u8_at(&r, 3, &hops) ||
        !rd_be32_at(&r, l.id, &id) || !rd_bytes_at(&r, l.dst, alen, &dst) || !rd_be32_at(&r, l.dst_seq, &dst_seq) ||
        !rd_bytes_at(&r, l.src, alen, &src) || !rd_be32_at(&r, l.src_seq, &src_seq)) {
        out(" [|rreq");
        return;
    }
    out("%s %u %s%s%s%s%shops %u id 0x%08lx\n\tdst %s seq %lu src %s seq %lu", l.head, length,
        (flags & 0x80) ? "[J]" : "", (flags & 0x40) ? "[R]" : "", (flags & 0x20) ? "[G]" : "",
        (flags & 0x10) ? "[D]" : "", (flags & 0x08) ? "[U] " : " ", hops, (unsigned long)id, address(ctx, dst, l.v6),
        (unsigned long)dst_seq, address(ctx, src, l.v6), (unsigned long)src_seq);
    if (length - l.size >= 2)
        extension_print(ctx, p + l.size, length - l.size);
}

void rrep_print(print_context *ctx, const uint8_t *p, uint32_t length, const rrep_layout &l)
{
    printer_out out{ctx, l.name};
    packet_reader r = reader_of_captured(ctx, p);
    uint8_t flags, prefix, hops;
    uint32_t dst_seq, lifetime;
    const uint8_t *dst, *src;
    unsigned alen = l.v6 ? 16 : 4;
    if (length < l.size || !rd_has(&r, l.size) || !rd_u8_at(&r, 1, &flags) || !rd_u8_at(&r, 2, &prefix) ||
        !rd_u8_at(&r, 3, &hops) || !rd_bytes_at(&r, l.dst, alen, &dst) || !rd_be32_at(&r, l.dst_seq, &dst_seq) ||
        !rd_bytes_at(&r, l.src, alen, &src) || !rd_be32_at(&r, l.lifetime, &lifetime)) {
        out(" [|rreq");
        return;
    }
    out(" rrep %u %s%sprefix %u hops %u\n\tdst %s dseq %lu src %s %lu ms", length, (flags & 0x80) ? "[R]" : "",
        (flags & 0x40) ? "[A] " : " ", prefix & 0x1f, hops, address(ctx, dst, l.v6), (unsigned long)dst_seq,
        address(ctx, src, l.v6), (unsigned long)lifetime);
    if (length - l.size >= 2)
        extension_print(ctx, p + l.size, length - l.size);
}

void rerr_print(print_context *ctx, const uint8_t *p, uint32_t length, bool v6, const char *name)
{
    printer_out out{ctx, name};
    packet_reader r = reader_of_captured(ctx, p);
    uint8_t flags, count;
    if (length < 4 || !rd_has(&r, 4) || !rd_u8_at(&r, 1, &flags) || !rd_u8_at(&r, 3, &count)) {
        out("[|rerr]");
        return;
    }
    out(" rerr %s [items %u] [%u]:", (flags & 0x80) ? "[D]" : "", count, length);
    uint32_t item = v6 ? 20 : 8, alen = v6 ? 16 : 4;
    uint32_t at = 4;
    for (unsigned i = 0; i < count; i++) {
        const uint8_t *dst;
        uint32_t seq;
        if (length - at < item || !rd_bytes_at(&r, at, alen, &dst) || !rd_be32_at(&r, at + alen, &seq)) {
            out("[|rerr]");
            return;
        }
        out(" {%s}(%ld)", address(ctx, dst, v6), (long)seq);
        at += item;
    }
}

} // namespace

void aodv_print(print_context *ctx, const uint8_t *bp, uint32_t length, int is_ipv6)
{
    printer_out out{ctx, "aodv_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t type;
    if (!rd_u8_at(&r, 0, &type)) {
        out(" [|aodv]");
        return;
    }
    out(" aodv");
    switch (type) {
    case RREQ:
        rreq_print(ctx, bp, length, is_ipv6 ? RREQ_V6 : RREQ_V4);
        break;
    case RREP:
        rrep_print(ctx, bp, length, is_ipv6 ? RREP_V6 : RREP_V4);
        break;
    case RERR:
        rerr_print(ctx, bp, length, is_ipv6 != 0, is_ipv6 ? "aodv_v6_rerr" : "aodv_rerr");
        break;
    case V6_DRAFT_RREQ:
        rreq_print(ctx, bp, length, RREQ_DRAFT);
        break;
    case V6_DRAFT_RREP:
        rrep_print(ctx, bp, length, RREP_DRAFT);
        break;
    case V6_DRAFT_RERR:
        rerr_print(ctx, bp, length, true, "aodv_v6_draft_01_rerr");
        break;
    case RREP_ACK:
    case V6_DRAFT_RREP_ACK:
        out(" rrep-ack %u", length);
        break;
    default:
        out(" type %u %u", type, length);
        break;
    }
}

void aodv_udp_print(print_context *ctx, const port_payload *p)
{
    aodv_print(ctx, p->bytes, p->length, p->ip_version == 6);
}
