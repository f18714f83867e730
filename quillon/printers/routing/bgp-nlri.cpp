// BGP routing-information items as text (see bgp-nlri.h). Each decoder
// reads only captured bytes inside the bound it is given, and writes its
// text cut to the caller's buffer.
#include "printers/routing/bgp-nlri.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "engine/addrtoname.h"
#include "engine/names.h"
#include "engine/reader.h"

namespace {

const value_name bgp_mvpn_route_type_names[] = {
    {1, "Intra-AS I-PMSI"},       {2, "Inter-AS I-PMSI"},  {3, "S-PMSI"},
    {4, "Intra-AS Segment-Leaf"}, {5, "Source-Active"},    {6, "Shared Tree Join"},
    {7, "Source Tree Join"},      {0, nullptr},
};

const uint32_t RD_LEN = 8;

// Text appended to a caller's buffer, cut when it is full.
struct text_buffer {
    char *buf;
    size_t size;
    size_t used = 0;

    text_buffer(char *b, size_t s) : buf(b), size(s)
    {
        if (size > 0)
            buf[0] = '\0';
    }
    void add(const char *format, ...) QUILLON_PRINTF(2, 3)
    {
        if (used + 1 >= size)
            return;
        va_list ap;
        va_start(ap, format);
        int n = vsnprintf(buf + used, size - used, format, ap);
        va_end(ap);
        if (n > 0)
            used = used + (size_t)n < size ? used + (size_t)n : size - 1;
    }
};

const char *label_stack_text(uint8_t third) { return (third & 1) ? "(bottom)" : "(BOGUS: Bottom of Stack NOT set!)"; }

uint32_t label_of(const uint8_t l[3])
{
    return (uint32_t)l[0] << 12 | (uint32_t)l[1] << 4 | (uint32_t)(l[2] >> 4);
}

// Copies the address bytes of a `bits` long prefix and clears the bits
// past the length in the last byte.
void copy_prefix(const packet_reader *r, size_t off, uint8_t *addr, uint32_t bits)
{
    uint32_t n = (bits + 7) / 8;
    rd_copy_at(r, off, addr, n);
    if (bits % 8 != 0)
        addr[n - 1] &= (uint8_t)(0xff00 >> (bits % 8));
}

enum family { FAMILY_IPV4, FAMILY_IPV6, FAMILY_NSAP };
enum form { FORM_PLAIN, FORM_LABELED, FORM_VPN };

const char *address_text(print_context *ctx, family f, const uint8_t *addr, uint32_t bytes)
{
    switch (f) {
    case FAMILY_IPV4: return getname(ctx, addr);
    case FAMILY_IPV6: return getname6(ctx, addr);
    default: return isonsap_string(ctx, addr, bytes);
    }
}

// The plain, labelled and VPN prefixes of one family.
int format_prefix(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf, size_t size,
                  family f, form fm)
{
    const uint32_t max_bits = f == FAMILY_IPV4 ? 32 : f == FAMILY_IPV6 ? 128 : 152;
    const uint32_t fixed = fm == FORM_PLAIN ? 1 : fm == FORM_LABELED ? 4 : 12;
    const uint32_t taken_bits = fm == FORM_PLAIN ? 0 : fm == FORM_LABELED ? 24 : 88;
    packet_reader r = reader_of_captured(ctx, p);
    uint8_t plen = 0;
    if (!rd_u8_at(&r, 0, &plen))
        return NLRI_NOT_CAPTURED;
    if (fm == FORM_LABELED && !rd_has(&r, fixed))
        return NLRI_NOT_CAPTURED;
    if (bound < (fm == FORM_LABELED ? fixed : 1))
        return NLRI_PAST_BOUND;
    if (plen < taken_bits || plen - taken_bits > max_bits)
        return NLRI_ILLEGAL_LENGTH;
    uint32_t bits = plen - taken_bits;
    uint32_t bytes = (bits + 7) / 8;
    if (!rd_has(&r, fixed + bytes))
        return NLRI_NOT_CAPTURED;
    if (fixed + bytes > bound)
        return NLRI_PAST_BOUND;
    uint8_t addr[19];
    memset(addr, 0, sizeof addr);
    copy_prefix(&r, fixed, addr, bits);
    text_buffer t(buf, size);
    if (fm == FORM_VPN) {
        const uint8_t *rd = nullptr;
        rd_bytes_at(&r, 4, RD_LEN, &rd);
        t.add("RD: %s, ", bgp_rd_string(ctx, rd));
    }
    t.add("%s/%d", address_text(ctx, f, addr, bytes), (int)bits);
    if (fm != FORM_PLAIN) {
        uint8_t label[3] = {0, 0, 0};
        rd_copy_at(&r, 1, label, 3);
        t.add(", label:%u %s", label_of(label), label_stack_text(label[2]));
    }
    return (int)(fixed + bytes);
}

// Source and group of a multicast-VPN route at p: the bytes they take.
uint32_t format_mvpn_source_group(print_context *ctx, const uint8_t *p, text_buffer &t)
{
    packet_reader r = reader_of_captured(ctx, p);
    uint8_t src_bits = 0, grp_bits = 0;
    if (!rd_u8_at(&r, 0, &src_bits))
        return 0;
    uint32_t src_bytes = src_bits / 8u;
    if (!rd_has_at(&r, 1, src_bytes))
        return 0;
    if (src_bits != 0)
        t.add(", Source %s", bgp_vpn_address_string(ctx, r.cur + 1, src_bits));
    if (!rd_u8_at(&r, 1 + src_bytes, &grp_bits))
        return 1 + src_bytes;
    uint32_t grp_bytes = grp_bits / 8u;
    if (!rd_has_at(&r, 2 + src_bytes, grp_bytes))
        return 1 + src_bytes;
    if (grp_bits != 0)
        t.add(", Group %s", bgp_vpn_address_string(ctx, r.cur + 2 + src_bytes, grp_bits));
    return 2 + src_bytes + grp_bytes;
}

} // namespace

