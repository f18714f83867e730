// Raw IP links, and the choice of IP printer by the version nibble.
#include "printers/core/raw.h"
#include "printers/core/null.h"

#include "engine/dispatch.h"
#include "engine/reader.h"

void ipN_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "ipN_print"};
    if (length == 0) {
        out("truncated-ip %d", 0);
        return;
    }
    packet_reader r = reader_of(ctx, bytes, length);
    uint8_t first;
    if (!rd_u8_at(&r, 0, &first)) {
        out("%s", "[|ip]");
        return;
    }
    unsigned version = first >> 4;
    if (version != 4 && version != 6) {
        out("unknown ip %d", version);
        return;
    }
    payload_fn fn = find_payload_printer(version == 4 ? "ip" : "ip6");
    if (fn != nullptr) {
        fn(ctx, bytes, length);
        return;
    }
    // No IP printer in this build: the datagram is shown undecoded.
    if (!ctx->suppress_default_print)
        ctx->default_print_hook(ctx, bytes, length);
}

uint32_t raw_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    printer_out out{ctx, "raw_if_print"};
    if (ctx->print_link_header)
        out("ip: ");
    ipN_print(ctx, bytes, h->wire_length);
    return 0;
}
