// RIP and RIPng: a 4-byte header (command, version), then 20-byte entries.
#include "printers/routing/rip.h"

#include "engine/addrtoname.h"
#include "engine/reader.h"
#include "printers/core/null.h"

namespace {

const char RIP_TRUNC[] = "[|rip]";
const char RIPNG_TRUNC[] = "[|ripng]";
const uint32_t ENTRY = 20;

enum { RIP_REQUEST = 1, RIP_RESPONSE = 2, RIP_TRACE_ON = 3, RIP_TRACE_OFF = 4, RIP_POLL = 5, RIP_POLL_ENTRY = 6 };
enum { RIP_AUTH_TRAILER = 1, RIP_AUTH_TEXT = 2, RIP_AUTH_CRYPTO = 3 };

uint32_t be32_of(const packet_reader &r, size_t off)
{
    uint32_t v = 0;
    rd_be32_at(&r, off, &v);
    return v;
}

uint16_t be16_of(const packet_reader &r, size_t off)
{
    uint16_t v = 0;
    rd_be16_at(&r, off, &v);
    return v;
}

// A version 1 entry (20 captured bytes).
void rip_entry_print_v1(print_context *ctx, const uint8_t *entry)
{
    printer_out out{ctx, "rip_entry_print_v1"};
    packet_reader r = reader_of(ctx, entry, ENTRY);
    uint16_t family = be16_of(r, 0);
    if (family != 0 && family != 2) {
        out("\n\t AFI %s, ", value_to_name(bsd_address_family_names, "Unknown (%u)", family));
        print_unknown_data(ctx, entry, "\n\t  ", ENTRY);
        return;
    }
    if (be16_of(r, 2) != 0 || be32_of(r, 8) != 0 || be32_of(r, 12) != 0) {
        print_unknown_data(ctx, entry, "\n\t  ", ENTRY);
        return;
    }
    const uint8_t *address = nullptr;
    rd_bytes_at(&r, 4, 4, &address);
    if (family == 0)
        out("\n\t  AFI 0, %s, metric: %u", getname(ctx, address), be32_of(r, 16));
    else
        out("\n\t  %s, metric: %u", getname(ctx, address), be32_of(r, 16));
}

} // namespace

const value_name rip_cmd_names[] = {
    {1, "Request"}, {2, "Response"}, {3, "Trace on"}, {4, "Trace off"}, {5, "Poll"}, {6, "Poll Entry"},
    {0, nullptr},
};

uint32_t rip_entry_print_v2(print_context *ctx, const uint8_t *entry, uint32_t left)
{
    printer_out out{ctx, "rip_entry_print_v2"};
    packet_reader r = reader_of(ctx, entry, ENTRY);
    uint16_t family = be16_of(r, 0);
    if (family == 0xffff) {
        uint16_t auth = be16_of(r, 2);
        if (auth == RIP_AUTH_TEXT) {
            out("\n\t  Simple Text Authentication data: ");
            for (size_t i = 4; i < ENTRY; i++) {
                uint8_t c = 0;
                rd_u8_at(&r, i, &c);
                out("%c", c >= 0x20 && c <= 0x7e ? c : '.');
            }
        } else if (auth == RIP_AUTH_CRYPTO) {
            out("\n\t  Auth header:");
            out(" Packet Len %u,", be16_of(r, 4));
            uint8_t key_id = 0, data_len = 0;
            rd_u8_at(&r, 6, &key_id);
            rd_u8_at(&r, 7, &data_len);
            out(" Key-ID %u,", key_id);
            out(" Auth Data Len %u,", data_len);
            out(" SeqNo %u,", be32_of(r, 8));
            out(" MBZ %u,", be32_of(r, 12));
            out(" MBZ %u", be32_of(r, 16));
        } else {
            if (auth == RIP_AUTH_TRAILER)
                out("\n\t  Auth trailer:");
            else
                out("\n\t  Unknown (%u) Authentication data:", auth);
            // `left` counts from the entry's start: the data after its
            // 4-byte head is 4 bytes fewer.
            print_unknown_data(ctx, ctx_advance(ctx, entry, 4), "\n\t  ", (int)left - 4);
            if (auth == RIP_AUTH_TRAILER)
                return left;
        }
        return ENTRY;
    }
    if (family != 0 && family != 2) {
        out("\n\t  AFI %s", value_to_name(bsd_address_family_names, "Unknown (%u)", family));
        print_unknown_data(ctx, ctx_advance(ctx, entry, 2), "\n\t  ", ENTRY - 2);
        return ENTRY;
    }
    const uint8_t *address = nullptr, *next_hop = nullptr;
    rd_bytes_at(&r, 4, 4, &address);
    rd_bytes_at(&r, 12, 4, &next_hop);
    out("\n\t  AFI %s, %15s/%-2d, tag 0x%04x, metric: %u, next-hop: ",
        value_to_name(bsd_address_family_names, "%u", family), getname(ctx, address),
        netmask_to_prefix_len(be32_of(r, 8)), be16_of(r, 2), be32_of(r, 16));
    out("%s", be32_of(r, 12) == 0 ? "self" : getname(ctx, next_hop));
    return ENTRY;
}