const char *as_number_string(print_context *ctx, char *buf, size_t size, uint32_t as)
{
    if (ctx->asdot && as > 65535)
        snprintf(buf, size, "%u.%u", as >> 16, as & 0xffff);
    else
        snprintf(buf, size, "%u", as);
    return buf;
}

const char *bgp_as_string(print_context *ctx, uint32_t as)
{
    static char shared[20];
    return as_number_string(ctx, shared, sizeof shared, as);
}

namespace {

// The text of a route distinguisher held in b[8].
const char *rd_text(print_context *ctx, const uint8_t *b)
{
    // The longest text: "65535.65535:65535 (255.255.255.255:65535)".
    static char buf[64];
    uint32_t type = (uint32_t)b[0] << 8 | b[1];
    switch (type) {
    case 0: {
        uint32_t as = (uint32_t)b[2] << 8 | b[3];
        uint32_t number = (uint32_t)b[4] << 24 | (uint32_t)b[5] << 16 | (uint32_t)b[6] << 8 | b[7];
        snprintf(buf, sizeof buf, "%u:%u (= %u.%u.%u.%u)", as, number, b[4], b[5], b[6], b[7]);
        break;
    }
    case 1:
        snprintf(buf, sizeof buf, "%u.%u.%u.%u:%u", b[2], b[3], b[4], b[5],
                 (uint32_t)b[6] << 8 | b[7]);
        break;
    case 2: {
        uint32_t as = (uint32_t)b[2] << 24 | (uint32_t)b[3] << 16 | (uint32_t)b[4] << 8 | b[5];
        uint32_t number = (uint32_t)b[6] << 8 | b[7];
        snprintf(buf, sizeof buf, "%s:%u (%u.%u.%u.%u:%u)", bgp_as_string(ctx, as), number, b[2],
                 b[3], b[4], b[5], number);
        break;
    }
    default:
        snprintf(buf, sizeof buf, "unknown RD format");
        break;
    }
    return buf;
}

} // namespace

