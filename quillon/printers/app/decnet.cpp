// DECnet Phase IV on Ethernet: the routing header (short and long data
// headers, routing control messages) and the NSP message of data packets;
// and the area.node texts of DECnet addresses.
#include "printers/app/decnet.h"

#include <stdio.h>
#include <stdlib.h>

#include "engine/addrtoname.h"
#include "engine/reader.h"

const value_name decnet_reason_names[] = {
    {0, "object rejected connect"},
    {1, "insufficient resources"},
    {2, "unrecognized node name"},
    {3, "node is shutting down"},
    {4, "unrecognized object"},
    {5, "invalid object name format"},
    {6, "object too busy"},
    {7, "protocol error discovered"},
    {8, "third party abort"},
    {9, "user abort"},
    {10, "invalid node name format"},
    {11, "local node shutting down"},
    {32, "insufficient local resources"},
    {33, "insufficient remote user resources"},
    {34, "invalid access control information"},
    {36, "bad ACCOUNT information"},
    {38, "no response from object"},
    {39, "node unreachable"},
    {41, "no link terminate"},
    {42, "disconnect complete"},
    {43, "bad image data in connect"},
    {54, "cryptographic service mismatch"},
    {0, nullptr},
};

const char *const decnet_node_type_names[4] = {"reserved-ntype? ", "l2rout ", "l1rout ", "endnode "};
const char *const decnet_nsp_version_names[4] = {"ver 3.2 ", "ver 3.1 ", "ver 4.0 ", "ver 4.1 "};

namespace {

// Routing flags.
#define RMF_PAD 0x80
#define RMF_FVER 0x40
#define RMF_IE 0x20
#define RMF_RTS 0x10
#define RMF_RQR 0x08
#define RMF_CTLMSG 0x01
#define RMF_CTLMASK 0x0f
#define RMF_MASK 0x07
#define RMF_SHORT 0x02
#define RMF_LONG 0x06

// Control message types.
#define RMF_INIT 0x01
#define RMF_VER 0x03
#define RMF_TEST 0x05
#define RMF_L1ROUT 0x07
#define RMF_L2ROUT 0x09
#define RMF_RHELLO 0x0b
#define RMF_EHELLO 0x0d

#define SHORT_HDRLEN 6
#define LONG_HDRLEN 21

// Node information bits.
#define TI_NTYPE 0x03
#define TI_VERIF 0x04
#define TI_BLOCK 0x08
#define II_VERIF 0x04
#define II_NOMCAST 0x20
#define II_BLOCK 0x40

// Route information.
#define RI_COST(x) ((x) & 0x1ff)
#define RI_HOPS(x) (((x) >> 10) & 0x1f)
#define ROUTE_COUNT_MAX 1024

// NSP message flags.
#define MFT_MASK 0x0c
#define MFT_DATA 0x00
#define MFT_ACK 0x04
#define MFT_CTL 0x08
#define MFS_MASK 0x70

#define NSP_HDRLEN 5
#define ACK_PRESENT 0x8000
#define ACK_NAK 0x9000
#define ACK_OTHER 0xa000
#define ACK_OTHER_NAK 0xb000
#define SEG_MASK 0x0fff

const char TRUNC[] = "[|decnet]";

// A 16-bit little-endian field of a message whose bytes are checked.
uint16_t le16_at(const packet_reader *r, size_t off)
{
    uint16_t v = 0;
    rd_le16_at(r, off, &v);
    return v;
}

uint8_t u8_at(const packet_reader *r, size_t off)
{
    uint8_t v = 0;
    rd_u8_at(r, off, &v);
    return v;
}

const char *addr_text(print_context *ctx, const packet_reader *r, size_t off)
{
    return decnet_addr_string(ctx, le16_at(r, off));
}

void print_t_info(print_context *ctx, uint8_t info)
{
    printer_out out{ctx, "print_t_info"};
    out("%s", decnet_node_type_names[info & TI_NTYPE]);
    if (info & TI_VERIF)
        out("verif ");
    if (info & TI_BLOCK)
        out("blo ");
}

void print_i_info(print_context *ctx, uint8_t info)
{
    printer_out out{ctx, "print_i_info"};
    out("%s", decnet_node_type_names[info & TI_NTYPE]);
    if (info & II_VERIF)
        out("verif ");
    if (info & II_NOMCAST)
        out("nomcast ");
    if (info & II_BLOCK)
        out("blo ");
}

// The segments of a routing message: a count, a start identifier (or
// area) and count route words each. Each segment's line comes from its
// first route word. False when a segment is cut short.
bool print_routes(print_context *ctx, const packet_reader *m, uint32_t length, bool areas)
{
    printer_out out{ctx, areas ? "print_l2_routes" : "print_l1_routes"};
    uint32_t pos = 4;
    while (length > pos && length - pos > 6) {
        uint16_t count, start;
        if (!rd_le16_at(m, pos, &count) || !rd_le16_at(m, pos + 2, &start))
            return false;
        if (count > ROUTE_COUNT_MAX)
            return true;
        uint32_t size = 4 + 2 * (uint32_t)count;
        if (size > length - pos || !rd_has_at(m, pos, size))
            return false;
        if (count > 0) {
            uint16_t info = le16_at(m, pos + 4);
            out(areas ? "{areas %d-%d cost %d hops %d} " : "{ids %d-%d cost %d hops %d} ", start,
                start + count, RI_COST(info), RI_HOPS(info));
        }
        pos += size;
    }
    return true;
}

void print_reason(print_context *ctx, uint16_t reason)
{
    printer_out out{ctx, "print_reason"};
    out("%s ", value_to_name(decnet_reason_names, "reason-%d", reason));
}

// The acknowledgment chain of a data or interrupt message from offset 5:
// an acknowledgment, a cross-channel one, then the segment number. False
// when a word is missing.
bool print_ack_chain(const printer_out &out, const packet_reader *m, uint32_t length,
                     const char *nak2, const char *ack2)
{
    if (length < 7 || !rd_has_at(m, 5, 2))
        return false;
    uint16_t word = le16_at(m, 5);
    if (word & ACK_PRESENT) {
        out((word & ACK_NAK) == ACK_NAK ? "nak %d " : "ack %d ", word & SEG_MASK);
        if (length < 9 || !rd_has_at(m, 7, 2))
            return false;
        word = le16_at(m, 7);
        if (word & ACK_OTHER) {
            out((word & ACK_OTHER_NAK) == ACK_OTHER_NAK ? nak2 : ack2, word & SEG_MASK);
            if (length < 11 || !rd_has_at(m, 9, 2))
                return false;
            word = le16_at(m, 9);
        }
    }
    out("seg %d ", word & SEG_MASK);
    return true;
}

} // namespace

