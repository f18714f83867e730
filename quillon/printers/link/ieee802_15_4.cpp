// IEEE 802.15.4 MAC headers (link types 195 with FCS and 230 without); the
// payload, FCS included, is dumped.
#include "printers/link/ieee802_15_4.h"

#include "engine/addrtoname.h"
#include "engine/reader.h"

const char *const ieee802_15_4_frame_type_names[8] = {
    "Beacon", "Data", "ACK", "Command",
    "Reserved (0x4)", "Reserved (0x5)", "Reserved (0x6)", "Reserved (0x7)",
};

namespace {

enum {
    FC_PAN_ID_COMPRESSION = 0x40,
};

enum {
    ADDR_NONE = 0,
    ADDR_RESERVED = 1,
    ADDR_SHORT = 2,
    ADDR_LONG = 3,
};

} // namespace

uint32_t ieee802_15_4_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bp)
{
    printer_out out{ctx, "ieee802_15_4_if_print"};
    uint32_t caplen = h->captured_length;
    packet_reader r = reader_of(ctx, bp, caplen);
    uint16_t fc;
    uint8_t seq;
    if (caplen < 3 || !rd_le16(&r, &fc) || !rd_u8(&r, &seq)) {
        out("[|802.15.4]");
        return caplen;
    }
    uint32_t hdrlen = 3;
    out("IEEE 802.15.4 %s packet ", ieee802_15_4_frame_type_names[fc & 7]);
    if (ctx->verbose)
        out("seq %02x ", seq);

    bool compressed = (fc & FC_PAN_ID_COMPRESSION) != 0;
    uint16_t panid = 0;
    switch ((fc >> 10) & 3) {
    case ADDR_NONE:
        if (compressed) {
            out("[|802.15.4]");
            return hdrlen;
        }
        if (ctx->verbose)
            out("none ");
        break;
    case ADDR_RESERVED:
        if (ctx->verbose)
            out("reserved destination addressing mode");
        return hdrlen;
    case ADDR_SHORT: {
        uint16_t addr;
        if (!rd_le16(&r, &panid)) {
            out("[|802.15.4]");
            return hdrlen;
        }
        if (!rd_le16(&r, &addr)) {
            out("[|802.15.4]");
            return hdrlen + 2;
        }
        if (ctx->verbose)
            out("%04x:%04x ", panid, addr);
        hdrlen += 4;
        break;
    }
    case ADDR_LONG: {
        const uint8_t *addr;
        if (!rd_le16(&r, &panid)) {
            out("[|802.15.4]");
            return hdrlen;
        }
        if (!rd_bytes(&r, 8, &addr)) {
            out("[|802.15.4]");
            return hdrlen + 2;
        }
        if (ctx->verbose)
            out("%04x:%s ", panid, le64addr_string(ctx, addr));
        hdrlen += 10;
        break;
    }
    }

    if (ctx->verbose)
        out("< ");

    unsigned src_mode = (fc >> 14) & 3;
    switch (src_mode) {
    case ADDR_NONE:
        if (ctx->verbose)
            out("none ");
        break;
    case ADDR_RESERVED:
        if (ctx->verbose)
            out("reserved source addressing mode");
        return 0;
    case ADDR_SHORT:
    case ADDR_LONG:
        // A source PAN id of its own counts into the header.
        if (!compressed) {
            if (!rd_le16(&r, &panid)) {
                out("[|802.15.4]");
                return hdrlen;
            }
            hdrlen += 2;
        }
        if (src_mode == ADDR_SHORT) {
            uint16_t addr;
            if (!rd_le16(&r, &addr)) {
                out("[|802.15.4]");
                return hdrlen;
            }
            if (ctx->verbose)
                out("%04x:%04x ", panid, addr);
            hdrlen += 2;
        } else {
            const uint8_t *addr;
            if (!rd_bytes(&r, 8, &addr)) {
                out("[|802.15.4]");
                return hdrlen;
            }
            if (ctx->verbose)
                out("%04x:%s ", panid, le64addr_string(ctx, addr));
            hdrlen += 8;
        }
        break;
    }

    if (!ctx->suppress_default_print)
        ctx->default_print_hook(ctx, bp + hdrlen, caplen - hdrlen);
    return hdrlen;
}
