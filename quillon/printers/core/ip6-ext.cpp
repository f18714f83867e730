// IPv6 extension headers: hop-by-hop and destination options (with their
// option and sub-option lists), routing and fragment headers.
#include "printers/core/ip6-ext.h"
#include "printers/core/ip6.h"

#include "engine/addrtoname.h"
#include "engine/reader.h"

namespace {

enum {
    OPT_PAD1 = 0x00,
    OPT_PADN = 0x01,
    OPT_ROUTER_ALERT = 0x05,
    OPT_JUMBO = 0xc2,
    OPT_HOME_ADDRESS = 0xc9,
};

// Sub-options of a home-address option: `length` bytes at bp.
void ip6_sopt_print(print_context *ctx, const uint8_t *bp, int length)
{
    printer_out out{ctx, "ip6_sopt_print"};
    packet_reader r = reader_of(ctx, bp, length > 0 ? (size_t)length : 0);
    for (int i = 0; i < length;) {
        uint8_t type, l = 0;
        int optlen;
        if (!rd_u8_at(&r, (size_t)i, &type))
            goto trunc;
        if (type == OPT_PAD1) {
            optlen = 1;
        } else {
            if (i + 1 >= length || !rd_u8_at(&r, (size_t)i + 1, &l))
                goto trunc;
            optlen = l + 2;
        }
        if (i + optlen > length)
            goto trunc;
        switch (type) {
        case OPT_PAD1:
            out(", pad1");
            break;
        case OPT_PADN:
            if (length - i < 2) {
                out(", padn: trunc");
                goto trunc;
            }
            out(", padn");
            break;
        default:
            if (length - i < 2) {
                out(", sopt_type %d: trunc)", type);
                goto trunc;
            }
            out(", sopt_type 0x%02x: len=%d", type, l);
            break;
        }
        i += optlen;
    }
    return;
trunc:
    out("[trunc] ");
}

// Hop-by-hop and destination headers share everything but their names.
int options_header_print(print_context *ctx, const uint8_t *cp, const char *name,
                         const char *marker, const char *label)
{
    printer_out out{ctx, name};
    packet_reader r = reader_of_captured(ctx, cp);
    uint8_t l;
    if (!rd_u8_at(&r, 1, &l)) {
        out("%s", marker);
        return -1;
    }
    int hlen = ((int)l + 1) * 8;
    if (!rd_has(&r, (size_t)hlen)) {
        out("%s", marker);
        return -1;
    }
    out("%s", label);
    if (ctx->verbose)
        ip6_opt_print(ctx, cp + 2, hlen - 2);
    return hlen;
}

} // namespace

void ip6_opt_print(print_context *ctx, const uint8_t *bp, int length)
{
    printer_out out{ctx, "ip6_opt_print"};
    if (length <= 0)
        return;
    packet_reader r = reader_of(ctx, bp, (size_t)length);
    for (int i = 0; i < length;) {
        uint8_t type, l = 0;
        int optlen;
        if (!rd_u8_at(&r, (size_t)i, &type))
            goto trunc;
        if (type == OPT_PAD1) {
            optlen = 1;
        } else {
            if (i + 1 >= length || !rd_u8_at(&r, (size_t)i + 1, &l))
                goto trunc;
            optlen = l + 2;
        }
        if (i + optlen > length || !rd_has_at(&r, (size_t)i, (size_t)optlen))
            goto trunc;
        switch (type) {
        case OPT_PAD1:
            out("(pad1)");
            break;
        case OPT_PADN:
            if (length - i < 2) {
                out("(padn: trunc)");
                goto trunc;
            }
            out("(padn)");
            break;
        case OPT_ROUTER_ALERT: {
            if (length - i < 4) {
                out("(rtalert: trunc)");
                goto trunc;
            }
            if (l != 2) {
                out("(rtalert: invalid len %d)", l);
                goto trunc;
            }
            uint16_t value = 0;
            rd_be16_at(&r, (size_t)i + 2, &value);
            out("(rtalert: 0x%04x) ", value);
            break;
        }
        case OPT_JUMBO: {
            if (length - i < 6) {
                out("(jumbo: trunc)");
                goto trunc;
            }
            if (l != 4) {
                out("(jumbo: invalid len %d)", l);
                goto trunc;
            }
            uint32_t value = 0;
            rd_be32_at(&r, (size_t)i + 2, &value);
            out("(jumbo: %u) ", value);
            break;
        }
        case OPT_HOME_ADDRESS: {
            if (length - i < 18) {
                out("(homeaddr: trunc)");
                goto trunc;
            }
            if (l < 16) {
                out("(homeaddr: invalid len %d)", l);
                goto trunc;
            }
            const uint8_t *addr;
            if (!rd_bytes_at(&r, (size_t)i + 2, 16, &addr))
                goto trunc;
            out("(homeaddr: %s", getname6(ctx, addr));
            if (l > 16)
                ip6_sopt_print(ctx, r.cur + i + 18, optlen - 18);
            out(")");
            break;
        }
        default:
            if (length - i < 2) {
                out("(type %d: trunc)", type);
                goto trunc;
            }
            out("(opt_type 0x%02x: len=%d)", type, l);
            break;
        }
        i += optlen;
    }
    out(" ");
    return;
trunc:
    out("[trunc] ");
}

