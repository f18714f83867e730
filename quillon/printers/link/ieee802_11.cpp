// IEEE 802.11 MAC frames: header lengths, the -e header line, control
// bodies, protected bodies and the data path to the LLC printer.
#include "printers/link/ieee802_11.h"
#include "printers/link/ieee802_11-mgmt.h"

#include "engine/addrtoname.h"
#include "engine/dispatch.h"
#include "engine/reader.h"

const value_name ctrl_subtype_names[] = {
    {CTRL_CONTROL_WRAPPER, "Control Wrapper"},
    {CTRL_BAR, "BAR"},
    {CTRL_BA, "BA"},
    {CTRL_PS_POLL, "Power Save-Poll"},
    {CTRL_RTS, "Request-To-Send"},
    {CTRL_CTS, "Clear-To-Send"},
    {CTRL_ACK, "Acknowledgment"},
    {CTRL_CF_END, "CF-End"},
    {CTRL_END_ACK, "CF-End+CF-Ack"},
    {0, nullptr},
};

namespace {

const char TRUNC[] = "[|802.11]";

// Address offsets in the MAC header.
#define ADDR1 4
#define ADDR2 10
#define ADDR3 16
#define ADDR4 24

#define MGMT_HDRLEN 24

uint32_t ctrl_header_length(uint32_t subtype)
{
    switch (subtype) {
    case CTRL_CONTROL_WRAPPER: return 16;
    case CTRL_BAR: return 20;
    case CTRL_BA: return 10;
    case CTRL_PS_POLL: return 16;
    case CTRL_RTS: return 16;
    case CTRL_CTS: return 10;
    case CTRL_ACK: return 10;
    case CTRL_CF_END: return 16;
    case CTRL_END_ACK: return 16;
    default: return 0;
    }
}

// The address at an offset of a header the caller has checked.
const char *addr_at(print_context *ctx, const packet_reader *r, size_t off)
{
    const uint8_t *a = nullptr;
    if (!rd_bytes_at(r, off, 6, &a))
        return "?";
    return etheraddr_string(ctx, a);
}

uint16_t le16_at(const packet_reader *r, size_t off)
{
    uint16_t v = 0;
    rd_le16_at(r, off, &v);
    return v;
}

void mgmt_header_print(print_context *ctx, const packet_reader *r)
{
    printer_out out{ctx, "mgmt_header_print"};
    // One name text per call: etheraddr_string shares its buffers.
    out("BSSID:%s ", addr_at(ctx, r, ADDR3));
    out("DA:%s ", addr_at(ctx, r, ADDR1));
    out("SA:%s ", addr_at(ctx, r, ADDR2));
}

void ctrl_header_print(print_context *ctx, uint16_t fc, const packet_reader *r)
{
    printer_out out{ctx, "ctrl_header_print"};
    switch (FC_SUBTYPE(fc)) {
    case CTRL_BAR:
        out(" RA:%s ", addr_at(ctx, r, ADDR1));
        out("TA:%s ", addr_at(ctx, r, ADDR2));
        out("CTL(%x) SEQ(%u) ", le16_at(r, 16), le16_at(r, 18));
        break;
    case CTRL_PS_POLL:
        out("BSSID:%s ", addr_at(ctx, r, ADDR1));
        out("TA:%s ", addr_at(ctx, r, ADDR2));
        break;
    case CTRL_RTS:
        out("RA:%s ", addr_at(ctx, r, ADDR1));
        out("TA:%s ", addr_at(ctx, r, ADDR2));
        break;
    case CTRL_CF_END:
    case CTRL_END_ACK:
        out("RA:%s ", addr_at(ctx, r, ADDR1));
        out("BSSID:%s ", addr_at(ctx, r, ADDR2));
        break;
    case CTRL_BA:
    case CTRL_CTS:
    case CTRL_ACK:
        out("RA:%s ", addr_at(ctx, r, ADDR1));
        break;
    default:
        break;
    }
}

void data_header_print(print_context *ctx, uint16_t fc, const packet_reader *r)
{
    printer_out out{ctx, "data_header_print"};
    uint32_t subtype = FC_SUBTYPE(fc);
    if (subtype & (DATA_CF_ACK | DATA_CF_POLL | DATA_QOS)) {
        out("CF ");
        if ((subtype & (DATA_CF_ACK | DATA_CF_POLL)) == (DATA_CF_ACK | DATA_CF_POLL))
            out("Ack/Poll");
        else if (subtype & DATA_CF_ACK)
            out("Ack");
        else if (subtype & DATA_CF_POLL)
            out("Poll");
        if (subtype & DATA_QOS)
            out("+QoS");
        out(" ");
    }
    const char *a1 = "DA", *a2 = "SA", *a3 = "BSSID";
    switch (fc & (FC_TO_DS | FC_FROM_DS)) {
    case FC_FROM_DS: a1 = "DA"; a2 = "BSSID"; a3 = "SA"; break;
    case FC_TO_DS: a1 = "BSSID"; a2 = "SA"; a3 = "DA"; break;
    case FC_TO_DS | FC_FROM_DS: a1 = "RA"; a2 = "TA"; a3 = "DA"; break;
    default: break;
    }
    out("%s:%s ", a1, addr_at(ctx, r, ADDR1));
    out("%s:%s ", a2, addr_at(ctx, r, ADDR2));
    out("%s:%s ", a3, addr_at(ctx, r, ADDR3));
    if ((fc & (FC_TO_DS | FC_FROM_DS)) == (FC_TO_DS | FC_FROM_DS))
        out("SA:%s ", addr_at(ctx, r, ADDR4));
}

// Length of the mesh control at `mesh` (its flags byte below 4), else 0.
uint32_t mesh_header_length(print_context *ctx, const uint8_t *mesh)
{
    packet_reader r = reader_of(ctx, mesh, 1);
    uint8_t flags;
    if (!rd_u8_at(&r, 0, &flags) || flags >= 4)
        return 0;
    return 6 * (1 + (uint32_t)(flags & 0x3));
}

} // namespace

