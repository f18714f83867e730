// DVMRP: an 8-byte header (IGMP type, code, checksum, capabilities and
// version) and a body by code. `left` counts the body bytes the IGMP
// length gives; the capture bounds every read.
#include "printers/routing/dvmrp.h"

#include <string.h>

#include "engine/addrtoname.h"
#include "engine/reader.h"
#include "engine/timestamp.h"

namespace {

const char DVMRP_TRUNC[] = "[|dvmrp]";

enum { PROBE = 1, REPORT = 2, ASK_NEIGHBORS = 3, NEIGHBORS = 4, ASK_NEIGHBORS2 = 5, NEIGHBORS2 = 6,
       PRUNE = 7, GRAFT = 8, GRAFT_ACK = 9 };

// The dotted quad of an address held as a number, without a name lookup.
const char *quad_text(uint32_t value)
{
    uint8_t b[4] = {(uint8_t)(value >> 24), (uint8_t)(value >> 16), (uint8_t)(value >> 8), (uint8_t)value};
    uint32_t word;
    memcpy(&word, b, sizeof word);
    return intoa(word);
}

// A route report: 0, or -1 when a byte is not captured.
int print_report(print_context *ctx, const uint8_t *bp, uint32_t left)
{
    printer_out out{ctx, "print_report"};
    packet_reader r = reader_of_captured(ctx, bp);
    size_t at = 0;
    while (left > 0) {
        if (left < 3) {
            out(" [|]");
            return 0;
        }
        uint8_t m1, m2, m3;
        if (!rd_u8_at(&r, at, &m1) || !rd_u8_at(&r, at + 1, &m2) || !rd_u8_at(&r, at + 2, &m3))
            return -1;
        uint32_t mask = 0xffu << 24 | (uint32_t)m1 << 16 | (uint32_t)m2 << 8 | m3;
        unsigned width = m3 ? 4 : m2 ? 3 : m1 ? 2 : 1;
        at += 3;
        left -= 3;
        out("\n\tMask %s", quad_text(mask));
        for (;;) {
            // The message's own length is tested first: through IP the
            // capture never holds more than it counts.
            if (left < width + 1) {
                out("\n\t  [Truncated Report]");
                return 0;
            }
            if (!rd_has_at(&r, at, width + 1)) {
                out(" [|]");
                return 0;
            }
            uint32_t origin = 0;
            for (unsigned i = 0; i < 4; i++) {
                uint8_t b = 0;
                if (i < width)
                    rd_u8_at(&r, at + i, &b);
                origin = origin << 8 | b;
            }
            uint8_t metric = 0;
            rd_u8_at(&r, at + width, &metric);
            at += width + 1;
            left -= width + 1;
            out("\n\t  %s metric %d", quad_text(origin), metric & 0x7f);
            if (metric & 0x80)
                break;
        }
    }
    return 0;
}

// Neighbors2 records after the header: 0, or -1 when a byte is not captured.
int print_neighbors2(print_context *ctx, const uint8_t *msg, uint32_t left)
{
    printer_out out{ctx, "print_neighbors2"};
    packet_reader h = reader_of_captured(ctx, msg);
    uint8_t minor = 0, major = 0;
    rd_u8_at(&h, 6, &minor);
    rd_u8_at(&h, 7, &major);
    out(" (v %d.%d):", major, minor);
    const uint8_t *bp = msg + 8;
    packet_reader r = reader_of_captured(ctx, bp);
    size_t at = 0;
    while (left > 0 && rd_has_at(&r, at, 1)) {
        const uint8_t *local;
        uint8_t metric, thresh, flags, count;
        if (!rd_bytes_at(&r, at, 4, &local) || !rd_u8_at(&r, at + 4, &metric) || !rd_u8_at(&r, at + 5, &thresh) ||
            !rd_u8_at(&r, at + 6, &flags) || !rd_u8_at(&r, at + 7, &count))
            return -1;
        at += 8;
        left = left >= 8 ? left - 8 : 0;
        for (; count > 0 && left >= 4; count--) {
            const uint8_t *neighbor;
            if (!rd_bytes_at(&r, at, 4, &neighbor))
                break;
            out(" [%s -> ", getname(ctx, local));
            out("%s (%d/%d", getname(ctx, neighbor), metric, thresh);
            if (flags & 0x01)
                out("/tunnel");
            if (flags & 0x02)
                out("/srcrt");
            if (flags & 0x40)
                out("/querier");
            if (flags & 0x20)
                out("/disabled");
            if (flags & 0x10)
                out("/down");
            out(")]");
            at += 4;
            left -= 4;
        }
        if (count != 0) {
            out(" [|]");
            return 0;
        }
    }
    return 0;
}

} // namespace

