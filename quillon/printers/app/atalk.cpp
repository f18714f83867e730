// AppleTalk: LocalTalk frames, DDP, AARP, ATP and NBP. Addresses print as
// network.node through the names cache of ataddr_string, sockets by name.
#include "printers/app/atalk.h"

#include <stdio.h>

#include "engine/addrtoname.h"
#include "engine/reader.h"
#include "printers/routing/eigrp.h"

const value_name ddp_type_names[] = {
    {1, "rtmp"}, {5, "rtmpReq"}, {4, "echo"}, {22, "IP"}, {23, "ARP"}, {75, "KLAP"}, {0, nullptr},
};

const value_name ddp_socket_names[] = {
    {1, "rtmp"}, {2, "nis"}, {4, "echo"}, {6, "zip"}, {0, nullptr},
};

namespace {

const char TRUNC_ATALK[] = "[|atalk]";

enum {
    LLAP_HDRLEN = 3,
    SDDP_HDRLEN = 5,
    DDP_HDRLEN = 13,
    AARP_LEN = 28,
    ATP_HDRLEN = 8,
    NBP_HDRLEN = 2,
    NBP_TUPLE_LEN = 5,
    NBP_STRING_MAX = 32,
};

enum { DDP_NBP = 2, DDP_ATP = 3, DDP_EIGRP = 88 };

enum : uint8_t {
    ATP_FUNC_MASK = 0xc0,
    ATP_TREQ = 0x40,
    ATP_TRESP = 0x80,
    ATP_TREL = 0xc0,
    ATP_XO = 0x20,
    ATP_EOM = 0x10,
    ATP_STS = 0x08,
};

enum { NBP_BRRQ = 1, NBP_LKUP = 2, NBP_LKUP_REPLY = 3 };

// The long DDP header's fields.
struct ddp_header {
    uint16_t dst_net, src_net;
    uint8_t dst_node, src_node, dst_skt, src_skt, type;
};

bool read_ddp(const packet_reader *r, ddp_header *d)
{
    return rd_be16_at(r, 4, &d->dst_net) && rd_be16_at(r, 6, &d->src_net) &&
           rd_u8_at(r, 8, &d->dst_node) && rd_u8_at(r, 9, &d->src_node) &&
           rd_u8_at(r, 10, &d->dst_skt) && rd_u8_at(r, 11, &d->src_skt) && rd_u8_at(r, 12, &d->type);
}

// A tuple's network, node, socket and enumerator.
struct nbp_tuple {
    uint16_t net;
    uint8_t node, skt, enumerator;
};

bool read_tuple(print_context *ctx, const uint8_t *at, nbp_tuple *t)
{
    packet_reader r = reader_of_captured(ctx, at);
    return rd_has(&r, NBP_TUPLE_LEN + 1) && rd_be16_at(&r, 0, &t->net) && rd_u8_at(&r, 2, &t->node) &&
           rd_u8_at(&r, 3, &t->skt) && rd_u8_at(&r, 4, &t->enumerator);
}

// An AARP protocol address: a pad byte, the network, the node.
const char *aarp_addr(print_context *ctx, const packet_reader *r, size_t at)
{
    uint16_t net = 0;
    uint8_t node = 0;
    rd_be16_at(r, at + 1, &net);
    rd_u8_at(r, at + 3, &node);
    return ataddr_string(ctx, net, node);
}

} // namespace

const char *ddp_socket_string(print_context *ctx, uint8_t socket)
{
    if (ctx->numeric) {
        static char buf[8];
        snprintf(buf, sizeof buf, "%d", socket);
        return buf;
    }
    return value_to_name(ddp_socket_names, "%d", socket);
}

uint32_t ltalk_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    uint32_t hdrlen = llap_print(ctx, bytes, h->wire_length);
    return hdrlen != 0 ? hdrlen : h->captured_length;
}

