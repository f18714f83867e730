// MPLS label stacks.
#include "printers/link/mpls.h"

#include "engine/names.h"
#include "engine/nesting.h"
#include "engine/reader.h"
#include "printers/core/ip.h"
#include "printers/core/ip6.h"
#include "printers/routing/osi.h"

namespace {

const char *const mpls_label_names[] = {
    "IPv4 explicit NULL", "router alert", "IPv6 explicit NULL", "implicit NULL",
    "rsvd", "rsvd", "rsvd", "rsvd", "rsvd", "rsvd", "rsvd", "rsvd", "rsvd", "rsvd", "rsvd", "rsvd",
};

enum class mpls_payload { unknown, ipv4, ipv6, osi };

} // namespace

void mpls_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "mpls_print"};
    const char TRUNC[] = "[|MPLS]";
    nesting_guard depth;
    if (!depth.ok()) {
        out("%s", nesting_marker);
        return;
    }
    out("MPLS");
    packet_reader r = reader_of_captured(ctx, bytes);
    uint32_t entry;
    bool first = true;
    do {
        if (!rd_be32(&r, &entry)) {
            out("%s", TRUNC);
            return;
        }
        if (length < 4) {
            out("[|MPLS], length %u", length);
            return;
        }
        uint32_t label = entry >> 12;
        out("%s(label %u", !first && ctx->verbose ? "\n\t" : " ", label);
        if (ctx->verbose && label < 16)
            out(" (%s)", mpls_label_names[label]);
        out(", exp %u", (entry >> 9) & 0x07);
        if (entry & 0x100)
            out(", [S]");
        out(", ttl %u)", entry & 0xff);
        length -= 4;
        first = false;
    } while (!(entry & 0x100));

    mpls_payload kind = mpls_payload::unknown;
    switch (entry >> 12) {
    case 0:
    case 3:
        kind = mpls_payload::ipv4;
        break;
    case 2:
        kind = mpls_payload::ipv6;
        break;
    default: {
        uint8_t b;
        if (!rd_u8_at(&r, 0, &b)) {
            out("%s", TRUNC);
            return;
        }
        if (length < 1)
            return;
        if (b >= 0x45 && b <= 0x4f)
            kind = mpls_payload::ipv4;
        else if (b >= 0x60 && b <= 0x6f)
            kind = mpls_payload::ipv6;
        else if (b >= 0x81 && b <= 0x83)
            kind = mpls_payload::osi;
        break;
    }
    }
    if (kind == mpls_payload::unknown) {
        if (!ctx->suppress_default_print)
            ctx->default_print_hook(ctx, r.cur, length);
        return;
    }
    out("%s", ctx->verbose ? "\n\t" : " ");
    if (kind == mpls_payload::ipv4)
        ip_print(ctx, r.cur, length);
    else if (kind == mpls_payload::ipv6)
        ip6_print(ctx, r.cur, length);
    else
        isoclns_print(ctx, r.cur, length);
}

void mpls_ethertype_print(print_context *ctx, const ethertype_payload *p)
{
    mpls_print(ctx, p->bytes, p->length);
}
