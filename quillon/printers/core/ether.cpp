// Ethernet with VLAN tags, the ethertype dispatch, and the netANALYZER
// links.
#include "printers/core/ether.h"

#include <stdio.h>

#include "engine/addrtoname.h"
#include "engine/reader.h"

const value_name ethertype_names[] = {
    {0x0800, "IPv4"},
    {0x8847, "MPLS unicast"},
    {0x8848, "MPLS multicast"},
    {0x86dd, "IPv6"},
    {0x8100, "802.1Q"},
    {0x9100, "802.1Q-9100"},
    {0x88a8, "802.1Q-QinQ"},
    {0x9200, "802.1Q-9200"},
    {0x9100, "VMAN"},
    {0x0200, "PUP"},
    {0x0806, "ARP"},
    {0x8035, "Reverse ARP"},
    {0x0600, "NS"},
    {0x0500, "Sprite"},
    {0x1000, "Trail"},
    {0x6001, "MOP DL"},
    {0x6002, "MOP RC"},
    {0x6003, "DN"},
    {0x6004, "LAT"},
    {0x6007, "SCA"},
    {0x6558, "TEB"},
    {0x8038, "Lanbridge"},
    {0x803c, "DEC DNS"},
    {0x803e, "DEC DTS"},
    {0x805b, "VEXP"},
    {0x805c, "VPROD"},
    {0x809b, "Appletalk"},
    {0x80f3, "Appletalk ARP"},
    {0x8137, "IPX"},
    {0x880b, "PPP"},
    {0x8808, "MPCP"},
    {0x8809, "Slow Protocols"},
    {0x8863, "PPPoE D"},
    {0x8864, "PPPoE S"},
    {0x888e, "EAPOL"},
    {0x8899, "RRCP"},
    {0x886f, "MS NLB heartbeat"},
    {0x8870, "Jumbo"},
    {0x894f, "NSH"},
    {0x9000, "Loopback"},
    {0xfefe, "OSI"},
    {0x00fe, "GRE-OSI"},
    {0xabcd, "CFM (old)"},
    {0x8902, "CFM"},
    {0x893a, "IEEE1905.1"},
    {0x88cc, "LLDP"},
    {0x88ca, "TIPC"},
    {0x0707, "GeoNet (old)"},
    {0x8947, "GeoNet"},
    {0x1111, "CALM FAST"},
    {0x88a2, "AoE"},
    {0xdada, "MEDSA"},
    {0, nullptr},
};

namespace {

#define ETHER_HDRLEN 14
#define ETHER_MAX_LENGTH_FIELD 1500 // values up to this are 802.3 lengths
#define ETHERTYPE_JUMBO 0x8870

bool is_vlan_tag(uint16_t type)
{
    return type == 0x8100 || type == 0x88a8 || type == 0x9100 || type == 0x9200;
}

} // namespace

const char *vlan_tci_string(uint16_t tci)
{
    static char buf[128];
    snprintf(buf, sizeof buf, "vlan %u, p %u%s", tci & 0xfff, tci >> 13,
             (tci & 0x1000) ? ", DEI" : "");
    return buf;
}

void ether_hdr_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "ether_hdr_print"};
    packet_reader r = reader_of(ctx, bytes, ETHER_HDRLEN);
    uint16_t type;
    if (!rd_be16_at(&r, 12, &type))
        return; // the callers have checked the 14 bytes
    text_out line(out);
    line.add(etheraddr_string(ctx, bytes + 6));
    line.add(" > ", 3);
    line.add(etheraddr_string(ctx, bytes));
    if (type <= ETHER_MAX_LENGTH_FIELD) {
        line.add(", 802.3");
        length = type;
    } else if (!ctx->quiet) {
        line.add(", ethertype ");
        line.add(value_to_name(ethertype_names, "Unknown", type));
        line.add(" (0x", 4);
        line.add_hex(type, 4);
        line.add(')');
    } else {
        line.add(", ", 2);
        line.add(value_to_name(ethertype_names, "Unknown Ethertype (0x%04x)", type));
    }
    line.add(", length ", 9);
    line.add_unsigned(length);
    line.add(": ", 2);
}

int ethertype_print(print_context *ctx, uint16_t ethertype, const uint8_t *bytes, uint32_t length,
                    uint32_t caplen, const link_address_info *src, const link_address_info *dst)
{
    ethertype_fn fn = find_ethertype_printer(ethertype);
    if (fn == nullptr)
        return 0;
    ethertype_payload p = {bytes, length, caplen, src, dst};
    fn(ctx, &p);
    return 1;
}

