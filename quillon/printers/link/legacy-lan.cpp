// FDDI, Token Ring, ARCNET (BSD and Linux headers), IP over Fibre Channel
// and IP over IEEE 1394.
#include "printers/link/legacy-lan.h"

#include <array>

#include "engine/addrtoname.h"
#include "engine/reader.h"
#include "printers/core/arp.h"
#include "printers/core/ether.h"
#include "printers/core/ip.h"
#include "printers/core/ip6.h"
#include "printers/core/llc.h"

namespace {

constexpr std::array<uint8_t, 256> make_bit_reverse_table()
{
    std::array<uint8_t, 256> t{};
    for (unsigned v = 0; v < 256; v++) {
        unsigned r = 0;
        for (unsigned b = 0; b < 8; b++)
            if (v & (1u << b))
                r |= 0x80u >> b;
        t[v] = (uint8_t)r;
    }
    return t;
}

// Undecoded bytes, unless the options keep them back.
void dump(print_context *ctx, const uint8_t *bytes, uint32_t caplen)
{
    if (!ctx->suppress_default_print)
        ctx->default_print_hook(ctx, bytes, caplen);
}

// A link printer's LLC hand-off: the LLC header length, the payload dumped
// when the LLC printer did not decode it.
uint32_t llc_or_dump(print_context *ctx, const uint8_t *payload, uint32_t length, uint32_t caplen,
                     const link_address_info *src, const link_address_info *dst)
{
    int r = llc_print(ctx, payload, length, caplen, src, dst);
    if (r < 0) {
        dump(ctx, payload, caplen);
        r = -r;
    }
    return (uint32_t)r;
}

// ---------------------------------------------------------------- FDDI

const uint32_t FDDI_HDRLEN = 13;

void print_fddi_fc(print_context *ctx, uint8_t fc)
{
    printer_out out{ctx, "print_fddi_fc"};
    switch (fc) {
    case 0x40: out("void "); return;
    case 0x41: out("info "); return;
    case 0x4f: out("nsa "); return;
    case 0x80: out("nrt "); return;
    case 0xc0: out("rt "); return;
    case 0xc2: out("beacon "); return;
    case 0xc3: out("claim "); return;
    default: break;
    }
    switch (fc & 0xf0) {
    case 0x40: out("smt%1x ", fc & 0x0f); break;
    case 0x50: out("async%1x ", fc & 0x0f); break;
    case 0x60: out("imp_async%1x ", fc & 0x0f); break;
    case 0xc0: out("mac%1x ", fc & 0x0f); break;
    case 0xd0: out("sync%1x ", fc & 0x0f); break;
    case 0xe0: out("imp_sync%1x ", fc & 0x0f); break;
    default: out("%02x ", fc); break;
    }
}

void fddi_hdr_print(print_context *ctx, uint8_t fc, const uint8_t *src, const uint8_t *dst,
                    uint32_t length)
{
    printer_out out{ctx, "fddi_hdr_print"};
    if (!ctx->quiet)
        print_fddi_fc(ctx, fc);
    out("%s > ", etheraddr_string(ctx, src));
    out("%s, length %u: ", etheraddr_string(ctx, dst), length);
}

// ---------------------------------------------------------------- Token Ring

const uint32_t TOKEN_HDRLEN = 14;

void token_hdr_print(print_context *ctx, uint8_t ac, uint8_t fc, const uint8_t *src,
                     const uint8_t *dst, uint32_t length)
{
    printer_out out{ctx, "token_hdr_print"};
    if (!ctx->quiet)
        out("%02x %02x ", ac, fc);
    out("%s > ", etheraddr_string(ctx, src));
    out("%s, length %u: ", etheraddr_string(ctx, dst), length);
}

// ---------------------------------------------------------------- ARCNET

bool arcnet_short_header(uint8_t code) { return code == 0xf0 || code == 0xf1 || code == 0x80; }

// The header line; `split` tells whether the split flag and sequence id
// are known.
void arcnet_print(print_context *ctx, uint8_t src, uint8_t dst, uint8_t code, bool split,
                  uint8_t flag, uint16_t seqid, uint32_t length)
{
    printer_out out{ctx, "arcnet_print"};
    if (ctx->quiet) {
        out("%02x %02x %d: ", src, dst, (int)length);
        return;
    }
    const char *name = value_to_name(arcnet_type_names, "%02x", code);
    if (!split)
        out("%02x %02x %s %d: ", src, dst, name, (int)length);
    else if (flag == 0)
        out("%02x %02x %s seqid %04x %d: ", src, dst, name, seqid, (int)length);
    else if (flag & 1)
        out("%02x %02x %s seqid %04x (first of %d fragments) %d: ", src, dst, name, seqid,
            (flag + 3) / 2, (int)length);
    else
        out("%02x %02x %s seqid %04x (fragment %d) %d: ", src, dst, name, seqid, flag / 2 + 1,
            (int)length);
}

// The payload after an ARCNET header; dumped whatever -q says when no
// printer takes it.
void arcnet_payload(print_context *ctx, uint8_t code, const uint8_t *payload, uint32_t length,
                    uint32_t caplen)
{
    if (arcnet_encap_print(ctx, code, payload, length, caplen) == 0)
        ctx->default_print_hook(ctx, payload, caplen);
}

// IEEE 1394 addresses, for the header line and the address records.
const char *ieee1394_address_string(print_context *ctx, const uint8_t *address)
{
    return linkaddr_string(ctx, address, ADDR_KIND_IEEE1394, 8);
}

const uint32_t IPFC_HDRLEN = 16;
const uint32_t AP1394_HDRLEN = 18;

void ap1394_hdr_print(print_context *ctx, const uint8_t *src, const uint8_t *dst,
                      uint16_t type, uint32_t length)
{
    printer_out out{ctx, "ap1394_hdr_print"};
    out("%s > ", ieee1394_address_string(ctx, src));
    out("%s", ieee1394_address_string(ctx, dst));
    if (ctx->quiet)
        out(", %s", value_to_name(ethertype_names, "Unknown Ethertype (0x%04x)", type));
    else
        out(", ethertype %s (0x%04x)", value_to_name(ethertype_names, "Unknown", type), type);
    out(", length %u: ", length);
}

} // namespace

