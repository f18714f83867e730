// PIM versions 1 and 2, and auto-RP.
#include "printers/routing/pim.h"

#include "engine/addrtoname.h"
#include "engine/checksum.h"
#include "engine/reader.h"
#include "engine/timestamp.h"
#include "printers/core/ip.h"
#include "printers/core/ip6.h"

namespace {

const char TRUNC[] = "[|pim]";
const uint8_t IPPROTO_PIM_NUMBER = 103;

enum {
    PIMV2_HELLO = 0,
    PIMV2_REGISTER = 1,
    PIMV2_REGISTER_STOP = 2,
    PIMV2_JOIN_PRUNE = 3,
    PIMV2_BOOTSTRAP = 4,
    PIMV2_ASSERT = 5,
    PIMV2_GRAFT = 6,
    PIMV2_GRAFT_ACK = 7,
    PIMV2_CANDIDATE_RP = 8,
    PIMV2_PRUNE_REFRESH = 9,
};

enum {
    HELLO_HOLDTIME = 1,
    HELLO_LANPRUNEDELAY = 2,
    HELLO_DR_PRIORITY_OLD = 18,
    HELLO_DR_PRIORITY = 19,
    HELLO_GENID = 20,
    HELLO_REFRESH_CAP = 21,
    HELLO_BIDIR_CAP = 22,
    HELLO_ADDRESS_LIST = 24,
    HELLO_ADDRESS_LIST_OLD = 65001,
};

enum { PIMV1_QUERY = 0, PIMV1_REGISTER, PIMV1_REGISTER_STOP, PIMV1_JOIN_PRUNE, PIMV1_RP_REACHABLE,
       PIMV1_ASSERT, PIMV1_GRAFT, PIMV1_GRAFT_ACK };

// A mask word printed as "/mask" unless it is all ones.
void print_mask(print_context *ctx, const char *name, const uint8_t *mask)
{
    if (!(mask[0] == 0xff && mask[1] == 0xff && mask[2] == 0xff && mask[3] == 0xff))
        printer_out{ctx, name}("/%s", getname(ctx, mask));
}

int verdict(print_context *ctx, const uint8_t *bp, const uint8_t *ip_header, uint32_t length)
{
    return pimv2_checksum_verdict(ctx, bp, ip_header, length);
}

// The PIMv2 message body; false after "[|pim]" is due.
struct pimv2_walk {
    print_context *ctx;
    const uint8_t *bp;
    uint32_t len;
    packet_reader r;
    unsigned addr_len;
    size_t at = 4;

