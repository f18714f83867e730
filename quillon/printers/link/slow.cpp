// IEEE 802.3 slow protocols (ethertype 0x8809): link aggregation control
// (LACP), the marker protocol and Ethernet OAM.
#include "printers/link/slow.h"

#include "engine/addrtoname.h"
#include "engine/reader.h"

const value_name slow_subtype_names[] = {{1, "LACP"}, {2, "MARKER"}, {3, "OAM"}, {0, nullptr}};

const value_name lacp_marker_tlv_names[] = {
    {0x100, "Terminator"},           {0x101, "Actor Information"},
    {0x102, "Partner Information"},  {0x103, "Collector Information"},
    {0x200, "Terminator"},           {0x201, "Marker Information"},
    {0, nullptr},
};

const value_name lacp_state_flag_names[] = {
    {0x01, "Activity"},   {0x02, "Timeout"},      {0x04, "Aggregation"}, {0x08, "Synchronization"},
    {0x10, "Collecting"}, {0x20, "Distributing"}, {0x40, "Default"},     {0x80, "Expired"},
    {0, nullptr},
};

const value_name oam_flag_names[] = {
    {0x01, "Link Fault"},        {0x02, "Dying Gasp"},    {0x04, "Critical Event"},
    {0x08, "Local Evaluating"},  {0x10, "Local Stable"},  {0x20, "Remote Evaluating"},
    {0x40, "Remote Stable"},     {0, nullptr},
};

const value_name oam_code_names[] = {
    {0, "Information"},       {1, "Event Notification"}, {2, "Variable Request"},
    {3, "Variable Response"}, {4, "Loopback Control"},   {254, "Vendor Private"},
    {0, nullptr},
};

const value_name oam_info_type_names[] = {
    {0, "End of TLV marker"}, {1, "Local"}, {2, "Remote"}, {254, "Organization specific"}, {0, nullptr},
};

const value_name oam_link_event_names[] = {
    {0, "End of TLV marker"},
    {1, "Errored Symbol Period Event"},
    {2, "Errored Frame Event"},
    {3, "Errored Frame Period Event"},
    {4, "Errored Frame Seconds Summary Event"},
    {254, "Organization specific"},
    {0, nullptr},
};

const value_name oam_parser_action_names[] = {
    {0, "forwarding"}, {1, "looping back"}, {2, "discarding"}, {3, "reserved"}, {0, nullptr},
};

const value_name oam_mux_action_names[] = {{0, "forwarding"}, {4, "discarding"}, {0, nullptr}};

const value_name oam_config_flag_names[] = {
    {0x01, "Active"},     {0x02, "Unidirectional"},     {0x04, "Remote-Loopback"},
    {0x08, "Link-Events"}, {0x10, "Variable-Retrieval"}, {0, nullptr},
};

const value_name oam_loopback_command_names[] = {
    {1, "Enable OAM Remote Loopback"}, {2, "Disable OAM Remote Loopback"}, {0, nullptr},
};

namespace {

#define SLOW_PROTO_LACP 1
#define SLOW_PROTO_MARKER 2
#define SLOW_PROTO_OAM 3

#define LACP_TLV_ACTOR_INFO 0x101
#define LACP_TLV_PARTNER_INFO 0x102
#define LACP_TLV_COLLECTOR_INFO 0x103
#define MARKER_TLV_MARKER_INFO 0x201

#define OAM_CODE_INFO 0
#define OAM_CODE_EVENT_NOTIF 1
#define OAM_CODE_LOOPBACK_CTRL 4

const char TOO_SHORT[] = "\n\t\t packet is too short";
const char EXCEEDED[] = "\n\t\t packet exceeded snapshot";

// Widths of the fields of a link event TLV after its timestamp: window,
// threshold, errors, error running total, event running total. Type 1
// counts symbols in 64-bit fields; the frame events are narrower.
struct link_event_layout {
    uint8_t length;
    uint8_t width[5];
};

const link_event_layout *link_event(uint8_t type)
{
    static const link_event_layout layouts[] = {
        {40, {8, 8, 8, 8, 4}}, // errored symbol period
        {26, {2, 4, 4, 8, 4}}, // errored frame
        {28, {4, 4, 4, 8, 4}}, // errored frame period
        {18, {2, 2, 2, 4, 4}}, // errored frame seconds summary
    };
    return type >= 1 && type <= 4 ? &layouts[type - 1] : nullptr;
}

uint64_t be_at(const packet_reader *r, size_t off, unsigned width)
{
    uint64_t v = 0;
    for (unsigned i = 0; i < width; i++) {
        uint8_t b = 0;
        rd_u8_at(r, off + i, &b);
        v = v << 8 | b;
    }
    return v;
}

} // namespace

