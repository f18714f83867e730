// SLIP: the 16-byte pseudo-header (direction, then the first 15 bytes of
// the compressed header the link sent) and the IP datagram after it.
#include "printers/link/slip.h"

#include "engine/reader.h"
#include "printers/core/ip.h"
#include "printers/core/ip6.h"

unsigned slip_last_connection = 255;
uint32_t slip_last_length[2][256];

void slip_state_reset(void)
{
    slip_last_connection = 255;
    for (auto &dir : slip_last_length)
        for (uint32_t &len : dir)
            len = 0;
}

namespace {

const uint32_t SLIP_HDRLEN = 16;
const size_t SLIP_CHDR_LEN = 15; // compressed-header bytes the pseudo-header keeps

// Change-mask bits of a compressed TCP header.
enum {
    NEW_C = 0x40, // connection number present
    NEW_I = 0x20, // IP id delta
    NEW_S = 0x08, // sequence delta
    NEW_A = 0x04, // acknowledgment delta
    NEW_W = 0x02, // window delta
    NEW_U = 0x01, // urgent pointer
    SPECIALS_MASK = 0x0f,
    SPECIAL_I = NEW_S | NEW_W | NEW_U,         // echoed interactive traffic
    SPECIAL_D = NEW_S | NEW_A | NEW_W | NEW_U, // unidirectional data
};

// The TCP data length of the datagram at `ip`: length less the IP and TCP
// headers. False when those header bytes are not captured.
bool tcp_data_length(print_context *ctx, const uint8_t *ip, uint32_t length, uint32_t *out)
{
    packet_reader r = reader_of_captured(ctx, ip);
    uint8_t vhl, off;
    if (!rd_u8_at(&r, 0, &vhl))
        return false;
    uint32_t ihl = vhl & 0x0f;
    if (!rd_u8_at(&r, 4 * ihl + 12, &off))
        return false;
    *out = length - 4 * (ihl + (off >> 4));
    return true;
}

// A delta: one byte, or a 0 byte and a 16-bit value.
bool read_delta(packet_reader *r, uint16_t *value)
{
    uint8_t b;
    if (!rd_u8(r, &b))
        return false;
    if (b != 0) {
        *value = b;
        return true;
    }
    return rd_be16(r, value);
}

bool print_sl_change(print_context *ctx, const char *label, packet_reader *r)
{
    printer_out out{ctx, "print_sl_change"};
    uint16_t v;
    if (!read_delta(r, &v))
        return false;
    out(" %s%d", label, v);
    return true;
}

bool print_sl_winchange(print_context *ctx, packet_reader *r)
{
    printer_out out{ctx, "print_sl_winchange"};
    uint16_t v;
    if (!read_delta(r, &v))
        return false;
    int16_t w = (int16_t)v;
    if (w >= 0)
        out(" W+%d", w);
    else
        out(" W%d", w);
    return true;
}

// The summary of a compressed TCP header. The deltas are read only from
// the 15 bytes the pseudo-header copied; one that runs past them ends the
// summary with "[|slip]".
void compressed_sl_print(print_context *ctx, const uint8_t *chdr, const uint8_t *ip,
                         uint32_t length, int dir)
{
    printer_out out{ctx, "compressed_sl_print"};
    packet_reader r = reader_of(ctx, chdr, SLIP_CHDR_LEN);
    uint8_t flags;
    if (!rd_u8(&r, &flags)) {
        out("[|slip]");
        return;
    }
    if (flags & NEW_C) {
        uint8_t conn;
        if (!rd_u8(&r, &conn)) {
            out("[|slip]");
            return;
        }
        slip_last_connection = conn;
        out("ctcp %d", conn);
    } else {
        out("ctcp *");
    }
    if (!rd_skip(&r, 2)) { // the TCP checksum
        out("[|slip]");
        return;
    }
    bool ok = true;
    switch (flags & SPECIALS_MASK) {
    case SPECIAL_I:
        out(" *SA+%d", (int)slip_last_length[dir][slip_last_connection]);
        break;
    case SPECIAL_D:
        out(" *S+%d", (int)slip_last_length[dir][slip_last_connection]);
        break;
    default:
        if (ok && (flags & NEW_U))
            ok = print_sl_change(ctx, "U=", &r);
        if (ok && (flags & NEW_W))
            ok = print_sl_winchange(ctx, &r);
        if (ok && (flags & NEW_A))
            ok = print_sl_change(ctx, "A+", &r);
        if (ok && (flags & NEW_S))
            ok = print_sl_change(ctx, "S+", &r);
        break;
    }
    if (ok && (flags & NEW_I))
        ok = print_sl_change(ctx, "I+", &r);
    uint32_t data_len;
    if (!ok || !tcp_data_length(ctx, ip, length, &data_len)) {
        out("[|slip]");
        return;
    }
    slip_last_length[dir][slip_last_connection] = data_len;
    out(" %d (%ld)", (int)data_len, (long)(r.cur - chdr));
}

void sliplink_print(print_context *ctx, const uint8_t *p, const uint8_t *ip, uint32_t length)
{
    printer_out out{ctx, "sliplink_print"};
    packet_reader r = reader_of(ctx, p, SLIP_HDRLEN);
    uint8_t dir_byte = 0, type = 0;
    rd_u8_at(&r, 0, &dir_byte);
    rd_u8_at(&r, 1, &type);
    int dir = -1;
    switch (dir_byte) {
    case 0:
        out("I ");
        dir = 0;
        break;
    case 1:
        out("O ");
        dir = 1;
        break;
    default:
        out("Invalid direction %d ", dir_byte);
        break;
    }
    if (ctx->numeric) {
        for (size_t i = 1; i < SLIP_HDRLEN; i++) {
            uint8_t b = 0;
            rd_u8_at(&r, i, &b);
            out(i + 1 < SLIP_HDRLEN ? "%02x." : "%02x: ", b);
        }
        return;
    }
    if ((type & 0xf0) == 0x40) {
        out("ip %d: ", (int)(length + SLIP_HDRLEN));
    } else if ((type & 0xf0) == 0x70) {
        // Uncompressed TCP: the connection number sits in the protocol field.
        uint8_t conn = 0;
        rd_u8_at(&r, 10, &conn);
        slip_last_connection = conn;
        out("utcp %d: ", conn);
        uint32_t data_len;
        if (dir >= 0 && tcp_data_length(ctx, ip, length, &data_len))
            slip_last_length[dir][conn] = data_len;
    } else if (dir >= 0) {
        if (type & 0x80) {
            compressed_sl_print(ctx, p + 1, ip, length, dir);
            out(": ");
        } else {
            out("slip-%d!: ", type);
        }
    }
}

} // namespace

