// RPKI-RTR PDUs: an 8-byte header and a body by type. An Error Report
// holds an encapsulated PDU and an error text whose lengths are tested
// against what is left of the report.
#include "printers/routing/rpki-rtr.h"

#include "engine/addrtoname.h"
#include "engine/reader.h"

namespace {

const char RPKI_TRUNC[] = "[|RPKI-RTR]";
const uint32_t HEADER = 8;

enum { SERIAL_NOTIFY = 0, SERIAL_QUERY = 1, RESET_QUERY = 2, CACHE_RESPONSE = 3, IPV4_PREFIX = 4,
       IPV6_PREFIX = 6, END_OF_DATA = 7, CACHE_RESET = 8, ERROR_REPORT = 10 };

} // namespace

const value_name rpki_rtr_pdu_type_names[] = {
    {SERIAL_NOTIFY, "Serial Notify"}, {SERIAL_QUERY, "Serial Query"}, {RESET_QUERY, "Reset Query"},
    {CACHE_RESPONSE, "Cache Response"}, {IPV4_PREFIX, "IPV4 Prefix"}, {IPV6_PREFIX, "IPV6 Prefix"},
    {END_OF_DATA, "End of Data"}, {CACHE_RESET, "Cache Reset"}, {ERROR_REPORT, "Error Report"},
    {0, nullptr},
};

const value_name rpki_rtr_error_code_names[] = {
    {0, "Corrupt Data"}, {1, "Internal Error"}, {2, "No Data Available"}, {3, "Invalid Request"},
    {4, "Unsupported Protocol Version"}, {5, "Unsupported PDU Type"}, {6, "Withdrawal of Unknown Record"},
    {7, "Duplicate Announcement Received"}, {0, nullptr},
};

const char *rpki_rtr_indent_text(unsigned indent)
{
    static char buf[20];
    unsigned tabs = indent / 8, blanks = indent % 8;
    if (tabs + blanks + 2 > sizeof buf) {
        buf[0] = '\0';
        return buf;
    }
    size_t at = 0;
    buf[at++] = '\n';
    while (tabs-- > 0)
        buf[at++] = '\t';
    while (blanks-- > 0)
        buf[at++] = ' ';
    buf[at] = '\0';
    return buf;
}

