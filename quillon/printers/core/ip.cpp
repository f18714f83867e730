// IPv4 datagrams: header checks, the verbose header line with options and
// header checksum, fragments, and the payload dispatch by protocol number.
#include "printers/core/ip.h"

#include <string.h>

#include "engine/addrtoname.h"
#include "engine/checksum.h"
#include "engine/ip-security.h"
#include "engine/nesting.h"
#include "engine/reader.h"
#include "printers/core/ip6.h"

const value_name ip_option_names[] = {
    {0, "EOL"},       {1, "NOP"},  {68, "timestamp"}, {130, "security"}, {7, "RR"},
    {137, "SSRR"},    {131, "LSRR"}, {148, "RA"},     {82, "traceroute"}, {0, nullptr},
};

const value_name ip_flag_names[] = {
    {0x2000, "+"},
    {0x4000, "DF"},
    {0x8000, "rsvd"},
    {0, nullptr},
};

const value_name ip_protocol_names[] = {
    {0, "Options"},     {1, "ICMP"},      {2, "IGMP"},
    {4, "IPIP"},        {6, "TCP"},       {8, "EGP"},
    {9, "IGRP"},        {17, "UDP"},      {33, "DCCP"},
    {41, "IPv6"},       {43, "Routing"},  {44, "Fragment"},
    {46, "RSVP"},       {47, "GRE"},      {50, "ESP"},
    {51, "AH"},         {55, "Mobile IP"}, {58, "ICMPv6"},
    {62, "Mobile IP (old)"}, {88, "EIGRP"}, {89, "OSPF"},
    {103, "PIM"},       {108, "Compressed IP"}, {112, "VRRP"},
    {113, "PGM"},       {132, "SCTP"},    {135, "Mobility"},
    {36, "XTP"},        {0, nullptr},
};