void slow_marker_lacp_print(print_context *ctx, const uint8_t *bytes, uint32_t length,
                            unsigned subtype)
{
    printer_out out{ctx, "slow_marker_lacp_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint32_t left = length;
    while (left != 0) {
        uint8_t type, tlen;
        if (left < 2) {
            out("%s", TOO_SHORT);
            return;
        }
        if (!rd_u8_at(&r, 0, &type) || !rd_u8_at(&r, 1, &tlen)) {
            out("%s", EXCEEDED);
            return;
        }
        unsigned key = subtype << 8 | type;
        out("\n\t%s TLV (0x%02x), length %u", value_to_name(lacp_marker_tlv_names, "Unknown", key), type,
            tlen);
        if (type == 0)
            return;
        if (tlen < 2) {
            out("\n\t    ERROR: illegal length - should be >= %lu", 2ul);
            return;
        }
        if (left < tlen) {
            out("%s", TOO_SHORT);
            return;
        }
        if (!rd_has(&r, tlen)) {
            out("%s", EXCEEDED);
            return;
        }
        packet_reader v = rd_sub(&r, 2, (size_t)tlen - 2);
        const uint8_t *value = r.cur + 2;
        bool dumped = false;
        switch (key) {
        case LACP_TLV_ACTOR_INFO:
        case LACP_TLV_PARTNER_INFO:
            if (tlen != 20) {
                out("\n\t    ERROR: illegal length - should be %lu", 20ul);
                break;
            }
            {
                uint16_t prio = 0, k = 0, pprio = 0, port = 0;
                uint8_t state = 0;
                const uint8_t *mac = nullptr;
                rd_be16_at(&v, 0, &prio);
                rd_bytes_at(&v, 2, 6, &mac);
                rd_be16_at(&v, 8, &k);
                rd_be16_at(&v, 10, &pprio);
                rd_be16_at(&v, 12, &port);
                rd_u8_at(&v, 14, &state);
                out("\n\t  System %s, System Priority %u, Key %u, Port %u, Port Priority %u",
                    etheraddr_string(ctx, mac), prio, k, port, pprio);
                out("\n\t  State Flags [%s]", bits_to_names(lacp_state_flag_names, "none", state));
            }
            break;
        case LACP_TLV_COLLECTOR_INFO:
            if (tlen != 16) {
                out("\n\t    ERROR: illegal length - should be %lu", 16ul);
                break;
            }
            {
                uint16_t delay = 0;
                rd_be16_at(&v, 0, &delay);
                out("\n\t  Max Delay %u", delay);
            }
            break;
        case MARKER_TLV_MARKER_INFO:
            if (tlen != 16) {
                out("\n\t    ERROR: illegal length - should be %lu", 16ul);
                break;
            }
            {
                uint16_t port = 0;
                uint32_t id = 0;
                const uint8_t *mac = nullptr;
                rd_be16_at(&v, 0, &port);
                rd_bytes_at(&v, 2, 6, &mac);
                rd_be32_at(&v, 8, &id);
                out("\n\t  Request System %s, Request Port %u, Request Transaction ID 0x%08x",
                    etheraddr_string(ctx, mac), port, id);
            }
            break;
        default:
            print_unknown_data(ctx, value, "\n\t  ", tlen - 2);
            dumped = true;
            break;
        }
        if (!dumped && ctx->verbose > 1)
            print_unknown_data(ctx, value, "\n\t  ", tlen - 2);
        rd_skip(&r, tlen);
        left -= tlen;
    }
}

namespace {

// The TLVs of an information or an event notification PDU.
void oam_tlvs(const printer_out &out, packet_reader *r, uint32_t left, bool events)
{
    print_context *ctx = out.ctx;
    while (left != 0) {
        uint8_t type, tlen;
        if (left < 2) {
            out("%s", TOO_SHORT);
            return;
        }
        if (!rd_u8_at(r, 0, &type) || !rd_u8_at(r, 1, &tlen)) {
            out("%s", EXCEEDED);
            return;
        }
        if (events)
            out("\n\t  %s Link Event Type (%u), length %u",
                value_to_name(oam_link_event_names, "Reserved", type), type, tlen);
        else
            out("\n\t  %s Information Type (%u), length %u",
                value_to_name(oam_info_type_names, "Reserved", type), type, tlen);
        if (type == 0)
            return;
        if (tlen < 2) {
            out("\n\t    ERROR: illegal length - should be >= %u", 2u);
            return;
        }
        if (left < tlen) {
            out("%s", TOO_SHORT);
            return;
        }
        if (!rd_has(r, tlen)) {
            out("%s", EXCEEDED);
            return;
        }
        packet_reader t = rd_sub(r, 0, tlen);
        bool dump = false;
        if (!events && (type == 1 || type == 2)) {
            if (tlen != 16) {
                out("\n\t    ERROR: illegal length - should be %lu", 16ul);
                dump = true;
            } else {
                uint8_t version = 0, state = 0, config = 0;
                uint16_t revision = 0, pdu_config = 0;
                uint32_t oui = 0, vendor = 0;
                rd_u8_at(&t, 2, &version);
                rd_be16_at(&t, 3, &revision);
                rd_u8_at(&t, 5, &state);
                rd_u8_at(&t, 6, &config);
                rd_be16_at(&t, 7, &pdu_config);
                rd_be24_at(&t, 9, &oui);
                rd_be32_at(&t, 12, &vendor);
                out("\n\t    OAM-Version %u, Revision %u", version, revision);
                out("\n\t    State-Parser-Action %s, State-MUX-Action %s",
                    value_to_name(oam_parser_action_names, "Reserved", state & 0x03),
                    value_to_name(oam_mux_action_names, "Reserved", state & 0x04));
                out("\n\t    OAM-Config Flags [%s], OAM-PDU-Config max-PDU size %u",
                    bits_to_names(oam_config_flag_names, "none", config), pdu_config & 0x7ff);
                out("\n\t    OUI %s (0x%06x), Vendor-Private 0x%08x",
                    value_to_name(oui_names, "Unknown", oui), oui, vendor);
            }
        } else if (events && link_event(type) != nullptr) {
            const link_event_layout *l = link_event(type);
            if (tlen != l->length) {
                out("\n\t    ERROR: illegal length - should be %lu", (unsigned long)l->length);
                dump = true;
            } else {
                uint16_t ts = 0;
                rd_be16_at(&t, 2, &ts);
                uint64_t f[5];
                size_t off = 4;
                for (int i = 0; i < 5; i++) {
                    f[i] = be_at(&t, off, l->width[i]);
                    off += l->width[i];
                }
                out("\n\t    Timestamp %u ms, Errored Window %llu\n\t    Errored Threshold %llu"
                    "\n\t    Errors %llu\n\t    Error Running Total %llu\n\t    Event Running Total %u",
                    ts * 100u, (unsigned long long)f[0], (unsigned long long)f[1],
                    (unsigned long long)f[2], (unsigned long long)f[3], (unsigned)f[4]);
            }
        } else {
            dump = true;
        }
        if (dump || ctx->verbose > 1)
            print_unknown_data(ctx, r->cur, "\n\t  ", tlen);
        rd_skip(r, tlen);
        left -= tlen;
    }
}

} // namespace

void slow_oam_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "slow_oam_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint16_t flags;
    uint8_t code;
    if (length < 3) {
        out("%s", TOO_SHORT);
        return;
    }
    if (!rd_be16(&r, &flags) || !rd_u8(&r, &code)) {
        out("%s", EXCEEDED);
        return;
    }
    // One static text at a time from the name functions.
    out("\n\tCode %s OAM PDU, ", value_to_name(oam_code_names, "Unknown (%u)", code));
    out("Flags [%s]", bits_to_names(oam_flag_names, "none", flags));
    uint32_t left = length - 3;
    switch (code) {
    case OAM_CODE_INFO:
        oam_tlvs(out, &r, left, false);
        break;
    case OAM_CODE_EVENT_NOTIF: {
        uint16_t seq;
        if (left < 2) {
            out("%s", TOO_SHORT);
            return;
        }
        if (!rd_be16(&r, &seq)) {
            out("%s", EXCEEDED);
            return;
        }
        out("\n\t  Sequence Number %u", seq);
        oam_tlvs(out, &r, left - 2, true);
        break;
    }
    case OAM_CODE_LOOPBACK_CTRL: {
        uint8_t command;
        if (left < 1) {
            out("%s", TOO_SHORT);
            return;
        }
        if (!rd_u8(&r, &command)) {
            out("%s", EXCEEDED);
            return;
        }
        out("\n\t  Command %s (%u)", value_to_name(oam_loopback_command_names, "Unknown", command),
            command);
        break;
    }
    default:
        if (ctx->verbose == 1)
            print_unknown_data(ctx, r.cur, "\n\t  ", (int)left);
        break;
    }
}

