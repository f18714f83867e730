// OLSR: a 4-byte packet header and messages of 12 (IPv4) or 24 (IPv6)
// header bytes. A message is valid only when its size fits in what is left
// of the packet from its own start.
#include "printers/routing/olsr.h"
#include "engine/addrtoname.h"
#include "engine/reader.h"
#include "printers/routing/aodv.h"

namespace {

const char OLSR_TRUNC[] = "[|olsr]";

enum { HELLO = 1, TC = 2, MID = 3, HNA = 4, POWERINFO = 128, NAMESERVICE = 130, HELLO_LQ = 201, TC_LQ = 202 };

double olsr_time(uint8_t v)
{
    unsigned a = v >> 4, b = v & 0x0f;
    return (1.0 + a / 16.0) * (double)(1u << b) / 16.0;
}

uint32_t gateway_speed(uint8_t v)
{
    if (v == 0)
        return 0;
    if (v == 255)
        return 320000000;
    uint32_t s = (v >> 3) + 1u;
    for (unsigned i = 0; i < (v & 7u); i++)
        s *= 10;
    return s;
}

const char *address(print_context *ctx, const uint8_t *p, bool v6)
{
    return v6 ? getname6(ctx, p) : getname(ctx, p);
}

int print_neighbor(print_context *ctx, const uint8_t *p, uint32_t len)
{
    printer_out out{ctx, "olsr_print_neighbor"};
    packet_reader r = reader_of_captured(ctx, p);
    out("\n\t      neighbor\n\t\t");
    for (uint32_t at = 0; len - at >= 4; at += 4) {
        const uint8_t *a;
        if (!rd_bytes_at(&r, at, 4, &a))
            return -1;
        out("%s%s", getname(ctx, a), " ");
    }
    return 0;
}

int print_lq_neighbor(print_context *ctx, const uint8_t *p, uint32_t len, bool v6)
{
    printer_out out{ctx, v6 ? "olsr_print_lq_neighbor6" : "olsr_print_lq_neighbor4"};
    packet_reader r = reader_of_captured(ctx, p);
    uint32_t entry = v6 ? 20 : 8, alen = v6 ? 16 : 4;
    for (uint32_t at = 0; len - at >= entry; at += entry) {
        const uint8_t *a;
        uint8_t lq, nlq;
        if (!rd_bytes_at(&r, at, alen, &a) || !rd_u8_at(&r, at + alen, &lq) || !rd_u8_at(&r, at + alen + 1, &nlq) ||
            !rd_has_at(&r, at, entry))
            return -1;
        out("\n\t      neighbor %s, link-quality %.2f%%, neighbor-link-quality %.2f%%", address(ctx, a, v6),
            lq / 2.55, nlq / 2.55);
    }
    return 0;
}

// One message body: false when it was cut (the caller prints the marker).
bool body_print(print_context *ctx, printer_out &out, uint8_t type, const uint8_t *body, uint32_t len, bool v6)
{
    packet_reader r = reader_of_captured(ctx, body);
    uint32_t alen = v6 ? 16 : 4;
    switch (type) {
    case HELLO:
    case HELLO_LQ: {
        uint8_t htime, will;
        if (len < 4 || !rd_u8_at(&r, 2, &htime) || !rd_u8_at(&r, 3, &will))
            return false;
        out("\n\t  hello-time %.3fs, MPR willingness %u", olsr_time(htime), will);
        uint32_t at = 4;
        while (len - at >= 4) {
            uint8_t code;
            uint16_t size;
            if (!rd_u8_at(&r, at, &code) || !rd_be16_at(&r, at + 2, &size))
                return false;
            bool valid = size >= 4 && size <= len - at;
            out("\n\t    link-type %s, neighbor-type %s, len %u%s",
                value_to_name(olsr_link_type_names, "Unknown", code & 3),
                value_to_name(olsr_neighbor_type_names, "Unknown", code >> 2), size, valid ? "" : " (invalid)");
            if (!valid)
                return true;
            if (!rd_has_at(&r, at + 4, size - 4u))
                return false;
            int rc = type == HELLO ? print_neighbor(ctx, body + at + 4, size - 4u)
                                   : print_lq_neighbor(ctx, body + at + 4, size - 4u, v6);
            if (rc < 0)
                return false;
            at += size;
        }
        return true;
    }
    case TC:
    case TC_LQ: {
        uint16_t seq;
        if (len < 4 || !rd_be16_at(&r, 0, &seq))
            return false;
        out("\n\t    advertised neighbor seq 0x%04x", seq);
        int rc = type == TC ? print_neighbor(ctx, body + 4, len - 4) : print_lq_neighbor(ctx, body + 4, len - 4, v6);
        return rc == 0;
    }
    case MID:
        for (uint32_t at = 0; len - at >= alen; at += alen) {
            const uint8_t *a;
            if (!rd_bytes_at(&r, at, alen, &a))
                return false;
            out("\n\t  interface address %s", address(ctx, a, v6));
        }
        return true;
    case HNA:
        if (v6) {
            out("\n\t  Advertised networks (total %u)", len / 32);
            for (uint32_t i = 0; len - i * 32 >= 32; i++) {
                const uint8_t *net, *mask;
                if (!rd_bytes_at(&r, i * 32, 16, &net) || !rd_bytes_at(&r, i * 32 + 16, 16, &mask))
                    return false;
                out("\n\t    #%i: %s/%u", (int)i, getname6(ctx, net), (unsigned)ip6_netmask_to_prefix_len(mask));
            }
            return true;
        } else {
            out("\n\t  Advertised networks (total %u)", len / 8);
            for (uint32_t i = 0; len - i * 8 >= 8; i++) {
                const uint8_t *net;
                uint32_t net_word, mask_word;
                if (!rd_bytes_at(&r, i * 8, 4, &net) || !rd_be32_at(&r, i * 8, &net_word) ||
                    !rd_be32_at(&r, i * 8 + 4, &mask_word))
                    return false;
                const char *sep = i % 4 == 0 ? "\n\t    " : ", ";
                uint8_t m0 = mask_word >> 24, m1 = (uint8_t)(mask_word >> 16);
                if (net_word == 0 && m0 == 0 && m1 != 0) {
                    bool speed = m1 & 0x01;
                    out("%sSmart-Gateway:%s%s%s%s%s %u/%u", sep, speed ? " LINKSPEED" : "", (m1 & 0x02) ? " IPV4" : "",
                        (m1 & 0x04) ? " IPV4-NAT" : "", (m1 & 0x08) ? " IPV6" : "", (m1 & 0x10) ? " IPv6-PREFIX" : "",
                        speed ? gateway_speed((uint8_t)(mask_word >> 8)) : 0, speed ? gateway_speed((uint8_t)mask_word) : 0);
                } else {
                    out("%s%s/%u", sep, getname(ctx, net), (unsigned)netmask_to_prefix_len(mask_word));
                }
            }
            return true;
        }
    case NAMESERVICE: {
        uint16_t version, count;
        if (len < 4 || !rd_be16_at(&r, 0, &version) || !rd_be16_at(&r, 2, &count))
            return false;
        bool valid = count != 0 && (uint64_t)count * (alen + 4) <= len - 4;
        out("\n\t  Version %u, Entries %u%s", version, count, valid ? "" : " (invalid)");
        if (!valid)
            return true;
        uint32_t at = 4;
        for (unsigned i = 0; len - at >= 4; i++) {
            uint16_t ntype, nlen;
            if (!rd_be16_at(&r, at, &ntype) || !rd_be16_at(&r, at + 2, &nlen))
                return false;
            at += 4;
            uint32_t left = len - at;
            bool entry_ok = nlen != 0 && alen + nlen <= left;
            out("\n\t    #%u: type %#06x, length %u%s", i, ntype, nlen, entry_ok ? "" : " (invalid)");
            if (!entry_ok)
                return true;
            uint32_t whole = (alen + nlen + 3u) & ~3u;
            const uint8_t *a;
            if (whole > left || !rd_has_at(&r, at, whole) || !rd_bytes_at(&r, at, alen, &a))
                return false;
            out(", address %s, name \"", address(ctx, a, v6));
            fn_printn(ctx, body + at + alen, nlen, ctx->snapend);
            out("\"");
            at += whole;
        }
        return true;
    }
    default:
        print_unknown_data(ctx, body, "\n\t    ", (int)len);
        return true;
    }
}

} // namespace