const std::array<uint8_t, 256> fddi_bit_reverse_table = make_bit_reverse_table();

const value_name arcnet_type_names[] = {
    {0xf0, "oldip"}, {0xf1, "oldarp"}, {0xd4, "ip"},     {0xd5, "arp"}, {0xd6, "rarp"},
    {0xdd, "atalk"}, {0xf7, "banyan"}, {0xfa, "ipx"},    {0xc4, "ipv6"}, {0x80, "diag"},
    {0, nullptr},
};

const char *const token_broadcast_names[8] = {
    "Non-Broadcast", "Non-Broadcast", "Non-Broadcast", "Non-Broadcast",
    "All-routes",    "All-routes",    "Single-route",  "Single-route",
};
const char *const token_direction_names[2] = {"Forward", "Backward"};
const char *const token_largest_frame_names[8] = {
    "516", "1500", "2052", "4472", "8144", "11407", "17800", "??",
};

uint32_t fddi_print(print_context *ctx, const uint8_t *bp, uint32_t length, uint32_t caplen)
{
    printer_out out{ctx, "fddi_print"};
    packet_reader r = reader_of(ctx, bp, caplen);
    // A bridged frame can claim fewer bytes on the wire than are captured.
    uint8_t fc;
    uint8_t raw[12];
    if (caplen < FDDI_HDRLEN || length < FDDI_HDRLEN || !rd_u8_at(&r, 0, &fc) ||
        !rd_copy_at(&r, 1, raw, sizeof raw)) {
        out("[|fddi]");
        return caplen;
    }
    uint8_t dst[6], src[6];
    for (int i = 0; i < 6; i++) {
        dst[i] = fddi_bit_reverse_table[raw[i]];
        src[i] = fddi_bit_reverse_table[raw[6 + i]];
    }
    if (ctx->print_link_header)
        fddi_hdr_print(ctx, fc, src, dst, length);

    const uint8_t *payload = bp + FDDI_HDRLEN;
    uint32_t plen = length - FDDI_HDRLEN, payload_caplen = caplen - FDDI_HDRLEN;
    switch (fc & 0xf0) {
    case 0x50: {
        link_address_info s = {etheraddr_string, src}, d = {etheraddr_string, dst};
        return FDDI_HDRLEN + llc_or_dump(ctx, payload, plen, payload_caplen, &s, &d);
    }
    case 0x40: {
        printer_out smt{ctx, "fddi_smt_print"};
        smt("<SMT printer not yet implemented>");
        return FDDI_HDRLEN;
    }
    default:
        if (!ctx->print_link_header)
            fddi_hdr_print(ctx, fc, src, dst, length);
        dump(ctx, payload, payload_caplen);
        return FDDI_HDRLEN;
    }
}