uint32_t extract_header_length(print_context *ctx, uint16_t fc)
{
    printer_out out{ctx, "extract_header_length"};
    switch (FC_TYPE(fc)) {
    case T_MGMT:
        return MGMT_HDRLEN;
    case T_CTRL: {
        uint32_t len = ctrl_header_length(FC_SUBTYPE(fc));
        if (len == 0)
            out("unknown 802.11 ctrl frame subtype (%d)", FC_SUBTYPE(fc));
        return len;
    }
    case T_DATA: {
        uint32_t len = (fc & (FC_TO_DS | FC_FROM_DS)) == (FC_TO_DS | FC_FROM_DS) ? 30 : 24;
        if (FC_SUBTYPE(fc) & DATA_QOS)
            len += 2;
        return len;
    }
    default:
        out("unknown 802.11 frame type (%d)", FC_TYPE(fc));
        return 0;
    }
}

void ieee_802_11_hdr_print(print_context *ctx, uint16_t fc, const uint8_t *bytes,
                           uint32_t hdrlen, uint32_t meshdrlen)
{
    printer_out out{ctx, "ieee_802_11_hdr_print"};
    packet_reader r = reader_of(ctx, bytes, hdrlen);
    if (ctx->verbose) {
        if (fc & FC_MORE_DATA)
            out("More Data ");
        if (fc & FC_MORE_FRAG)
            out("More Fragments ");
        if (fc & FC_POWER_MGMT)
            out("Pwr Mgmt ");
        if (fc & FC_RETRY)
            out("Retry ");
        if (fc & FC_ORDER)
            out("Strictly Ordered ");
        if (fc & FC_PROTECTED)
            out("Protected ");
        if (FC_TYPE(fc) != T_CTRL || FC_SUBTYPE(fc) != CTRL_PS_POLL)
            out("%dus ", le16_at(&r, 2));
    }
    if (meshdrlen != 0 && meshdrlen <= hdrlen) {
        packet_reader m = rd_sub(&r, hdrlen - meshdrlen, meshdrlen);
        uint8_t flags = 0, ttl = 0;
        uint32_t seq = 0;
        rd_u8_at(&m, 0, &flags);
        rd_u8_at(&m, 1, &ttl);
        rd_le32_at(&m, 2, &seq);
        int ae = flags & 0x3;
        out("MeshData (AE %d TTL %u seq %u", ae, ttl, seq);
        if (ae >= 1)
            out(" A4:%s", addr_at(ctx, &m, 6));
        if (ae >= 2)
            out(" A5:%s", addr_at(ctx, &m, 12));
        if (ae == 3)
            out(" A6:%s", addr_at(ctx, &m, 18));
        out(") ");
    }
    switch (FC_TYPE(fc)) {
    case T_MGMT: mgmt_header_print(ctx, &r); break;
    case T_CTRL: ctrl_header_print(ctx, fc, &r); break;
    case T_DATA: data_header_print(ctx, fc, &r); break;
    default: break;
    }
}

int ctrl_body_print(print_context *ctx, uint16_t fc, const uint8_t *bytes)
{
    printer_out out{ctx, "ctrl_body_print"};
    uint32_t subtype = FC_SUBTYPE(fc);
    out("%s", value_to_name(ctrl_subtype_names, "Unknown Ctrl Subtype", subtype));
    if (subtype == CTRL_CONTROL_WRAPPER)
        return 1;
    uint32_t need = ctrl_header_length(subtype);
    packet_reader r = reader_of(ctx, bytes, need);
    if (need == 0 || !rd_has(&r, need))
        return 0;
    switch (subtype) {
    case CTRL_PS_POLL:
        out(" AID(%x)", le16_at(&r, 2));
        break;
    case CTRL_BAR:
        if (!ctx->print_link_header) {
            out(" RA:%s ", addr_at(ctx, &r, ADDR1));
            out("TA:%s ", addr_at(ctx, &r, ADDR2));
            out("CTL(%x) SEQ(%u) ", le16_at(&r, 16), le16_at(&r, 18));
        }
        break;
    case CTRL_RTS:
        if (!ctx->print_link_header)
            out(" TA:%s ", addr_at(ctx, &r, ADDR2));
        break;
    default: // BA, CTS, ACK, CF-End, CF-End+CF-Ack
        if (!ctx->print_link_header)
            out(" RA:%s ", addr_at(ctx, &r, ADDR1));
        break;
    }
    return 1;
}

