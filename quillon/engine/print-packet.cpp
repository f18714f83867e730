// Per-packet printing, the link-type printer table and engine start-up.
#include "engine/print-packet.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "engine/addrtoname.h"
#include "engine/checksum.h"
#include "engine/dispatch.h"
#include "engine/dump.h"
#include "engine/libvesk-names.h"
#include "engine/packet-copy.h"
#include "engine/timestamp.h"

link_printer_fn find_link_printer(int link_type)
{
    const printer_registry *r = printers();
    const dispatch_row<link_printer_fn> *row = r->link_types.find((uint32_t)link_type);
    if (row == nullptr && link_type == 149)
        row = r->link_types.find(258);
    return row != nullptr ? row->fn : nullptr;
}

int has_link_printer(int link_type) { return find_link_printer(link_type) != nullptr; }

link_printer_fn get_link_printer(print_context *ctx, int link_type)
{
    link_printer_fn fn = find_link_printer(link_type);
    if (fn != nullptr)
        return fn;
    const char *name = datalink_name(link_type);
    if (name != nullptr)
        ctx->error_hook(ctx, "packet printing is not supported for link type %s: use -w", name);
    ctx->error_hook(ctx, "packet printing is not supported for link type %d: use -w", link_type);
}

void pretty_print_packet(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes,
                         uint32_t packet_number)
{
    printer_out out{ctx, "pretty_print_packet"};

    // A record claiming more captured bytes than the packet had on the wire
    // would make every "length - header" below it wrap; cut it here, once.
    vesk_packet_header hdr = *h;
    if (hdr.captured_length > hdr.wire_length)
        hdr.captured_length = hdr.wire_length;

    if (ctx->packet_number)
        out("%5u  ", packet_number);
    ts_print(ctx, &hdr);

    // A run that decrypts prints from a copy of exactly the captured bytes,
    // which the decrypting printers may overwrite; the dump below then
    // shows what they wrote.
    uint8_t *copy = nullptr;
    if (packet_copy_wanted(ctx) && hdr.captured_length != 0) {
        copy = (uint8_t *)malloc(hdr.captured_length);
        if (copy != nullptr) {
            memcpy(copy, bytes, hdr.captured_length);
            bytes = copy;
            ctx->packet_copy = copy;
            ctx->packet_copy_length = hdr.captured_length;
        }
    }

    ctx->snapend = bytes + hdr.captured_length;
    uint32_t hlen = ctx->link_printer != nullptr ? ctx->link_printer(ctx, &hdr, bytes) : 0;
    ctx->snapend = bytes + hdr.captured_length;

    int level = ctx->hex_ascii_dump ? ctx->hex_ascii_dump
                : ctx->hex_dump     ? ctx->hex_dump
                                    : ctx->ascii_dump;
    if (level != 0) {
        const uint8_t *from = bytes;
        uint32_t n = hdr.captured_length;
        if (level == 1) {
            if (hlen < hdr.captured_length) {
                from = bytes + hlen;
                n = hdr.captured_length - hlen;
            } else {
                n = 0;
            }
        }
        if (n != 0 || level > 1) {
            if (ctx->hex_ascii_dump)
                hex_and_ascii_print_from_start(ctx, "\n\t", from, n);
            else if (ctx->hex_dump)
                hex_print_from_start(ctx, "\n\t", from, n);
            else
                ascii_print(ctx, from, n);
        }
    }
    out("\n");
    if (copy != nullptr) {
        ctx->packet_copy = nullptr;
        ctx->packet_copy_length = 0;
        ctx->snapend = nullptr;
        free(copy);
    }
}

void init_printing(print_context *ctx, uint32_t local_network, uint32_t netmask,
                   int time_zone_offset)
{
    local_zone_offset = time_zone_offset;
    init_name_caches(ctx, local_network, netmask);
    crc10_table_check();
}

void show_offline_link_types(print_context *ctx)
{
    const printer_registry *r = printers();
    std::vector<int> types;
    try {
        for (const dispatch_row<link_printer_fn> &row : r->link_types.rows)
            types.push_back((int)row.key);
    } catch (...) {
        return;
    }
    std::sort(types.begin(), types.end());
    types.erase(std::unique(types.begin(), types.end()), types.end());
    fprintf(stderr, "\nOffline data link types supported:\n");
    for (int t : types) {
        const char *name = datalink_name(t);
        fprintf(stderr, "  type %3d -> %-28s", t, name != nullptr ? name : "");
        if (ctx->verbose > 0) {
            const char *desc = datalink_description(t);
            fprintf(stderr, " %s", desc != nullptr ? desc : "");
        }
        fputc('\n', stderr);
    }
}
