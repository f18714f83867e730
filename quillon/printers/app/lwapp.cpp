// LWAPP control and data channels.
#include "printers/app/lwapp.h"

#include "engine/addrtoname.h"
#include "engine/reader.h"

namespace {

const uint16_t LWAPP_CONTROL_PORT = 12223;
const char TRUNC[] = "\n\t\t packet exceeded snapshot";

struct transport_header {
    uint8_t version;    // top 2 bits of byte 0
    uint8_t radio_id;   // bits 3-5
    uint8_t flags;      // C 0x04, F 0x02, L 0x01
    uint8_t frag_id;
    uint16_t length;    // bytes after the 6-byte header
};

bool read_transport_header(const packet_reader *r, size_t off, transport_header *h)
{
    uint8_t b0;
    if (!rd_has_at(r, off, 6) || !rd_u8_at(r, off, &b0) || !rd_u8_at(r, off + 1, &h->frag_id) ||
        !rd_be16_at(r, off + 2, &h->length))
        return false;
    h->version = (uint8_t)(b0 >> 6);
    h->radio_id = (uint8_t)((b0 >> 3) & 0x07);
    h->flags = (uint8_t)(b0 & 0x07);
    return true;
}

const char *frame_kind(const transport_header &h) { return (h.flags & 0x04) ? "Control" : "Data"; }

} // namespace

const value_name lwapp_header_bits[] = {
    {0x01, "Last Fragment Bit"}, {0x02, "Fragment Bit"}, {0x04, "Control Bit"}, {0, nullptr},
};

const value_name lwapp_msg_type_names[] = {
    {1, "Discovery req"},           {2, "Discovery resp"},         {3, "Join req"},
    {4, "Join resp"},               {5, "Join ack"},               {6, "Join confirm"},
    {10, "Configure req"},          {11, "Configure resp"},        {12, "Update req"},
    {13, "Update resp"},            {14, "WTP event req"},         {15, "WTP event resp"},
    {16, "Change state event req"}, {17, "Change state event resp"}, {22, "Echo req"},
    {23, "Echo resp"},              {24, "Image data req"},        {25, "Image data resp"},
    {26, "Channel status req"},     {27, "Channel status resp"},   {30, "Key update req"},
    {31, "Key update resp"},        {32, "Primary discovery req"}, {33, "Primary discovery resp"},
    {34, "Data transfer req"},      {35, "Data transfer resp"},    {36, "Clear config ind"},
    {37, "Wlan config req"},        {38, "Wlan config resp"},      {39, "Mobile config req"},
    {40, "Mobile config resp"},     {0, nullptr},
};

void lwapp_control_print(print_context *ctx, const uint8_t *bp, uint32_t length, int has_ap_identity)
{
    printer_out out{ctx, "lwapp_control_print"};
    // Nothing past the UDP payload is read, whatever the header says.
    packet_reader r = reader_of(ctx, bp, length);
    size_t header_at = has_ap_identity ? 6 : 0;
    transport_header h;
    if (!read_transport_header(&r, header_at, &h)) {
        out("%s", TRUNC);
        return;
    }
    if (h.version != 0) {
        out("LWAPP version %u packet not supported", h.version);
        return;
    }
    if (ctx->verbose < 1) {
        out("LWAPPv%u, %s frame, Flags [%s], length %u", h.version, frame_kind(h),
            bits_to_names(lwapp_header_bits, "none", h.flags), length);
        return;
    }
    out("LWAPPv%u, %s frame, Radio-id %u, Flags [%s], Frag-id %u, length %u", h.version, frame_kind(h),
        h.radio_id, bits_to_names(lwapp_header_bits, "none", h.flags), h.frag_id, h.length);
    if (has_ap_identity) {
        const uint8_t *mac = nullptr;
        if (rd_bytes_at(&r, 0, 6, &mac)) // inside the header test above
            out("\n\tAP identity: %s", etheraddr_string(ctx, mac));
    }
    size_t at = header_at + 6;
    int32_t left = h.length;
    while (left > 0) {
        uint8_t type, seq;
        uint16_t msg_len;
        uint32_t session;
        if (!rd_u8_at(&r, at, &type) || !rd_u8_at(&r, at + 1, &seq) || !rd_be16_at(&r, at + 2, &msg_len) ||
            !rd_be32_at(&r, at + 4, &session)) {
            out("%s", TRUNC);
            return;
        }
        out("\n\t  Msg type: %s (%u), Seqnum: %u, Msg len: %d, Session: 0x%08x",
            value_to_name(lwapp_msg_type_names, "Unknown", type), type, seq, msg_len, session);
        if (!rd_has_at(&r, at + 8, msg_len)) {
            out("%s", TRUNC);
            return;
        }
        at += 8 + (size_t)msg_len;
        left -= 8 + (int32_t)msg_len;
    }
}

void lwapp_data_print(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "lwapp_data_print"};
    packet_reader r = reader_of(ctx, bp, length);
    transport_header h;
    if (!read_transport_header(&r, 0, &h)) {
        out("%s", TRUNC);
        return;
    }
    if (h.version != 0) {
        out("LWAPP version %u packet not supported", h.version);
        return;
    }
    if (ctx->verbose < 1) {
        out("LWAPPv%u, %s frame, Flags [%s], length %u", h.version, frame_kind(h),
            bits_to_names(lwapp_header_bits, "none", h.flags), length);
        return;
    }
    out("LWAPPv%u, %s frame, Radio-id  %u, Flags [%s], Frag-id  %u, length %u", h.version, frame_kind(h),
        h.radio_id, bits_to_names(lwapp_header_bits, "none", h.flags), h.frag_id, h.length);
    // The length field counts the bytes after the header: all of them are
    // dumped, but never past the UDP payload.
    uint32_t dump = h.length;
    if (dump > length - 6)
        dump = length - 6;
    print_unknown_data(ctx, ctx_advance(ctx, r.cur, 6), "\n\t", (int)dump);
}

void lwapp_control_udp_print(print_context *ctx, const port_payload *p)
{
    lwapp_control_print(ctx, p->bytes, p->length, p->dport == LWAPP_CONTROL_PORT);
}

void lwapp_data_udp_print(print_context *ctx, const port_payload *p) { lwapp_data_print(ctx, p->bytes, p->length); }