uint32_t llap_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "llap_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t dst, src, type;
    if (length < LLAP_HDRLEN) {
        out(" [|llap %u]", length);
        return length;
    }
    if (!rd_u8_at(&r, 0, &dst) || !rd_u8_at(&r, 1, &src) || !rd_u8_at(&r, 2, &type)) {
        out(" [|llap]");
        return 0;
    }
    uint32_t rest = length - LLAP_HDRLEN;
    switch (type) {
    case 1: {
        if (rest < SDDP_HDRLEN) {
            out(" [|sddp %u]", rest);
            return length;
        }
        uint8_t dskt, sskt, dtype;
        if (!rd_has(&r, LLAP_HDRLEN + SDDP_HDRLEN) || !rd_u8_at(&r, 5, &dskt) ||
            !rd_u8_at(&r, 6, &sskt) || !rd_u8_at(&r, 7, &dtype)) {
            out(" [|sddp]");
            return 0;
        }
        out("%s.%s", ataddr_string(ctx, 0, src), ddp_socket_string(ctx, sskt));
        out(" > %s.%s:", ataddr_string(ctx, 0, dst), ddp_socket_string(ctx, dskt));
        ddp_print(ctx, bytes + LLAP_HDRLEN + SDDP_HDRLEN, rest - SDDP_HDRLEN, dtype, 0, src, sskt);
        return LLAP_HDRLEN + SDDP_HDRLEN;
    }
    case 2: {
        if (rest < DDP_HDRLEN) {
            out(" [|ddp %u]", rest);
            return length;
        }
        packet_reader d = reader_of_captured(ctx, bytes + LLAP_HDRLEN);
        ddp_header h;
        if (!rd_has(&d, DDP_HDRLEN) || !read_ddp(&d, &h)) {
            out(" [|ddp]");
            return 0;
        }
        out("%s.%s", ataddr_string(ctx, h.src_net, h.src_node), ddp_socket_string(ctx, h.src_skt));
        out(" > %s.%s:", ataddr_string(ctx, h.dst_net, h.dst_node), ddp_socket_string(ctx, h.dst_skt));
        ddp_print(ctx, bytes + LLAP_HDRLEN + DDP_HDRLEN, rest - DDP_HDRLEN, h.type, h.src_net,
                  h.src_node, h.src_skt);
        return LLAP_HDRLEN + DDP_HDRLEN;
    }
    default:
        out("%d > %d at-lap#%d %u", src, dst, type, rest);
        return LLAP_HDRLEN;
    }
}

void atalk_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "atalk_print"};
    if (!ctx->print_link_header)
        out("AT ");
    if (length < DDP_HDRLEN) {
        out(" [|ddp %u]", length);
        return;
    }
    packet_reader r = reader_of_captured(ctx, bytes);
    ddp_header h;
    if (!rd_has(&r, DDP_HDRLEN) || !read_ddp(&r, &h)) {
        out(" [|ddp]");
        return;
    }
    out("%s.%s", ataddr_string(ctx, h.src_net, h.src_node), ddp_socket_string(ctx, h.src_skt));
    out(" > %s.%s: ", ataddr_string(ctx, h.dst_net, h.dst_node), ddp_socket_string(ctx, h.dst_skt));
    ddp_print(ctx, bytes + DDP_HDRLEN, length - DDP_HDRLEN, h.type, h.src_net, h.src_node, h.src_skt);
}

void aarp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "aarp_print"};
    out("aarp ");
    packet_reader r = reader_of_captured(ctx, bytes);
    if (!rd_has(&r, AARP_LEN)) {
        out(" [|aarp]");
        return;
    }
    if (length < AARP_LEN) {
        out(" [|aarp %u]", length);
        return;
    }
    uint16_t htype = 0, ptype = 0, op = 0;
    uint8_t halen = 0, palen = 0;
    const uint8_t *sha = nullptr;
    rd_be16_at(&r, 0, &htype);
    rd_be16_at(&r, 2, &ptype);
    rd_u8_at(&r, 4, &halen);
    rd_u8_at(&r, 5, &palen);
    rd_be16_at(&r, 6, &op);
    rd_bytes_at(&r, 8, 6, &sha);
    if (htype == 1 && ptype == 0x809b && halen == 6 && palen == 4) {
        switch (op) {
        case 1:
            out("who-has %s", aarp_addr(ctx, &r, 24));
            out(" tell %s", aarp_addr(ctx, &r, 14));
            return;
        case 2:
            out("reply %s", aarp_addr(ctx, &r, 14));
            out(" is-at %s", etheraddr_string(ctx, sha));
            return;
        case 3:
            out("probe %s", aarp_addr(ctx, &r, 24));
            out(" tell %s", aarp_addr(ctx, &r, 14));
            return;
        default:
            break;
        }
    }
    out("len %u op %u htype %u ptype %#x halen %u palen %u", length, op, htype, ptype, halen, palen);
}

