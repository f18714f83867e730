// Pseudo-headers written by the capturing system: PPI and PKTAP (which name
// the link type inside), NFLOG, ipnet, the Symantec firewall header and the
// Bluetooth H4 direction header.
#include "printers/link/capture-headers.h"

#include "engine/libvesk-names.h"
#include "engine/nesting.h"
#include "engine/print-packet.h"
#include "engine/reader.h"
#include "printers/core/ether.h"
#include "printers/core/ip.h"
#include "printers/core/ip6.h"

const value_name nflog_family_names[] = {{2, "IPv4"}, {10, "IPv6"}, {0, nullptr}};
const value_name ipnet_family_names[] = {{2, "IPv4"}, {26, "IPv6"}, {0, nullptr}};

namespace {

#define PPI_HDRLEN 8
#define PKTAP_HDRLEN 108
#define PKT_REC_NONE 0
#define PKT_REC_PACKET 1
#define NFLOG_HDRLEN 4
#define NFLOG_TLV_HDRLEN 4
#define NFULA_PAYLOAD 9
#define IPNET_HDRLEN 24
#define IPH_AF_INET 2
#define IPH_AF_INET6 26
#define SYMANTEC_HDRLEN 44
#define BT_HDRLEN 4

const char *link_type_name(uint32_t dlt)
{
    const char *name = datalink_name((int)dlt);
    return name != nullptr ? name : "UNKNOWN";
}

void ppi_header_print(print_context *ctx, const packet_reader *r, uint32_t length)
{
    printer_out out{ctx, "ppi_header_print"};
    uint8_t version = 0;
    uint16_t hdrlen = 0;
    uint32_t dlt = 0;
    rd_u8_at(r, 0, &version);
    rd_le16_at(r, 2, &hdrlen);
    rd_le32_at(r, 4, &dlt);
    if (ctx->quiet)
        out("%s", link_type_name(dlt));
    else
        out("V.%d DLT %s (%d) len %d", version, link_type_name(dlt), (int)dlt, hdrlen);
    out(", length %u: ", length);
}

void pktap_header_print(print_context *ctx, const packet_reader *r, uint32_t length)
{
    printer_out out{ctx, "pktap_header_print"};
    uint32_t hdrlen = 0, dlt = 0;
    rd_le32_at(r, 0, &hdrlen);
    rd_le32_at(r, 8, &dlt);
    if (ctx->quiet)
        out("%s", link_type_name(dlt));
    else
        out("DLT %s (%d) len %d", link_type_name(dlt), (int)dlt, (int)hdrlen);
    out(", length %u: ", length);
}

// The packet inside a PPI or PKTAP header: the inner link printer on a copy
// of the packet header without our header, or our header line and a dump.
// Returns what the inner printer took.
uint32_t inner_link_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes,
                          uint32_t hdrlen, uint32_t dlt,
                          void (*header_print)(print_context *, const packet_reader *, uint32_t),
                          const packet_reader *hdr)
{
    printer_out out{ctx, "inner_link_print"};
    link_printer_fn fn = find_link_printer((int)dlt);
    if (fn != nullptr) {
        // Each level takes only a few bytes and may name itself again.
        nesting_guard depth;
        if (!depth.ok()) {
            out("%s", nesting_marker);
            return 0;
        }
        vesk_packet_header inner = *h;
        inner.captured_length -= hdrlen;
        inner.wire_length = inner.wire_length >= hdrlen ? inner.wire_length - hdrlen : 0;
        return fn(ctx, &inner, bytes + hdrlen);
    }
    if (!ctx->print_link_header)
        header_print(ctx, hdr, h->wire_length);
    if (!ctx->suppress_default_print)
        ctx->default_print_hook(ctx, bytes + hdrlen, h->captured_length - hdrlen);
    return 0;
}

void nflog_hdr_print(print_context *ctx, const packet_reader *r, uint32_t length)
{
    printer_out out{ctx, "nflog_hdr_print"};
    uint8_t family = 0, version = 0;
    uint16_t resource = 0;
    rd_u8_at(r, 0, &family);
    rd_u8_at(r, 1, &version);
    rd_be16_at(r, 2, &resource);
    out("version %d, resource ID %d", version, resource);
    if (!ctx->quiet)
        out(", family %s (%d)", value_to_name(nflog_family_names, "Unknown", family), family);
    else
        out(", %s", value_to_name(nflog_family_names, "Unknown NFLOG (0x%02x)", family));
    out(", length %u: ", length);
}