char *dnnum_string(print_context *ctx, uint16_t addr)
{
    char *text = (char *)malloc(8);
    if (text == nullptr)
        ctx->error_hook(ctx, "dnnum_string: malloc");
    snprintf(text, 8, "%d.%d", addr >> 10, addr & 0x3ff);
    return text;
}

// No DECnet name database: names are the numbers.
char *decnet_name_string(print_context *ctx, uint16_t addr) { return dnnum_string(ctx, addr); }

int print_decnet_ctlmsg(print_context *ctx, const uint8_t *msg, uint32_t length, uint32_t caplen)
{
    printer_out out{ctx, "print_decnet_ctlmsg"};
    packet_reader m = reader_of(ctx, msg, caplen);
    uint8_t flags = u8_at(&m, 0);
    // Each message's fixed size, checked against its length and capture.
    auto fits = [&](uint32_t n) { return length >= n && rd_has(&m, n); };
    switch (flags & RMF_CTLMASK) {
    case RMF_INIT:
        out("init ");
        if (!fits(12))
            return 0;
        print_t_info(ctx, u8_at(&m, 3));
        out("src %sblksize %d vers %d eco %d ueco %d hello %d", addr_text(ctx, &m, 1), le16_at(&m, 4),
            u8_at(&m, 6), u8_at(&m, 7), u8_at(&m, 8), le16_at(&m, 9));
        return 1;
    case RMF_VER:
        out("verification ");
        if (!fits(4))
            return 0;
        out("src %s fcnval %o", addr_text(ctx, &m, 1), u8_at(&m, 3));
        return 1;
    case RMF_TEST:
        out("test ");
        if (!fits(4))
            return 0;
        out("src %s data %o", addr_text(ctx, &m, 1), u8_at(&m, 3));
        return 1;
    case RMF_L1ROUT:
    case RMF_L2ROUT: {
        bool areas = (flags & RMF_CTLMASK) == RMF_L2ROUT;
        out(areas ? "lev-2-routing " : "lev-1-routing ");
        if (!fits(4))
            return 0;
        out("src %s ", addr_text(ctx, &m, 1));
        return print_routes(ctx, &m, length, areas) ? 1 : 0;
    }
    case RMF_RHELLO:
        out("router-hello ");
        if (!fits(18))
            return 0;
        print_i_info(ctx, u8_at(&m, 10));
        out("vers %d eco %d ueco %d src %s blksize %d pri %d hello %d", u8_at(&m, 1), u8_at(&m, 2),
            u8_at(&m, 3), addr_text(ctx, &m, 8), le16_at(&m, 11), u8_at(&m, 13), le16_at(&m, 15));
        return 1;
    case RMF_EHELLO:
        out("endnode-hello ");
        if (!fits(32))
            return 0;
        print_i_info(ctx, u8_at(&m, 10));
        out("vers %d eco %d ueco %d src %s ", u8_at(&m, 1), u8_at(&m, 2), u8_at(&m, 3),
            addr_text(ctx, &m, 8));
        out("blksize %d rtr %s hello %d data %o", le16_at(&m, 11), addr_text(ctx, &m, 26),
            le16_at(&m, 28), u8_at(&m, 31));
        return 1;
    default:
        out("unknown control message");
        if (!ctx->suppress_default_print)
            ctx->default_print_hook(ctx, msg, length < caplen ? length : caplen);
        return 1;
    }
}