uint32_t fddi_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    return fddi_print(ctx, bytes, h->wire_length, h->captured_length);
}

uint32_t token_print(print_context *ctx, const uint8_t *bp, uint32_t length, uint32_t caplen)
{
    printer_out out{ctx, "token_print"};
    packet_reader r = reader_of(ctx, bp, caplen);
    uint8_t ac, fc, dst[6], src[6];
    // A bridged frame can claim fewer bytes on the wire than are captured.
    if (caplen < TOKEN_HDRLEN || length < TOKEN_HDRLEN || !rd_u8_at(&r, 0, &ac) ||
        !rd_u8_at(&r, 1, &fc) || !rd_copy_at(&r, 2, dst, 6) || !rd_copy_at(&r, 8, src, 6)) {
        out("%s", "[|token-ring]");
        return TOKEN_HDRLEN;
    }
    uint32_t hdr_len = TOKEN_HDRLEN;
    bool routed = (src[0] & 0x80) != 0;
    if (routed) {
        src[0] &= 0x7f;
        if (ctx->print_link_header)
            token_hdr_print(ctx, ac, fc, src, dst, length);
        uint16_t rcf;
        if (caplen < TOKEN_HDRLEN + 2 || !rd_be16_at(&r, TOKEN_HDRLEN, &rcf)) {
            out("%s", "[|token-ring]");
            return TOKEN_HDRLEN;
        }
        uint32_t route_len = (rcf >> 8) & 0x1f;
        hdr_len = TOKEN_HDRLEN + route_len;
        if (caplen < hdr_len || length < hdr_len || !rd_has(&r, hdr_len)) {
            out("%s", "[|token-ring]");
            return hdr_len;
        }
        // A field shorter than its own control word holds no segments.
        uint32_t segments = route_len >= 2 ? (route_len - 2) / 2 : 0;
        if (ctx->verbose) {
            out("%s ", token_broadcast_names[(rcf >> 13) & 7]);
            out("%s", token_direction_names[(rcf >> 7) & 1]);
            for (uint32_t i = 0; i < segments; i++) {
                uint16_t seg = 0;
                rd_be16_at(&r, TOKEN_HDRLEN + 2 + 2 * i, &seg);
                out(" [%d:%d]", seg >> 4, seg & 0x0f);
            }
        } else {
            out("rt = %x", rcf);
            for (uint32_t i = 0; i < segments; i++) {
                uint16_t seg = 0;
                rd_be16_at(&r, TOKEN_HDRLEN + 2 + 2 * i, &seg);
                out(":%x", seg);
            }
        }
        out(" (%s) ", token_largest_frame_names[(rcf >> 4) & 7]);
    } else if (ctx->print_link_header) {
        token_hdr_print(ctx, ac, fc, src, dst, length);
    }

    const uint8_t *payload = bp + hdr_len;
    uint32_t plen = length - hdr_len, payload_caplen = caplen - hdr_len;
    if (((fc >> 6) & 3) == 1) {
        link_address_info s = {etheraddr_string, src}, d = {etheraddr_string, dst};
        return hdr_len + llc_or_dump(ctx, payload, plen, payload_caplen, &s, &d);
    }
    if (!ctx->print_link_header)
        token_hdr_print(ctx, ac, fc, src, dst, length);
    dump(ctx, payload, payload_caplen);
    return hdr_len;
}