namespace {

const char TRUNC[] = "[|ip]";

enum {
    IPOPT_EOL = 0,
    IPOPT_NOP = 1,
    IPOPT_RR = 7,
    IPOPT_TS = 68,
    IPOPT_LSRR = 131,
    IPOPT_SSRR = 137,
    IPOPT_RA = 148,
};

enum {
    IPPROTO_ICMP_ = 1,
    IPPROTO_IGMP_ = 2,
    IPPROTO_IPIP_ = 4,
    IPPROTO_TCP_ = 6,
    IPPROTO_EGP_ = 8,
    IPPROTO_IGRP_ = 9,
    IPPROTO_UDP_ = 17,
    IPPROTO_DCCP_ = 33,
    IPPROTO_XTP_ = 36,
    IPPROTO_IPV6_ = 41,
    IPPROTO_RSVP_ = 46,
    IPPROTO_GRE_ = 47,
    IPPROTO_ESP_ = 50,
    IPPROTO_AH_ = 51,
    IPPROTO_MOBILE_ = 55,
    IPPROTO_ND_ = 77,
    IPPROTO_EIGRP_ = 88,
    IPPROTO_OSPF_ = 89,
    IPPROTO_PIM_ = 103,
    IPPROTO_IPCOMP_ = 108,
    IPPROTO_VRRP_ = 112,
    IPPROTO_PGM_ = 113,
    IPPROTO_SCTP_ = 132,
};

// The protocols an IPv4 payload is handed on to by number: the rows of the
// IP protocol table for IPv4. Any other takes the unknown-protocol text.
bool ipv4_hands_on(uint8_t protocol)
{
    const ip_protocol_row *row = find_ip_protocol_row(protocol);
    return row != nullptr && (row->columns.versions & ON_IPV4) != 0;
}

// Transport printers that print the addresses themselves.
bool prints_own_addresses(uint8_t protocol)
{
    const ip_protocol_row *row = find_ip_protocol_row(protocol);
    return row != nullptr && row->columns.own_addresses;
}

// Route option (RR, LSRR, SSRR) of `len` bytes, wholly captured.
void ip_printroute(print_context *ctx, const uint8_t *cp, uint32_t len)
{
    printer_out out{ctx, "ip_printroute"};
    packet_reader r = reader_of(ctx, cp, len);
    if (len < 3) {
        out(" [bad length %u]", len);
        return;
    }
    if ((len + 1) & 3)
        out(" [bad length %u]", len);
    uint8_t p;
    if (!rd_u8_at(&r, 2, &p)) {
        out("%s", TRUNC);
        return;
    }
    int ptr = (int)p - 1;
    if (ptr < 3 || ((ptr + 1) & 3) || ptr > (int)len + 1)
        out(" [bad ptr %u]", p);
    // Whole addresses only: a length that does not hold whole entries ends
    // at the option's end, not past it.
    for (uint32_t off = 3; off < len && len - off >= 4; off += 4) {
        const uint8_t *addr;
        if (!rd_bytes_at(&r, off, 4, &addr)) {
            out("%s", TRUNC);
            return;
        }
        out(" %s", getname(ctx, addr));
        if (ptr > (int)off)
            out(",");
    }
}

// Time-stamp option of `len` bytes, wholly captured.
void ip_printts(print_context *ctx, const uint8_t *cp, uint32_t len)
{
    printer_out out{ctx, "ip_printts"};
    packet_reader r = reader_of(ctx, cp, len);
    if (len < 4) {
        out("[bad length %u]", len);
        return;
    }
    uint8_t p, flags;
    if (!rd_u8_at(&r, 2, &p) || !rd_u8_at(&r, 3, &flags)) {
        out("%s", TRUNC);
        return;
    }
    out(" TS{");
    uint32_t hoplen = (flags & 0x0f) == 0 ? 4 : 8;
    if ((len - 4) & (hoplen - 1))
        out("[bad length %u]", len);
    int ptr = (int)p - 1;
    if (ptr < 4 || ((ptr - 4) & (int)(hoplen - 1)) || ptr > (int)len + 1)
        out("[bad ptr %u]", p);
    uint32_t off = 4;
    const char *type = nullptr;
    switch (flags & 0x0f) {
    case 0: type = "TSONLY"; break;
    case 1: type = "TS+ADDR"; break;
    case 2: type = "PRESPEC2.0"; break;
    case 3: type = "PRESPEC"; break;
    }
    if (type == nullptr) {
        out("[bad ts type %d]", flags & 0x0f);
        off = 0;
    } else {
        out("%s", type);
        // Whole entries only, as for the route options.
        for (; off < len && len - off >= hoplen; off += hoplen) {
            int32_t stamp;
            if (!rd_be32s_at(&r, off + hoplen - 4, &stamp)) {
                out("%s", TRUNC);
                return;
            }
            const char *addr = "";
            if (hoplen == 8) {
                const uint8_t *a;
                if (!rd_bytes_at(&r, off, 4, &a)) {
                    out("%s", TRUNC);
                    return;
                }
                addr = getname(ctx, a);
            }
            out("%s%d@%s", ptr == (int)off ? " ^ " : " ", stamp, addr);
        }
    }
    if (ptr == (int)off)
        out(" ^ ");
    if (flags >> 4)
        out(" [%d hops not recorded]} ", flags >> 4);
    else
        out("}");
}

// The option list of `length` bytes at cp.
void ip_optprint(print_context *ctx, const uint8_t *cp, uint32_t length)
{
    printer_out out{ctx, "ip_optprint"};
    packet_reader r = reader_of(ctx, cp, length);
    const char *sep = "";
    while (length > 0) {
        out("%s", sep);
        sep = ",";
        uint8_t code;
        if (!rd_u8_at(&r, 0, &code)) {
            out("%s", TRUNC);
            return;
        }
        out("%s", value_to_name(ip_option_names, "unknown %u", code));
        uint32_t optlen;
        if (code == IPOPT_EOL || code == IPOPT_NOP) {
            optlen = 1;
        } else {
            uint8_t l;
            if (!rd_u8_at(&r, 1, &l)) {
                out("%s", TRUNC);
                return;
            }
            optlen = l;
            if (optlen < 2) {
                out(" [bad length %u]", optlen);
                return;
            }
        }
        if (optlen > length) {
            out(" [bad length %u]", optlen);
            return;
        }
        if (!rd_has(&r, optlen)) {
            out("%s", TRUNC);
            return;
        }
        switch (code) {
        case IPOPT_EOL:
            return;
        case IPOPT_TS:
            ip_printts(ctx, r.cur, optlen);
            break;
        case IPOPT_RR:
        case IPOPT_SSRR:
        case IPOPT_LSRR:
            ip_printroute(ctx, r.cur, optlen);
            break;
        case IPOPT_RA: {
            if (optlen < 4) {
                out(" [bad length %u]", optlen);
                break;
            }
            uint16_t value = 0;
            rd_be16_at(&r, 2, &value);
            if (value != 0)
                out(" value %u", value);
            break;
        }
        default:
            break;
        }
        rd_skip(&r, optlen);
        length -= optlen;
    }
}

// The unknown-protocol text: name (or number) and length.
void print_unknown_protocol(print_context *ctx, const printer_out &out, uint8_t protocol,
                            uint32_t length)
{
    const char *name = ip_protocol_name(protocol);
    if (!ctx->numeric && name != nullptr)
        out(" %s", name);
    else
        out(" ip-proto-%d", protocol);
    out(" %d", length);
}

// What a protocol printer is handed: the payload where the demultiplexer
// stands, the header's TTL (0 when not captured) and whether it is a fragment.
ip_payload payload_of(print_context *ctx, const ip_demux_state *ipds)
{
    ip_payload p;
    p.bytes = ipds->cp;
    p.length = ipds->len;
    p.ip_header = ipds->ip_header;
    p.ip_version = 4;
    p.fragmented = ipds->off & 0x3fff;
    p.ttl = 0;
    packet_reader hr = reader_of_captured(ctx, ipds->ip_header);
    rd_u8_at(&hr, 8, &p.ttl);
    return p;
}

} // namespace

