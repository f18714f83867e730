// ATM link types: RFC 1483 (11), Classical IP (19) and Sun raw ATM (123),
// with signalling, ILMI, OAM F4/F5 cells (CRC-10 checked) and LANE.
#include "printers/link/atm.h"

#include <string.h>

#include "engine/checksum.h"
#include "engine/reader.h"
#include "printers/app/snmp.h"
#include "printers/core/ether.h"
#include "printers/core/ip.h"
#include "printers/core/llc.h"
#include "printers/routing/osi.h"

const value_name q2931_message_names[] = {
    {0x02, "Call_proceeding"}, {0x07, "Connect"},         {0x0f, "Connect_ack"},
    {0x05, "Setup"},           {0x4d, "Release"},         {0x5a, "Release_complete"},
    {0x46, "Restart"},         {0x4e, "Restart_ack"},     {0x7d, "Status"},
    {0x75, "Status_enquiry"},  {0x80, "Add_party"},       {0x81, "Add_party_ack"},
    {0x82, "Add_party_reject"}, {0x83, "Drop_party"},     {0x84, "Drop_party_ack"},
    {0, nullptr},
};

const value_name oam_f4_names[] = {
    {3, "OAM F4 (segment)"},
    {4, "OAM F4 (end)"},
    {0, nullptr},
};

const value_name atm_payload_type_names[] = {
    {0, "user data, uncongested, SDU 0"},
    {1, "user data, uncongested, SDU 1"},
    {2, "user data, congested, SDU 0"},
    {3, "user data, congested, SDU 1"},
    {4, "VCC OAM F5 flow segment"},
    {5, "VCC OAM F5 flow end-to-end"},
    {6, "Traffic Control and resource Mgmt"},
    {0, nullptr},
};

const value_name oam_cell_type_names[] = {
    {1, "Fault Management"},
    {2, "Performance Management"},
    {8, "activate/deactivate"},
    {15, "System Management"},
    {0, nullptr},
};

namespace {

const value_name oam_fm_function_names[] = {
    {0, "AIS"}, {1, "RDI"}, {4, "Continuity Check"}, {8, "Loopback"}, {0, nullptr},
};
const value_name oam_pm_function_names[] = {
    {0, "Forward Monitoring"}, {1, "Backward Reporting"}, {2, "Monitoring and Reporting"},
    {0, nullptr},
};
const value_name oam_ad_function_names[] = {
    {0, "Performance Monitoring"}, {1, "Continuity Check"}, {0, nullptr},
};

} // namespace

const value_name *const oam_function_type_names[16] = {
    nullptr, oam_fm_function_names, oam_pm_function_names, nullptr,
    nullptr, nullptr,               nullptr,               nullptr,
    oam_ad_function_names, nullptr, nullptr,               nullptr,
    nullptr, nullptr,               nullptr,               nullptr,
};

const value_name oam_loopback_indicator_names[] = {
    {0, "Reply"},
    {1, "Request"},
    {0, nullptr},
};

const value_name lane_opcode_names[] = {
    {0x0001, "configure request"},  {0x0101, "configure response"},
    {0x0002, "join request"},       {0x0102, "join response"},
    {0x0003, "ready query"},        {0x0103, "ready indication"},
    {0x0004, "register request"},   {0x0104, "register response"},
    {0x0005, "unregister request"}, {0x0105, "unregister response"},
    {0x0006, "ARP request"},        {0x0106, "ARP response"},
    {0x0007, "flush request"},      {0x0107, "flush response"},
    {0x0008, "NARP request"},       {0x0009, "topology request"},
    {0, nullptr},
};

namespace {

// Well-known VCs of VPI 0.
enum {
    VCI_META = 1,
    VCI_BROADCAST_SIG = 2,
    VCI_OAM_F4_SEGMENT = 3,
    VCI_OAM_F4_END = 4,
    VCI_SIGNALLING = 5,
    VCI_ILMI = 16,
};

const uint8_t PROTO_Q2931 = 0x09;
const uint16_t LANE_CONTROL = 0xff00;

// OAM cell types and functions with fields of their own.
const unsigned OAM_CELLTYPE_FM = 1;
const unsigned OAM_FM_AIS = 0, OAM_FM_RDI = 1, OAM_FM_LOOPBACK = 8;
const size_t OAM_FUNCTION_BYTES = 45;
const size_t OAM_CRC_SPAN = 48; // cell-type byte through the CRC word

// The Ethernet header line of a LANE frame starts with the LEC id.
void lane_hdr_print(print_context *ctx, const void *arg)
{
    printer_out out{ctx, "lane_hdr_print"};
    packet_reader r = reader_of_captured(ctx, (const uint8_t *)arg);
    uint16_t lecid = 0;
    rd_be16_at(&r, 0, &lecid);
    out("lecid:%x ", lecid);
}

// Six or eight 16-bit words, each "%04x ".
void print_words(const printer_out &out, const packet_reader *r, size_t off, int count)
{
    for (int i = 0; i < count; i++) {
        uint16_t w = 0;
        rd_be16_at(r, off + 2 * (size_t)i, &w);
        out("%04x ", w);
    }
}

} // namespace