uint32_t token_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    return token_print(ctx, bytes, h->wire_length, h->captured_length);
}

void bridged_token_snap_print(print_context *ctx, const snap_payload *p)
{
    printer_out out{ctx, "snap_print"};
    uint32_t pad = p->bridge_pad;
    if (p->caplen < pad || p->length < pad || !ctx_readable(ctx, p->bytes, pad)) {
        out("[|snap]");
        return;
    }
    token_print(ctx, p->bytes + pad, p->length - pad, p->caplen - pad);
}

void bridged_fddi_snap_print(print_context *ctx, const snap_payload *p)
{
    printer_out out{ctx, "snap_print"};
    // FDDI frames sit one byte further in, after the padding.
    uint32_t skip = p->bridge_pad + 1;
    if (p->caplen < skip || p->length < skip || !ctx_readable(ctx, p->bytes, skip)) {
        out("[|snap]");
        return;
    }
    fddi_print(ctx, p->bytes + skip, p->length - skip, p->caplen - skip);
}

int arcnet_encap_print(print_context *ctx, uint8_t code, const uint8_t *bytes, uint32_t length,
                       uint32_t caplen)
{
    printer_out out{ctx, "arcnet_encap_print"};
    switch (code) {
    case 0xf0:
    case 0xd4:
        ip_print(ctx, bytes, length);
        return 1;
    case 0xc4:
        ip6_print(ctx, bytes, length);
        return 1;
    case 0xf1:
    case 0xd5:
    case 0xd6:
        arp_print(ctx, bytes, length, caplen);
        return 1;
    case 0xdd: {
        payload_fn atalk = find_payload_printer("atalk");
        if (atalk == nullptr)
            return 0;
        if (ctx->verbose)
            out("et1 ");
        atalk(ctx, bytes, length);
        return 1;
    }
    case 0xfa: {
        payload_fn ipx = find_payload_printer("ipx");
        if (ipx == nullptr)
            return 0;
        ipx(ctx, bytes, length);
        return 1;
    }
    default:
        return 0;
    }
}

uint32_t arcnet_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bp)
{
    printer_out out{ctx, "arcnet_if_print"};
    uint32_t caplen = h->captured_length, length = h->wire_length;
    packet_reader r = reader_of(ctx, bp, caplen);
    uint8_t src, dst, code;
    if (caplen < 3 || length < 3 || !rd_u8_at(&r, 0, &src) || !rd_u8_at(&r, 1, &dst) ||
        !rd_u8_at(&r, 2, &code)) {
        out("[|arcnet]");
        return caplen;
    }
    uint32_t hdr_len = 3;
    bool split = false;
    uint8_t flag = 0;
    uint16_t seqid = 0;
    if (!arcnet_short_header(code)) {
        if (caplen < 6 || length < 6 || !rd_u8_at(&r, 3, &flag) || !rd_be16_at(&r, 4, &seqid)) {
            if (ctx->print_link_header)
                arcnet_print(ctx, src, dst, code, false, 0, 0, length);
            out("[|phds]");
            return caplen;
        }
        split = true;
        hdr_len = 6;
        if (flag == 0xff) {
            // An exception header: the real split fields lie four bytes on.
            if (caplen < 10 || length < 10 || !rd_u8_at(&r, 7, &flag) ||
                !rd_be16_at(&r, 8, &seqid)) {
                if (ctx->print_link_header)
                    arcnet_print(ctx, src, dst, code, false, 0, 0, length);
                out("[|phds extended]");
                return caplen;
            }
            hdr_len = 10;
        }
    }
    if (ctx->print_link_header)
        arcnet_print(ctx, src, dst, code, split, flag, seqid, length);
    // A middle fragment carries no header of its own payload.
    if (split && flag != 0 && (flag & 1) == 0)
        return hdr_len;
    arcnet_payload(ctx, code, bp + hdr_len, length - hdr_len, caplen - hdr_len);
    return hdr_len;
}

