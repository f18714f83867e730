// IPv6 packets: the fixed header, the walk along the extension headers and
// the hand on by next header.
#include "printers/core/ip6.h"

#include <string.h>

#include "engine/addrtoname.h"
#include "engine/checksum.h"
#include "engine/ip-security.h"
#include "engine/nesting.h"
#include "engine/reader.h"
#include "printers/core/ip.h"
#include "printers/core/ip6-ext.h"

namespace {

enum {
    NH_HOPOPTS = 0,
    NH_IPIP = 4,
    NH_TCP = 6,
    NH_UDP = 17,
    NH_DCCP = 33,
    NH_IPV6 = 41,
    NH_ROUTING = 43,
    NH_FRAGMENT = 44,
    NH_RSVP = 46,
    NH_GRE = 47,
    NH_ESP = 50,
    NH_AH = 51,
    NH_ICMPV6 = 58,
    NH_NONE = 59,
    NH_DSTOPTS = 60,
    NH_MOBILITY_OLD = 62,
    NH_EIGRP = 88,
    NH_OSPF = 89,
    NH_PIM = 103,
    NH_IPCOMP = 108,
    NH_PGM = 113,
    NH_SCTP = 132,
    NH_MOBILITY = 135,
};

// The next headers an IPv6 payload is handed on to by number: the rows of
// the IP protocol table for IPv6.
bool ipv6_hands_on(uint8_t nh)
{
    const ip_protocol_row *row = find_ip_protocol_row(nh);
    return row != nullptr && (row->columns.versions & ON_IPV6) != 0;
}

// Transport printers that print the addresses themselves.
bool prints_own_addresses(uint8_t nh)
{
    const ip_protocol_row *row = find_ip_protocol_row(nh);
    return row != nullptr && row->columns.own_addresses;
}

} // namespace

void ip6_print(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "ip6_print"};
    nesting_guard depth;
    if (!depth.ok()) {
        out("%s", nesting_marker);
        return;
    }
    packet_reader r = reader_of_captured(ctx, bp);
    if (!rd_has(&r, 40)) {
        out("[|ip6]");
        return;
    }
    if (length < 40) {
        out("truncated-ip6 %u", length);
        return;
    }
    if (!ctx->print_link_header)
        out("IP6 ");
    uint32_t first = 0;
    uint16_t plen = 0;
    uint8_t nh = 0, hlim = 0;
    rd_be32_at(&r, 0, &first);
    rd_be16_at(&r, 4, &plen);
    rd_u8_at(&r, 6, &nh);
    rd_u8_at(&r, 7, &hlim);
    if ((first >> 28) != 6) {
        out("version error: %u != 6", first >> 28);
        return;
    }
    uint32_t total = (uint32_t)plen + 40;
    if (length < total)
        out("truncated-ip6 - %u bytes missing!", total - length);
    if (ctx->verbose) {
        uint32_t tclass = (first >> 20) & 0xff;
        uint32_t flow = first & 0xfffff;
        out("(");
        if (tclass != 0)
            out("class 0x%02x, ", tclass);
        if (flow != 0)
            out("flowlabel 0x%05x, ", flow);
        out("hlim %u, next-header %s (%u) payload length: %u) ", hlim,
            value_to_name(ip_protocol_names, "unknown", nh), nh, plen);
    }
    // Nothing after the packet is decoded as part of it, here or later.
    if (total < ctx_captured(ctx, bp))
        ctx->snapend = bp + total;

    const uint8_t *cp = bp;
    int advance = 40;
    uint32_t len = total;
    uint32_t fragmented = 0;
    while (ctx_captured(ctx, cp) > 0 && advance > 0) {
        if (len < (uint32_t)advance) {
            out("[|ip6]");
            return;
        }
        if ((size_t)advance > ctx_captured(ctx, cp)) {
            out("[|ip6]");
            return;
        }
        cp += advance;
        len -= (uint32_t)advance;
        if (cp == bp + 40 && !prints_own_addresses(nh))
            out("%s > %s: ", getname6(ctx, bp + 8), getname6(ctx, bp + 24));

        packet_reader h = reader_of_captured(ctx, cp);
        uint8_t next = 0;
        switch (nh) {
        case NH_HOPOPTS:
        case NH_DSTOPTS:
            advance = nh == NH_HOPOPTS ? hbhopt_print(ctx, cp) : dstopt_print(ctx, cp);
            if (advance < 0)
                return;
            rd_u8_at(&h, 0, &next);
            nh = next;
            continue;
        case NH_ROUTING:
            if (!rd_u8_at(&h, 0, &next)) {
                out("[|ip6]");
                return;
            }
            advance = rt6_print(ctx, cp, bp);
            if (advance < 0)
                return;
            nh = next;
            continue;
        case NH_FRAGMENT:
            advance = frag6_print(ctx, cp, bp);
            if (advance < 0)
                return;
            // A first fragment with nothing captured after its header.
            if ((size_t)advance >= ctx_captured(ctx, cp))
                return;
            rd_u8_at(&h, 0, &next);
            nh = next;
            fragmented = 1;
            continue;
        case NH_AH:
        case NH_ESP: {
            ip_security_fn fn = find_ip_security_printer(nh);
            if (fn == nullptr)
                break;
            ip_payload p = {cp, len, bp, 6, fragmented, hlim};
            int esp_next = -1, padding = 0;
            advance = fn(ctx, &p, &esp_next, &padding);
            if (advance < 0)
                return;
            if (nh == NH_AH) {
                if (advance > 0 && !rd_u8_at(&h, 0, &next)) {
                    out("[|AH]");
                    return;
                }
                nh = next;
                continue;
            }
            if (advance == 0)
                return;
            // The padding length comes from the decrypted data: it must fit
            // in what is left after the ESP header before it is taken off.
            if ((uint32_t)advance > len || padding < 0 ||
                (uint32_t)padding > len - (uint32_t)advance || esp_next < 0 || esp_next > 255) {
                out("[|ESP]");
                return;
            }
            len -= (uint32_t)padding;
            nh = (uint8_t)esp_next;
            continue;
        }
        case NH_NONE:
            out("no next header");
            return;
        default:
            break;
        }
        ip_protocol_fn fn = ipv6_hands_on(nh) ? find_ip_protocol_printer(nh) : nullptr;
        if (fn != nullptr) {
            ip_payload p = {cp, len, bp, 6, fragmented, hlim};
            fn(ctx, &p);
        } else {
            out("ip-proto-%d %d", nh, len);
        }
        return;
    }
}

