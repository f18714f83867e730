// GRE: the flags word and protocol type, the optional fields of each
// version, version 0's source-route entries, then the payload by protocol
// type. Every field needs its bytes captured and inside the GRE length.
#include "printers/app/gre.h"

#include "engine/addrtext.h"
#include "engine/reader.h"
#include "printers/app/atalk.h"
#include "printers/app/ipx.h"
#include "printers/core/ether.h"
#include "printers/core/ip.h"
#include "printers/core/ip6.h"
#include "printers/link/mpls.h"
#include "printers/link/ppp.h"
#include "printers/routing/osi.h"

const value_name gre_flag_values[] = {
    {0x8000, "checksum present"},
    {0x4000, "routing present"},
    {0x2000, "key present"},
    {0x1000, "sequence# present"},
    {0x0800, "source routing present"},
    {0x0080, "ack present"},
    {0, nullptr},
};

namespace {

const char TRUNC[] = "[|gre]";

enum : uint16_t {
    GRE_CP = 0x8000,
    GRE_RP = 0x4000,
    GRE_KP = 0x2000,
    GRE_SP = 0x1000,
    GRE_AP = 0x0080,
    GRE_VERS_MASK = 0x0007,
};

enum : uint16_t {
    GRESRE_IP = 0x0800,
    GRESRE_ASN = 0xfffe,
};

// The GRE bytes still to read: captured ones at the cursor, and the
// remaining GRE length.
struct gre_cursor {
    print_context *ctx;
    const uint8_t *at;
    uint32_t len;

    bool take16(uint16_t *v)
    {
        packet_reader r = reader_of_captured(ctx, at);
        if (len < 2 || !rd_be16_at(&r, 0, v))
            return false;
        at += 2;
        len -= 2;
        return true;
    }
    bool take32(uint32_t *v)
    {
        packet_reader r = reader_of_captured(ctx, at);
        if (len < 4 || !rd_be32_at(&r, 0, v))
            return false;
        at += 4;
        len -= 4;
        return true;
    }
};

void proto_and_length(print_context *ctx, const printer_out &out, uint16_t prot, uint32_t length)
{
    if (ctx->print_link_header)
        out(", proto %s (0x%04x)", value_to_name(ethertype_names, "unknown", prot), prot);
    out(", length %u", length);
}

// The flags word (named with -v) and the protocol type.
bool flags_and_protocol(print_context *ctx, const printer_out &out, gre_cursor *c, uint16_t *flags,
                        uint16_t *prot)
{
    if (!c->take16(flags))
        return false;
    if (ctx->verbose)
        out(", Flags [%s]", bits_to_names(gre_flag_values, "none", *flags));
    return c->take16(prot);
}

void separator(print_context *ctx, const printer_out &out)
{
    out(ctx->verbose >= 1 ? "\n\t" : ": ");
}

int sre_addresses(print_context *ctx, const char *name, unsigned size, uint8_t sreoff,
                  uint8_t srelen, const uint8_t *bp, uint32_t len)
{
    printer_out out{ctx, name};
    out(", (rtaf=%s", size == 4 ? "ip" : "asn");
    int result = 1;
    if (sreoff % size != 0) {
        out(", badoffset=%u", sreoff);
    } else if (srelen % size != 0) {
        out(", badlength=%u", srelen);
    } else if (sreoff >= srelen) {
        out(", badoff/len=%u/%u", sreoff, srelen);
    } else {
        packet_reader r = reader_of_captured(ctx, bp);
        for (unsigned pos = 0; pos < srelen; pos += size) {
            const uint8_t *a;
            if (len < size || !rd_bytes_at(&r, pos, size, &a)) {
                result = 0;
                break;
            }
            const char *mark = pos == sreoff ? "*" : "";
            if (size == 4) {
                char buf[22];
                out(" %s%s", mark, ipaddr_to_text(a, buf, sizeof buf));
            } else {
                out(" %s%x", mark, (unsigned)(a[0] << 8 | a[1]));
            }
            len -= size;
        }
    }
    out(")");
    return result;
}

} // namespace

int gre_sre_print(print_context *ctx, uint16_t af, uint8_t sreoff, uint8_t srelen,
                  const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "gre_sre_print"};
    switch (af) {
    case GRESRE_IP:
        return sre_addresses(ctx, "gre_sre_ip_print", 4, sreoff, srelen, bytes, length);
    case GRESRE_ASN:
        return sre_addresses(ctx, "gre_sre_asn_print", 2, sreoff, srelen, bytes, length);
    default:
        out(", (rtaf=0x%x)", af);
        return 1;
    }
}

