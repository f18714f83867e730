// AHCP version 1. A length that does not fit its area prints " (invalid)";
// the printer then ends quietly when the rest of the area is captured, and
// with " [|ahcp]" when it is not.
#include "printers/app/ahcp.h"

#include <time.h>

#include "engine/addrtoname.h"
#include "engine/reader.h"

namespace {

const uint8_t AHCP_MAGIC = 43;
const char TRUNC[] = " [|ahcp]";

// Bytes from p to end (0 when end is not beyond p).
size_t span(const uint8_t *p, const uint8_t *end) { return bytes_before(p, end); }

// The invalid-data rule from `cur` to the end of the area: 0 when the rest
// is captured, -1 (after the marker) when it is not.
int invalid(print_context *ctx, const uint8_t *cur, const uint8_t *end)
{
    printer_out out{ctx, ctx->printer_name != nullptr ? ctx->printer_name : "ahcp_print"};
    out(" (invalid)");
    if (ctx_readable(ctx, cur, span(cur, end)))
        return 0;
    out("%s", TRUNC);
    return -1;
}

int trunc(print_context *ctx)
{
    printer_out{ctx, ctx->printer_name != nullptr ? ctx->printer_name : "ahcp_print"}("%s", TRUNC);
    return -1;
}

int ahcp_time_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep)
{
    printer_out out{ctx, "ahcp_time_print"};
    if (span(cp, ep) != 4)
        return invalid(ctx, cp, ep);
    packet_reader r = reader_of(ctx, cp, 4);
    uint32_t seconds;
    if (!rd_be32_at(&r, 0, &seconds))
        return trunc(ctx);
    time_t t = (time_t)seconds;
    struct tm broken;
    if (gmtime_r(&t, &broken) == nullptr) {
        out(": gmtime() error");
        return 0;
    }
    char text[128];
    if (strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &broken) == 0) {
        out(": strftime() error");
        return 0;
    }
    out(": %s UTC", text);
    return 0;
}

int ahcp_seconds_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep)
{
    printer_out out{ctx, "ahcp_seconds_print"};
    if (span(cp, ep) != 4)
        return invalid(ctx, cp, ep);
    packet_reader r = reader_of(ctx, cp, 4);
    uint32_t seconds;
    if (!rd_be32_at(&r, 0, &seconds))
        return trunc(ctx);
    out(": %us", seconds);
    return 0;
}

// Addresses of `size` bytes, each followed by a prefix length byte when
// `prefixes` is set.
int address_list(print_context *ctx, const char *name, const uint8_t *cp, const uint8_t *ep, size_t size,
                 bool prefixes)
{
    printer_out out{ctx, name};
    size_t entry = size + (prefixes ? 1 : 0);
    const char *sep = ": ";
    size_t left = span(cp, ep);
    packet_reader r = reader_of(ctx, cp, left);
    for (size_t at = 0; at < left; at += entry, sep = ", ") {
        if (left - at < entry)
            return invalid(ctx, cp + at, ep);
        const uint8_t *a;
        uint8_t plen = 0;
        if (!rd_bytes_at(&r, at, size, &a) || (prefixes && !rd_u8_at(&r, at + size, &plen)))
            return trunc(ctx);
        const char *text = size == 16 ? getname6(ctx, a) : getname(ctx, a);
        if (prefixes)
            out("%s%s/%u", sep, text, plen);
        else
            out("%s%s", sep, text);
    }
    return 0;
}

int ahcp_ipv6_addresses_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep)
{
    return address_list(ctx, "ahcp_ipv6_addresses_print", cp, ep, 16, false);
}

int ahcp_ipv4_addresses_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep)
{
    return address_list(ctx, "ahcp_ipv4_addresses_print", cp, ep, 4, false);
}

int ahcp_ipv6_prefixes_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep)
{
    return address_list(ctx, "ahcp_ipv6_prefixes_print", cp, ep, 16, true);
}

int ahcp_ipv4_prefixes_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep)
{
    return address_list(ctx, "ahcp_ipv4_prefixes_print", cp, ep, 4, true);
}

} // namespace

const value_name ahcp1_msg_names[] = {
    {0, "Discover"}, {1, "Offer"}, {2, "Request"}, {3, "Ack"}, {4, "Nack"}, {5, "Release"}, {0, nullptr},
};

const value_name ahcp1_opt_names[] = {
    {0, "Pad"},
    {1, "Mandatory"},
    {2, "Origin Time"},
    {3, "Expires"},
    {4, "My-IPv6-Address"},
    {5, "My-IPv4-Address"},
    {6, "IPv6 Prefix"},
    {7, "IPv4 Prefix"},
    {8, "IPv6 Address"},
    {9, "IPv4 Address"},
    {10, "IPv6 Prefix Delegation"},
    {11, "IPv4 Prefix Delegation"},
    {12, "Name Server"},
    {13, "NTP Server"},
    {0, nullptr},
};