int wep_print(print_context *ctx, const uint8_t *bytes)
{
    printer_out out{ctx, "wep_print"};
    packet_reader r = reader_of(ctx, bytes, 4);
    uint32_t iv;
    if (!rd_le32_at(&r, 0, &iv))
        return 0;
    out(" IV:%3x Pad %x KeyID %x", iv & 0xffffff, (iv >> 24) & 0x3f, iv >> 30);
    return 1;
}

uint32_t ieee802_11_print(print_context *ctx, const uint8_t *bytes, uint32_t length,
                          uint32_t caplen, int pad, uint32_t fcslen)
{
    printer_out out{ctx, "ieee802_11_print"};
    uint32_t orig_caplen = caplen;
    if (length < fcslen) {
        out("%s", TRUNC);
        return caplen;
    }
    length -= fcslen;
    if (caplen > length) {
        // The captured bytes run into the FCS: nothing after this printer
        // may see it (pretty_print_packet restores snapend for the dump).
        if (ctx_captured(ctx, bytes) > length)
            ctx->snapend = bytes + length;
        caplen = length;
    }
    if (caplen < 2) {
        out("%s", TRUNC);
        return orig_caplen;
    }
    packet_reader r = reader_of(ctx, bytes, caplen);
    uint16_t fc = 0;
    if (!rd_le16_at(&r, 0, &fc)) {
        out("%s", TRUNC);
        return orig_caplen;
    }
    uint32_t hdrlen = extract_header_length(ctx, fc);
    if (hdrlen == 0)
        return 0;
    if (pad)
        hdrlen = (hdrlen + 3) & ~3u;
    uint32_t meshdrlen = 0;
    if (ctx->mesh_header && FC_TYPE(fc) == T_DATA && (FC_SUBTYPE(fc) & DATA_QOS)) {
        // The flags byte past the end of a short capture counts as no mesh
        // control; one past the frame's length too.
        if (hdrlen < caplen)
            meshdrlen = mesh_header_length(ctx, bytes + hdrlen);
        hdrlen += meshdrlen;
    }
    if (caplen < hdrlen) {
        out("%s", TRUNC);
        return hdrlen;
    }
    if (ctx->print_link_header)
        ieee_802_11_hdr_print(ctx, fc, bytes, hdrlen, meshdrlen);

    const uint8_t *body = bytes + hdrlen;
    length = length >= hdrlen ? length - hdrlen : 0;
    caplen -= hdrlen;

    switch (FC_TYPE(fc)) {
    case T_MGMT: {
        const uint8_t *src = nullptr;
        rd_bytes_at(&r, ADDR2, 6, &src);
        if (!mgmt_body_print(ctx, fc, src, body, length))
            out("%s", TRUNC);
        return hdrlen;
    }
    case T_CTRL:
        if (!ctrl_body_print(ctx, fc, bytes))
            out("%s", TRUNC);
        return hdrlen;
    default:
        break;
    }

    if (FC_SUBTYPE(fc) & DATA_NODATA)
        return hdrlen;
    if (fc & FC_PROTECTED) {
        out("Data");
        if (!wep_print(ctx, body))
            out("%s", TRUNC);
        return hdrlen;
    }
    size_t src_off = ADDR2, dst_off = ADDR1;
    switch (fc & (FC_TO_DS | FC_FROM_DS)) {
    case FC_FROM_DS: src_off = ADDR3; dst_off = ADDR1; break;
    case FC_TO_DS: src_off = ADDR2; dst_off = ADDR3; break;
    case FC_TO_DS | FC_FROM_DS: src_off = ADDR4; dst_off = ADDR3; break;
    default: break;
    }
    link_address_info src{etheraddr_string, nullptr}, dst{etheraddr_string, nullptr};
    rd_bytes_at(&r, src_off, 6, &src.address);
    rd_bytes_at(&r, dst_off, 6, &dst.address);
    llc_print_fn llc = find_llc_printer();
    if (llc != nullptr) {
        int rc = llc(ctx, body, length, caplen, &src, &dst);
        if (rc >= 0)
            return hdrlen + (uint32_t)rc;
        if (!ctx->suppress_default_print)
            ctx->default_print_hook(ctx, body, caplen);
        return hdrlen + (uint32_t)(-rc);
    }
    if (!ctx->suppress_default_print)
        ctx->default_print_hook(ctx, body, caplen);
    return hdrlen;
}

uint32_t ieee802_11_if_print(print_context *ctx, const vesk_packet_header *h,
                             const uint8_t *bytes)
{
    return ieee802_11_print(ctx, bytes, h->wire_length, h->captured_length, 0, 0);
}
