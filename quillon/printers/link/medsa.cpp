// The Marvell EDSA switch tag and the frame behind it.
#include "printers/link/medsa.h"
#include "engine/names.h"
#include "engine/reader.h"
#include "printers/core/ether.h"
#include "printers/link/mpls.h"

namespace {

const value_name medsa_tag_names[] = {
    {0, "To_CPU"}, {1, "From_CPU"}, {3, "Forward"}, {0, nullptr},
};

const value_name medsa_code_names[] = {
    {0, "BDPU"}, {2, "IGMP/MLD"}, {4, "APR_Mirror"}, {0, nullptr},
};

const unsigned MEDSA_TAG_LEN = 8;

// The tag's fields.
struct medsa_tag {
    unsigned type;       // 0 To_CPU, 1 From_CPU, 2, 3 Forward
    bool src_tagged;     // the frame was tagged at its source
    unsigned src_dev;    // source device
    unsigned src_port;   // source port (or trunk)
    bool trunk;          // the port is a trunk
    bool cfi;            // canonical format indicator
    unsigned priority;   // priority
    unsigned code;       // To_CPU reason code
    unsigned vid;        // VLAN id
    uint16_t ethertype;  // of the frame behind the tag
};

medsa_tag parse(const uint8_t b[MEDSA_TAG_LEN])
{
    medsa_tag t;
    t.type = b[2] >> 6;
    t.src_tagged = (b[2] & 0x20) != 0;
    t.src_dev = b[2] & 0x1f;
    t.src_port = b[3] >> 3;
    t.trunk = (b[3] & 0x04) != 0;
    t.cfi = (b[3] & 0x01) != 0;
    t.priority = b[4] >> 5;
    t.code = (unsigned)(b[3] & 0x06) | ((unsigned)(b[4] >> 4) & 0x01);
    t.vid = (unsigned)(b[4] & 0x0f) << 8 | b[5];
    t.ethertype = (uint16_t)(b[6] << 8 | b[7]);
    return t;
}

void medsa_print_full(print_context *ctx, const medsa_tag &t, const uint8_t *bytes,
                      uint32_t caplen)
{
    printer_out out{ctx, "medsa_print_full"};
    out("%s", value_to_name(medsa_tag_names, "Unknown (%u)", t.type));
    switch (t.type) {
    case 0: // To_CPU
    case 1: // From_CPU
        out(", %stagged", t.src_tagged ? "" : "un");
        out(", dev.port:vlan %d.%d:%d", (int)t.src_dev, (int)t.src_port, (int)t.vid);
        if (t.type == 0)
            out(", %s", value_to_name(medsa_code_names, "Unknown (%u)", t.code));
        if (t.cfi)
            out(", CFI");
        out(", pri %d: ", (int)t.priority);
        break;
    case 3: // Forward
        out(", %stagged", t.src_tagged ? "" : "un");
        out(t.trunk ? ", dev.trunk:vlan %d.%d:%d" : ", dev.port:vlan %d.%d:%d", (int)t.src_dev,
            (int)t.src_port, (int)t.vid);
        if (t.cfi)
            out(", CFI");
        out(", pri %d: ", (int)t.priority);
        break;
    default:
        ctx->default_print_hook(ctx, bytes, caplen);
        break;
    }
}

} // namespace

void medsa_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint32_t caplen,
                 const link_address_info *src, const link_address_info *dst)
{
    printer_out out{ctx, "medsa_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t b[MEDSA_TAG_LEN];
    // The tag must be both captured and inside the frame.
    if (length < MEDSA_TAG_LEN || caplen < MEDSA_TAG_LEN || !rd_copy_at(&r, 0, b, MEDSA_TAG_LEN)) {
        out("%s", "[|MEDSA]");
        return;
    }
    medsa_tag t = parse(b);
    if (!ctx->print_link_header)
        out("MEDSA %d.%d:%d: ", (int)t.src_dev, (int)t.src_port, (int)t.vid);
    else
        medsa_print_full(ctx, t, bytes, caplen);

    const uint8_t *payload = bytes + MEDSA_TAG_LEN;
    length -= MEDSA_TAG_LEN;
    caplen -= MEDSA_TAG_LEN;
    if (t.ethertype <= 1500) {
        llc_print_fn llc = find_llc_printer();
        int rc = llc != nullptr ? llc(ctx, payload, length, caplen, src, dst) : -1;
        if (rc < 0 && !ctx->suppress_default_print)
            ctx->default_print_hook(ctx, payload, caplen);
        return;
    }
    const char *name = value_to_name(ethertype_names, "Unknown", t.ethertype);
    if (ctx->print_link_header)
        out("ethertype %s (0x%04x) ", name, t.ethertype);
    if (ethertype_print(ctx, t.ethertype, payload, length, caplen, src, dst) == 0) {
        if (!ctx->print_link_header)
            out("ethertype %s (0x%04x) ", value_to_name(ethertype_names, "Unknown", t.ethertype),
                t.ethertype);
        if (!ctx->suppress_default_print)
            ctx->default_print_hook(ctx, payload, caplen);
    }
}

void medsa_ethertype_print(print_context *ctx, const ethertype_payload *p)
{
    medsa_print(ctx, p->bytes, p->length, p->caplen, p->src, p->dst);
}