void ip_print_demux(print_context *ctx, ip_demux_state *ipds)
{
    printer_out out{ctx, "ip_print_demux"};
    for (;;) {
        ip_payload p = payload_of(ctx, ipds);

        if (ipds->nh == IPPROTO_AH_) {
            ip_security_fn ah = find_ip_security_printer(IPPROTO_AH_);
            if (ah == nullptr) {
                print_unknown_protocol(ctx, out, ipds->nh, ipds->len);
                return;
            }
            packet_reader r = reader_of_captured(ctx, ipds->cp);
            uint8_t next;
            if (!rd_u8_at(&r, 0, &next)) {
                out("[|AH]");
                return;
            }
            int unused_next = -1, unused_pad = 0;
            ipds->advance = ah(ctx, &p, &unused_next, &unused_pad);
            if (ipds->advance <= 0)
                return;
            if ((uint32_t)ipds->advance > ipds->len) {
                out("[|AH]");
                return;
            }
            ipds->nh = next;
            ipds->cp += ipds->advance;
            ipds->len -= (uint32_t)ipds->advance;
            continue;
        }
        if (ipds->nh == IPPROTO_ESP_) {
            ip_security_fn esp = find_ip_security_printer(IPPROTO_ESP_);
            if (esp == nullptr) {
                print_unknown_protocol(ctx, out, ipds->nh, ipds->len);
                return;
            }
            int next = -1, padding = 0;
            ipds->advance = esp(ctx, &p, &next, &padding);
            if (ipds->advance <= 0)
                return;
            // The padding length comes from the decrypted data: it must fit
            // in what is left after the ESP header before it is taken off.
            uint32_t adv = (uint32_t)ipds->advance;
            if (adv > ipds->len || padding < 0 || (uint32_t)padding > ipds->len - adv ||
                next < 0 || next > 255) {
                out("[|ESP]");
                return;
            }
            ipds->nh = (uint8_t)next;
            ipds->cp += adv;
            ipds->len -= adv + (uint32_t)padding;
            continue;
        }
        break;
    }

    uint8_t nh = ipds->nh;
    if (nh == IPPROTO_ND_) {
        out(" nd %d", ipds->len);
        return;
    }
    ip_protocol_fn fn = ipv4_hands_on(nh) ? find_ip_protocol_printer(nh) : nullptr;
    if (fn == nullptr) {
        print_unknown_protocol(ctx, out, nh, ipds->len);
        return;
    }
    ip_payload p = payload_of(ctx, ipds);
    if (nh == IPPROTO_VRRP_ && ctx->verbose) {
        packet_reader hr = reader_of_captured(ctx, ipds->ip_header);
        const uint8_t *src = nullptr, *dst = nullptr;
        if (rd_bytes_at(&hr, 12, 4, &src) && rd_bytes_at(&hr, 16, 4, &dst))
            out(ctx->packet_type == PACKET_TYPE_CARP ? "carp %s > %s: " : "vrrp %s > %s: ",
                getname(ctx, src), getname(ctx, dst));
    }
    fn(ctx, &p);
    if (nh == IPPROTO_IPIP_ && !ctx->verbose)
        out(" (ipip-proto-4)");
}