const char *bgp_rd_string(print_context *ctx, const uint8_t *rd)
{
    uint8_t b[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    packet_reader r = reader_of(ctx, rd, RD_LEN);
    rd_copy_at(&r, 0, b, rd_left(&r));
    return rd_text(ctx, b);
}

const char *bgp_vpn_address_string(print_context *ctx, const uint8_t *p, uint32_t bits)
{
    // Room for a host name.
    static char buf[1100];
    packet_reader r = reader_of_captured(ctx, p);
    const uint8_t *a = nullptr;
    buf[0] = '\0';
    if (bits == 32) {
        if (rd_bytes_at(&r, 0, 4, &a))
            snprintf(buf, sizeof buf, "%s", getname(ctx, a));
    } else if (bits == 128) {
        if (rd_bytes_at(&r, 0, 16, &a))
            snprintf(buf, sizeof buf, "%s", getname6(ctx, a));
    } else {
        snprintf(buf, sizeof buf, "bogus address length %u", bits);
    }
    return buf;
}

int format_ipv4_prefix(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf,
                       size_t size)
{
    return format_prefix(ctx, p, bound, buf, size, FAMILY_IPV4, FORM_PLAIN);
}

int format_ipv6_prefix(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf,
                       size_t size)
{
    return format_prefix(ctx, p, bound, buf, size, FAMILY_IPV6, FORM_PLAIN);
}

int format_labeled_ipv4_prefix(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf,
                               size_t size)
{
    return format_prefix(ctx, p, bound, buf, size, FAMILY_IPV4, FORM_LABELED);
}

int format_labeled_ipv6_prefix(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf,
                               size_t size)
{
    return format_prefix(ctx, p, bound, buf, size, FAMILY_IPV6, FORM_LABELED);
}

int format_vpn_ipv4_prefix(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf,
                           size_t size)
{
    return format_prefix(ctx, p, bound, buf, size, FAMILY_IPV4, FORM_VPN);
}

int format_vpn_ipv6_prefix(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf,
                           size_t size)
{
    return format_prefix(ctx, p, bound, buf, size, FAMILY_IPV6, FORM_VPN);
}

int format_nsap_prefix(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf,
                       size_t size)
{
    return format_prefix(ctx, p, bound, buf, size, FAMILY_NSAP, FORM_PLAIN);
}

int format_vpn_nsap_prefix(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf,
                           size_t size)
{
    return format_prefix(ctx, p, bound, buf, size, FAMILY_NSAP, FORM_VPN);
}

int format_mdt_vpn_nlri(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf,
                        size_t size)
{
    packet_reader r = reader_of_captured(ctx, p);
    uint8_t plen = 0;
    if (!rd_u8_at(&r, 0, &plen))
        return NLRI_NOT_CAPTURED;
    if (plen != 0x80)
        return NLRI_ILLEGAL_LENGTH;
    const uint8_t *rd = nullptr, *addr = nullptr, *group = nullptr;
    if (!rd_bytes_at(&r, 1, RD_LEN, &rd) || !rd_bytes_at(&r, 9, 4, &addr) ||
        !rd_bytes_at(&r, 13, 4, &group))
        return NLRI_NOT_CAPTURED;
    if (bound < 17)
        return NLRI_PAST_BOUND;
    text_buffer t(buf, size);
    t.add("RD: %s, VPN IP Address: %s, ", bgp_rd_string(ctx, rd), getname(ctx, addr));
    t.add("MC Group Address: %s", getname(ctx, group));
    return 17;
}

int format_mvpn_nlri(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf, size_t size)
{
    packet_reader r = reader_of_captured(ctx, p);
    uint8_t type = 0, len = 0;
    if (!rd_u8_at(&r, 0, &type) || !rd_u8_at(&r, 1, &len))
        return NLRI_NOT_CAPTURED;
    if (2u + len > bound)
        return NLRI_PAST_BOUND;
    text_buffer t(buf, size);
    t.add("Route-Type: %s (%u), length: %u", value_to_name(bgp_mvpn_route_type_names, "Unknown", type),
          type, len);
    const uint8_t *rd = nullptr;
    uint32_t as = 0;
    switch (type) {
    case 1:
        if (!rd_bytes_at(&r, 2, RD_LEN, &rd))
            return NLRI_NOT_CAPTURED;
        t.add(", RD: %s", bgp_rd_string(ctx, rd));
        t.add(", Originator %s", bgp_vpn_address_string(ctx, r.cur + 10, len * 8u - 64));
        break;
    case 2:
        if (!rd_bytes_at(&r, 2, RD_LEN, &rd) || !rd_be32_at(&r, 10, &as))
            return NLRI_NOT_CAPTURED;
        t.add(", RD: %s", bgp_rd_string(ctx, rd));
        t.add(", Source-AS %s", bgp_as_string(ctx, as));
        break;
    case 3: {
        if (!rd_bytes_at(&r, 2, RD_LEN, &rd))
            return NLRI_NOT_CAPTURED;
        t.add(", RD: %s", bgp_rd_string(ctx, rd));
        uint32_t used = format_mvpn_source_group(ctx, r.cur + 10, t);
        // The originator is what the route holds after them.
        if (len < RD_LEN + used)
            return NLRI_ILLEGAL_LENGTH;
        uint32_t originator = len - RD_LEN - used;
        if (!rd_has_at(&r, 10 + used, originator))
            return NLRI_NOT_CAPTURED;
        t.add(", Originator %s", bgp_vpn_address_string(ctx, r.cur + 10 + used, originator * 8));
        break;
    }
    case 5:
        if (!rd_bytes_at(&r, 2, RD_LEN, &rd))
            return NLRI_NOT_CAPTURED;
        t.add(", RD: %s", bgp_rd_string(ctx, rd));
        format_mvpn_source_group(ctx, r.cur + 10, t);
        break;
    case 6:
    case 7:
        if (!rd_bytes_at(&r, 2, RD_LEN, &rd) || !rd_be32_at(&r, 10, &as))
            return NLRI_NOT_CAPTURED;
        t.add(", RD: %s", bgp_rd_string(ctx, rd));
        t.add(", Source-AS %s", bgp_as_string(ctx, as));
        format_mvpn_source_group(ctx, r.cur + 14, t);
        break;
    default:
        break;
    }
    return 2 + len;
}

int format_l2vpn_nlri(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf,
                      size_t size)
{
    packet_reader r = reader_of_captured(ctx, p);
    uint16_t len = 0;
    if (!rd_be16_at(&r, 0, &len))
        return NLRI_NOT_CAPTURED;
    if (2u + len > bound)
        return NLRI_PAST_BOUND;
    text_buffer t(buf, size);
    const uint8_t *rd = nullptr;
    if (len == 12) {
        const uint8_t *nh = nullptr;
        if (!rd_bytes_at(&r, 2, RD_LEN, &rd) || !rd_bytes_at(&r, 10, 4, &nh))
            return NLRI_NOT_CAPTURED;
        t.add("RD: %s, BGPNH: %s", bgp_rd_string(ctx, rd), getname(ctx, nh));
        return 14;
    }
    // A length this form cannot hold is a malformed route, not a short capture.
    if (len <= 17)
        return NLRI_ILLEGAL_LENGTH;
    uint16_t ce_id = 0, offset = 0;
    uint32_t base = 0;
    if (!rd_bytes_at(&r, 2, RD_LEN, &rd) || !rd_be16_at(&r, 10, &ce_id) ||
        !rd_be16_at(&r, 12, &offset) || !rd_be24_at(&r, 14, &base))
        return NLRI_NOT_CAPTURED;
    t.add("RD: %s, CE-ID: %u, Label-Block Offset: %u, Label Base %u", bgp_rd_string(ctx, rd), ce_id,
          offset, base >> 4);
    // TLVs: type, length in bits, value of (bits + 7) / 8 bytes.
    uint32_t at = 17, left = len - 15u;
    while (left > 0) {
        if (left < 3)
            return NLRI_ILLEGAL_LENGTH;
        uint8_t type = 0;
        uint16_t bits = 0;
        if (!rd_u8_at(&r, at, &type) || !rd_be16_at(&r, at + 1, &bits))
            return NLRI_NOT_CAPTURED;
        uint32_t bytes = (bits + 7u) / 8;
        if (3 + bytes > left)
            return NLRI_ILLEGAL_LENGTH;
        if (type == 1) {
            t.add("\n\t\tcircuit status vector (%u) length: %u: 0x", type, bits);
            for (uint32_t i = 0; i < bytes; i++) {
                uint8_t v = 0;
                if (!rd_u8_at(&r, at + 3 + i, &v))
                    return NLRI_NOT_CAPTURED;
                t.add("%02x", v);
            }
        } else {
            t.add("\n\t\tunknown TLV #%u, length: %u", type, bits);
        }
        at += 3 + bytes;
        left -= 3 + bytes;
    }
    return 2 + len;
}

int format_rt_constraint_nlri(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf,
                              size_t size)
{
    packet_reader r = reader_of_captured(ctx, p);
    uint8_t bits = 0;
    if (!rd_u8_at(&r, 0, &bits))
        return NLRI_NOT_CAPTURED;
    if (bound < 1)
        return NLRI_PAST_BOUND;
    text_buffer t(buf, size);
    if (bits == 0) {
        t.add("default route target");
        return 1;
    }
    if (bits < 32)
        return NLRI_ILLEGAL_LENGTH;
    uint32_t as = 0;
    if (!rd_be32_at(&r, 1, &as))
        return NLRI_NOT_CAPTURED;
    uint32_t rt_bits = bits - 32u;
    if (rt_bits > 64)
        return NLRI_ILLEGAL_LENGTH;
    uint32_t bytes = (rt_bits + 7) / 8;
    if (!rd_has_at(&r, 5, bytes))
        return NLRI_NOT_CAPTURED;
    if (5 + bytes > bound)
        return NLRI_PAST_BOUND;
    uint8_t rt[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    if (rt_bits > 0)
        copy_prefix(&r, 5, rt, rt_bits);
    // Two steps: the route target's text may render an AS through the
    // shared buffer that holds the origin AS.
    t.add("origin AS: %s", bgp_as_string(ctx, as));
    t.add(", route target %s", rd_text(ctx, rt));
    return (int)(5 + bytes);
}
