// PPP framing: the frame printer, the payload dispatch, HDLC un-stuffing,
// the multilink fragment header and the PPP link types.
#include "printers/link/ppp.h"

#include <stdlib.h>

#include <algorithm>

#include "engine/nesting.h"
#include "engine/reader.h"
#include "engine/snapend-limit.h"
#include "printers/core/ip.h"
#include "printers/app/ipx.h"
#include "printers/core/ip6.h"
#include "printers/link/chdlc.h"
#include "printers/link/mpls.h"
#include "printers/routing/osi.h"
#include "printers/link/ppp-ctrl.h"

const value_name ppp_protocol_names[] = {
    {0x0021, "IP"},
    {0x0023, "OSI"},
    {0x0025, "NS"},
    {0x0027, "DECNET"},
    {0x0029, "APPLE"},
    {0x002b, "IPX"},
    {0x002d, "VJC IP"},
    {0x002f, "VJNC IP"},
    {0x0031, "BRPDU"},
    {0x0033, "STII"},
    {0x0035, "VINES"},
    {0x0281, "MPLS"},
    {0x0283, "MPLS"},
    {0x00fd, "Compressed"},
    {0x003d, "MLPPP"},
    {0x0057, "IP6"},
    {0x0201, "HELLO"},
    {0x0231, "LUXCOM"},
    {0x0233, "SNS"},
    {0x8021, "IPCP"},
    {0x8023, "OSICP"},
    {0x8025, "NSCP"},
    {0x8027, "DECNETCP"},
    {0x8029, "APPLECP"},
    {0x802b, "IPXCP"},
    {0x8033, "STIICP"},
    {0x8035, "VINESCP"},
    {0x8057, "IP6CP"},
    {0x8281, "MPLSCP"},
    {0xc021, "LCP"},
    {0xc023, "PAP"},
    {0xc025, "LQM"},
    {0xc223, "CHAP"},
    {0xc227, "EAP"},
    {0xc027, "SPAP"},
    {0xc123, "Old-SPAP"},
    {0xc02b, "BACP"},
    {0xc02d, "BAP"},
    {0xc03d, "MLPPP-CP"},
    {0x80fd, "CCP"},
    {0, nullptr},
};

namespace {

const char PPP_TRUNC[] = "[|ppp]";

const value_name mlppp_flag_names[] = {
    {0x80, "begin"},
    {0x40, "end"},
    {0, nullptr},
};

// A length that may have gone below zero, for printers that count unsigned.
uint32_t unsigned_length(int length) { return length > 0 ? (uint32_t)length : 0; }

} // namespace

void handle_mlppp(print_context *ctx, const uint8_t *bytes, int length)
{
    printer_out out{ctx, "handle_mlppp"};
    if (!ctx->print_link_header)
        out("MLPPP, ");
    packet_reader r = reader_of_captured(ctx, bytes);
    uint16_t w;
    if (length < 2 || !rd_be16_at(&r, 0, &w)) {
        out("[|mlppp]");
        return;
    }
    out("seq 0x%03x, Flags [%s], length %u", w & 0x0fff,
        bits_to_names(mlppp_flag_names, "none", (uint32_t)(w >> 8) & 0xc0), (uint32_t)length);
}

void handle_ppp(print_context *ctx, uint16_t protocol, const uint8_t *bytes, int length)
{
    printer_out out{ctx, "handle_ppp"};
    if ((protocol >> 8) == 0x7e) {
        // A flag byte was taken for the protocol's first byte: the frame
        // starts at the byte after it.
        ppp_hdlc(ctx, bytes - 1, length);
        return;
    }
    switch (protocol) {
    case 0x0021:
    case 0x002f:
    case 0x0800:
        ip_print(ctx, bytes, unsigned_length(length));
        return;
    case 0x0057:
    case 0x86dd:
        ip6_print(ctx, bytes, unsigned_length(length));
        return;
    case 0x0023:
        isoclns_print(ctx, bytes, unsigned_length(length));
        return;
    case 0x002b:
    case 0x8137:
        ipx_print(ctx, bytes, unsigned_length(length));
        return;
    case 0x0281:
    case 0x0283:
        mpls_print(ctx, bytes, unsigned_length(length));
        return;
    case 0x003d:
        handle_mlppp(ctx, bytes, length);
        return;
    case 0x00fd:
        out("compressed PPP data");
        return;
    case 0x8021:
    case 0x8023:
    case 0x8057:
    case 0x80fd:
    case 0x8281:
    case 0xc021:
    case 0xc02b:
        handle_ctrl_proto(ctx, protocol, bytes, length);
        return;
    case 0xc023:
        handle_pap(ctx, bytes, length);
        return;
    case 0xc223:
        handle_chap(ctx, bytes, length);
        return;
    case 0xc02d:
        return;
    default:
        break;
    }
    out("%s ", value_to_name(ppp_protocol_names, "unknown PPP protocol (0x%04x)", protocol));
    print_unknown_data(ctx, bytes, "\n\t", length);
}