uint32_t rpki_rtr_pdu_print(print_context *ctx, const uint8_t *bp, uint32_t length, int encapsulated_ok,
                            unsigned indent)
{
    printer_out out{ctx, "rpki_rtr_pdu_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    auto truncated = [&]() {
        out("\n\t%s", RPKI_TRUNC);
        return length;
    };
    auto invalid = [&]() {
        out("%s", " (invalid)");
        if (ctx_captured(ctx, bp) < length)
            out("\n\t%s", RPKI_TRUNC);
        return length;
    };
    uint8_t version;
    if (!rd_u8_at(&r, 0, &version))
        return truncated();
    if (version != 0) {
        out("%sRPKI-RTRv%u (unknown)", rpki_rtr_indent_text(8), version);
        return length;
    }
    if (length < HEADER) {
        out("(%u bytes is too few to decode)", length);
        return invalid();
    }
    uint8_t type;
    uint16_t session;
    uint32_t pdu_len;
    if (!rd_u8_at(&r, 1, &type) || !rd_be16_at(&r, 2, &session) || !rd_be32_at(&r, 4, &pdu_len))
        return truncated();
    out("%sRPKI-RTRv%u, %s PDU (%u), length: %u", rpki_rtr_indent_text(8), version,
        value_to_name(rpki_rtr_pdu_type_names, "Unknown", type), type, pdu_len);
    if (pdu_len < HEADER || pdu_len > length)
        return invalid();
    bool dump = false;
    switch (type) {
    case SERIAL_NOTIFY:
    case SERIAL_QUERY:
    case END_OF_DATA: {
        uint32_t serial;
        if (pdu_len != 12)
            return invalid();
        if (!rd_be32_at(&r, 8, &serial))
            return truncated();
        out("%sSession ID: 0x%04x, Serial: %u", rpki_rtr_indent_text(indent + 2), session, serial);
        break;
    }
    case RESET_QUERY:
    case CACHE_RESET:
        if (pdu_len != 8)
            return invalid();
        break;
    case CACHE_RESPONSE:
        if (pdu_len != 8)
            return invalid();
        out("%sSession ID: 0x%04x", rpki_rtr_indent_text(indent + 2), session);
        break;
    case IPV4_PREFIX:
    case IPV6_PREFIX: {
        bool v6 = type == IPV6_PREFIX;
        uint32_t want = v6 ? 32 : 20, as = 0;
        uint8_t flags = 0, plen = 0, maxlen = 0;
        const uint8_t *prefix = bp + 12;
        if (pdu_len != want)
            return invalid();
        if (!rd_has(&r, want))
            return truncated();
        rd_u8_at(&r, 8, &flags);
        rd_u8_at(&r, 9, &plen);
        rd_u8_at(&r, 10, &maxlen);
        rd_bytes_at(&r, 12, v6 ? 16 : 4, &prefix);
        rd_be32_at(&r, want - 4, &as);
        out(v6 ? "%sIPv6 Prefix %s/%u-%u, origin-as %u, flags 0x%02x" : "%sIPv4 Prefix %s/%u-%u, origin-as %u, flags 0x%02x",
            rpki_rtr_indent_text(indent + 2), v6 ? getname6(ctx, prefix) : getname(ctx, prefix), plen, maxlen, as,
            flags);
        break;
    }
    case ERROR_REPORT: {
        uint32_t encap_len;
        if (pdu_len < 12)
            return invalid();
        if (!rd_be32_at(&r, 8, &encap_len))
            return truncated();
        out("%sError code: %s (%u), Encapsulated PDU length: %u", rpki_rtr_indent_text(indent + 2),
            value_to_name(rpki_rtr_error_code_names, "Unknown", session), session, encap_len);
        // Both lengths are measured against what the report has left.
        uint32_t left = pdu_len - 12;
        if (encap_len != 0) {
            if (encap_len > left)
                return invalid();
            if (encapsulated_ok) {
                out("%s-----encapsulated PDU-----", rpki_rtr_indent_text(indent + 4));
                rpki_rtr_pdu_print(ctx, bp + 12, encap_len, 0, indent + 2);
            } else if (!rd_has_at(&r, 12, encap_len)) {
                return truncated();
            }
        }
        left -= encap_len;
        if (left < 4)
            return invalid();
        uint32_t text_len;
        if (!rd_be32_at(&r, 12 + (size_t)encap_len, &text_len))
            return truncated();
        left -= 4;
        if (text_len == 0)
            break;
        if (text_len > left)
            return invalid();
        out("%sError text: ", rpki_rtr_indent_text(indent + 2));
        if (fn_printn(ctx, bp + 16 + encap_len, text_len, ctx->snapend))
            return truncated();
        break;
    }
    default:
        if (!rd_has(&r, pdu_len))
            return truncated();
        dump = true;
        break;
    }
    if (ctx->verbose > 1 || (ctx->verbose == 1 && dump))
        print_unknown_data(ctx, bp, "\n\t  ", (int)pdu_len);
    return pdu_len;
}

void rpki_rtr_print(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "rpki_rtr_print"};
    if (!ctx->verbose) {
        out(", RPKI-RTR");
        return;
    }
    while (length != 0) {
        uint32_t used = rpki_rtr_pdu_print(ctx, bp, length, 1, 8);
        if (used == 0 || used > length)
            break;
        bp += used;
        length -= used;
    }
}

void rpki_rtr_tcp_print(print_context *ctx, const port_payload *p)
{
    rpki_rtr_print(ctx, p->bytes, p->length);
}