void ipnet_hdr_print(print_context *ctx, const packet_reader *r, uint32_t length)
{
    printer_out out{ctx, "ipnet_hdr_print"};
    uint8_t family = 0;
    uint32_t src_zone = 0, dst_zone = 0;
    rd_u8_at(r, 1, &family);
    rd_le32_at(r, 16, &src_zone);
    rd_le32_at(r, 20, &dst_zone);
    out("%d > %d", (int)src_zone, (int)dst_zone);
    if (!ctx->quiet)
        out(", family %s (%d)", value_to_name(ipnet_family_names, "Unknown", family), family);
    else
        out(", %s", value_to_name(ipnet_family_names, "Unknown Ethertype (0x%04x)", family));
    out(", length %u: ", length);
}

void symantec_hdr_print(print_context *ctx, uint16_t ethertype, uint32_t length)
{
    printer_out out{ctx, "symantec_hdr_print"};
    if (ethertype <= 1500)
        out("invalid ethertype %u", ethertype);
    else if (!ctx->quiet)
        out("ethertype %s (0x%04x)", value_to_name(ethertype_names, "Unknown", ethertype),
            ethertype);
    else
        out("%s", value_to_name(ethertype_names, "Unknown Ethertype (0x%04x)", ethertype));
    out(", length %u: ", length);
}

} // namespace

uint32_t ppi_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    printer_out out{ctx, "ppi_print"};
    uint32_t caplen = h->captured_length;
    packet_reader r = reader_of(ctx, bytes, caplen);
    uint16_t hdrlen = 0;
    uint32_t dlt = 0;
    if (caplen < PPI_HDRLEN || !rd_le16_at(&r, 2, &hdrlen) || !rd_le32_at(&r, 4, &dlt)) {
        out("[|ppi]");
        return caplen;
    }
    if (caplen < hdrlen) {
        out("[|ppi]");
        return caplen;
    }
    if (hdrlen < PPI_HDRLEN) {
        out("[|ppi]");
        return hdrlen;
    }
    if (ctx->print_link_header)
        ppi_header_print(ctx, &r, h->wire_length);
    return hdrlen + inner_link_print(ctx, h, bytes, hdrlen, dlt, ppi_header_print, &r);
}

uint32_t pktap_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    printer_out out{ctx, "pktap_if_print"};
    uint32_t caplen = h->captured_length, length = h->wire_length;
    packet_reader r = reader_of(ctx, bytes, caplen);
    uint32_t hdrlen = 0, rectype = 0, dlt = 0;
    if (caplen < PKTAP_HDRLEN || length < PKTAP_HDRLEN || !rd_le32_at(&r, 0, &hdrlen) ||
        !rd_le32_at(&r, 4, &rectype) || !rd_le32_at(&r, 8, &dlt)) {
        out("[|pktap]");
        return 0;
    }
    if (hdrlen < PKTAP_HDRLEN) {
        out("[|pktap]");
        return 0;
    }
    if (caplen < hdrlen || length < hdrlen) {
        // The header claims more than the packet has: it is all header.
        out("[|pktap]");
        return hdrlen;
    }
    if (ctx->print_link_header)
        pktap_header_print(ctx, &r, length);
    switch (rectype) {
    case PKT_REC_NONE:
        out("no data");
        return hdrlen;
    case PKT_REC_PACKET:
        return hdrlen + inner_link_print(ctx, h, bytes, hdrlen, dlt, pktap_header_print, &r);
    default:
        return hdrlen;
    }
}