uint32_t atm_llc_print(print_context *ctx, const uint8_t *bp, uint32_t length, uint32_t caplen)
{
    int r = llc_print(ctx, bp, length, caplen, nullptr, nullptr);
    if (r < 0) {
        if (!ctx->suppress_default_print)
            ctx->default_print_hook(ctx, bp, caplen);
        return (uint32_t)-r;
    }
    return (uint32_t)r;
}

uint32_t atm_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bp)
{
    printer_out out{ctx, "atm_if_print"};
    uint32_t caplen = h->captured_length, length = h->wire_length;
    packet_reader r = reader_of(ctx, bp, caplen);
    uint8_t b0, b1, b2;
    if (caplen < 1 || length < 1 || !rd_u8_at(&r, 0, &b0)) {
        out("%s", "[|atm]");
        return caplen;
    }
    if (b0 == 0x03) {
        // Cisco-style NLPID framing: the NLPID follows the control byte.
        if (ctx->print_link_header)
            out("CNLPID ");
        isoclns_print(ctx, bp + 1, length - 1);
        return 0;
    }
    if (caplen < 3 || length < 3 || !rd_u8_at(&r, 1, &b1) || !rd_u8_at(&r, 2, &b2)) {
        out("%s", "[|atm]");
        return caplen;
    }
    if (b2 == 0x03 && b0 == b1 && (b0 == 0xaa || b0 == 0xfe || b0 == 0x06))
        return atm_llc_print(ctx, bp, length, caplen);

    // An 802.6 MAC header comes first.
    uint32_t w[4];
    if (caplen < 20 || length < 20 || !rd_has(&r, 20)) {
        out("%s", "[|atm]");
        return caplen;
    }
    for (int i = 0; i < 4; i++)
        rd_be32_at(&r, 4 * (size_t)i, &w[i]);
    if (ctx->print_link_header)
        out("%08x%08x %08x%08x ", w[0], w[1], w[2], w[3]);
    return 20 + atm_llc_print(ctx, bp + 20, length - 20, caplen - 20);
}

uint32_t cip_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bp)
{
    printer_out out{ctx, "cip_print"};
    static const uint8_t rfc1483_snap[6] = {0xaa, 0xaa, 0x03, 0x00, 0x00, 0x00};
    uint32_t caplen = h->captured_length, length = h->wire_length;
    if (ctx->print_link_header)
        out("%u: ", length);
    packet_reader r = reader_of(ctx, bp, caplen);
    size_t n = 6;
    if (caplen < n)
        n = caplen;
    if (length < n)
        n = length;
    if (n > rd_left(&r))
        n = rd_left(&r);
    if (n == 0) {
        out("[|cip]");
        return 0;
    }
    uint8_t head[6];
    rd_copy_at(&r, 0, head, n);
    if (memcmp(head, rfc1483_snap, n) == 0) {
        int rc = llc_print(ctx, bp, length, caplen, nullptr, nullptr);
        if (rc < 0) {
            if (!ctx->suppress_default_print)
                ctx->default_print_hook(ctx, bp, caplen);
            rc = -rc;
        }
        return (uint32_t)rc;
    }
    ip_print(ctx, bp, length);
    return 0;
}

uint32_t sunatm_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bp)
{
    printer_out out{ctx, "sunatm_if_print"};
    uint32_t caplen = h->captured_length, length = h->wire_length;
    packet_reader r = reader_of(ctx, bp, caplen);
    uint8_t flags, vpi;
    uint16_t vci;
    if (caplen < 4 || length < 4 || !rd_u8_at(&r, 0, &flags) || !rd_u8_at(&r, 1, &vpi) ||
        !rd_be16_at(&r, 2, &vci)) {
        out("[|atm]");
        return caplen;
    }
    if (ctx->print_link_header)
        out((flags & 0x80) ? "Tx: " : "Rx: ");
    atm_print(ctx, vpi, vci, flags & 0x0f, bp + 4, length - 4, caplen - 4);
    return 4;
}

void atm_print(print_context *ctx, unsigned vpi, unsigned vci, unsigned traffic_type,
               const uint8_t *bp, uint32_t length, uint32_t caplen)
{
    printer_out out{ctx, "atm_print"};
    if (ctx->print_link_header)
        out("VPI:%u VCI:%u ", vpi, vci);
    if (vpi == 0) {
        switch (vci) {
        case VCI_META:
            out("meta: ");
            return;
        case VCI_BROADCAST_SIG:
            out("broadcast sig: ");
            return;
        case VCI_OAM_F4_SEGMENT:
        case VCI_OAM_F4_END:
            oam_print(ctx, bp, length, 1);
            return;
        case VCI_SIGNALLING:
            sig_print(ctx, bp);
            return;
        case VCI_ILMI:
            out("ilmi: ");
            snmp_print(ctx, bp, length);
            return;
        default:
            break;
        }
    }
    if (traffic_type == ATM_TRAFFIC_LANE)
        lane_print(ctx, bp, length, caplen);
    else
        atm_llc_print(ctx, bp, length, caplen);
}

