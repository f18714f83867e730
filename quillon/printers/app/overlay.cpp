// Overlay encapsulations that carry a whole inner frame or packet: VXLAN,
// VXLAN-GPE, Geneve, the network service header (NSH) and OTV.
#include "printers/app/overlay.h"

#include "engine/nesting.h"
#include "engine/reader.h"
#include "printers/core/ether.h"
#include "printers/core/ip.h"
#include "printers/core/ip6.h"
#include "printers/link/mpls.h"

const value_name vxlan_gpe_flag_values[] = {{0x08, "I"}, {0x04, "P"}, {0x01, "O"}, {0, nullptr}};
const value_name geneve_flag_values[] = {
    {0x80, "O"},  {0x40, "C"},  {0x20, "R1"}, {0x10, "R2"}, {0x08, "R3"},
    {0x04, "R4"}, {0x02, "R5"}, {0x01, "R6"}, {0, nullptr},
};
const value_name nsh_flag_values[] = {{0x20, "O"}, {0x10, "C"}, {0, nullptr}};

namespace {

#define OVERLAY_HDRLEN 8
#define VXLAN_I_FLAG 0x08
#define ETHERTYPE_TEB 0x6558

// The inner Ethernet frame of an overlay.
void inner_ether(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    ether_print(ctx, bytes, length, (uint32_t)ctx_captured(ctx, bytes), nullptr, nullptr);
}

} // namespace

const char *geneve_option_class_name(uint16_t cls)
{
    if (cls <= 0xff)
        return "Standard";
    switch (cls) {
    case 0x0100: return "Linux";
    case 0x0101: return "Open vSwitch";
    case 0x0102: return "Open Virtual Networking (OVN)";
    case 0x0103: return "In-band Network Telemetry (INT)";
    case 0x0104: return "VMware";
    default: return cls < 0xfff0 ? "Unknown" : "Experimental";
    }
}

void vxlan_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "vxlan_print"};
    // Overlays can hold overlays through Ethernet without an IP header
    // between them.
    nesting_guard depth;
    if (!depth.ok()) {
        out("%s", nesting_marker);
        return;
    }
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t flags;
    uint32_t vni;
    if (length < OVERLAY_HDRLEN || !rd_has(&r, OVERLAY_HDRLEN)) {
        out("%s", " [|VXLAN]");
        return;
    }
    rd_u8_at(&r, 0, &flags);
    rd_be24_at(&r, 4, &vni);
    out("VXLAN, ");
    out("flags [%s] (0x%02x), ", (flags & VXLAN_I_FLAG) ? "I" : ".", flags);
    out("vni %u\n", vni);
    inner_ether(ctx, bytes + OVERLAY_HDRLEN, length - OVERLAY_HDRLEN);
}

void vxlan_gpe_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "vxlan_gpe_print"};
    nesting_guard depth;
    if (!depth.ok()) {
        out("%s", nesting_marker);
        return;
    }
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t flags, next;
    uint32_t vni;
    if (length < OVERLAY_HDRLEN || !rd_has(&r, OVERLAY_HDRLEN)) {
        out("%s", " [|VXLAN-GPE]");
        return;
    }
    rd_u8_at(&r, 0, &flags);
    rd_u8_at(&r, 3, &next);
    rd_be24_at(&r, 4, &vni);
    out("VXLAN-GPE, ");
    out("flags [%s], ", bits_to_names_nosep(vxlan_gpe_flag_values, "none", flags));
    out("vni %u", vni);
    out(ctx->verbose ? "\n    " : ": ");
    const uint8_t *inner = bytes + OVERLAY_HDRLEN;
    uint32_t len = length - OVERLAY_HDRLEN;
    switch (next) {
    case 0x1: ip_print(ctx, inner, len); break;
    case 0x2: ip6_print(ctx, inner, len); break;
    case 0x3: inner_ether(ctx, inner, len); break;
    case 0x4: nsh_print(ctx, inner, len); break;
    case 0x5: mpls_print(ctx, inner, len); break;
    default: out("ERROR: unknown-next-protocol"); break;
    }
}

