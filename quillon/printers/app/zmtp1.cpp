// ZMTP/1.0 frames on a TCP stream and inside PGM data. Every field is
// checked against the end of what may be read by lengths, so a 64-bit
// length never moves a position past (or around) that end.
#include <inttypes.h>

#include "printers/app/zmtp1.h"
#include "engine/dump.h"
#include "engine/reader.h"
#include "printers/app/resp.h"

namespace {

const char TRUNC[] = " [|zmtp1]";

// One frame at `frame`, inside [frame, limit); the next frame's position,
// or limit after the marker.
const uint8_t *zmtp1_print_frame(print_context *ctx, const uint8_t *frame, const uint8_t *limit)
{
    printer_out out{ctx, "zmtp1_print_frame"};
    packet_reader r = reader_of(ctx, frame, bytes_before(frame, limit));
    out("\n\t");
    uint8_t first, flags;
    uint64_t length;
    size_t header;
    if (!rd_u8_at(&r, 0, &first)) {
        out("%s", TRUNC);
        return limit;
    }
    if (first == 0xff) {
        out(" frame flags+body (64-bit) length");
        if (!rd_be64_at(&r, 1, &length)) {
            out("%s", TRUNC);
            return limit;
        }
        out(" %" PRIu64, length);
        header = 9;
    } else {
        length = first;
        out(" frame flags+body  (8-bit) length %" PRIu64, length);
        header = 1;
    }
    if (length == 0)
        return frame + header;
    if (!rd_u8_at(&r, header, &flags)) {
        out("%s", TRUNC);
        return limit;
    }
    uint64_t available = rd_left(&r) - header;
    if (length > available)
        out(" (%" PRIu64 " captured)", available);
    out(", flags 0x%02x", flags);
    if (ctx->verbose) {
        out(" (%s|%s|%s|%s|%s|%s|%s|%s)", (flags & 0x80) ? "MBZ" : "-", (flags & 0x40) ? "MBZ" : "-",
            (flags & 0x20) ? "MBZ" : "-", (flags & 0x10) ? "MBZ" : "-", (flags & 0x08) ? "MBZ" : "-",
            (flags & 0x04) ? "MBZ" : "-", (flags & 0x02) ? "MBZ" : "-", (flags & 0x01) ? "MORE" : "-");
        uint64_t n = length < available ? length : available;
        if (ctx->verbose == 1 && n > 129)
            n = 129;
        if (n >= 2) {
            out(", first %" PRIu64 " byte(s) of body:", n - 1);
            hex_and_ascii_print_from_start(ctx, "\n\t ", r.cur + header + 1, (uint32_t)(n - 1));
            out("\n");
        }
    }
    if (length > available) {
        out("%s", TRUNC);
        return limit;
    }
    return frame + header + length;
}

// The frame offset and intermediate part; the offset from `bytes` of the
// first whole frame, or -1 when nothing more of the datagram prints.
long zmtp1_print_intermediate_part(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "zmtp1_print_intermediate_part"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint16_t offset;
    if (!rd_be16_at(&r, 0, &offset)) {
        out("%s", TRUNC);
        return -1;
    }
    out("\n\t frame offset 0x%04x", offset);
    uint32_t part;
    if (offset == 0xffff) {
        if (length < 2) { // no room even for the offset field
            out("%s", TRUNC);
            return -1;
        }
        part = length - 2;
    } else if ((uint32_t)offset + 2 > length) {
        out(" (exceeds datagram declared length)");
        out("%s", TRUNC);
        return -1;
    } else {
        part = offset;
    }
    if (part == 0)
        return 2;
    out("\n\t frame intermediate part, %u bytes", part);
    uint64_t captured = rd_left(&r) - 2;
    if (captured < part)
        out(" (%" PRIu64 " captured)", captured);
    if (ctx->verbose) {
        uint64_t n = part < captured ? part : captured;
        if (ctx->verbose == 1 && n > 128)
            n = 128;
        if (n >= 2) {
            out(", first %" PRIu64 " byte(s):", n);
            hex_and_ascii_print_from_start(ctx, "\n\t ", r.cur + 2, (uint32_t)n);
            out("\n");
        }
    }
    return 2 + (long)part;
}

} // namespace

void zmtp1_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "zmtp1_print"};
    out(": ZMTP/1.0");
    packet_reader r = reader_of(ctx, bytes, length);
    const uint8_t *limit = r.end;
    const uint8_t *pos = bytes;
    while (bytes_before(pos, limit) != 0)
        pos = zmtp1_print_frame(ctx, pos, limit);
}

void zmtp1_datagram_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    packet_reader r = reader_of(ctx, bytes, length);
    long first = zmtp1_print_intermediate_part(ctx, bytes, length);
    if (first < 0 || (size_t)first >= rd_left(&r))
        return;
    const uint8_t *pos = bytes + first;
    while (bytes_before(pos, r.end) != 0)
        pos = zmtp1_print_frame(ctx, pos, r.end);
}

void zmtp1_tcp_print(print_context *ctx, const port_payload *p)
{
    zmtp1_print(ctx, p->bytes, p->length);
}