void ddp_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint8_t type,
               uint16_t snet, uint8_t snode, uint8_t skt)
{
    printer_out out{ctx, "ddp_print"};
    switch (type) {
    case DDP_NBP:
        nbp_print(ctx, bytes, length, snet, snode, skt);
        break;
    case DDP_ATP:
        atp_print(ctx, bytes, length);
        break;
    case DDP_EIGRP:
        eigrp_print(ctx, bytes, length);
        break;
    default:
        out(" at-%s %d", value_to_name(ddp_type_names, "#%d", type), length);
        break;
    }
}

void atp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "atp_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t control, bitmap;
    uint16_t tid;
    uint32_t user;
    if (!rd_u8_at(&r, 0, &control) || !rd_u8_at(&r, 1, &bitmap) || !rd_be16_at(&r, 2, &tid) ||
        !rd_be32_at(&r, 4, &user)) {
        out("%s", TRUNC_ATALK);
        return;
    }
    if (length < ATP_HDRLEN) {
        out(" [|atp %u]", length);
        return;
    }
    uint32_t n = length - ATP_HDRLEN;
    switch (control & ATP_FUNC_MASK) {
    case ATP_TREQ:
        out(" atp-req%s %d", control & ATP_XO ? " " : "*", tid);
        atp_bitmap_print(ctx, bitmap);
        if (n != 0)
            out(" [len=%u]", n);
        switch (control & (ATP_EOM | ATP_STS)) {
        case ATP_EOM:
            out(" [EOM]");
            break;
        case ATP_STS:
            out(" [STS]");
            break;
        case ATP_EOM | ATP_STS:
            out(" [EOM,STS]");
            break;
        }
        break;
    case ATP_TRESP:
        out(" atp-resp%s%d:%d (%u)", control & ATP_EOM ? "*" : " ", tid, bitmap, n);
        switch (control & (ATP_XO | ATP_STS)) {
        case ATP_XO:
            out(" [XO]");
            break;
        case ATP_STS:
            out(" [STS]");
            break;
        case ATP_XO | ATP_STS:
            out(" [XO,STS]");
            break;
        }
        break;
    case ATP_TREL: {
        out(" atp-rel  %d", tid);
        atp_bitmap_print(ctx, bitmap);
        if (n != 0)
            out(" [len=%u]", n);
        char c = '[';
        if (control & ATP_XO) {
            out("%cXO", c);
            c = ',';
        }
        if (control & ATP_EOM) {
            out("%cEOM", c);
            c = ',';
        }
        if (control & ATP_STS) {
            out("%cSTS", c);
            c = ',';
        }
        if (c == ',')
            out("]");
        break;
    }
    default:
        out(" atp-0x%x  %d (%u)", control, tid, n);
        break;
    }
    if (user != 0)
        out(" 0x%x", user);
}

void atp_bitmap_print(print_context *ctx, uint8_t bitmap)
{
    printer_out out{ctx, "atp_bitmap_print"};
    unsigned b = bitmap;
    if ((b & (b + 1)) != 0) {
        char c = '<';
        for (int i = 0; b != 0; i++, b >>= 1) {
            if (b & 1) {
                out("%c%d", c, i);
                c = ',';
            }
        }
        out(">");
        return;
    }
    int k = 0;
    for (; b != 0; b >>= 1)
        k++;
    if (k > 1)
        out("<0-%d>", k - 1);
    else
        out("<0>");
}

