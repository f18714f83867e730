// Linux cooked capture.
#include "printers/core/sll.h"
#include "printers/core/ether.h"
#include "printers/core/null.h"

#include "engine/addrtoname.h"
#include "engine/dispatch.h"
#include "engine/reader.h"

const value_name sll_pkttype_names[] = {
    {0, "In"}, {1, "B"}, {2, "M"}, {3, "P"}, {4, "Out"}, {0, nullptr},
};

namespace {

#define SLL_HDRLEN 16
#define SLL_MAX_LENGTH_FIELD 1500
#define SLL_PROTO_8023 1 // a raw 802.3 frame carrying IPX
#define SLL_PROTO_8022 4 // an 802.2 LLC frame

} // namespace

void sll_print(print_context *ctx, const uint8_t *header, uint32_t length)
{
    printer_out out{ctx, "sll_print"};
    packet_reader r = reader_of(ctx, header, SLL_HDRLEN);
    uint16_t pkttype = 0, addrlen = 0, proto = 0;
    if (!rd_be16_at(&r, 0, &pkttype) || !rd_be16_at(&r, 4, &addrlen) ||
        !rd_be16_at(&r, 14, &proto))
        return; // the caller has checked the header
    out("%3s ", value_to_name(sll_pkttype_names, "?", pkttype));
    if (addrlen == 6)
        out("%s ", etheraddr_string(ctx, header + 6));
    if (ctx->quiet)
        return;
    if (proto > SLL_MAX_LENGTH_FIELD)
        out("ethertype %s (0x%04x)", value_to_name(ethertype_names, "Unknown", proto), proto);
    else if (proto == SLL_PROTO_8023)
        out("802.3");
    else if (proto == SLL_PROTO_8022)
        out("802.2");
    else
        out("ethertype Unknown (0x%04x)", proto);
    out(", length %u: ", length);
}

uint32_t sll_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    printer_out out{ctx, "sll_if_print"};
    uint32_t caplen = h->captured_length, length = h->wire_length;
    if (caplen < SLL_HDRLEN) {
        out("[|sll]");
        return caplen;
    }
    if (ctx->print_link_header)
        sll_print(ctx, bytes, length);
    packet_reader r = reader_of(ctx, bytes, caplen);
    uint16_t proto = 0;
    rd_be16_at(&r, 14, &proto);
    rd_skip(&r, SLL_HDRLEN);
    // The wire length may be below the header (a bad record): nothing left.
    length = length >= SLL_HDRLEN ? length - SLL_HDRLEN : 0;
    caplen -= SLL_HDRLEN;
    uint32_t hdrlen = SLL_HDRLEN;

    while (proto > SLL_MAX_LENGTH_FIELD) {
        if (proto == 0x8100) {
            if (caplen < 4) {
                out("[|vlan]");
                return hdrlen + caplen;
            }
            if (length < 4) {
                out("[|vlan]");
                return hdrlen + length;
            }
            uint16_t tci = 0, inner = 0;
            rd_be16_at(&r, 0, &tci);
            rd_be16_at(&r, 2, &inner);
            if (ctx->print_link_header)
                out("%s, ", vlan_tci_string(tci));
            if (inner <= SLL_MAX_LENGTH_FIELD)
                inner = SLL_PROTO_8022;
            if (!ctx->quiet)
                out("ethertype %s, ", value_to_name(ethertype_names, "Unknown", inner));
            proto = inner;
            rd_skip(&r, 4);
            length -= 4;
            caplen -= 4;
            hdrlen += 4;
            continue;
        }
        if (ethertype_print(ctx, proto, r.cur, length, caplen, nullptr, nullptr) == 1)
            return hdrlen;
        if (!ctx->print_link_header)
            sll_print(ctx, bytes, length + SLL_HDRLEN);
        goto undecoded;
    }

    if (proto == SLL_PROTO_8023) {
        if (payload_fn ipx = find_payload_printer("ipx")) {
            ipx(ctx, r.cur, length);
            return hdrlen;
        }
    } else if (proto == SLL_PROTO_8022) {
        if (llc_print_fn llc = find_llc_printer()) {
            int rc = llc(ctx, r.cur, length, caplen, nullptr, nullptr);
            if (rc >= 0)
                return hdrlen + (uint32_t)rc;
        }
    }
undecoded:
    if (!ctx->suppress_default_print)
        ctx->default_print_hook(ctx, r.cur, caplen);
    return hdrlen;
}