void geneve_opts_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "geneve_opts_print"};
    packet_reader r = reader_of(ctx, bytes, length);
    const char *sep = "";
    while (length > 0) {
        uint16_t cls = 0;
        uint8_t type = 0, lenbyte = 0;
        rd_be16_at(&r, 0, &cls);
        rd_u8_at(&r, 2, &type);
        rd_u8_at(&r, 3, &lenbyte);
        uint32_t optlen = ((uint32_t)(lenbyte & 0x1f) + 1) * 4;
        out("%s", sep);
        sep = ", ";
        out("class %s (0x%x) type 0x%x%s len %u", geneve_option_class_name(cls), cls, type,
            (type & 0x80) ? "(C)" : "", optlen);
        if (optlen > length) {
            out(" [bad length]");
            return;
        }
        if (ctx->verbose > 1 && optlen > 4) {
            out(" data");
            for (uint32_t off = 4; off < optlen; off += 4) {
                uint32_t w = 0;
                rd_be32_at(&r, off, &w);
                out(" %08x", w);
            }
        }
        rd_skip(&r, optlen);
        length -= optlen;
    }
}

void geneve_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "geneve_print"};
    nesting_guard depth;
    if (!depth.ok()) {
        out("%s", nesting_marker);
        return;
    }
    packet_reader r = reader_of_captured(ctx, bytes);
    out("Geneve");
    // The header must lie inside the datagram as well as the capture.
    if (length < OVERLAY_HDRLEN || !rd_has(&r, OVERLAY_HDRLEN)) {
        out(" [|geneve]");
        return;
    }
    uint8_t b0 = 0, flags = 0, reserved = 0;
    uint16_t proto = 0;
    uint32_t vni = 0;
    rd_u8_at(&r, 0, &b0);
    rd_u8_at(&r, 1, &flags);
    rd_be16_at(&r, 2, &proto);
    rd_be24_at(&r, 4, &vni);
    rd_u8_at(&r, 7, &reserved);
    unsigned version = b0 >> 6;
    if (version != 0) {
        out(" ERROR: unknown-version %u", version);
        return;
    }
    out(", Flags [%s]", bits_to_names_nosep(geneve_flag_values, "none", flags));
    out(", vni 0x%x", vni);
    if (reserved)
        out(", rsvd 0x%x", reserved);
    if (ctx->print_link_header)
        out(", proto %s (0x%04x)", value_to_name(ethertype_names, "unknown", proto), proto);
    length -= OVERLAY_HDRLEN;
    uint32_t optlen = (uint32_t)(b0 & 0x3f) * 4;
    if (length < optlen) {
        out(" truncated-geneve - %u bytes missing", optlen - length);
        return;
    }
    if (!rd_has_at(&r, OVERLAY_HDRLEN, optlen)) {
        out(" [|geneve]");
        return;
    }
    if (optlen > 0) {
        out(", options [");
        if (ctx->verbose)
            geneve_opts_print(ctx, bytes + OVERLAY_HDRLEN, optlen);
        else
            out("%u bytes", optlen);
        out("]");
    }
    out(ctx->verbose ? "\n\t" : ": ");
    const uint8_t *inner = bytes + OVERLAY_HDRLEN + optlen;
    uint32_t len = length - optlen;
    uint32_t caplen = (uint32_t)ctx_captured(ctx, inner);
    if (ethertype_print(ctx, proto, inner, len, caplen, nullptr, nullptr) != 0)
        return;
    if (proto == ETHERTYPE_TEB)
        ether_print(ctx, inner, len, caplen, nullptr, nullptr);
    else
        out("geneve-proto-0x%x", proto);
}