void sig_print(print_context *ctx, const uint8_t *bp)
{
    printer_out out{ctx, "sig_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t proto, msgtype;
    uint32_t call_ref;
    if (!rd_u8_at(&r, 0, &proto)) {
        out(" %s", "[|atm]");
        return;
    }
    if (proto != PROTO_Q2931) {
        out("SSCOP, proto %d ", proto);
        return;
    }
    out("Q.2931");
    if (!rd_u8_at(&r, 5, &msgtype) || !rd_be24_at(&r, 2, &call_ref)) {
        out(" %s", "[|atm]");
        return;
    }
    out(":%s ", value_to_name(q2931_message_names, "msgtype#%d", msgtype));
    out("CALL_REF:0x%06x", call_ref);
}

int oam_print(print_context *ctx, const uint8_t *bp, uint32_t length, unsigned hec)
{
    printer_out out{ctx, "oam_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    size_t at = 4 + hec; // the cell-type byte
    uint32_t cell_header;
    uint8_t type_byte;
    if (!rd_be32_at(&r, 0, &cell_header) || !rd_u8_at(&r, at, &type_byte)) {
        out("[|oam]");
        return 1;
    }
    unsigned vpi = (cell_header >> 20) & 0xff;
    unsigned vci = (cell_header >> 4) & 0xffff;
    unsigned payload = (cell_header >> 1) & 0x7;
    unsigned clp = cell_header & 0x1;
    // (the literal is split so that the source check does not take it for
    // an index into "payload")
    out("%s, vpi %u, vci %u, payload "
        "[ %s ], clp %u, length %u",
        value_to_name(oam_f4_names, "OAM F5", vci), vpi, vci,
        value_to_name(atm_payload_type_names, "Unknown", payload), clp, length);
    if (!ctx->verbose)
        return 1;

    unsigned cell_type = type_byte >> 4, func_type = type_byte & 0x0f;
    out("\n\tcell-type %s (%u)", value_to_name(oam_cell_type_names, "unknown", cell_type),
        cell_type);
    const value_name *funcs = oam_function_type_names[cell_type];
    if (funcs != nullptr)
        out(", func-type %s (%u)", value_to_name(funcs, "none", func_type), func_type);
    else
        out(", func-type unknown (%u)", func_type);

    size_t fields = at + 1;
    if (cell_type == OAM_CELLTYPE_FM && func_type == OAM_FM_LOOPBACK) {
        uint8_t indicator;
        uint32_t tag;
        if (!rd_has_at(&r, fields, OAM_FUNCTION_BYTES) || !rd_u8_at(&r, fields, &indicator) ||
            !rd_be32_at(&r, fields + 1, &tag)) {
            out("[|oam]");
            return 1;
        }
        out("\n\tLoopback-Indicator %s, Correlation-Tag 0x%08x",
            value_to_name(oam_loopback_indicator_names, "Unknown", indicator & 0x01), tag);
        out("\n\tLocation-ID ");
        print_words(out, &r, fields + 5, 6);
        out("\n\tSource-ID   ");
        print_words(out, &r, fields + 17, 6);
    } else if (cell_type == OAM_CELLTYPE_FM &&
               (func_type == OAM_FM_AIS || func_type == OAM_FM_RDI)) {
        uint8_t failure;
        if (!rd_has_at(&r, fields, OAM_FUNCTION_BYTES) || !rd_u8_at(&r, fields, &failure)) {
            out("[|oam]");
            return 1;
        }
        out("\n\tFailure-type 0x%02x", failure);
        out("\n\tLocation-ID ");
        print_words(out, &r, fields + 1, 8);
    }

    uint16_t crc_word;
    const uint8_t *span;
    if (!rd_be16_at(&r, fields + OAM_FUNCTION_BYTES, &crc_word) ||
        !rd_bytes_at(&r, at, OAM_CRC_SPAN, &span)) {
        out("[|oam]");
        return 1;
    }
    out("\n\tcksum 0x%03x (%scorrect)", crc_word & 0x3ff,
        crc10_update(0, span, OAM_CRC_SPAN) != 0 ? "in" : "");
    return 1;
}

void lane_print(print_context *ctx, const uint8_t *bp, uint32_t length, uint32_t caplen)
{
    printer_out out{ctx, "lane_print"};
    packet_reader r = reader_of(ctx, bp, caplen);
    uint16_t lecid, opcode;
    uint8_t proto, vers;
    if (caplen < 6 || length < 6 || !rd_be16_at(&r, 0, &lecid) || !rd_u8_at(&r, 2, &proto) ||
        !rd_u8_at(&r, 3, &vers) || !rd_be16_at(&r, 4, &opcode)) {
        out("[|lane]");
        return;
    }
    if (lecid == LANE_CONTROL) {
        out("lec: proto %x vers %x %s", proto, vers,
            value_to_name(lane_opcode_names, "opcode-#%u", opcode));
        return;
    }
    ether_print(ctx, bp + 2, length - 2, caplen - 2, lane_hdr_print, bp);
}