void ip_payload_demux_print(print_context *ctx, const uint8_t *payload, uint32_t length,
                            uint8_t protocol, const uint8_t *ip_header)
{
    ip_demux_state ipds;
    ipds.ip_header = ip_header;
    ipds.cp = payload;
    ipds.len = length;
    ipds.off = 0;
    ipds.nh = protocol;
    ipds.advance = 0;
    ip_print_demux(ctx, &ipds);
}

void ip_print(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "ip_print"};
    nesting_guard depth;
    if (!depth.ok()) {
        out("%s", nesting_marker);
        return;
    }
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t vhl;
    if (!rd_u8_at(&r, 0, &vhl)) {
        out("%s", TRUNC);
        return;
    }
    unsigned version = vhl >> 4;
    if (version != 4) {
        if (version == 6)
            out("IP6, wrong link-layer encapsulation ");
        else
            out("IP%u ", version);
        return;
    }
    if (!ctx->print_link_header)
        out("IP ");
    if (!rd_has(&r, 20)) {
        out("%s", TRUNC);
        return;
    }
    if (length < 20) {
        out("truncated-ip %u", length);
        return;
    }
    uint32_t hlen = (uint32_t)(vhl & 0x0f) * 4;
    if (hlen < 20) {
        out("bad-hlen %u", hlen);
        return;
    }
    uint16_t total = 0, id = 0, off = 0, sum = 0;
    uint8_t tos = 0, ttl = 0, proto = 0;
    rd_u8_at(&r, 1, &tos);
    rd_be16_at(&r, 2, &total);
    rd_be16_at(&r, 4, &id);
    rd_be16_at(&r, 6, &off);
    rd_u8_at(&r, 8, &ttl);
    rd_u8_at(&r, 9, &proto);
    rd_be16_at(&r, 10, &sum);
    uint32_t len = total;
    if (length < len)
        out("truncated-ip - %u bytes missing! ", len - length);
    if (len < hlen) {
        out("bad-len %u", len);
        return;
    }
    // Nothing after the datagram (link padding, a trailer) is decoded as
    // part of it, here or by any printer after this one.
    if (len < ctx_captured(ctx, bp))
        ctx->snapend = bp + len;
    r = reader_of_captured(ctx, bp);
    uint32_t payload_len = len - hlen;

    if (ctx->verbose) {
        text_out line(out);
        line.add("(tos 0x", 7);
        line.add_hex(tos);
        switch (tos & 0x03) {
        case 1: line.add(",ECT(1)"); break;
        case 2: line.add(",ECT(0)"); break;
        case 3: line.add(",CE"); break;
        }
        if (ttl >= 1) {
            line.add(", ttl ", 6);
            line.add_unsigned(ttl);
        }
        line.add(", id ", 5);
        line.add_unsigned(id);
        line.add(", offset ", 9);
        line.add_unsigned((off & 0x1fffu) * 8);
        line.add(", flags [");
        line.add(bits_to_names(ip_flag_names, "none", off & 0xe000));
        line.add("], proto ");
        line.add(value_to_name(ip_protocol_names, "unknown", proto));
        line.add(" (", 2);
        line.add_unsigned(proto);
        line.add(')');
        line.add(", length ", 9);
        line.add_unsigned(len);
        if (hlen > 20) {
            line.add(", options (");
            line.flush();
            ip_optprint(ctx, bp + 20, hlen - 20);
            line.add(')');
        }
        if (!ctx->no_checksum_verify && rd_has(&r, hlen)) {
            checksum_span span = {bp, hlen};
            uint16_t result = internet_checksum(&span, 1);
            if (result != 0) {
                line.add(", bad cksum ");
                line.add_hex(sum);
                line.add(" (->", 4);
                line.add_hex(checksum_should_be(sum, result));
                line.add(")!", 2);
            }
        }
        line.add(")\n    ");
    }

    const uint8_t *src = nullptr, *dst = nullptr;
    rd_bytes_at(&r, 12, 4, &src);
    rd_bytes_at(&r, 16, 4, &dst);
    if ((off & 0x1fff) == 0) {
        if (!prints_own_addresses(proto)) {
            text_out line(out);
            line.add(getname(ctx, src));
            line.add(" > ", 3);
            line.add(getname(ctx, dst));
            line.add(": ", 2);
        }
        ip_demux_state ipds;
        ipds.ip_header = bp;
        ipds.cp = bp + hlen;
        ipds.len = payload_len;
        ipds.off = off;
        ipds.nh = proto;
        ipds.advance = 0;
        ip_print_demux(ctx, &ipds);
    } else {
        // A later fragment: no transport header to decode.
        if (ctx->quiet > 1)
            return;
        out("%s > %s:", getname(ctx, src), getname(ctx, dst));
        const char *name = ip_protocol_name(proto);
        if (!ctx->numeric && name != nullptr)
            out(" %s", name);
        else
            out(" ip-proto-%d", proto);
    }
}