void nsh_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "nsh_print"};
    nesting_guard depth;
    if (!depth.ok()) {
        out("%s", nesting_marker);
        return;
    }
    packet_reader r = reader_of_captured(ctx, bytes);
    if (length < OVERLAY_HDRLEN || !rd_has(&r, OVERLAY_HDRLEN)) {
        out(" [|NSH]");
        return;
    }
    uint8_t b0 = 0, b1 = 0, md_type = 0, next = 0, index = 0;
    uint32_t path = 0;
    rd_u8_at(&r, 0, &b0);
    rd_u8_at(&r, 1, &b1);
    rd_u8_at(&r, 2, &md_type);
    rd_u8_at(&r, 3, &next);
    rd_be24_at(&r, 4, &path);
    rd_u8_at(&r, 7, &index);
    // The top two bits of byte 1 are the low bits of the TTL.
    unsigned hlen = b1 & 0x3f;
    out("NSH, ");
    if (ctx->verbose > 1)
        out("ver %d, ", b0 >> 6);
    out("flags [%s], ", bits_to_names_nosep(nsh_flag_values, "none", b0));
    if (ctx->verbose > 2) {
        out("length %d, ", hlen);
        out("md type 0x%x, ", md_type);
    }
    if (ctx->verbose > 1)
        out("next-protocol 0x%x, ", next);
    out("service-path-id 0x%06x, ", path);
    out("service-index 0x%x", index);
    uint32_t hbytes = hlen * 4;
    if (hbytes > length || !rd_has(&r, hbytes) || hlen < 2) {
        out(" [|NSH]");
        return;
    }
    if (ctx->verbose > 2) {
        uint32_t words = hlen - 2;
        size_t off = OVERLAY_HDRLEN;
        if (md_type == 0x1) {
            for (uint32_t n = 0; n < words; n++) {
                uint32_t w = 0;
                rd_be32_at(&r, off + 4 * (size_t)n, &w);
                out("\n        Context[%02d]: 0x%08x", (int)n, w);
            }
        } else if (md_type == 0x2) {
            uint32_t used = 0;
            while (used < words) {
                uint16_t cls = 0;
                uint8_t type = 0, tlen = 0;
                rd_be16_at(&r, off, &cls);
                rd_u8_at(&r, off + 2, &type);
                rd_u8_at(&r, off + 3, &tlen);
                out("\n        TLV Class %d, Type %d, Len %d", cls, type, tlen);
                used += 1 + (uint32_t)tlen;
                off += 4;
                if (used > words) {
                    out(" ERROR: invalid-tlv-length");
                    return;
                }
                for (uint32_t n = 0; n < tlen; n++) {
                    uint32_t w = 0;
                    rd_be32_at(&r, off, &w);
                    out("\n            Value[%02d]: 0x%08x", (int)n, w);
                    off += 4;
                }
            }
        } else {
            out("ERROR: unknown-next-protocol");
            return;
        }
    }
    out(ctx->verbose ? "\n    " : ": ");
    const uint8_t *inner = bytes + hbytes;
    uint32_t len = length - hbytes;
    switch (next) {
    case 0x1: ip_print(ctx, inner, len); break;
    case 0x2: ip6_print(ctx, inner, len); break;
    case 0x3: inner_ether(ctx, inner, len); break;
    default: out("ERROR: unknown-next-protocol"); break;
    }
}

void otv_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "otv_print"};
    nesting_guard depth;
    if (!depth.ok()) {
        out("%s", nesting_marker);
        return;
    }
    packet_reader r = reader_of_captured(ctx, bytes);
    out("OTV, ");
    uint8_t flags, reserved;
    uint32_t overlay, instance;
    if (length < OVERLAY_HDRLEN)
        goto trunc;
    if (!rd_u8_at(&r, 0, &flags))
        goto trunc;
    out("flags [%s] (0x%02x), ", (flags & VXLAN_I_FLAG) ? "I" : ".", flags);
    if (!rd_be24_at(&r, 1, &overlay))
        goto trunc;
    out("overlay %u, ", overlay);
    if (!rd_be24_at(&r, 4, &instance))
        goto trunc;
    out("instance %u\n", instance);
    if (!rd_u8_at(&r, 7, &reserved))
        goto trunc;
    inner_ether(ctx, bytes + OVERLAY_HDRLEN, length - OVERLAY_HDRLEN);
    return;
trunc:
    out(" [|OTV]");
}

void vxlan_udp_print(print_context *ctx, const port_payload *p) { vxlan_print(ctx, p->bytes, p->length); }
void vxlan_gpe_udp_print(print_context *ctx, const port_payload *p) { vxlan_gpe_print(ctx, p->bytes, p->length); }
void geneve_udp_print(print_context *ctx, const port_payload *p) { geneve_print(ctx, p->bytes, p->length); }
void otv_udp_print(print_context *ctx, const port_payload *p) { otv_print(ctx, p->bytes, p->length); }
void nsh_ethertype_print(print_context *ctx, const ethertype_payload *p) { nsh_print(ctx, p->bytes, p->length); }
