// Cisco HDLC and SLARP.
#include "printers/link/chdlc.h"

#include "engine/addrtoname.h"
#include "engine/names.h"
#include "engine/reader.h"
#include "printers/core/ether.h"
#include "printers/core/ip.h"
#include "printers/core/ip6.h"
#include "printers/link/mpls.h"
#include "printers/routing/osi.h"

namespace {

const value_name chdlc_address_names[] = {
    {0x0f, "unicast"}, {0x8f, "bcast"}, {0, nullptr},
};

const uint32_t SLARP_MIN_LEN = 14;
const uint32_t SLARP_MAX_LEN = 18;

} // namespace

uint32_t chdlc_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "chdlc_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t addr;
    uint16_t proto;
    if (length < 4 || !rd_u8_at(&r, 0, &addr) || !rd_be16_at(&r, 2, &proto)) {
        out("[|chdlc]");
        return (uint32_t)rd_left(&r);
    }
    if (ctx->print_link_header)
        out("%s, ethertype %s (0x%04x), length %u: ",
            value_to_name(chdlc_address_names, "0x%02x", addr),
            value_to_name(ethertype_names, "Unknown", proto), proto, length);
    const uint8_t *p = bytes + 4;
    length -= 4;
    switch (proto) {
    case 0x0800:
        ip_print(ctx, p, length);
        break;
    case 0x86dd:
        ip6_print(ctx, p, length);
        break;
    case 0x8035:
        chdlc_slarp_print(ctx, p, length);
        break;
    case 0x8847:
    case 0x8848:
        mpls_print(ctx, p, length);
        break;
    case 0xfefe: {
        // An OSI PDU, perhaps behind one pad byte.
        uint8_t second;
        if (length < 2 || !rd_u8_at(&r, 5, &second)) {
            out("[|chdlc]");
            return (uint32_t)rd_left(&r);
        }
        if (second >= 0x81 && second <= 0x83)
            isoclns_print(ctx, p + 1, length - 1);
        else
            isoclns_print(ctx, p, length);
        break;
    }
    default:
        if (!ctx->print_link_header)
            out("unknown CHDLC protocol (0x%04x)", proto);
        break;
    }
    return 4;
}

uint32_t chdlc_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    return chdlc_print(ctx, bytes, h->wire_length);
}

void chdlc_slarp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "chdlc_slarp_print"};
    out("SLARP (length: %u), ", length);
    packet_reader r = reader_of_captured(ctx, bytes);
    uint32_t code;
    if (length < SLARP_MIN_LEN || !rd_has(&r, SLARP_MIN_LEN) || !rd_be32_at(&r, 0, &code)) {
        out("[|slarp]");
        return;
    }
    switch (code) {
    case 0:
        out("request");
        break;
    case 1: {
        const uint8_t *a = bytes + 4, *m = bytes + 8;
        out("reply %s/", getname(ctx, a));
        out("%s", getname(ctx, m));
        break;
    }
    case 2: {
        uint32_t mine, yours;
        uint16_t rel;
        rd_be32_at(&r, 4, &mine);
        rd_be32_at(&r, 8, &yours);
        rd_be16_at(&r, 12, &rel);
        out("keepalive: mineseen=0x%08x, yourseen=0x%08x, reliability=0x%04x", mine, yours, rel);
        if (length >= SLARP_MAX_LEN) {
            uint32_t uptime;
            if (!rd_be32_at(&r, 14, &uptime)) {
                out("[|slarp]");
                return;
            }
            uint32_t sec = uptime / 1000;
            out(", link uptime=%ud%uh%um%us", sec / 86400, (sec / 3600) % 24, (sec / 60) % 60,
                sec % 60);
        }
        break;
    }
    default:
        out("0x%02x unknown", code);
        if (ctx->verbose <= 1)
            print_unknown_data(ctx, bytes + 4, "\n\t", (int)(length - 4));
        break;
    }
    if (length > SLARP_MAX_LEN && ctx->verbose)
        out(", (trailing junk: %d bytes)", (int)(length - SLARP_MAX_LEN));
    if (ctx->verbose > 1)
        print_unknown_data(ctx, bytes + 4, "\n\t", (int)(length - 4));
}