uint32_t arcnet_linux_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bp)
{
    printer_out out{ctx, "arcnet_linux_if_print"};
    uint32_t caplen = h->captured_length, length = h->wire_length;
    packet_reader r = reader_of(ctx, bp, caplen);
    uint8_t src, dst, code;
    if (caplen < 5 || length < 5 || !rd_u8_at(&r, 0, &src) || !rd_u8_at(&r, 1, &dst) ||
        !rd_u8_at(&r, 4, &code)) {
        out("[|arcnet]");
        return caplen;
    }
    uint32_t hdr_len = arcnet_short_header(code) ? 5 : 8;
    if (caplen < hdr_len || length < hdr_len || !rd_has(&r, hdr_len)) {
        out("[|arcnet]");
        return caplen;
    }
    if (ctx->print_link_header)
        arcnet_print(ctx, src, dst, code, false, 0, 0, length);
    arcnet_payload(ctx, code, bp + hdr_len, length - hdr_len, caplen - hdr_len);
    return hdr_len;
}

uint32_t ipfc_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bp)
{
    printer_out out{ctx, "ipfc_print"};
    uint32_t caplen = h->captured_length, length = h->wire_length;
    packet_reader r = reader_of(ctx, bp, caplen);
    uint8_t dst[6], src[6];
    if (caplen < IPFC_HDRLEN || length < IPFC_HDRLEN || !rd_copy_at(&r, 2, dst, 6) ||
        !rd_copy_at(&r, 10, src, 6)) {
        out("[|ipfc]");
        return caplen;
    }
    if (ctx->print_link_header) {
        printer_out hdr{ctx, "ipfc_hdr_print"};
        hdr("%s > ", etheraddr_string(ctx, src));
        hdr("%s, length %u: ", etheraddr_string(ctx, dst), length);
    }
    link_address_info s = {etheraddr_string, src}, d = {etheraddr_string, dst};
    return IPFC_HDRLEN + llc_or_dump(ctx, bp + IPFC_HDRLEN, length - IPFC_HDRLEN,
                                     caplen - IPFC_HDRLEN, &s, &d);
}

uint32_t ap1394_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bp)
{
    printer_out out{ctx, "ap1394_if_print"};
    uint32_t caplen = h->captured_length, length = h->wire_length;
    packet_reader r = reader_of(ctx, bp, caplen);
    const uint8_t *dst, *src;
    uint16_t type;
    if (caplen < AP1394_HDRLEN || length < AP1394_HDRLEN || !rd_bytes_at(&r, 0, 8, &dst) ||
        !rd_bytes_at(&r, 8, 8, &src) || !rd_be16_at(&r, 16, &type)) {
        out("[|ap1394]");
        return AP1394_HDRLEN;
    }
    if (ctx->print_link_header)
        ap1394_hdr_print(ctx, src, dst, type, length);
    link_address_info s = {ieee1394_address_string, src}, d = {ieee1394_address_string, dst};
    const uint8_t *payload = bp + AP1394_HDRLEN;
    uint32_t payload_caplen = caplen - AP1394_HDRLEN;
    if (ethertype_print(ctx, type, payload, length - AP1394_HDRLEN, payload_caplen, &s, &d) == 0) {
        if (!ctx->print_link_header)
            ap1394_hdr_print(ctx, src, dst, type, length);
        dump(ctx, payload, payload_caplen);
    }
    return AP1394_HDRLEN;
}