void ppp_hdlc(print_context *ctx, const uint8_t *bytes, int length)
{
    printer_out out{ctx, "ppp_hdlc"};
    nesting_guard depth;
    if (!depth.ok()) {
        out("%s", nesting_marker);
        return;
    }
    if (length <= 0)
        return;
    // The copy is never longer than what is captured, whatever the frame
    // claims.
    size_t size = std::min((size_t)length, ctx_captured(ctx, bytes));
    if (size == 0)
        size = 1;
    uint8_t *copy = (uint8_t *)malloc(size);
    if (copy == nullptr)
        return;

    packet_reader r = reader_of(ctx, bytes, (size_t)length);
    size_t n = 0;
    uint8_t c;
    while (rd_u8(&r, &c)) {
        if (c == 0x7d) {
            uint8_t next;
            if (!rd_u8(&r, &next))
                break;
            c = next ^ 0x20;
        }
        copy[n++] = c;
    }

    // The unescaped copy is decoded as the frame: its end is the capture
    // end until the copy is freed.
    bool printed = false;
    {
        snapend_limit limit(ctx);
        limit.replace(copy + n);
        packet_reader s = reader_of(ctx, copy, n);
        uint8_t first = 0;
        uint16_t w = 0, proto = 0;
        if (rd_u8_at(&s, 0, &first)) {
            if (first == 0x21) {
                ip_print(ctx, copy + 1, (uint32_t)(n - 1));
                printed = true;
            } else if (first == 0x57) {
                ip6_print(ctx, copy + 1, (uint32_t)(n - 1));
                printed = true;
            } else if (rd_be16_at(&s, 0, &w)) {
                if (w != 0xff03) {
                    handle_ppp(ctx, w, copy + 2, (int)(n - 2));
                    printed = true;
                } else if (rd_be16_at(&s, 2, &proto)) {
                    handle_ppp(ctx, proto, copy + 4, (int)(n - 4));
                    printed = true;
                }
            }
        }
    }
    free(copy);
    if (!printed)
        out("%s", PPP_TRUNC);
}

uint32_t ppp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "ppp_print"};
    nesting_guard depth;
    if (!depth.ok()) {
        out("%s", nesting_marker);
        return 0;
    }
    packet_reader r = reader_of_captured(ctx, bytes);
    uint32_t full_length = length;
    uint32_t hdr_len = 0;
    uint16_t w;
    if (length < 2 || !rd_be16_at(&r, 0, &w)) {
        out("%s", PPP_TRUNC);
        return 0;
    }
    if (w == 0x0003 || w == 0x0103) {
        if (ctx->print_link_header)
            out("%s", w == 0x0003 ? "In  " : "Out ");
        hdr_len = 2;
    } else if (w == 0xff03) {
        hdr_len = 2;
    }
    length -= hdr_len;
    rd_skip(&r, hdr_len);

    uint8_t first;
    if (length < 2 || !rd_u8_at(&r, 0, &first)) {
        out("%s", PPP_TRUNC);
        return 0;
    }
    uint16_t protocol;
    if (first & 0x01) {
        protocol = first;
        rd_skip(&r, 1);
        length -= 1;
        hdr_len += 1;
    } else {
        if (!rd_be16(&r, &protocol)) {
            out("%s", PPP_TRUNC);
            return 0;
        }
        length -= 2;
        hdr_len += 2;
    }
    if (ctx->print_link_header)
        out("%s (0x%04x), length %u: ", value_to_name(ppp_protocol_names, "unknown", protocol),
            protocol, full_length);
    handle_ppp(ctx, protocol, bytes + hdr_len, (int)length);
    return hdr_len;
}

uint32_t ppp_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    printer_out out{ctx, "ppp_if_print"};
    if (h->captured_length < 4) {
        out("%s", PPP_TRUNC);
        return h->captured_length;
    }
    ppp_print(ctx, bytes, h->wire_length);
    return 0;
}

uint32_t ppp_bsdos_if_print(print_context *, const vesk_packet_header *, const uint8_t *)
{
    return 0;
}

uint32_t ppp_hdlc_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    printer_out out{ctx, "ppp_hdlc_if_print"};
    uint32_t caplen = h->captured_length;
    packet_reader r = reader_of(ctx, bytes, caplen);
    uint8_t addr, ctrl;
    if (!rd_u8_at(&r, 0, &addr) || !rd_u8_at(&r, 1, &ctrl)) {
        out("%s", PPP_TRUNC);
        return caplen;
    }
    if (addr == 0x0f || addr == 0x8f) {
        // Cisco HDLC unicast or broadcast address.
        return chdlc_if_print(ctx, h, bytes);
    }
    uint16_t protocol;
    if (!rd_be16_at(&r, 2, &protocol)) {
        out("%s", PPP_TRUNC);
        return caplen;
    }
    if (ctx->print_link_header)
        out("%02x %02x %d ", addr, ctrl, (int)h->wire_length);
    if (addr != 0xff) {
        out("unknown addr %02x; ctrl %02x", addr, ctrl);
        return 2;
    }
    out("%s: ", value_to_name(ppp_protocol_names, "unknown PPP protocol (0x%04x)", protocol));
    handle_ppp(ctx, protocol, bytes + 4, (int)h->wire_length - 4);
    return 4;
}