// A frame no printer took: the link header (unless -e has shown it already),
// then the payload in the default form.
static void print_undecoded(print_context *ctx, const uint8_t *frame, uint32_t length,
                            encap_header_fn encap, const void *encap_arg,
                            const uint8_t *payload, uint32_t caplen)
{
    if (!ctx->print_link_header) {
        if (encap != nullptr)
            encap(ctx, encap_arg);
        ether_hdr_print(ctx, frame, length);
    }
    if (!ctx->suppress_default_print)
        ctx->default_print_hook(ctx, payload, caplen);
}

uint32_t ether_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint32_t caplen,
                     encap_header_fn encap, const void *encap_arg)
{
    printer_out out{ctx, "ether_print"};
    // Only bytes that are both captured and within the frame count.
    size_t avail = ctx_captured(ctx, bytes);
    if (caplen > avail)
        caplen = (uint32_t)avail;
    if (caplen < ETHER_HDRLEN) {
        out("[|ether]");
        return caplen;
    }
    if (length < ETHER_HDRLEN) {
        out("[|ether]");
        return length;
    }
    uint32_t orig_length = length;
    if (ctx->print_link_header) {
        if (encap != nullptr)
            encap(ctx, encap_arg);
        ether_hdr_print(ctx, bytes, length);
    }
    link_address_info src = {etheraddr_string, bytes + 6};
    link_address_info dst = {etheraddr_string, bytes};

    packet_reader r = reader_of(ctx, bytes, caplen);
    uint16_t type = 0;
    rd_be16_at(&r, 12, &type);
    rd_skip(&r, ETHER_HDRLEN);
    length -= ETHER_HDRLEN;
    caplen -= ETHER_HDRLEN;
    uint32_t hdrlen = ETHER_HDRLEN;

    while (type > ETHER_MAX_LENGTH_FIELD) {
        if (is_vlan_tag(type)) {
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
            if (ctx->print_link_header) {
                out("%s, ", vlan_tci_string(tci));
                if (inner > ETHER_MAX_LENGTH_FIELD)
                    out("ethertype %s, ", value_to_name(ethertype_names, "0x%04x", inner));
            }
            type = inner;
            rd_skip(&r, 4);
            length -= 4;
            caplen -= 4;
            hdrlen += 4;
            continue;
        }
        if (type == ETHERTYPE_JUMBO)
            break;
        if (ethertype_print(ctx, type, r.cur, length, caplen, &src, &dst) == 0)
            print_undecoded(ctx, bytes, orig_length, encap, encap_arg, r.cur, caplen);
        return hdrlen;
    }

    // 802.3 length (or jumbo): an LLC frame.
    llc_print_fn llc = find_llc_printer();
    if (llc != nullptr) {
        int rc = llc(ctx, r.cur, length, caplen, &src, &dst);
        if (rc >= 0)
            return hdrlen + (uint32_t)rc;
        if (!ctx->suppress_default_print)
            ctx->default_print_hook(ctx, r.cur, caplen);
        return hdrlen + (uint32_t)(-rc);
    }
    // No LLC printer in this build: the frame is shown as undecoded.
    print_undecoded(ctx, bytes, orig_length, encap, encap_arg, r.cur, caplen);
    return hdrlen;
}

uint32_t ether_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    return ether_print(ctx, bytes, h->wire_length, h->captured_length, nullptr, nullptr);
}

namespace {

uint32_t netanalyzer_common(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes,
                            uint32_t pseudo, const char *name, const char *marker)
{
    printer_out out{ctx, name};
    if (h->wire_length < pseudo || h->captured_length < pseudo) {
        out("%s", marker);
        return h->captured_length;
    }
    return pseudo + ether_print(ctx, bytes + pseudo, h->wire_length - pseudo,
                                h->captured_length - pseudo, nullptr, nullptr);
}

} // namespace

uint32_t netanalyzer_if_print(print_context *ctx, const vesk_packet_header *h,
                              const uint8_t *bytes)
{
    return netanalyzer_common(ctx, h, bytes, 4, "netanalyzer_if_print", "[|netanalyzer]");
}

uint32_t netanalyzer_transparent_if_print(print_context *ctx, const vesk_packet_header *h,
                                          const uint8_t *bytes)
{
    return netanalyzer_common(ctx, h, bytes, 12, "netanalyzer_transparent_if_print",
                              "[|netanalyzer-transparent]");
}
