// Mobile IPv4's minimal forwarding header and the IPv6 Mobility Header.
#include "printers/app/mobility.h"

#include "engine/addrtoname.h"
#include "engine/checksum.h"
#include "engine/reader.h"

namespace {

const uint8_t MOBILE_S = 0x80; // the encapsulated source is present

// Mobility option types.
enum {
    MOPT_PAD1 = 0,
    MOPT_PADN = 1,
    MOPT_REFRESH = 2,
    MOPT_ALTCOA = 3,
    MOPT_NONCEID = 4,
    MOPT_AUTH = 5,
};

} // namespace

const value_name mobility_type_names[] = {
    {0, "BRR"}, {1, "HoTI"}, {2, "CoTI"}, {3, "HoT"}, {4, "CoT"}, {5, "BU"}, {6, "BA"}, {7, "BE"}, {0, nullptr},
};

const uint8_t mobility_min_header_lengths[8] = {8, 16, 16, 24, 24, 12, 12, 24};

void mobile_print(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "mobile_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    const uint8_t *header;
    if (length < 8 || !rd_bytes_at(&r, 0, 12, &header)) {
        out("[|mobile]");
        return;
    }
    uint8_t proto = 0, flags = 0;
    uint16_t sum_field = 0;
    rd_u8_at(&r, 0, &proto);
    rd_u8_at(&r, 1, &flags);
    rd_be16_at(&r, 2, &sum_field);
    bool has_source = (flags & MOBILE_S) != 0;
    out("mobile: ");
    out(has_source ? "[S] " : "[] ");
    if (ctx->verbose) {
        if (has_source)
            out("%s ", getname(ctx, header + 8));
        out("> %s ", getname(ctx, header + 4));
        out("(oproto=%d)", proto);
    }
    if (ctx->no_checksum_verify)
        return;
    checksum_span span = {header, has_source ? 12u : 8u};
    if (internet_checksum(&span, 1) != 0)
        out(" (bad checksum %d)", sum_field);
}

int mobility_opt_print(print_context *ctx, const uint8_t *bp, uint32_t len)
{
    printer_out out{ctx, "mobility_opt_print"};
    packet_reader r = reader_of(ctx, bp, len);
    uint32_t optlen = 0;
    for (uint32_t i = 0; i < len; i += optlen) {
        uint8_t type;
        if (!rd_u8_at(&r, i, &type))
            return 1;
        if (type == MOPT_PAD1) {
            optlen = 1;
        } else {
            uint8_t l;
            if (i + 1 >= len || !rd_u8_at(&r, i + 1, &l))
                return 1;
            optlen = (uint32_t)l + 2;
        }
        if (optlen > len - i || !rd_has_at(&r, i, optlen))
            return 1;
        // Each field lies inside the option's own length, never in the
        // options after it.
        switch (type) {
        case MOPT_PAD1:
            out("(pad1)");
            break;
        case MOPT_PADN:
            out("(padn)");
            break;
        case MOPT_REFRESH: {
            uint16_t interval;
            if (optlen < 4 || !rd_be16_at(&r, i + 2, &interval)) {
                out("(refresh: trunc)");
                return 1;
            }
            out("(refresh: %u)", (unsigned)interval << 2);
            break;
        }
        case MOPT_ALTCOA: {
            const uint8_t *coa;
            if (optlen < 18 || !rd_bytes_at(&r, i + 2, 16, &coa)) {
                out("(altcoa: trunc)");
                return 1;
            }
            out("(alt-CoA: %s)", getname6(ctx, coa));
            break;
        }
        case MOPT_NONCEID: {
            uint16_t home, care_of;
            if (optlen < 6 || !rd_be16_at(&r, i + 2, &home) || !rd_be16_at(&r, i + 4, &care_of)) {
                out("(ni: trunc)");
                return 1;
            }
            out("(ni: ho=0x%04x co=0x%04x)", home, care_of);
            break;
        }
        case MOPT_AUTH:
            if (optlen < 12) {
                out("(auth: trunc)");
                return 1;
            }
            out("(auth)");
            break;
        default:
            out("(type-0x%02x: len=%u)", type, optlen - 2);
            break;
        }
    }
    return 0;
}