void slow_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "slow_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    const char *too_short = ctx->verbose ? TOO_SHORT : " (packet is too short)";
    const char *exceeded = ctx->verbose ? EXCEEDED : " (packet exceeded snapshot)";
    uint8_t subtype, version;
    if (length == 0) {
        out("%s", too_short);
        return;
    }
    if (!rd_u8_at(&r, 0, &subtype)) {
        out("%s", exceeded);
        return;
    }
    switch (subtype) {
    case SLOW_PROTO_LACP:
    case SLOW_PROTO_MARKER:
        if (length < 2) {
            out("%s", too_short);
            return;
        }
        if (!rd_u8_at(&r, 1, &version)) {
            out("%s", exceeded);
            return;
        }
        if (version != 1) {
            out(subtype == SLOW_PROTO_LACP ? "LACP version %u packet not supported"
                                           : "MARKER version %u packet not supported",
                version);
            return;
        }
        out("%sv%u, length %u", value_to_name(slow_subtype_names, "unknown (%u)", subtype), version,
            length);
        break;
    case SLOW_PROTO_OAM:
        out("%s, length %u", value_to_name(slow_subtype_names, "unknown (%u)", subtype), length);
        break;
    default:
        out("%s, length %u", value_to_name(slow_subtype_names, "unknown (%u)", subtype), length);
        print_unknown_data(ctx, bytes, "\n\t", (int)length);
        return;
    }
    if (!ctx->verbose)
        return;
    if (subtype == SLOW_PROTO_OAM)
        slow_oam_print(ctx, bytes + 1, length - 1);
    else
        slow_marker_lacp_print(ctx, bytes + 2, length - 2, subtype);
}

void slow_ethertype_print(print_context *ctx, const ethertype_payload *p)
{
    slow_print(ctx, p->bytes, p->length);
}