uint16_t ipv4_pseudo_header_checksum(print_context *ctx, const uint8_t *ip_header,
                                     const uint8_t *data, uint32_t length, uint32_t covered,
                                     uint8_t protocol)
{
    uint8_t ph[12];
    memset(ph, 0, sizeof ph);
    packet_reader r = reader_of_captured(ctx, ip_header);
    rd_copy_at(&r, 12, ph, 4);
    rd_copy_at(&r, 16, ph + 4, 4);
    uint8_t vhl = 0;
    rd_u8_at(&r, 0, &vhl);
    uint32_t hlen = (uint32_t)(vhl & 0x0f) * 4;
    if (hlen > 20) {
        // A source route's final hop is the destination the sender summed.
        packet_reader o = rd_sub(&r, 20, hlen - 20);
        uint32_t left = hlen - 20;
        while (left > 0) {
            uint8_t code, l;
            if (!rd_u8_at(&o, 0, &code) || code == IPOPT_EOL)
                break;
            if (code == IPOPT_NOP) {
                rd_skip(&o, 1);
                left--;
                continue;
            }
            if (!rd_u8_at(&o, 1, &l) || l < 2 || l > left || !rd_has(&o, l))
                break;
            if ((code == IPOPT_LSRR || code == IPOPT_SSRR) && l > 6) {
                rd_copy_at(&o, l - 4u, ph + 4, 4);
                break;
            }
            rd_skip(&o, l);
            left -= l;
        }
    }
    ph[9] = protocol;
    ph[10] = (uint8_t)(length >> 8);
    ph[11] = (uint8_t)length;
    // Never more than is captured, whatever the caller asked for.
    size_t avail = ctx_captured(ctx, data);
    checksum_span spans[2] = {{ph, 12}, {data, covered < avail ? covered : (uint32_t)avail}};
    return internet_checksum(spans, 2);
}

void ipip_protocol_print(print_context *ctx, const ip_payload *p) { ip_print(ctx, p->bytes, p->length); }

void ip_ethertype_print(print_context *ctx, const ethertype_payload *p)
{
    ip_print(ctx, p->bytes, p->length);
}