int hbhopt_print(print_context *ctx, const uint8_t *cp)
{
    return options_header_print(ctx, cp, "hbhopt_print", "[|HBH]", "HBH ");
}

int dstopt_print(print_context *ctx, const uint8_t *cp)
{
    return options_header_print(ctx, cp, "dstopt_print", "[|DSTOPT]", "DSTOPT ");
}

int rt6_print(print_context *ctx, const uint8_t *cp, const uint8_t *ip6)
{
    (void)ip6;
    printer_out out{ctx, "rt6_print"};
    packet_reader r = reader_of_captured(ctx, cp);
    uint8_t len, type, segleft;
    if (!rd_u8_at(&r, 1, &len) || !rd_u8_at(&r, 2, &type) || !rd_u8_at(&r, 3, &segleft)) {
        out("[|srcrt]");
        return -1;
    }
    out("srcrt (len=%d", len);
    out(", type=%d", type);
    out(", segleft=%d", segleft);
    if (type != 0 && type != 2) {
        out("[|srcrt]");
        return -1;
    }
    uint32_t reserved;
    if (!rd_be32_at(&r, 4, &reserved)) {
        out("[|srcrt]");
        return -1;
    }
    if (reserved != 0 || ctx->verbose)
        out(", rsv=0x%0x", reserved);
    if (len & 1) {
        out("[|srcrt]");
        return -1;
    }
    for (int i = 0; i < len / 2; i++) {
        const uint8_t *addr;
        if (!rd_bytes_at(&r, 8 + 16 * (size_t)i, 16, &addr)) {
            out("[|srcrt]");
            return -1;
        }
        out(", [%d]%s", i, getname6(ctx, addr));
    }
    out(") ");
    return ((int)len + 1) * 8;
}

int frag6_print(print_context *ctx, const uint8_t *cp, const uint8_t *ip6)
{
    printer_out out{ctx, "frag6_print"};
    packet_reader r = reader_of_captured(ctx, cp);
    uint16_t offlg;
    uint32_t id;
    if (!rd_be16_at(&r, 2, &offlg) || !rd_be32_at(&r, 4, &id)) {
        out("[|frag]");
        return -1;
    }
    packet_reader h = reader_of_captured(ctx, ip6);
    uint16_t plen = 0;
    rd_be16_at(&h, 4, &plen);
    int off = offlg & 0xfff8;
    long data_len = 40 + (long)plen - (long)(cp - ip6) - 8;
    if (ctx->verbose)
        out("frag (0x%08x:%d|%ld)", id, off, data_len);
    else
        out("frag (%d|%ld)", off, data_len);
    if (off != 0)
        return -1;
    out(" ");
    return 8;
}