void rip_print(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "rip_print"};
    size_t captured = ctx_captured(ctx, bp);
    uint32_t usable = length < captured ? length : (uint32_t)captured;
    packet_reader r = reader_of(ctx, bp, usable);
    uint8_t command, version;
    if (usable < 4 || !rd_u8_at(&r, 0, &command) || !rd_u8_at(&r, 1, &version)) {
        out(" %s", RIP_TRUNC);
        return;
    }
    usable -= 4;
    out("%sRIPv%u", ctx->verbose ? "\n\t" : "", version);
    if (version == 0) {
        print_unknown_data(ctx, bp, "\n\t", (int)length);
        return;
    }
    out(", %s, length: %u", value_to_name(rip_cmd_names, "unknown command (%u)", command), length);
    if (!ctx->verbose)
        return;
    bool dumped = false;
    switch (command) {
    case RIP_REQUEST:
    case RIP_RESPONSE: {
        out(", routes: %u%s", length / ENTRY, version == 2 ? " or less" : "");
        size_t at = 4;
        while (usable >= ENTRY) {
            const uint8_t *entry = ctx_advance(ctx, bp, at);
            if (version == 1) {
                rip_entry_print_v1(ctx, entry);
                usable -= ENTRY;
            } else if (version == 2) {
                uint32_t used = rip_entry_print_v2(ctx, entry, usable);
                usable -= used;
            } else {
                break;
            }
            at += ENTRY;
        }
        if (usable > 0)
            out("%s", RIP_TRUNC);
        break;
    }
    case RIP_TRACE_OFF:
    case RIP_POLL:
    case RIP_POLL_ENTRY:
        break;
    default: // Trace on, and commands outside the table
        dumped = true;
        if (!print_unknown_data(ctx, bp, "\n\t", (int)length))
            return;
        break;
    }
    if (ctx->verbose > 1 && !dumped)
        print_unknown_data(ctx, bp, "\n\t", (int)length);
}

void rip6_entry_print(print_context *ctx, const uint8_t *entry, int metric)
{
    printer_out out{ctx, "rip6_entry_print"};
    packet_reader r = reader_of(ctx, entry, ENTRY);
    const uint8_t *prefix = nullptr;
    uint8_t plen = 0, m = 0;
    rd_bytes_at(&r, 0, 16, &prefix);
    rd_u8_at(&r, 18, &plen);
    rd_u8_at(&r, 19, &m);
    out("%s/%d", getname6(ctx, prefix), plen);
    uint16_t tag = be16_of(r, 16);
    if (tag != 0)
        out(" [%d]", tag);
    if (metric)
        out(" (%d)", m);
}

void ripng_print(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "ripng_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t command;
    if (!rd_u8_at(&r, 0, &command)) {
        out("%s", RIPNG_TRUNC);
        return;
    }
    uint32_t n = 0;
    if (command == RIP_REQUEST || command == RIP_RESPONSE) {
        if (length < 4) {
            out("%s", RIPNG_TRUNC);
            return;
        }
        n = length - 4;
        uint32_t entries = n / ENTRY;
        bool dump_request = false;
        if (command == RIP_REQUEST && entries == 1) {
            if (!rd_has_at(&r, 4, ENTRY)) {
                out("%s", RIPNG_TRUNC);
                return;
            }
            bool zero = true;
            for (size_t i = 0; i < 16 && zero; i++) {
                uint8_t b = 0;
                rd_u8_at(&r, 4 + i, &b);
                zero = b == 0;
            }
            uint8_t metric = 0;
            rd_u8_at(&r, 4 + 19, &metric);
            dump_request = zero && metric == 16;
        }
        if (dump_request) {
            out(" ripng-req dump");
            n -= ENTRY;
        } else {
            const char *what = command == RIP_REQUEST ? "ripng-req" : "ripng-resp";
            if (n % ENTRY)
                out(" %s %u[%u]:", what, entries, length);
            else
                out(" %s %u:", what, entries);
            for (uint32_t i = 0; i < entries; i++) {
                if (!rd_has_at(&r, 4 + (size_t)i * ENTRY, ENTRY)) {
                    out("%s", RIPNG_TRUNC);
                    return;
                }
                out("%s", ctx->verbose > 1 ? "\n\t" : " ");
                const uint8_t *entry = ctx_advance(ctx, bp, 4 + (size_t)i * ENTRY);
                uint8_t metric = 0;
                rd_u8_at(&r, 4 + (size_t)i * ENTRY + 19, &metric);
                rip6_entry_print(ctx, entry, command == RIP_REQUEST ? 0 : metric);
            }
            n -= entries * ENTRY;
        }
    } else {
        out(" ripng-%d ?? %u", command, length);
    }
    if (n != 0) {
        out("%s", RIPNG_TRUNC);
        return;
    }
    uint8_t version;
    if (!rd_u8_at(&r, 1, &version)) {
        out("%s", RIPNG_TRUNC);
        return;
    }
    if (version != 1)
        out(" [vers %d]", version);
}

void rip_udp_print(print_context *ctx, const port_payload *p) { rip_print(ctx, p->bytes, p->length); }
void ripng_udp_print(print_context *ctx, const port_payload *p) { ripng_print(ctx, p->bytes, p->length); }