const ahcp_opt_decoder ahcp1_opt_decoders[14] = {
    nullptr,                   // Pad
    nullptr,                   // Mandatory
    ahcp_time_print,           // Origin Time
    ahcp_seconds_print,        // Expires
    ahcp_ipv6_addresses_print, // My-IPv6-Address
    ahcp_ipv4_addresses_print, // My-IPv4-Address
    ahcp_ipv6_prefixes_print,  // IPv6 Prefix
    nullptr,                   // IPv4 Prefix
    ahcp_ipv6_addresses_print, // IPv6 Address
    ahcp_ipv4_addresses_print, // IPv4 Address
    ahcp_ipv6_prefixes_print,  // IPv6 Prefix Delegation
    ahcp_ipv4_prefixes_print,  // IPv4 Prefix Delegation
    ahcp_ipv6_addresses_print, // Name Server
    ahcp_ipv6_addresses_print, // NTP Server
};

int ahcp1_options_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep)
{
    printer_out out{ctx, "ahcp1_options_print"};
    while (span(cp, ep) > 0) {
        packet_reader r = reader_of(ctx, cp, span(cp, ep));
        uint8_t type, len;
        if (!rd_u8_at(&r, 0, &type))
            return trunc(ctx);
        out("\n\t %s", value_to_name(ahcp1_opt_names, "Unknown-%u", type));
        if (type == 0 || type == 1) {
            cp += 1;
            continue;
        }
        if (span(cp, ep) < 2)
            return invalid(ctx, cp + 1, ep);
        if (!rd_u8_at(&r, 1, &len))
            return trunc(ctx);
        if (span(cp, ep) - 2 < len)
            return invalid(ctx, cp + 2, ep);
        // Types past the decoder table have none.
        ahcp_opt_decoder decoder = type < sizeof ahcp1_opt_decoders / sizeof ahcp1_opt_decoders[0]
                                       ? ahcp1_opt_decoders[type]
                                       : nullptr;
        if (decoder != nullptr) {
            if (decoder(ctx, cp + 2, cp + 2 + len) == -1)
                return -1;
        } else {
            out(" (Length %u)", len);
            if (!rd_has_at(&r, 2, len))
                return trunc(ctx);
        }
        cp += 2 + (size_t)len;
    }
    return 0;
}

int ahcp1_body_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep)
{
    printer_out out{ctx, "ahcp1_body_print"};
    if (span(cp, ep) < 4)
        return invalid(ctx, cp, ep);
    packet_reader r = reader_of(ctx, cp, span(cp, ep));
    uint8_t type, mbz;
    uint16_t body_len;
    if (!rd_u8_at(&r, 0, &type) || !rd_u8_at(&r, 1, &mbz) || !rd_be16_at(&r, 2, &body_len))
        return trunc(ctx);
    if (ctx->verbose) {
        out("\n\t%s", value_to_name(ahcp1_msg_names, "Unknown-%u", type));
        if (mbz != 0)
            out(", MBZ %u", mbz);
        out(", Length %u", body_len);
    }
    const uint8_t *body = cp + 4;
    if (span(body, ep) < body_len)
        return invalid(ctx, body, ep);
    if (ctx->verbose < 2) {
        if (!rd_has_at(&r, 4, body_len))
            return trunc(ctx);
        return 0;
    }
    return ahcp1_options_print(ctx, body, body + body_len);
}

void ahcp_print(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "ahcp_print"};
    const uint8_t *ep = bp + length;
    out("AHCP");
    if (length < 2) {
        invalid(ctx, bp, ep);
        return;
    }
    packet_reader r = reader_of(ctx, bp, length);
    uint8_t magic, version;
    if (!rd_u8_at(&r, 0, &magic)) {
        trunc(ctx);
        return;
    }
    if (magic != AHCP_MAGIC) {
        invalid(ctx, bp, ep);
        return;
    }
    if (!rd_u8_at(&r, 1, &version)) {
        trunc(ctx);
        return;
    }
    if (version != 1) {
        out(" Version %u (unknown)", version);
        return;
    }
    out(" Version 1");
    if (length < 24) {
        invalid(ctx, bp + 2, ep);
        return;
    }
    if (ctx->verbose) {
        uint8_t hops, original;
        uint32_t nonce;
        const uint8_t *id;
        if (!rd_u8_at(&r, 2, &hops)) {
            trunc(ctx);
            return;
        }
        out("\n\tHopcount %u", hops);
        if (!rd_u8_at(&r, 3, &original)) {
            trunc(ctx);
            return;
        }
        out(", Original Hopcount %u", original);
        if (!rd_be32_at(&r, 4, &nonce)) {
            trunc(ctx);
            return;
        }
        out(", Nonce 0x%08x", nonce);
        if (!rd_bytes_at(&r, 8, 8, &id)) {
            trunc(ctx);
            return;
        }
        out(", Source Id %s", linkaddr_string(ctx, id, 0, 8));
        if (!rd_bytes_at(&r, 16, 8, &id)) {
            trunc(ctx);
            return;
        }
        out(", Destination Id %s", linkaddr_string(ctx, id, 0, 8));
    } else if (!rd_has_at(&r, 2, 22)) {
        trunc(ctx);
        return;
    }
    ahcp1_body_print(ctx, bp + 24, ep);
}

void ahcp_udp_print(print_context *ctx, const port_payload *p) { ahcp_print(ctx, p->bytes, p->length); }
