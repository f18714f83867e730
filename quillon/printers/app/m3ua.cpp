// M3UA: the common header (version, class, type, length) and the
// parameters (tag, length with the header, value padded to 4 bytes).
#include "printers/app/m3ua.h"

#include "engine/reader.h"

namespace {

const char TRUNC[] = " [|m3ua]";

const value_name m3ua_mgmt_msg_names[] = {{0, "Error"}, {1, "Notify"}, {0, nullptr}};
const value_name m3ua_transfer_msg_names[] = {{1, "Data"}, {0, nullptr}};
const value_name m3ua_ssnm_msg_names[] = {
    {1, "Destination Unavailable"}, {2, "Destination Available"},
    {3, "Destination State Audit"}, {4, "Signalling Congestion"},
    {5, "Destination User Part Unavailable"}, {6, "Destination Restricted"},
    {0, nullptr},
};
const value_name m3ua_aspsm_msg_names[] = {
    {1, "Up"}, {2, "Down"}, {3, "Heartbeat"}, {4, "Up Acknowledgement"}, {5, "Down Acknowledgement"},
    {6, "Heartbeat Acknowledgement"}, {0, nullptr},
};
const value_name m3ua_asptm_msg_names[] = {
    {1, "Active"}, {2, "Inactive"}, {3, "Active Acknowledgement"}, {4, "Inactive Acknowledgement"}, {0, nullptr},
};
const value_name m3ua_rkm_msg_names[] = {
    {1, "Registration Request"}, {2, "Registration Response"}, {3, "Deregistration Request"},
    {4, "Deregistration Response"}, {0, nullptr},
};

// The message-type table of a class, or null.
const value_name *type_names_of(uint8_t msg_class)
{
    switch (msg_class) {
    case 0: return m3ua_mgmt_msg_names;
    case 1: return m3ua_transfer_msg_names;
    case 2: return m3ua_ssnm_msg_names;
    case 3: return m3ua_aspsm_msg_names;
    case 4: return m3ua_asptm_msg_names;
    case 9: return m3ua_rkm_msg_names;
    default: return nullptr;
    }
}

// " (invalid)", then the marker only when the rest of the area is not
// captured.
void invalid(print_context *ctx, const char *name, const uint8_t *cur, size_t left)
{
    printer_out out{ctx, name};
    out(" (invalid)");
    if (!ctx_readable(ctx, cur, left))
        out("%s", TRUNC);
}

void tag_value_print(print_context *ctx, const packet_reader *r, size_t at, uint16_t tag, uint16_t plen)
{
    printer_out out{ctx, "tag_value_print"};
    switch (tag) {
    case 0x0006: // Routing Context
    case 0x0013: // Correlation ID
    case 0x0200: // Network Appearance
    {
        uint32_t v;
        if (plen < 8 || !rd_be32_at(r, at + 4, &v)) {
            out(" (invalid)");
            return;
        }
        out("0x%08x", v);
        break;
    }
    default:
        out("(length %u)", plen);
        break;
    }
}

} // namespace

const value_name m3ua_msg_class_names[] = {
    {0, "Management"}, {1, "Transfer"}, {2, "SS7"}, {3, "ASP"}, {4, "ASP"}, {9, "Routing Key Management"},
    {0, nullptr},
};

const value_name m3ua_param_names[] = {
    {0x0004, "INFO String"},
    {0x0006, "Routing Context"},
    {0x0007, "Diagnostic Info"},
    {0x0009, "Heartbeat Data"},
    {0x000b, "Traffic Mode Type"},
    {0x000c, "Error Code"},
    {0x000d, "Status"},
    {0x0011, "ASP Identifier"},
    {0x0012, "Affected Point Code"},
    {0x0013, "Correlation ID"},
    {0x0200, "Network Appearance"},
    {0x0204, "User/Cause"},
    {0x0205, "Congestion Indications"},
    {0x0206, "Concerned Destination"},
    {0x0207, "Routing Key"},
    {0x0208, "Registration Result"},
    {0x0209, "Deregistration Result"},
    {0x020a, "Local Routing Key Identifier"},
    {0x020b, "Destination Point Code"},
    {0x020c, "Service Indicators"},
    {0x020e, "Originating Point Code List"},
    {0x0210, "Protocol Data"},
    {0x0212, "Registration Status"},
    {0x0213, "Deregistration Status"},
    {0, nullptr},
};

void m3ua_tags_print(print_context *ctx, const uint8_t *area, uint32_t size)
{
    printer_out out{ctx, "m3ua_tags_print"};
    packet_reader r = reader_of_captured(ctx, area);
    size_t at = 0;
    while (at < size) {
        size_t left = size - at;
        uint16_t tag, plen;
        if (left < 4) {
            invalid(ctx, "m3ua_tags_print", area + at, left);
            return;
        }
        if (!rd_be16_at(&r, at, &tag) || !rd_be16_at(&r, at + 2, &plen)) {
            out("%s", TRUNC);
            return;
        }
        // A parameter must lie inside the message, not run into what
        // follows it in the chunk.
        if (plen < 4 || plen > left) {
            invalid(ctx, "m3ua_tags_print", area + at, left);
            return;
        }
        out("\n\t\t\t%s: ", value_to_name(m3ua_param_names, "Unknown Parameter (0x%04x)", tag));
        size_t padded = ((size_t)plen + 3) & ~(size_t)3;
        if (!rd_has_at(&r, at, padded < left ? padded : left)) {
            out("%s", TRUNC);
            return;
        }
        tag_value_print(ctx, &r, at, tag, plen);
        at += padded;
    }
}

void m3ua_print(print_context *ctx, const uint8_t *bp, uint32_t size)
{
    printer_out out{ctx, "m3ua_print"};
    if (size < 8) {
        invalid(ctx, "m3ua_print", bp, size);
        return;
    }
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t version, msg_class, type;
    uint32_t msg_len;
    if (!rd_u8_at(&r, 0, &version) || !rd_u8_at(&r, 2, &msg_class) || !rd_u8_at(&r, 3, &type) ||
        !rd_be32_at(&r, 4, &msg_len)) {
        out("%s", TRUNC);
        return;
    }
    if (version != 1)
        return;
    out("\n\t\t%s", value_to_name(m3ua_msg_class_names, "Unknown message class %i", msg_class));
    if (const value_name *types = type_names_of(msg_class))
        out(" %s Message", value_to_name(types, "Unknown (0x%02x)", type));
    if (size == msg_len)
        m3ua_tags_print(ctx, bp + 8, msg_len - 8);
    else
        out("\n\t\t\t@@@@@@ Corrupted length %u of message @@@@@@", msg_len);
}
