// BSD null and loopback links.
#include "printers/core/null.h"

#include "engine/dispatch.h"
#include "engine/reader.h"

const value_name bsd_af_names[] = {
    {2, "IPv4"}, {6, "NS"},    {7, "ISO"},   {16, "Appletalk"}, {23, "IPX"},
    {24, "IPv6"}, {28, "IPv6"}, {30, "IPv6"}, {0, nullptr},
};
const value_name *const bsd_address_family_names = bsd_af_names;

void null_hdr_print(print_context *ctx, uint32_t family, uint32_t length)
{
    printer_out out{ctx, "null_hdr_print"};
    if (!ctx->quiet)
        out("AF %s (%u)", value_to_name(bsd_af_names, "Unknown", family), family);
    else
        out("%s", value_to_name(bsd_af_names, "Unknown AF %u", family));
    out(", length %u: ", length);
}

namespace {

// The payload printer of an address family, by name.
const char *family_printer(uint32_t family)
{
    switch (family) {
    case 2: return "ip";
    case 7: return "isoclns";
    case 16: return "atalk";
    case 23: return "ipx";
    case 24:
    case 28:
    case 30: return "ip6";
    default: return nullptr;
    }
}

} // namespace

uint32_t null_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    printer_out out{ctx, "null_if_print"};
    packet_reader r = reader_of(ctx, bytes, h->captured_length);
    uint32_t family;
    if (!rd_le32_at(&r, 0, &family)) {
        out("[|null]");
        return 4;
    }
    // A big-endian word holding a small family has its bytes the other way.
    if ((family & 0xffff0000) != 0)
        family = __builtin_bswap32(family);
    if (ctx->print_link_header)
        null_hdr_print(ctx, family, h->wire_length);
    const uint8_t *payload = bytes + 4;
    uint32_t length = h->wire_length >= 4 ? h->wire_length - 4 : 0;
    const char *name = family_printer(family);
    payload_fn fn = name != nullptr ? find_payload_printer(name) : nullptr;
    if (fn != nullptr) {
        fn(ctx, payload, length);
    } else {
        // No printer for the family (or none in this build).
        if (!ctx->print_link_header)
            null_hdr_print(ctx, family, h->wire_length);
        if (!ctx->suppress_default_print)
            ctx->default_print_hook(ctx, payload, h->captured_length - 4);
    }
    return 4;
}