uint16_t ipv6_pseudo_header_checksum(print_context *ctx, const uint8_t *ip6,
                                     const uint8_t *data, uint32_t length, uint32_t covered,
                                     uint8_t next_header)
{
    uint8_t ph[40];
    memset(ph, 0, sizeof ph);
    packet_reader r = reader_of_captured(ctx, ip6);
    rd_copy_at(&r, 8, ph, 16);
    rd_copy_at(&r, 24, ph + 16, 16);
    uint8_t nh = 0;
    rd_u8_at(&r, 6, &nh);
    // The final destination of a routing header is the one the sender
    // summed.
    const uint8_t *cp = ip6 + 40;
    bool walking = rd_has(&r, 40);
    while (walking && ctx_captured(ctx, cp) > 0) {
        packet_reader h = reader_of_captured(ctx, cp);
        uint8_t next = 0, b1 = 0, type = 0;
        size_t hlen = 0;
        switch (nh) {
        case NH_HOPOPTS:
        case NH_DSTOPTS:
        case NH_MOBILITY_OLD:
        case NH_MOBILITY:
            if (!rd_u8_at(&h, 0, &next) || !rd_u8_at(&h, 1, &b1)) {
                walking = false;
                break;
            }
            hlen = ((size_t)b1 + 1) * 8;
            break;
        case NH_FRAGMENT:
            if (!rd_u8_at(&h, 0, &next)) {
                walking = false;
                break;
            }
            hlen = 8;
            break;
        case NH_ROUTING:
            walking = false;
            if (!rd_u8_at(&h, 1, &b1) || !rd_u8_at(&h, 2, &type) || !rd_has(&h, 4))
                break;
            if ((type == 0 || type == 2) && (b1 & 1) == 0) {
                for (unsigned i = 0; i < b1 / 2u; i++)
                    if (!rd_copy_at(&h, 8 + 16 * (size_t)i, ph + 16, 16))
                        break;
            }
            break;
        default:
            walking = false;
            break;
        }
        if (!walking || hlen > ctx_captured(ctx, cp))
            break;
        cp += hlen;
        nh = next;
    }
    ph[32] = (uint8_t)(length >> 24);
    ph[33] = (uint8_t)(length >> 16);
    ph[34] = (uint8_t)(length >> 8);
    ph[35] = (uint8_t)length;
    ph[39] = next_header;
    // Never more than is captured, whatever the caller asked for.
    size_t avail = ctx_captured(ctx, data);
    checksum_span spans[2] = {{ph, 40}, {data, covered < avail ? covered : (uint32_t)avail}};
    return internet_checksum(spans, 2);
}

void ip6ip_protocol_print(print_context *ctx, const ip_payload *p)
{
    ip6_print(ctx, p->bytes, p->length);
}

void ip6_ethertype_print(print_context *ctx, const ethertype_payload *p)
{
    ip6_print(ctx, p->bytes, p->length);
}