int print_nsp(print_context *ctx, const uint8_t *msg, uint32_t length)
{
    printer_out out{ctx, "print_nsp"};
    packet_reader m = reader_of_captured(ctx, msg);
    if (length < NSP_HDRLEN || !rd_has(&m, NSP_HDRLEN))
        return 0;
    uint8_t flags = u8_at(&m, 0);
    uint16_t dst = le16_at(&m, 1), src = le16_at(&m, 3);
    unsigned type = flags & MFT_MASK, subtype = flags & MFS_MASK;
    auto fits = [&](uint32_t n) { return length >= n && rd_has(&m, n); };
    switch (type) {
    case MFT_DATA:
        switch (subtype) {
        case 0x00:
        case 0x20:
        case 0x40:
        case 0x60:
            out("data %d>%d ", src, dst);
            return print_ack_chain(out, &m, length, "onak %d ", "oack %d ") ? 1 : 0;
        case 0x30:
            out("intr ");
            return print_ack_chain(out, &m, length, "nakdat %d ", "ackdat %d ") ? 1 : 0;
        case 0x10: {
            out("link-service %d>%d ", src, dst);
            if (length < 13 || !print_ack_chain(out, &m, length, "nakdat %d ", "ackdat %d "))
                return 0;
            uint8_t lsflags, fcval;
            if (!rd_u8_at(&m, 11, &lsflags) || !rd_u8_at(&m, 12, &fcval))
                return 0;
            switch (lsflags & 0x0c) {
            case 0x04:
                out("intr req count %d ", fcval);
                break;
            case 0x00:
                out("dat seg count %d ", fcval);
                switch (lsflags & 0x03) {
                case 1: out("donotsend-data "); break;
                case 2: out("send-data "); break;
                case 3: out("reserved-fcmod? %x", lsflags); break;
                default: break;
                }
                break;
            default:
                out("reserved-fcval-int? %x", lsflags);
                break;
            }
            return 1;
        }
        default:
            out("reserved-subtype? %x %d > %d", flags, src, dst);
            return 1;
        }
    case MFT_ACK:
        switch (subtype) {
        case 0x00:
        case 0x10: {
            bool ils = subtype == 0x10;
            out(ils ? "ils-ack %d>%d " : "data-ack %d>%d ", src, dst);
            if (!fits(9))
                return 0;
            uint16_t ack = le16_at(&m, 5), other = le16_at(&m, 7);
            if (ack & ACK_PRESENT) {
                out((ack & ACK_NAK) == ACK_NAK ? "nak %d " : "ack %d ", ack & SEG_MASK);
                if (other & ACK_OTHER)
                    out((other & ACK_OTHER_NAK) == ACK_OTHER_NAK ? (ils ? "nakdat %d " : "onak %d ")
                                                                : (ils ? "ackdat %d " : "oack %d "),
                        other & SEG_MASK);
            }
            return 1;
        }
        case 0x20:
            out("conn-ack %d", dst);
            return 1;
        default:
            out("reserved-acktype? %x %d > %d", flags, src, dst);
            return 1;
        }
    case MFT_CTL:
        switch (subtype) {
        case 0x10:
        case 0x60:
        case 0x20: {
            bool confirm = subtype == 0x20;
            out(confirm ? "conn-confirm " : subtype == 0x10 ? "conn-initiate " : "retrans-conn-initiate ");
            out("%d>%d ", src, dst);
            if (!fits(confirm ? 10 : 9))
                return 0;
            uint8_t services = u8_at(&m, 5), info = u8_at(&m, 6);
            if ((services & 0x0c) == 0x04)
                out("seg ");
            else if ((services & 0x0c) == 0x08)
                out("msg ");
            out("%s", decnet_nsp_version_names[info & 0x03]);
            out("segsize %d ", le16_at(&m, 7));
            if (confirm && u8_at(&m, 9) != 0)
                out("optlen %d ", u8_at(&m, 9));
            return 1;
        }
        case 0x30:
            out("disconn-initiate %d>%d ", src, dst);
            if (!fits(8))
                return 0;
            print_reason(ctx, le16_at(&m, 5));
            if (u8_at(&m, 7) != 0)
                out("optlen %d ", u8_at(&m, 7));
            return 1;
        case 0x40:
            out("disconn-confirm %d>%d ", src, dst);
            if (!fits(7))
                return 0;
            print_reason(ctx, le16_at(&m, 5));
            return 1;
        default:
            out("reserved-ctltype? %x %d > %d", flags, src, dst);
            return 1;
        }
    default:
        out("reserved-type? %x %d > %d", flags, src, dst);
        return 1;
    }
}