void gre_print_0(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "gre_print_0"};
    gre_cursor c{ctx, bytes, length};
    uint16_t flags, prot;
    if (!flags_and_protocol(ctx, out, &c, &flags, &prot))
        goto trunc;
    if (flags & (GRE_CP | GRE_RP)) {
        uint16_t sum, off;
        if (!c.take16(&sum))
            goto trunc;
        if (ctx->verbose)
            out(", sum 0x%x", sum);
        if (!c.take16(&off))
            goto trunc;
        out(", off 0x%x", off);
    }
    if (flags & GRE_KP) {
        uint32_t key;
        if (!c.take32(&key))
            goto trunc;
        out(", key=0x%x", key);
    }
    if (flags & GRE_SP) {
        uint32_t seq;
        if (!c.take32(&seq))
            goto trunc;
        out(", seq %u", seq);
    }
    if (flags & GRE_RP) {
        for (;;) {
            packet_reader r = reader_of_captured(ctx, c.at);
            uint16_t af;
            uint8_t sreoff, srelen;
            if (c.len < 4 || !rd_be16_at(&r, 0, &af) || !rd_u8_at(&r, 2, &sreoff) ||
                !rd_u8_at(&r, 3, &srelen))
                goto trunc;
            c.at += 4;
            c.len -= 4;
            if (af == 0 && srelen == 0)
                break;
            if (!gre_sre_print(ctx, af, sreoff, srelen, c.at, c.len) || srelen > c.len)
                goto trunc;
            c.at += srelen;
            c.len -= srelen;
        }
    }
    proto_and_length(ctx, out, prot, length);
    separator(ctx, out);

    switch (prot) {
    case 0x00fe:
        isoclns_print(ctx, c.at, c.len);
        break;
    case 0x0800:
        ip_print(ctx, c.at, c.len);
        break;
    case 0x6558:
        ether_print(ctx, c.at, c.len, (uint32_t)ctx_captured(ctx, c.at), nullptr, nullptr);
        break;
    case 0x809b:
        atalk_print(ctx, c.at, c.len);
        break;
    case 0x8137:
        ipx_print(ctx, c.at, c.len);
        break;
    case 0x86dd:
        ip6_print(ctx, c.at, c.len);
        break;
    case 0x8847:
        mpls_print(ctx, c.at, c.len);
        break;
    default:
        out("gre-proto-0x%x", prot);
        break;
    }
    return;
trunc:
    out("%s", TRUNC);
}

void gre_print_1(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "gre_print_1"};
    gre_cursor c{ctx, bytes, length};
    uint16_t flags, prot;
    if (!flags_and_protocol(ctx, out, &c, &flags, &prot))
        goto trunc;
    if (flags & GRE_KP) {
        uint32_t k;
        if (!c.take32(&k))
            goto trunc;
        out(", call %d", (int)(k & 0xffff));
    }
    // The sequence and acknowledgment numbers need their 4 bytes inside
    // the GRE length too, so that what is left for PPP never wraps.
    if (flags & GRE_SP) {
        uint32_t seq;
        if (!c.take32(&seq))
            goto trunc;
        out(", seq %u", seq);
    }
    if (flags & GRE_AP) {
        uint32_t ack;
        if (!c.take32(&ack))
            goto trunc;
        out(", ack %u", ack);
    }
    if ((flags & GRE_SP) == 0)
        out(", no-payload");
    proto_and_length(ctx, out, prot, length);
    if ((flags & GRE_SP) == 0)
        return;
    separator(ctx, out);
    if (prot == 0x880b)
        ppp_print(ctx, c.at, c.len);
    else
        out("gre-proto-0x%x", prot);
    return;
trunc:
    out("%s", TRUNC);
}

void gre_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "gre_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint16_t flags;
    if (length < 2 || !rd_be16_at(&r, 0, &flags)) {
        out("%s", TRUNC);
        return;
    }
    out("GREv%u", flags & GRE_VERS_MASK);
    switch (flags & GRE_VERS_MASK) {
    case 0:
        gre_print_0(ctx, bytes, length);
        break;
    case 1:
        gre_print_1(ctx, bytes, length);
        break;
    default:
        out(" ERROR: unknown-version");
        break;
    }
}

void gre_protocol_print(print_context *ctx, const ip_payload *p) { gre_print(ctx, p->bytes, p->length); }