void dvmrp_print(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "dvmrp_print"};
    if (ctx_captured(ctx, bp) == 0)
        return;
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t code;
    if (!rd_u8_at(&r, 1, &code)) {
        out("%s", DVMRP_TRUNC);
        return;
    }
    uint32_t left = length >= 8 ? length - 8 : 0;
    const size_t body = 8;
    switch (code) {
    case PROBE: {
        printer_out probe{ctx, "print_probe"};
        probe(" Probe");
        if (!ctx->verbose)
            return;
        // A generation ID outside the counted or the captured bytes.
        uint32_t genid;
        if (left < 4 || !rd_be32_at(&r, body, &genid)) {
            probe(" [|}");
            return;
        }
        probe(ctx->verbose > 1 ? "\n\t" : " ");
        probe("genid %u", genid);
        if (ctx->verbose < 2)
            return;
        left -= 4;
        for (size_t at = body + 4; left > 0 && rd_has_at(&r, at, 1); at += 4) {
            const uint8_t *n;
            if (!rd_bytes_at(&r, at, 4, &n)) {
                probe("%s", DVMRP_TRUNC);
                return;
            }
            probe("\n\tneighbor %s", getname(ctx, n));
            left = left >= 4 ? left - 4 : 0;
        }
        return;
    }
    case REPORT:
        out(" Report");
        if (ctx->verbose > 1 && print_report(ctx, bp + body, left) < 0)
            out("%s", DVMRP_TRUNC);
        return;
    case ASK_NEIGHBORS:
        out(" Ask-neighbors(old)");
        return;
    case ASK_NEIGHBORS2:
        out(" Ask-neighbors2");
        return;
    case NEIGHBORS: {
        out(" Neighbors(old)");
        printer_out nb{ctx, "print_neighbors"};
        size_t at = body;
        while (left > 0 && rd_has_at(&r, at, 1)) {
            const uint8_t *local;
            uint8_t metric, thresh, count;
            if (!rd_bytes_at(&r, at, 4, &local) || !rd_u8_at(&r, at + 4, &metric) ||
                !rd_u8_at(&r, at + 5, &thresh) || !rd_u8_at(&r, at + 6, &count)) {
                nb("%s", DVMRP_TRUNC);
                return;
            }
            at += 7;
            left = left >= 7 ? left - 7 : 0;
            for (; count > 0 && left > 0; count--) {
                const uint8_t *n;
                if (!rd_bytes_at(&r, at, 4, &n)) {
                    nb("%s", DVMRP_TRUNC);
                    return;
                }
                nb(" [%s ->", getname(ctx, local));
                nb(" %s, (%d/%d)]", getname(ctx, n), metric, thresh);
                at += 4;
                left = left >= 4 ? left - 4 : 0;
            }
        }
        return;
    }
    case NEIGHBORS2:
        out(" Neighbors2");
        if (!rd_has_at(&r, 4, 4)) {
            out("%s", DVMRP_TRUNC);
            return;
        }
        if (print_neighbors2(ctx, bp, left) < 0)
            out("%s", DVMRP_TRUNC);
        return;
    case PRUNE: {
        printer_out pr{ctx, "print_prune"};
        pr(" Prune");
        uint32_t lifetime;
        if (!rd_has_at(&r, body, 12) || !rd_be32_at(&r, body + 8, &lifetime)) {
            pr("%s", DVMRP_TRUNC);
            return;
        }
        pr(" src %s grp %s", getname(ctx, bp + body), getname(ctx, bp + body + 4));
        pr(" timer ");
        unsigned_relts_print(ctx, lifetime);
        return;
    }
    case GRAFT:
    case GRAFT_ACK: {
        printer_out gr{ctx, code == GRAFT ? "print_graft" : "print_graft_ack"};
        gr(code == GRAFT ? " Graft" : " Graft-ACK");
        if (!rd_has_at(&r, body, 8)) {
            gr("%s", DVMRP_TRUNC);
            return;
        }
        gr(" src %s grp %s", getname(ctx, bp + body), getname(ctx, bp + body + 4));
        return;
    }
    default:
        out(" [type %d]", code);
        return;
    }
}