void decnet_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint32_t caplen)
{
    printer_out out{ctx, "decnet_print"};
    packet_reader r = reader_of(ctx, bytes, caplen);
    uint16_t pktlen;
    uint8_t flags;
    if (length < 6) {
        out("%s", TRUNC);
        return;
    }
    // The packet length counts the bytes after its own field.
    if (!rd_le16_at(&r, 0, &pktlen) || pktlen < 6 || pktlen > length - 2) {
        out("%s", TRUNC);
        return;
    }
    uint32_t rlen = pktlen;
    uint32_t cap = caplen >= 2 ? caplen - 2 : 0;
    size_t at = 2; // the flags byte
    if (!rd_u8_at(&r, at, &flags)) {
        out("%s", TRUNC);
        return;
    }
    if (flags & RMF_PAD) {
        uint32_t padlen = flags & 0x7f;
        if (ctx->verbose)
            out("[pad:%d] ", padlen);
        if (rlen < padlen + 2 || !rd_has_at(&r, at, padlen + 1)) {
            out("%s", TRUNC);
            return;
        }
        at += padlen;
        rlen -= padlen;
        cap = cap >= padlen ? cap - padlen : 0;
        if (!rd_u8_at(&r, at, &flags)) {
            out("%s", TRUNC);
            return;
        }
    }
    const uint8_t *msg = bytes + at;
    // Undecoded packets are dumped from their start moved on by the padding.
    const uint8_t *raw = bytes + (at - 2);
    uint32_t raw_len = rlen < cap + 2 ? rlen : cap + 2;
    if (flags & RMF_FVER) {
        out("future-version-decnet");
        if (!ctx->suppress_default_print)
            ctx->default_print_hook(ctx, raw, raw_len);
        return;
    }
    if (flags & RMF_CTLMSG) {
        if (!print_decnet_ctlmsg(ctx, msg, rlen, cap))
            out("%s", TRUNC);
        return;
    }
    packet_reader h = rd_sub(&r, at, LONG_HDRLEN);
    uint16_t dst, src;
    unsigned hops;
    uint32_t hdrlen;
    switch (flags & RMF_MASK) {
    case RMF_SHORT:
        if (rlen < SHORT_HDRLEN || !rd_has(&h, SHORT_HDRLEN)) {
            out("%s", TRUNC);
            return;
        }
        dst = le16_at(&h, 1);
        src = le16_at(&h, 3);
        hops = (u8_at(&h, 5) & 0x3f) + 1u;
        hdrlen = SHORT_HDRLEN;
        break;
    case RMF_LONG:
        if (rlen < LONG_HDRLEN || !rd_has(&h, LONG_HDRLEN)) {
            out("%s", TRUNC);
            return;
        }
        dst = le16_at(&h, 7);
        src = le16_at(&h, 15);
        hops = u8_at(&h, 18);
        hdrlen = LONG_HDRLEN;
        break;
    default:
        out("unknown message flags under mask");
        if (!ctx->suppress_default_print)
            ctx->default_print_hook(ctx, raw, raw_len);
        return;
    }
    out("%s > ", decnet_addr_string(ctx, src));
    out("%s %d ", decnet_addr_string(ctx, dst), pktlen);
    if (ctx->verbose) {
        if (flags & RMF_RQR)
            out("RQR ");
        if (flags & RMF_RTS)
            out("RTS ");
        if (flags & RMF_IE)
            out("IE ");
        out("%d hops ", hops);
    }
    if (!print_nsp(ctx, msg + hdrlen, rlen - hdrlen))
        out("%s", TRUNC);
}

void decnet_ethertype_print(print_context *ctx, const ethertype_payload *p)
{
    decnet_print(ctx, p->bytes, p->length, p->caplen);
}