uint32_t sl_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bp)
{
    printer_out out{ctx, "sl_if_print"};
    uint32_t caplen = h->captured_length, length = h->wire_length;
    if (caplen < SLIP_HDRLEN || length < SLIP_HDRLEN || !ctx_readable(ctx, bp, SLIP_HDRLEN)) {
        out("%s", "[|slip]");
        return caplen;
    }
    const uint8_t *ip = bp + SLIP_HDRLEN;
    if (ctx->print_link_header)
        sliplink_print(ctx, bp, ip, length - SLIP_HDRLEN);
    packet_reader r = reader_of(ctx, ip, caplen - SLIP_HDRLEN);
    uint8_t vhl;
    if (length == SLIP_HDRLEN || !rd_u8_at(&r, 0, &vhl)) {
        out("%s", "[|slip]");
        return caplen;
    }
    switch (vhl >> 4) {
    case 4:
        ip_print(ctx, ip, length - SLIP_HDRLEN);
        break;
    case 6:
        ip6_print(ctx, ip, length - SLIP_HDRLEN);
        break;
    default:
        out("ip v%d", vhl >> 4);
        break;
    }
    return SLIP_HDRLEN;
}

uint32_t sl_bsdos_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bp)
{
    printer_out out{ctx, "sl_bsdos_if_print"};
    uint32_t caplen = h->captured_length;
    if (caplen < SLIP_HDRLEN || !ctx_readable(ctx, bp, SLIP_HDRLEN)) {
        out("%s", "[|slip]");
        return caplen;
    }
    ip_print(ctx, bp + SLIP_HDRLEN, h->wire_length - SLIP_HDRLEN);
    return SLIP_HDRLEN;
}