uint32_t nflog_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    printer_out out{ctx, "nflog_if_print"};
    uint32_t caplen = h->captured_length, length = h->wire_length;
    packet_reader r = reader_of(ctx, bytes, caplen);
    uint8_t family = 0, version = 0;
    if (caplen < NFLOG_HDRLEN || length < NFLOG_HDRLEN || !rd_u8_at(&r, 0, &family) ||
        !rd_u8_at(&r, 1, &version)) {
        out("[|nflog]");
        return NFLOG_HDRLEN;
    }
    if (version != 0) {
        out("version %u (unknown)", version);
        return NFLOG_HDRLEN;
    }
    if (ctx->print_link_header)
        nflog_hdr_print(ctx, &r, length);

    uint32_t pos = NFLOG_HDRLEN;
    while (pos < length) {
        uint16_t tlv_length = 0, tlv_type = 0;
        if (caplen - pos < NFLOG_TLV_HDRLEN || length - pos < NFLOG_TLV_HDRLEN ||
            !rd_le16_at(&r, pos, &tlv_length) || !rd_le16_at(&r, pos + 2, &tlv_type)) {
            out("[|nflog]");
            return pos;
        }
        uint32_t size = ((uint32_t)tlv_length + 3) & ~3u;
        if (size < NFLOG_TLV_HDRLEN || size > caplen - pos || size > length - pos) {
            out("[|nflog]");
            return pos;
        }
        if (tlv_type == NFULA_PAYLOAD) {
            pos += NFLOG_TLV_HDRLEN;
            break;
        }
        pos += size;
    }

    const uint8_t *payload = bytes + pos;
    uint32_t rest = length - pos;
    switch (family) {
    case 2: ip_print(ctx, payload, rest); break;
    case 10: ip6_print(ctx, payload, rest); break;
    default:
        if (!ctx->print_link_header)
            nflog_hdr_print(ctx, &r, rest + NFLOG_HDRLEN);
        if (!ctx->suppress_default_print)
            ctx->default_print_hook(ctx, payload, caplen - pos);
        break;
    }
    return pos;
}

uint32_t ipnet_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    printer_out out{ctx, "ipnet_print"};
    uint32_t caplen = h->captured_length, length = h->wire_length;
    packet_reader r = reader_of(ctx, bytes, caplen);
    uint8_t family = 0;
    if (caplen < IPNET_HDRLEN || !rd_u8_at(&r, 1, &family)) {
        out("[|ipnet]");
        return IPNET_HDRLEN;
    }
    if (ctx->print_link_header)
        ipnet_hdr_print(ctx, &r, length);
    const uint8_t *payload = bytes + IPNET_HDRLEN;
    uint32_t rest = length >= IPNET_HDRLEN ? length - IPNET_HDRLEN : 0;
    switch (family) {
    case IPH_AF_INET: ip_print(ctx, payload, rest); break;
    case IPH_AF_INET6: ip6_print(ctx, payload, rest); break;
    default:
        if (!ctx->print_link_header)
            ipnet_hdr_print(ctx, &r, length);
        if (!ctx->suppress_default_print)
            ctx->default_print_hook(ctx, payload, caplen - IPNET_HDRLEN);
        break;
    }
    return IPNET_HDRLEN;
}

uint32_t symantec_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    printer_out out{ctx, "symantec_if_print"};
    uint32_t caplen = h->captured_length, length = h->wire_length;
    packet_reader r = reader_of(ctx, bytes, caplen);
    uint16_t ethertype = 0;
    if (caplen < SYMANTEC_HDRLEN || !rd_be16_at(&r, 6, &ethertype)) {
        out("[|symantec]");
        return caplen;
    }
    if (ctx->print_link_header)
        symantec_hdr_print(ctx, ethertype, length);
    const uint8_t *payload = bytes + SYMANTEC_HDRLEN;
    uint32_t rest = length >= SYMANTEC_HDRLEN ? length - SYMANTEC_HDRLEN : 0;
    uint32_t caprest = caplen - SYMANTEC_HDRLEN;
    if (ethertype > 1500 &&
        ethertype_print(ctx, ethertype, payload, rest, caprest, nullptr, nullptr) == 1)
        return SYMANTEC_HDRLEN;
    if (!ctx->print_link_header)
        symantec_hdr_print(ctx, ethertype, length);
    if (!ctx->suppress_default_print)
        ctx->default_print_hook(ctx, payload, caprest);
    return SYMANTEC_HDRLEN;
}

uint32_t bt_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    printer_out out{ctx, "bt_if_print"};
    uint32_t caplen = h->captured_length;
    packet_reader r = reader_of(ctx, bytes, caplen);
    uint32_t direction = 0;
    if (caplen < BT_HDRLEN || !rd_be32_at(&r, 0, &direction)) {
        out("[|bt]");
        return BT_HDRLEN;
    }
    if (ctx->print_link_header)
        out("hci length %d, direction %s, ", (int)(h->wire_length - BT_HDRLEN),
            (direction & 0x1) ? "in" : "out");
    if (!ctx->suppress_default_print)
        ctx->default_print_hook(ctx, bytes + BT_HDRLEN, caplen - BT_HDRLEN);
    return BT_HDRLEN;
}