const value_name olsr_msg_type_names[] = {
    {HELLO, "Hello"}, {TC, "TC"}, {MID, "MID"}, {HNA, "HNA"}, {POWERINFO, "Powerinfo"},
    {NAMESERVICE, "Nameservice"}, {HELLO_LQ, "Hello-LQ"}, {TC_LQ, "TC-LQ"}, {0, nullptr},
};

const value_name olsr_link_type_names[] = {
    {0, "Unspecified"}, {1, "Asymmetric"}, {2, "Symmetric"}, {3, "Lost"}, {0, nullptr},
};

const value_name olsr_neighbor_type_names[] = {
    {0, "Not-Neighbor"}, {1, "Symmetric"}, {2, "Symmetric-MPR"}, {0, nullptr},
};

void olsr_print(print_context *ctx, const uint8_t *bp, uint32_t length, int is_ipv6)
{
    printer_out out{ctx, "olsr_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint16_t plen, pseq;
    if (length < 4 || !rd_be16_at(&r, 0, &plen) || !rd_be16_at(&r, 2, &pseq)) {
        out("%s", OLSR_TRUNC);
        return;
    }
    uint32_t used = plen < length ? plen : length;
    out("OLSRv%i, seq 0x%04x, length %u", is_ipv6 ? 6 : 4, pseq, used);
    if (!ctx->verbose)
        return;
    bool v6 = is_ipv6 != 0;
    uint32_t header = v6 ? 24 : 12, alen = v6 ? 16 : 4;
    uint32_t at = 4;
    while (at < used) {
        uint8_t type, vtime, ttl, hops;
        uint16_t size, seq;
        const uint8_t *origin;
        if (!rd_has_at(&r, at, header) || !rd_u8_at(&r, at, &type) || !rd_u8_at(&r, at + 1, &vtime) ||
            !rd_be16_at(&r, at + 2, &size) || !rd_bytes_at(&r, at + 4, alen, &origin) ||
            !rd_u8_at(&r, at + 4 + alen, &ttl) || !rd_u8_at(&r, at + 5 + alen, &hops) ||
            !rd_be16_at(&r, at + 6 + alen, &seq)) {
            out("%s", OLSR_TRUNC);
            return;
        }
        if (type == 0 || size == 0)
            return;
        // Measured against the bytes left from this message's start.
        bool valid = size >= header && size <= used - at;
        out("\n\t%s Message (%#04x), originator %s, ttl %u, hop %u\n\t  vtime %.3fs, msg-seq 0x%04x, length %u%s",
            value_to_name(olsr_msg_type_names, "Unknown", type), type, address(ctx, origin, v6), ttl, hops,
            olsr_time(vtime), seq, size, valid ? "" : " (invalid)");
        if (!valid)
            return;
        if (!body_print(ctx, out, type, bp + at + header, size - header, v6)) {
            out("%s", OLSR_TRUNC);
            return;
        }
        at += size;
    }
}

void olsr_udp_print(print_context *ctx, const port_payload *p)
{
    olsr_print(ctx, p->bytes, p->length, p->ip_version == 6);
}