    bool addr(int kind)
    {
        if (at > len)
            return false;
        int n = pimv2_addr_print(ctx, bp + at, len - (uint32_t)at,
                                 kind, addr_len, 0);
        if (n < 0)
            return false;
        at += (size_t)n;
        return true;
    }
    bool u8(size_t off, uint8_t *v) { return rd_u8_at(&r, at + off, v); }
    bool be16(size_t off, uint16_t *v) { return rd_be16_at(&r, at + off, v); }
    bool be32(size_t off, uint32_t *v) { return rd_be32_at(&r, at + off, v); }
};

bool hello(pimv2_walk &w)
{
    printer_out out{w.ctx, "pimv2_print"};
    while (w.at < w.len) {
        uint16_t type, olen;
        if (!w.be16(0, &type) || !w.be16(2, &olen))
            return false;
        out("\n\t  %s Option (%u), length %u, Value: ", value_to_name(pimv2_hello_option_names, "Unknown", type), type,
            olen);
        size_t value_at = w.at + 4;
        if (!rd_has_at(&w.r, value_at, olen))
            return false;
        packet_reader v = rd_sub(&w.r, value_at, olen);
        const uint8_t *value = ctx_advance(w.ctx, w.bp, value_at);
        bool dumped = false;
        switch (type) {
        case HELLO_HOLDTIME: {
            uint16_t t;
            if (olen != 2 || !rd_be16_at(&v, 0, &t))
                out("ERROR: Option Length != 2 Bytes (%u)", olen);
            else
                unsigned_relts_print(w.ctx, t);
            break;
        }
        case HELLO_LANPRUNEDELAY: {
            uint16_t a, b;
            if (olen != 4 || !rd_be16_at(&v, 0, &a) || !rd_be16_at(&v, 2, &b))
                out("ERROR: Option Length != 4 Bytes (%u)", olen);
            else
                out("\n\t    T-bit=%d, LAN delay %dms, Override interval %dms", a >> 15, a & 0x7fff, b);
            break;
        }
        case HELLO_DR_PRIORITY_OLD:
        case HELLO_DR_PRIORITY: {
            uint32_t prio;
            if (olen == 0)
                out("Bi-Directional Capability (Old)");
            else if (olen == 4 && rd_be32_at(&v, 0, &prio))
                out("%u", prio);
            else
                out("ERROR: Option Length != 4 Bytes (%u)", olen);
            break;
        }
        case HELLO_GENID: {
            uint32_t id;
            if (olen != 4 || !rd_be32_at(&v, 0, &id))
                out("ERROR: Option Length != 4 Bytes (%u)", olen);
            else
                out("0x%08x", id);
            break;
        }
        case HELLO_REFRESH_CAP: {
            uint8_t version, interval;
            uint16_t rest;
            if (olen != 4 || !rd_u8_at(&v, 0, &version) || !rd_u8_at(&v, 1, &interval) || !rd_be16_at(&v, 2, &rest)) {
                out("ERROR: Option Length != 4 Bytes (%u)", olen);
                break;
            }
            out("v%d", version);
            if (interval != 0) {
                out(", interval ");
                unsigned_relts_print(w.ctx, interval);
            }
            if (rest != 0)
                out(" ?0x%04x?", rest);
            break;
        }
        case HELLO_BIDIR_CAP:
            break;
        case HELLO_ADDRESS_LIST:
        case HELLO_ADDRESS_LIST_OLD:
            if (w.ctx->verbose > 1) {
                size_t end = value_at + olen;
                size_t a = value_at;
                while (a < end) {
                    out("\n\t    ");
                    int n = pimv2_addr_print(w.ctx, w.bp + a, w.len - (uint32_t)a, PIMV2_UNICAST, w.addr_len, 0);
                    if (n < 0)
                        return false;
                    a += (size_t)n;
                }
            }
            break;
        default:
            print_unknown_data(w.ctx, value, "\n\t    ", olen);
            dumped = true;
            break;
        }
        if (w.ctx->verbose > 1 && !dumped)
            print_unknown_data(w.ctx, value, "\n\t    ", olen);
        w.at = value_at + olen;
    }
    return true;
}

bool join_prune(pimv2_walk &w, unsigned type)
{
    printer_out out{w.ctx, "pimv2_print"};
    if (type != PIMV2_GRAFT_ACK) {
        out(", upstream-neighbor: ");
        if (!w.addr(PIMV2_UNICAST))
            return false;
    }
    uint8_t ngroups;
    uint16_t holdtime;
    if (w.at + 4 > w.len || !w.u8(1, &ngroups) || !w.be16(2, &holdtime))
        return false;
    out("\n\t  %u group(s)", ngroups);
    if (type != PIMV2_GRAFT_ACK) {
        out(", holdtime: ");
        if (holdtime == 0xffff)
            out("infinite");
        else
            unsigned_relts_print(w.ctx, holdtime);
    }
    w.at += 4;
    for (unsigned g = 0; g < ngroups; g++) {
        out("\n\t    group #%u: ", g + 1);
        if (!w.addr(PIMV2_GROUP))
            return false;
        uint16_t joined, pruned;
        if (w.at + 4 > w.len || !w.be16(0, &joined) || !w.be16(2, &pruned))
            return false;
        out(", joined sources: %u, pruned sources: %u", joined, pruned);
        w.at += 4;
        for (unsigned j = 0; j < joined; j++) {
            out("\n\t      joined source #%u: ", j + 1);
            if (!w.addr(PIMV2_SOURCE))
                return false;
        }
        for (unsigned j = 0; j < pruned; j++) {
            out("\n\t      pruned source #%u: ", j + 1);
            if (!w.addr(PIMV2_SOURCE))
                return false;
        }
    }
    return true;
}

bool bootstrap(pimv2_walk &w)
{
    printer_out out{w.ctx, "pimv2_print"};
    uint16_t tag;
    uint8_t hashmlen, prio;
    if (w.at + 4 > w.len || !w.be16(0, &tag) || !w.u8(2, &hashmlen) || !w.u8(3, &prio))
        return false;
    out(" tag=%x", tag);
    out(" hashmlen=%d", hashmlen);
    out(" BSRprio=%d", prio);
    w.at += 4;
    out(" BSR=");
    if (!w.addr(PIMV2_UNICAST))
        return false;
    for (int i = 0; w.at < w.len; i++) {
        out(" (group%d: ", i);
        if (!w.addr(PIMV2_GROUP))
            return false;
        uint8_t rpcnt, frpcnt;
        if (w.at + 4 > w.len || !w.u8(0, &rpcnt) || !w.u8(1, &frpcnt))
            return false;
        out(" RPcnt=%d", rpcnt);
        out(" FRPcnt=%d", frpcnt);
        w.at += 4;
        for (int j = 0; j < frpcnt && w.at < w.len; j++) {
            out(" RP%d=", j);
            if (!w.addr(PIMV2_UNICAST))
                return false;
            uint16_t hold;
            uint8_t rp_prio;
            if (w.at + 4 > w.len || !w.be16(0, &hold) || !w.u8(2, &rp_prio))
                return false;
            out(",holdtime=");
            unsigned_relts_print(w.ctx, hold);
            out(",prio=%d", rp_prio);
            w.at += 4;
        }
        out(")");
    }
    return true;
}

bool pimv2_body(pimv2_walk &w, unsigned type)
{
    printer_out out{w.ctx, "pimv2_print"};
    switch (type) {
    case PIMV2_HELLO:
        return hello(w);
    case PIMV2_REGISTER: {
        uint32_t flags;
        if (w.at + 4 > w.len || !w.be32(0, &flags))
            return false;
        out(", Flags [ %s ]\n\t", value_to_name(pimv2_register_flag_names, "none", flags));
        w.at += 4;
        uint8_t b;
        if (w.at >= w.len || !w.u8(0, &b))
            return false;
        const uint8_t *inner = w.bp + w.at;
        uint32_t inner_len = w.len - (uint32_t)w.at;
        switch (b >> 4) {
        case 0: {
            const uint8_t *src, *dst;
            if (!rd_has_at(&w.r, w.at, 20) || !rd_bytes_at(&w.r, w.at + 12, 4, &src) ||
                !rd_bytes_at(&w.r, w.at + 16, 4, &dst))
                return false;
            out("IP-Null-header %s > %s", getname(w.ctx, src), getname(w.ctx, dst));
            break;
        }
        case 4:
            ip_print(w.ctx, inner, inner_len);
            break;
        case 6:
            ip6_print(w.ctx, inner, inner_len);
            break;
        default:
            out("IP ver %d", b >> 4);
            break;
        }
        return true;
    }
    case PIMV2_REGISTER_STOP:
        out(" group=");
        if (!w.addr(PIMV2_GROUP))
            return false;
        out(" source=");
        return w.addr(PIMV2_UNICAST);
    case PIMV2_JOIN_PRUNE:
    case PIMV2_GRAFT:
    case PIMV2_GRAFT_ACK:
        return join_prune(w, type);
    case PIMV2_BOOTSTRAP:
        return bootstrap(w);
    case PIMV2_ASSERT: {
        out(" group=");
        if (!w.addr(PIMV2_GROUP))
            return false;
        out(" src=");
        if (!w.addr(PIMV2_UNICAST))
            return false;
        uint32_t pref, metric;
        if (w.at + 8 > w.len || !w.be32(0, &pref) || !w.be32(4, &metric))
            return false;
        if (pref & 0x80000000u)
            out(" RPT");
        out(" pref=%u", pref & 0x7fffffffu);
        out(" metric=%u", metric);
        return true;
    }
    case PIMV2_CANDIDATE_RP: {
        uint8_t count, prio;
        uint16_t hold;
        if (w.at + 4 > w.len || !w.u8(0, &count) || !w.u8(1, &prio) || !w.be16(2, &hold))
            return false;
        out(" prefix-cnt=%d", count);
        out(" prio=%d", prio);
        out(" holdtime=");
        unsigned_relts_print(w.ctx, hold);
        w.at += 4;
        out(" RP=");
        if (!w.addr(PIMV2_UNICAST))
            return false;
        for (int i = 0; i < count && w.at < w.len; i++) {
            out(" Group%d=", i);
            if (!w.addr(PIMV2_GROUP))
                return false;
        }
        return true;
    }
    case PIMV2_PRUNE_REFRESH: {
        out(" src=");
        if (!w.addr(PIMV2_UNICAST))
            return false;
        out(" grp=");
        if (!w.addr(PIMV2_GROUP))
            return false;
        out(" forwarder=");
        if (!w.addr(PIMV2_UNICAST))
            return false;
        uint16_t tunr;
        if (w.at + 2 > w.len || !w.be16(0, &tunr))
            return false;
        out(" TUNR ");
        unsigned_relts_print(w.ctx, tunr);
        return true;
    }
    default:
        out(" [type %d]", type);
        return true;
    }
}

void pimv2_print_checked(print_context *ctx, const uint8_t *bp, uint32_t len, const uint8_t *ip_header,
                         bool fragmented)
{
    printer_out out{ctx, "pimv2_print"};
    pimv2_walk w{ctx, bp, len, reader_of(ctx, bp, len), 0};
    uint8_t b0, b1;
    uint16_t sum_field;
    if (!rd_u8_at(&w.r, 0, &b0) || !rd_u8_at(&w.r, 1, &b1) || !rd_be16_at(&w.r, 2, &sum_field)) {
        out("%s", TRUNC);
        return;
    }
    unsigned type = b0 & 0x0f;
    w.addr_len = b1;
    if (b1 != 0)
        out(", RFC2117-encoding");
    out(", cksum 0x%04x ", sum_field);
    // No verdict with -K, nor for a fragment: it holds only part of what
    // was summed.
    int v = 2;
    if (sum_field != 0 && !ctx->no_checksum_verify && !fragmented) {
        if (type == PIMV2_REGISTER) {
            v = verdict(ctx, bp, ip_header, 8);
            if (v == 1)
                v = verdict(ctx, bp, ip_header, len);
        } else {
            v = verdict(ctx, bp, ip_header, len);
        }
    }
    out("%s", v == 0 ? "(correct)" : v == 1 ? "(incorrect)" : "(unverified)");
    if (!pimv2_body(w, type))
        out("%s", TRUNC);
}

void pim_print_checked(print_context *ctx, const uint8_t *bp, uint32_t length, const uint8_t *ip_header,
                       bool fragmented)
{
    printer_out out{ctx, "pim_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t b0;
    if (!rd_u8_at(&r, 0, &b0)) {
        out("%s", TRUNC);
        return;
    }
    unsigned version = b0 >> 4, type = b0 & 0x0f;
    if (version != 2) {
        out("PIMv%u, length %u", version, length);
        return;
    }
    if (!ctx->verbose) {
        out("PIMv%u, %s, length %u", version, value_to_name(pimv2_type_names, "Unknown Type", type), length);
        return;
    }
    out("PIMv%u, length %u\n\t%s", version, length, value_to_name(pimv2_type_names, "Unknown Type", type));
    pimv2_print_checked(ctx, bp, length, ip_header, fragmented);
}

} // namespace

const value_name pimv2_type_names[] = {
    {0, "Hello"},
    {1, "Register"},
    {2, "Register Stop"},
    {3, "Join / Prune"},
    {4, "Bootstrap"},
    {5, "Assert"},
    {6, "Graft"},
    {7, "Graft Acknowledgement"},
    {8, "Candidate RP Advertisement"},
    {9, "Prune Refresh"},
    {10, "DF Election"},
    {11, "ECMP Redirect"},
    {0, nullptr},
};

const value_name pimv2_hello_option_names[] = {
    {1, "Hold Time"},
    {2, "LAN Prune Delay"},
    {18, "DR Priority (Old)"},
    {19, "DR Priority"},
    {20, "Generation ID"},
    {21, "State Refresh Capability"},
    {22, "Bi-Directional Capability"},
    {24, "Address List"},
    {65001, "Address List (Old)"},
    {0, nullptr},
};

const value_name pimv2_register_flag_names[] = {{0x80000000u, "Border"}, {0x40000000u, "Null"}, {0, nullptr}};

const value_name pimv1_type_names[] = {
    {0, "Query"}, {1, "Register"}, {2, "Register-Stop"}, {3, "Join/Prune"}, {4, "RP-reachable"},
    {5, "Assert"}, {6, "Graft"}, {7, "Graft-ACK"}, {0, nullptr},
};

int pimv2_addr_print(print_context *ctx, const uint8_t *bp, uint32_t left, int kind, unsigned addr_len, int silent)
{
    printer_out out{ctx, "pimv2_addr_print"};
    if (bp == nullptr)
        return -1;
    packet_reader r = reader_of(ctx, bp, left);
    size_t hdr = 0, alen;
    if (addr_len == 0) {
        uint8_t family, encoding;
        if (!rd_u8_at(&r, 0, &family) || !rd_u8_at(&r, 1, &encoding))
            return -1;
        if (family == 1)
            alen = 4;
        else if (family == 2)
            alen = 16;
        else
            return -1;
        if (encoding != 0)
            return -1;
        hdr = 2;
    } else if (addr_len == 4 || addr_len == 16) {
        alen = addr_len;
    } else {
        return -1;
    }
    const uint8_t *a;
    if (kind == PIMV2_UNICAST) {
        if (!rd_bytes_at(&r, hdr, alen, &a))
            return -1;
        if (!silent)
            out("%s", alen == 4 ? getname(ctx, a) : getname6(ctx, a));
        return (int)(hdr + alen);
    }
    uint8_t flags, mask;
    if (!rd_u8_at(&r, hdr, &flags) || !rd_u8_at(&r, hdr + 1, &mask) || !rd_bytes_at(&r, hdr + 2, alen, &a))
        return -1;
    if (!silent) {
        out("%s", alen == 4 ? getname(ctx, a) : getname6(ctx, a));
        if (mask != (alen == 4 ? 32 : 128))
            out("/%u", mask);
        if (flags != 0) {
            if (kind == PIMV2_GROUP) {
                out("(0x%02x)", flags);
            } else {
                out("(%s%s%s", (flags & 0x04) ? "S" : "", (flags & 0x02) ? "W" : "", (flags & 0x01) ? "R" : "");
                if (flags & 0xf8)
                    out("+0x%02x", flags & 0xf8);
                out(")");
            }
        }
    }
    return (int)(hdr + 2 + alen);
}

int pimv2_checksum_verdict(print_context *ctx, const uint8_t *bp, const uint8_t *ip_header, uint32_t length)
{
    if (!ctx_readable(ctx, bp, length))
        return 2;
    packet_reader ip = reader_of_captured(ctx, ip_header);
    uint8_t vhl;
    if (!rd_u8_at(&ip, 0, &vhl))
        return 2;
    uint16_t sum;
    if (vhl >> 4 == 4) {
        checksum_span span = {bp, length};
        sum = internet_checksum(&span, 1);
    } else if (vhl >> 4 == 6) {
        sum = ipv6_pseudo_header_checksum(ctx, ip_header, bp, length, length, IPPROTO_PIM_NUMBER);
    } else {
        return 2;
    }
    return sum != 0 ? 1 : 0;
}

void pim_print(print_context *ctx, const uint8_t *bp, uint32_t length, const uint8_t *ip_header)
{
    pim_print_checked(ctx, bp, length, ip_header, false);
}

void pimv2_print(print_context *ctx, const uint8_t *bp, uint32_t length, const uint8_t *ip_header)
{
    pimv2_print_checked(ctx, bp, length, ip_header, false);
}

void pimv1_join_prune_print(print_context *ctx, const uint8_t *bp, uint32_t len)
{
    printer_out out{ctx, "pimv1_join_prune_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t ngroups = 0;
    uint16_t joined = 0, pruned = 0;
    if (rd_has(&r, 30) && rd_u8_at(&r, 11, &ngroups) && ngroups == 1 && rd_be16_at(&r, 20, &joined) &&
        rd_be16_at(&r, 22, &pruned) && joined + pruned == 1) {
        const uint8_t *nbr, *src, *group, *mask;
        uint16_t hold;
        uint8_t b24, b25;
        rd_bytes_at(&r, 0, 4, &nbr);
        rd_be16_at(&r, 6, &hold);
        rd_bytes_at(&r, 12, 4, &group);
        rd_bytes_at(&r, 16, 4, &mask);
        rd_u8_at(&r, 24, &b24);
        rd_u8_at(&r, 25, &b25);
        rd_bytes_at(&r, 26, 4, &src);
        out(" RPF %s ", getname(ctx, nbr));
        if (hold != 180) {
            out("Hold ");
            unsigned_relts_print(ctx, hold);
        }
        out("%s (%s/%d, %s", joined ? "Join" : "Prune", getname(ctx, src), b25 & 0x3f, getname(ctx, group));
        print_mask(ctx, "pimv1_join_prune_print", mask);
        out(") %s%s %s", (b24 & 1) ? "Sparse" : "Dense", (b25 & 0x80) ? " WC" : "", (b25 & 0x40) ? "RP" : "SPT");
        return;
    }
    packet_reader m = reader_of(ctx, bp, len);
    const uint8_t *nbr;
    uint16_t hold;
    if (!rd_bytes_at(&m, 0, 4, &nbr)) {
        out("%s", TRUNC);
        return;
    }
    if (ctx->verbose > 1)
        out("\n");
    out(" Upstream Nbr: %s", getname(ctx, nbr));
    if (!rd_be16_at(&m, 6, &hold)) {
        out("%s", TRUNC);
        return;
    }
    if (ctx->verbose > 1)
        out("\n");
    out(" Hold time: ");
    unsigned_relts_print(ctx, hold);
    if (ctx->verbose < 2)
        return;
    if (!rd_u8_at(&m, 11, &ngroups)) {
        out("%s", TRUNC);
        return;
    }
    size_t at = 12;
    for (unsigned g = 0; g < ngroups; g++) {
        const uint8_t *group, *mask;
        if (!rd_bytes_at(&m, at, 4, &group) || !rd_bytes_at(&m, at + 4, 4, &mask) ||
            !rd_be16_at(&m, at + 8, &joined) || !rd_be16_at(&m, at + 10, &pruned)) {
            out("%s", TRUNC);
            return;
        }
        out("\n\tGroup: %s", getname(ctx, group));
        print_mask(ctx, "pimv1_join_prune_print", mask);
        out(" joined: %d pruned: %d", joined, pruned);
        at += 12;
        for (unsigned s = 0; s < (unsigned)joined + pruned; s++, at += 6) {
            uint8_t flags, mbyte;
            const uint8_t *a;
            if (!rd_u8_at(&m, at, &flags) || !rd_u8_at(&m, at + 1, &mbyte) || !rd_bytes_at(&m, at + 2, 4, &a)) {
                out("%s", TRUNC);
                return;
            }
            out("\n\t%s %s%s%s%s/%d", s < joined ? "Join " : "Prune", (flags & 1) ? "Sparse " : "Dense ",
                (mbyte & 0x80) ? "WC " : "", (mbyte & 0x40) ? "RP " : "SPT ", getname(ctx, a), mbyte & 0x3f);
        }
    }
}

void pimv1_print(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "pimv1_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t code;
    if (!rd_u8_at(&r, 1, &code)) {
        out("%s", TRUNC);
        return;
    }
    out(" %s", value_to_name(pimv1_type_names, "[type %u]", code));
    const uint8_t *a, *b, *mask;
    switch (code) {
    case PIMV1_QUERY: {
        uint8_t mode;
        if (rd_u8_at(&r, 8, &mode)) {
            switch (mode >> 4) {
            case 0: out(" Dense-mode"); break;
            case 1: out(" Sparse-mode"); break;
            case 2: out(" Sparse-Dense-mode"); break;
            default: out(" mode-%d", mode >> 4); break;
            }
        }
        if (ctx->verbose) {
            uint16_t hold;
            if (!rd_be16_at(&r, 10, &hold)) {
                out("%s", TRUNC);
                return;
            }
            out(" (Hold-time ");
            unsigned_relts_print(ctx, hold);
            out(")");
        }
        break;
    }
    case PIMV1_REGISTER:
        if (rd_has_at(&r, 8, 20) && rd_bytes_at(&r, 20, 4, &a) && rd_bytes_at(&r, 24, 4, &b))
            out(" for %s > %s", getname(ctx, a), getname(ctx, b));
        break;
    case PIMV1_REGISTER_STOP:
        if (!rd_bytes_at(&r, 8, 4, &a) || !rd_bytes_at(&r, 12, 4, &b)) {
            out("%s", TRUNC);
            return;
        }
        out(" for %s > %s", getname(ctx, a), getname(ctx, b));
        break;
    case PIMV1_RP_REACHABLE:
        if (ctx->verbose) {
            const uint8_t *rp;
            uint16_t hold;
            if (!rd_bytes_at(&r, 8, 4, &a) || !rd_bytes_at(&r, 12, 4, &mask) || !rd_bytes_at(&r, 16, 4, &rp) ||
                !rd_be16_at(&r, 22, &hold)) {
                out("%s", TRUNC);
                return;
            }
            out(" group %s", getname(ctx, a));
            print_mask(ctx, "pimv1_print", mask);
            out(" RP %s hold ", getname(ctx, rp));
            unsigned_relts_print(ctx, hold);
        }
        break;
    case PIMV1_ASSERT: {
        if (!rd_bytes_at(&r, 8, 4, &a) || !rd_bytes_at(&r, 12, 4, &mask) || !rd_bytes_at(&r, 16, 4, &b)) {
            out("%s", TRUNC);
            return;
        }
        out(" for %s > %s", getname(ctx, b), getname(ctx, a));
        print_mask(ctx, "pimv1_print", mask);
        uint32_t pref, metric;
        if (rd_be32_at(&r, 20, &pref) && rd_be32_at(&r, 24, &metric))
            out(" %s pref %d metric %d", (pref & 0x80000000u) ? "RP-tree" : "SPT", (int)(pref & 0x7fffffffu),
                (int)metric);
        break;
    }
    case PIMV1_JOIN_PRUNE:
    case PIMV1_GRAFT:
    case PIMV1_GRAFT_ACK:
        if (ctx->verbose) {
            if (length < 8) {
                out("%s", TRUNC);
                return;
            }
            pimv1_join_prune_print(ctx, bp + 8, length - 8);
        }
        break;
    default:
        break;
    }
    uint8_t version;
    if (!rd_u8_at(&r, 4, &version)) {
        out("%s", TRUNC);
        return;
    }
    if (version >> 4 != 1)
        out(" [v%d]", version >> 4);
}

void cisco_autorp_print(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "cisco_autorp_print"};
    packet_reader r = reader_of(ctx, bp, length);
    uint8_t type, rpcount;
    uint16_t hold;
    if (length < 8 || !rd_u8_at(&r, 0, &type)) {
        out("[|autorp]");
        return;
    }
    out(" auto-rp ");
    if (type == 0x11)
        out("candidate-advert");
    else if (type == 0x12)
        out("mapping");
    else
        out("type-0x%02x", type);
    if (!rd_u8_at(&r, 1, &rpcount) || !rd_be16_at(&r, 2, &hold)) {
        out("[|autorp]");
        return;
    }
    out(" Hold ");
    if (hold == 0)
        out("FOREVER");
    else
        unsigned_relts_print(ctx, hold);
    size_t at = 8;
    for (unsigned i = 0; i < rpcount; i++) {
        const uint8_t *rp;
        uint8_t version, ngroups;
        if (!rd_bytes_at(&r, at, 4, &rp) || !rd_u8_at(&r, at + 4, &version) || !rd_u8_at(&r, at + 5, &ngroups)) {
            out("[|autorp]");
            return;
        }
        out(" RP %s", getname(ctx, rp));
        static const char *const versions[] = {" PIMv?", " PIMv1", " PIMv2", " PIMv1+2"};
        out("%s", versions[version & 3]);
        if (version & 0xfc)
            out(" [rsvd=0x%02x]", version & 0xfc);
        at += 6;
        char sep = ' ';
        for (unsigned g = 0; g < ngroups; g++, at += 6, sep = ',') {
            uint8_t flags, masklen;
            const uint8_t *prefix;
            if (!rd_u8_at(&r, at, &flags) || !rd_u8_at(&r, at + 1, &masklen) || !rd_bytes_at(&r, at + 2, 4, &prefix)) {
                out("[|autorp]");
                return;
            }
            out("%c%s%s/%d", sep, (flags & 1) ? "!" : "", getname(ctx, prefix), masklen);
            if (flags & 2)
                out(" bidir");
            if (flags & 0xfc)
                out("[rsvd=0x%02x]", flags & 0xfc);
        }
    }
}

void pim_protocol_print(print_context *ctx, const ip_payload *p)
{
    pim_print_checked(ctx, p->bytes, p->length, p->ip_header, p->fragmented != 0);
}

void autorp_udp_print(print_context *ctx, const port_payload *p) { cisco_autorp_print(ctx, p->bytes, p->length); }