const uint8_t *print_cstring(print_context *ctx, const uint8_t *bytes, const uint8_t *end)
{
    printer_out out{ctx, "print_cstring"};
    packet_reader r = reader_of(ctx, bytes, bytes_before(bytes, end));
    uint8_t n;
    if (!rd_u8_at(&r, 0, &n)) {
        out("%s", TRUNC_ATALK);
        return nullptr;
    }
    if (n > NBP_STRING_MAX) {
        out("[len=%u]", n);
        return nullptr;
    }
    const uint8_t *text;
    if (!rd_bytes_at(&r, 1, n, &text)) {
        fn_printn(ctx, bytes + 1, (uint32_t)(rd_left(&r) - 1), ctx->snapend);
        out("%s", TRUNC_ATALK);
        return nullptr;
    }
    fn_printn(ctx, text, n, ctx->snapend);
    return text + n;
}

const uint8_t *nbp_name_print(print_context *ctx, const uint8_t *bytes, const uint8_t *end)
{
    printer_out out{ctx, "nbp_name_print"};
    const uint8_t *p = bytes + NBP_TUPLE_LEN;
    out(" \"");
    if ((p = print_cstring(ctx, p, end)) == nullptr)
        return nullptr;
    out(":");
    if ((p = print_cstring(ctx, p, end)) == nullptr)
        return nullptr;
    out("@");
    if ((p = print_cstring(ctx, p, end)) == nullptr)
        return nullptr;
    out("\"");
    return p;
}

void nbp_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint16_t snet,
               uint8_t snode, uint8_t skt)
{
    printer_out out{ctx, "nbp_print"};
    if (length < NBP_HDRLEN + 8) {
        out(" truncated-nbp %u", length);
        return;
    }
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t control, id;
    if (!rd_u8_at(&r, 0, &control) || !rd_u8_at(&r, 1, &id)) {
        out("%s", TRUNC_ATALK);
        return;
    }
    const uint8_t *tp = bytes + NBP_HDRLEN;
    const uint8_t *end = ctx->snapend;
    unsigned count = control & 0x0f;
    nbp_tuple t;
    switch (control >> 4) {
    case NBP_BRRQ:
    case NBP_LKUP:
        out(control >> 4 == NBP_LKUP ? " nbp-lkup %d:" : " nbp-brRq %d:", id);
        if (!read_tuple(ctx, tp, &t)) {
            out("%s", TRUNC_ATALK);
            return;
        }
        if (nbp_name_print(ctx, tp, end) == nullptr)
            return;
        if (count != 1)
            out(" [ntup=%d]", count);
        if (t.enumerator != 0)
            out(" [enum=%d]", t.enumerator);
        if (t.net != snet || t.node != snode || t.skt != skt)
            out(" [addr=%s.%d]", ataddr_string(ctx, t.net, t.node), t.skt);
        break;
    case NBP_LKUP_REPLY:
        out(" nbp-reply %d:", id);
        for (unsigned i = 0; i < count; i++) {
            printer_out tuple_out{ctx, "nbp_tuple_print"};
            if (!read_tuple(ctx, tp, &t)) {
                tuple_out("%s", TRUNC_ATALK);
                return;
            }
            const uint8_t *next = nbp_name_print(ctx, tp, end);
            if (next == nullptr)
                return;
            if (t.enumerator != 1)
                tuple_out("(%d)", t.enumerator);
            if (t.skt != skt)
                tuple_out(" %d", t.skt);
            if (t.net != snet || t.node != snode)
                tuple_out(" [addr=%s]", ataddr_string(ctx, t.net, t.node));
            tp = next;
        }
        break;
    default:
        out(" nbp-0x%x  %d (%u)", control, id, length - NBP_HDRLEN);
        break;
    }
}

void atalk_ethertype_print(print_context *ctx, const ethertype_payload *p)
{
    printer_out out{ctx, "atalk_print"};
    if (ctx->verbose)
        out("et1 ");
    atalk_print(ctx, p->bytes, p->length);
}

void aarp_ethertype_print(print_context *ctx, const ethertype_payload *p)
{
    aarp_print(ctx, p->bytes, p->length);
}

void llap_payload_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    llap_print(ctx, bytes, length);
}
