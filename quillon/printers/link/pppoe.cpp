// PPP over Ethernet: the 6-byte header, the discovery tags and the session
// payload.
#include "printers/link/pppoe.h"

#include <algorithm>

#include "engine/names.h"
#include "engine/reader.h"
#include "printers/link/ppp.h"

namespace {

const value_name pppoe_code_names[] = {
    {0x09, "PADI"}, {0x07, "PADO"}, {0x19, "PADR"}, {0x65, "PADS"},
    {0xa7, "PADT"}, {0x00, ""},     {0, nullptr},
};

const value_name pppoe_tag_names[] = {
    {0x0000, "EOL"},
    {0x0101, "Service-Name"},
    {0x0102, "AC-Name"},
    {0x0103, "Host-Uniq"},
    {0x0104, "AC-Cookie"},
    {0x0105, "Vendor-Specific"},
    {0x0110, "Relay-Session-ID"},
    {0x0120, "PPP-Max-Payload"},
    {0x0201, "Service-Name-Error"},
    {0x0202, "AC-System-Error"},
    {0x0203, "Generic-Error"},
    {0, nullptr},
};

const uint8_t PADI = 0x09;
const uint32_t PADI_MAX_PAYLOAD = 1484 - 6;
const unsigned MAX_TAG_TEXT = 79;

} // namespace

uint32_t pppoe_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "pppoe_print"};
    if (length < 6) {
        out("truncated-pppoe %u", length);
        return length;
    }
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t vt, code;
    uint16_t session, plen;
    if (!rd_u8_at(&r, 0, &vt) || !rd_u8_at(&r, 1, &code) || !rd_be16_at(&r, 2, &session) ||
        !rd_be16_at(&r, 4, &plen)) {
        out("[|pppoe]");
        return 6;
    }
    length -= 6;
    if ((vt >> 4) != 1)
        out(" [ver %d]", vt >> 4);
    if ((vt & 0x0f) != 1)
        out(" [type %d]", vt & 0x0f);
    out("PPPoE %s", value_to_name(pppoe_code_names, "PAD-%x", code));
    uint32_t payload_len = plen;
    if (code == PADI && payload_len > PADI_MAX_PAYLOAD)
        out(" [len %u!]", payload_len);
    if (payload_len > length) {
        out(" [len %u > %u!]", payload_len, length);
        payload_len = length;
    }
    if (session != 0)
        out(" [ses 0x%x]", session);
    const uint8_t *payload = bytes + 6;
    if (code == 0) {
        out(" ");
        return 6 + ppp_print(ctx, payload, payload_len);
    }

    // Discovery: the tags, each inside the payload length.
    packet_reader t = rd_sub(&r, 6, payload_len);
    size_t off = 0;
    uint16_t tag_type = 0xffff;
    while (tag_type != 0 && off < payload_len) {
        uint16_t tag_len;
        if (off + 4 > payload_len || !rd_be16_at(&t, off, &tag_type) ||
            !rd_be16_at(&t, off + 2, &tag_len))
            goto trunc;
        const char *name = value_to_name(pppoe_tag_names, "TAG-0x%x", tag_type);
        if (tag_len == 0) {
            out(" [%s]", name);
        } else {
            const uint8_t *value;
            if (off + 4 + tag_len > payload_len || !rd_bytes_at(&t, off + 4, tag_len, &value))
                goto trunc;
            char text[MAX_TAG_TEXT + 1];
            unsigned n = std::min<unsigned>(tag_len, MAX_TAG_TEXT);
            unsigned printable = 0, other = 0;
            packet_reader v = rd_sub(&t, off + 4, tag_len);
            for (unsigned i = 0; i < n; i++) {
                uint8_t c = 0;
                rd_u8_at(&v, i, &c);
                if (c >= 0x20 && c <= 0x7e) {
                    text[i] = (char)c;
                    printable++;
                } else {
                    text[i] = '.';
                    other++;
                }
            }
            text[n] = '\0';
            if (printable > other) {
                out(" [%s \"%*.*s\"]", name, (int)n, (int)n, text);
            } else {
                out(" [%s 0x", name);
                for (unsigned i = 0; i < tag_len; i++) {
                    uint8_t c = 0;
                    rd_u8_at(&v, i, &c);
                    out("%02X", c);
                }
                out("]");
            }
        }
        off += 4 + (size_t)tag_len;
    }
    return 0;
trunc:
    out("[|pppoe]");
    return 6;
}

uint32_t pppoe_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    return pppoe_print(ctx, bytes, h->wire_length);
}

void pppoe_ethertype_print(print_context *ctx, const ethertype_payload *p)
{
    pppoe_print(ctx, p->bytes, p->length);
}

void ppp_ethertype_print(print_context *ctx, const ethertype_payload *p)
{
    printer_out out{ctx, "ppp_print"};
    if (p->length == 0)
        return;
    out(": ");
    ppp_print(ctx, p->bytes, p->length);
}