int mobility_print(print_context *ctx, const uint8_t *bp, const uint8_t *ip6)
{
    (void)ip6;
    printer_out out{ctx, "mobility_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t hlen_byte, type;
    if (!rd_u8_at(&r, 1, &hlen_byte) || !rd_u8_at(&r, 2, &type)) {
        out("[|MOBILITY]");
        return -1;
    }
    uint32_t mhlen = ((uint32_t)hlen_byte + 1) << 3;
    if (type <= 7 && mhlen < mobility_min_header_lengths[type]) {
        out("(header length %u is too small for type %u)", mhlen, type);
        out("[|MOBILITY]");
        return -1;
    }
    out("mobility: %s", value_to_name(mobility_type_names, "type-#%u", type));
    bool ok = true;
    switch (type) {
    case 0:
        break;
    case 1:
    case 2:
        if (ctx->verbose) {
            uint32_t hi, lo;
            ok = rd_be32_at(&r, 8, &hi) && rd_be32_at(&r, 12, &lo);
            if (ok)
                out(" %s Init Cookie=%08x:%08x", type == 1 ? "Home" : "Care-of", hi, lo);
        }
        break;
    case 3:
    case 4: {
        uint16_t nonce;
        ok = rd_be16_at(&r, 6, &nonce);
        if (!ok)
            break;
        out(" nonce id=0x%x", nonce);
        if (ctx->verbose) {
            uint32_t hi, lo;
            ok = rd_be32_at(&r, 8, &hi) && rd_be32_at(&r, 12, &lo);
            if (!ok)
                break;
            out(" %s Init Cookie=%08x:%08x", type == 3 ? "Home" : "Care-of", hi, lo);
            ok = rd_be32_at(&r, 16, &hi) && rd_be32_at(&r, 20, &lo);
            if (!ok)
                break;
            out(" %s Keygen Token=%08x:%08x", type == 3 ? "Home" : "Care-of", hi, lo);
        }
        break;
    }
    case 5: {
        uint16_t seq, lifetime;
        uint8_t flags;
        ok = rd_be16_at(&r, 6, &seq);
        if (!ok)
            break;
        out(" seq#=%u", seq);
        ok = rd_u8_at(&r, 8, &flags);
        if (!ok)
            break;
        if (flags & 0xf0)
            out(" %s%s%s%s", (flags & 0x80) ? "A" : "", (flags & 0x40) ? "H" : "", (flags & 0x20) ? "L" : "",
                (flags & 0x10) ? "K" : "");
        ok = rd_be16_at(&r, 10, &lifetime);
        if (ok)
            out(" lifetime=%u", (unsigned)lifetime << 2);
        break;
    }
    case 6: {
        uint8_t status, flags;
        uint16_t seq, lifetime;
        ok = rd_u8_at(&r, 6, &status);
        if (!ok)
            break;
        out(" status=%u", status);
        ok = rd_u8_at(&r, 7, &flags);
        if (!ok)
            break;
        if (flags & 0x80)
            out(" K");
        ok = rd_be16_at(&r, 8, &seq);
        if (!ok)
            break;
        out(" seq#=%u", seq);
        ok = rd_be16_at(&r, 10, &lifetime);
        if (ok)
            out(" lifetime=%u", (unsigned)lifetime << 2);
        break;
    }
    case 7: {
        uint8_t status;
        const uint8_t *home;
        ok = rd_u8_at(&r, 6, &status);
        if (!ok)
            break;
        out(" status=%u", status);
        ok = rd_bytes_at(&r, 8, 16, &home);
        if (ok)
            out(" homeaddr %s", getname6(ctx, home));
        break;
    }
    default:
        out(" len=%u", hlen_byte);
        return (int)mhlen;
    }
    if (!ok) {
        out("[|MOBILITY]");
        return -1;
    }
    if (ctx->verbose) {
        uint32_t start = mobility_min_header_lengths[type];
        if (mobility_opt_print(ctx, bp + start, mhlen - start) != 0) {
            out("[|MOBILITY]");
            return -1;
        }
    }
    return (int)mhlen;
}

void mobile_protocol_print(print_context *ctx, const ip_payload *p) { mobile_print(ctx, p->bytes, p->length); }

void mobility_protocol_print(print_context *ctx, const ip_payload *p)
{
    mobility_print(ctx, p->bytes, p->ip_header);
}
