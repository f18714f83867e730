// OpenFlow: the segment walk, the common header and the 1.0 dispatcher
// with the bodies it prints itself; the shared data, bitmap and name
// helpers; and the 1.0 match, action, port and queue structures with the
// flow and port messages built from them.
#include "printers/link/openflow.h"

#include <stdio.h>

#include "engine/addrtoname.h"
#include "engine/dump.h"
#include "engine/snapend-limit.h"
#include "printers/core/ether.h"
#include "printers/link/openflow-util.h"
#include "printers/link/openflow-stats.h"

const value_name of10_msg_type_names[] = {
    {0, "HELLO"},
    {1, "ERROR"},
    {2, "ECHO_REQUEST"},
    {3, "ECHO_REPLY"},
    {4, "VENDOR"},
    {5, "FEATURES_REQUEST"},
    {6, "FEATURES_REPLY"},
    {7, "GET_CONFIG_REQUEST"},
    {8, "GET_CONFIG_REPLY"},
    {9, "SET_CONFIG"},
    {10, "PACKET_IN"},
    {11, "FLOW_REMOVED"},
    {12, "PORT_STATUS"},
    {13, "PACKET_OUT"},
    {14, "FLOW_MOD"},
    {15, "PORT_MOD"},
    {16, "STATS_REQUEST"},
    {17, "STATS_REPLY"},
    {18, "BARRIER_REQUEST"},
    {19, "BARRIER_REPLY"},
    {20, "QUEUE_GET_CONFIG_REQUEST"},
    {21, "QUEUE_GET_CONFIG_REPLY"},
    {0, nullptr},
};

const value_name of10_port_names[] = {
    {0xff00, "MAX"},   {0xfff8, "IN_PORT"},    {0xfff9, "TABLE"}, {0xfffa, "NORMAL"}, {0xfffb, "FLOOD"},
    {0xfffc, "ALL"},   {0xfffd, "CONTROLLER"}, {0xfffe, "LOCAL"}, {0xffff, "NONE"},   {0, nullptr},
};

const value_name onf_experimenter_names[] = {
    {0x4f4e4600, "ONF Extensions"},
    {0xff000001, "Budapest University of Technology and Economics"},
    {0xff000002, "NoviFlow"},
    {0xff000003, "L3+ Extensions, Vendor Neutral"},
    {0xff000004, "L4-L7 Extensions"},
    {0xff000005, "Wireless and Mobility Extensions"},
    {0xff000006, "Forwarding Abstractions Extensions"},
    {0xff000007, "Optical Transport Extensions"},
    {0, nullptr},
};

namespace {

const value_name of10_config_flag_names[] = {
    {0, "FRAG_NORMAL"}, {1, "FRAG_DROP"}, {2, "FRAG_REASM"}, {0, nullptr},
};
const value_name of10_buffer_id_names[] = {{0xffffffff, "NONE"}, {0, nullptr}};
const value_name of10_packet_in_reason_names[] = {{0, "NO_MATCH"}, {1, "ACTION"}, {0, nullptr}};
const value_name of10_port_status_reason_names[] = {{0, "ADD"}, {1, "DELETE"}, {2, "MODIFY"}, {0, nullptr}};
const value_name of10_error_type_names[] = {
    {0, "HELLO_FAILED"},    {1, "BAD_REQUEST"},     {2, "BAD_ACTION"},
    {3, "FLOW_MOD_FAILED"}, {4, "PORT_MOD_FAILED"}, {5, "QUEUE_OP_FAILED"},
    {0, nullptr},
};
const value_name of10_hello_failed_names[] = {{0, "INCOMPATIBLE"}, {1, "EPERM"}, {0, nullptr}};
const value_name of10_bad_request_names[] = {
    {0, "BAD_VERSION"}, {1, "BAD_TYPE"}, {2, "BAD_STAT"},     {3, "BAD_VENDOR"},     {4, "BAD_SUBTYPE"},
    {5, "EPERM"},       {6, "BAD_LEN"},  {7, "BUFFER_EMPTY"}, {8, "BUFFER_UNKNOWN"}, {0, nullptr},
};
const value_name of10_bad_action_names[] = {
    {0, "BAD_TYPE"},     {1, "BAD_LEN"},      {2, "BAD_VENDOR"}, {3, "BAD_VENDOR_TYPE"}, {4, "BAD_OUT_PORT"},
    {5, "BAD_ARGUMENT"}, {6, "EPERM"},        {7, "TOO_MANY"},   {8, "BAD_QUEUE"},       {0, nullptr},
};
const value_name of10_flow_mod_failed_names[] = {
    {0, "ALL_TABLES_FULL"}, {1, "OVERLAP"},     {2, "EPERM"}, {3, "BAD_EMERG_TIMEOUT"},
    {4, "BAD_COMMAND"},     {5, "UNSUPPORTED"}, {0, nullptr},
};
const value_name of10_port_mod_failed_names[] = {{0, "BAD_PORT"}, {1, "BAD_HW_ADDR"}, {0, nullptr}};
const value_name of10_queue_op_failed_names[] = {{0, "BAD_PORT"}, {1, "BAD_QUEUE"}, {2, "EPERM"}, {0, nullptr}};
const value_name no_names[] = {{0, nullptr}};

const value_name of10_action_type_names[] = {
    {0, "OUTPUT"},     {1, "SET_VLAN_VID"}, {2, "SET_VLAN_PCP"}, {3, "STRIP_VLAN"}, {4, "SET_DL_SRC"},
    {5, "SET_DL_DST"}, {6, "SET_NW_SRC"},   {7, "SET_NW_DST"},   {8, "SET_NW_TOS"}, {9, "SET_TP_SRC"},
    {10, "SET_TP_DST"}, {11, "ENQUEUE"},    {0xffff, "VENDOR"},  {0, nullptr},
};
const value_name of10_action_type_bits[] = {
    {1u << 0, "OUTPUT"},      {1u << 1, "SET_VLAN_VID"}, {1u << 2, "SET_VLAN_PCP"}, {1u << 3, "STRIP_VLAN"},
    {1u << 4, "SET_DL_SRC"},  {1u << 5, "SET_DL_DST"},   {1u << 6, "SET_NW_SRC"},   {1u << 7, "SET_NW_DST"},
    {1u << 8, "SET_NW_TOS"},  {1u << 9, "SET_TP_SRC"},   {1u << 10, "SET_TP_DST"},  {1u << 11, "ENQUEUE"},
    {0, nullptr},
};
const value_name of10_capability_bits[] = {
    {0x1, "FLOW_STATS"}, {0x2, "TABLE_STATS"}, {0x4, "PORT_STATS"},  {0x8, "STP"},
    {0x10, "RESERVED"},  {0x20, "IP_REASM"},   {0x40, "QUEUE_STATS"}, {0x80, "ARP_MATCH_IP"},
    {0, nullptr},
};
const value_name of10_port_config_bits[] = {
    {0x1, "PORT_DOWN"}, {0x2, "NO_STP"}, {0x4, "NO_RECV"},      {0x8, "NO_RECV_STP"},
    {0x10, "NO_FLOOD"}, {0x20, "NO_FWD"}, {0x40, "NO_PACKET_IN"}, {0, nullptr},
};
const value_name of10_port_feature_bits[] = {
    {0x1, "10MB_HD"},   {0x2, "10MB_FD"}, {0x4, "100MB_HD"}, {0x8, "100MB_FD"},  {0x10, "1GB_HD"},
    {0x20, "1GB_FD"},   {0x40, "10GB_FD"}, {0x80, "COPPER"}, {0x100, "FIBER"},   {0x200, "AUTONEG"},
    {0x400, "PAUSE"},   {0x800, "PAUSE_ASYM"}, {0, nullptr},
};
const value_name of10_port_stp_state_names[] = {
    {0x000, "STP_LISTEN"}, {0x100, "STP_LEARN"}, {0x200, "STP_FORWARD"}, {0x300, "STP_BLOCK"}, {0, nullptr},
};
const value_name of10_flow_mod_command_names[] = {
    {0, "ADD"}, {1, "MODIFY"}, {2, "MODIFY_STRICT"}, {3, "DELETE"}, {4, "DELETE_STRICT"}, {0, nullptr},
};
const value_name of10_flow_mod_flag_bits[] = {
    {0x1, "SEND_FLOW_REM"}, {0x2, "CHECK_OVERLAP"}, {0x4, "EMERG"}, {0, nullptr},
};
const value_name of10_flow_removed_reason_names[] = {
    {0, "IDLE_TIMEOUT"}, {1, "HARD_TIMEOUT"}, {2, "DELETE"}, {0, nullptr},
};
const value_name of10_queue_property_names[] = {{0, "NONE"}, {1, "MIN_RATE"}, {0, nullptr}};
const value_name of10_queue_id_names[] = {{0xffffffff, "ALL"}, {0, nullptr}};

const uint32_t OFPPS_UNASSIGNED = 0xfffffcfe;

const char *port_name(uint16_t port) { return value_to_name(of10_port_names, "%u", port); }

const value_name *error_code_table(uint16_t type)
{
    switch (type) {
    case 0: return of10_hello_failed_names;
    case 1: return of10_bad_request_names;
    case 2: return of10_bad_action_names;
    case 3: return of10_flow_mod_failed_names;
    case 4: return of10_port_mod_failed_names;
    case 5: return of10_queue_op_failed_names;
    default: return no_names;
    }
}

// Port state: LINK_DOWN is a bit, bits 8-9 one STP state (LISTEN, being
// 0, names nothing), in the form of of10_bitmap_print.
void port_state_print(print_context *ctx, uint32_t state)
{
    printer_out out{ctx, "of10_bitmap_print"};
    if (state == 0)
        return;
    const char *sep = " (";
    if (state & 0x1) {
        out("%sLINK_DOWN", sep);
        sep = ", ";
    }
    if (state & 0x300) {
        out("%s%s", sep, value_to_name(of10_port_stp_state_names, "?", state & 0x300));
        sep = ", ";
    }
    out((state & OFPPS_UNASSIGNED) ? ") (bogus)" : ")");
}

void of_header_print(print_context *ctx, uint8_t version, uint8_t type, uint16_t length, uint32_t xid)
{
    printer_out{ctx, "of_header_print"}("\n\tversion unknown (0x%02x), type 0x%02x, length %u, xid 0x%08x",
                                        version, type, length, xid);
}

const uint8_t *error_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep, uint16_t len)
{
    const char *name = "of10_error_print";
    printer_out out{ctx, name};
    if (!ctx_readable(ctx, cp, 4))
        return of_trunc(ctx, name, ep);
    field_reader f = of_fields(ctx, cp, 4);
    uint16_t type = f.u16(0), code = f.u16(2);
    out("\n\t type %s", value_to_name(of10_error_type_names, "invalid (0x%04x)", type));
    out(", code %s", value_to_name(error_code_table(type), "invalid (0x%04x)", code));
    return of10_data_print(ctx, cp + 4, ep, len - 12u);
}

const uint8_t *vendor_message_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep, uint16_t len)
{
    const char *name = "of10_vendor_message_print";
    printer_out out{ctx, name};
    if (!ctx_readable(ctx, cp, 4))
        return of_trunc(ctx, name, ep);
    uint32_t vendor = of_fields(ctx, cp, 4).u32(0);
    out(", vendor 0x%08x (%s)", vendor, of_vendor_string(vendor));
    if (vendor == OF_BSN_VENDOR_ID)
        return of10_bsn_message_print(ctx, cp + 4, ep, len - 12u);
    return of10_data_print(ctx, cp + 4, ep, len - 12u);
}

const uint8_t *packet_in_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep, uint16_t len)
{
    const char *name = "of10_packet_in_print";
    printer_out out{ctx, name};
    if (!ctx_readable(ctx, cp, 10))
        return of_trunc(ctx, name, ep);
    field_reader f = of_fields(ctx, cp, 10);
    out("\n\t buffer_id %s", value_to_name(of10_buffer_id_names, "0x%08x", f.u32(0)));
    out(", total_len %u", f.u16(4));
    out(", in_port %s", port_name(f.u16(6)));
    out(", reason %s", value_to_name(of10_packet_in_reason_names, "invalid (0x%02x)", f.u8(8)));
    return of10_packet_data_print(ctx, cp + 10, ep, len - 18u);
}

const uint8_t *packet_out_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep, uint16_t len)
{
    const char *name = "of10_packet_out_print";
    printer_out out{ctx, name};
    if (!ctx_readable(ctx, cp, 8))
        return of_trunc(ctx, name, ep);
    field_reader f = of_fields(ctx, cp, 8);
    uint16_t actions_len = f.u16(6);
    out("\n\t buffer_id 0x%08x", f.u32(0));
    out(", in_port %s", port_name(f.u16(4)));
    if (actions_len > len - 16u)
        return of_invalid(ctx, name, cp + 8, ep, len - 16u);
    const uint8_t *p = of10_actions_print(ctx, "\n\t ", cp + 8, ep, actions_len);
    if (p == ep)
        return ep;
    return of10_packet_data_print(ctx, p, ep, len - 16u - actions_len);
}

const uint8_t *queue_props_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep, uint32_t n)
{
    const char *name = "of10_queue_props_print";
    return of_list_print(
        ctx, name, cp, ep, n, 8, false, 4, 2,
        [](const printer_out &out, const field_reader &h) {
            out("\n\t   property %s", value_to_name(of10_queue_property_names, "invalid (0x%04x)", h.u16(0)));
            out(", len %u", h.u16(2));
        },
        [&](const uint8_t *p, uint32_t plen) {
            printer_out out{ctx, name};
            uint16_t prop = of_fields(ctx, p, 2).u16(0);
            bool decode = false;
            if (prop == 0 || prop == 1) {
                if (plen == (prop == 0 ? 8u : 16u))
                    decode = true;
                else
                    out(" (bogus)");
            }
            if (!ctx_readable(ctx, p, plen)) {
                of_trunc(ctx, name, ep);
                return false;
            }
            if (decode && prop == 1) {
                uint16_t rate = of_fields(ctx, p, 16).u16(8);
                if (rate > 1000)
                    out(", rate disabled");
                else
                    out(", rate %u.%u%%", rate / 10, rate % 10);
            }
            return true;
        });
}

} // namespace

// ---- shared helpers ----

const uint8_t *of10_data_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep, uint32_t length)
{
    const char *name = "of10_data_print";
    if (length == 0)
        return cp;
    printer_out{ctx, name}("\n\t data (%u octets)", length);
    if (!ctx_readable(ctx, cp, length))
        return of_trunc(ctx, name, ep);
    if (ctx->verbose >= 2)
        hex_and_ascii_print_from_start(ctx, "\n\t  ", cp, length);
    return cp + length;
}

const uint8_t *of10_packet_data_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep,
                                      uint32_t length)
{
    const char *name = "of10_packet_data_print";
    printer_out out{ctx, name};
    if (length == 0)
        return cp;
    out("\n\t data (%u octets)", length);
    if (ctx->verbose < 3)
        return cp + length;
    if (!ctx_readable(ctx, cp, length))
        return of_trunc(ctx, name, ep);
    // The frame is `length` bytes: the printers below see no further, so
    // they never read the messages that follow it in the segment.
    ctx->verbose -= 3;
    out(", frame decoding below\n");
    {
        snapend_limit limit(ctx, cp + length);
        ether_print(ctx, cp, length, length, nullptr, nullptr);
    }
    ctx->verbose += 3;
    return cp + length;
}

void of10_bitmap_print(print_context *ctx, const value_name *table, uint32_t value, uint32_t unassigned)
{
    printer_out out{ctx, "of10_bitmap_print"};
    if (value == 0)
        return;
    const char *sep = " (";
    for (const value_name *v = table; v->name != nullptr; v++) {
        if (v->value & value) {
            out("%s%s", sep, v->name);
            sep = ", ";
        }
    }
    out((value & unassigned) ? ") (bogus)" : ")");
}

const char *of10_vid_string(uint16_t vid)
{
    static char buf[14];
    if (vid == 0xffff)
        snprintf(buf, sizeof buf, "NONE");
    else if (vid >= 1 && vid <= 4094)
        snprintf(buf, sizeof buf, "%u", vid);
    else
        snprintf(buf, sizeof buf, "%u (bogus)", vid);
    return buf;
}

const char *of10_pcp_string(uint8_t pcp)
{
    static char buf[12];
    snprintf(buf, sizeof buf, pcp <= 7 ? "%u" : "%u (bogus)", pcp);
    return buf;
}

const char *of_vendor_string(uint32_t vendor)
{
    return value_to_name(vendor > 0xffffff ? onf_experimenter_names : oui_names, "unknown", vendor);
}

// ---- framing and dispatch ----

void openflow_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out{ctx, "openflow_print"}(": OpenFlow");
    const uint8_t *ep = bytes + length;
    const uint8_t *cp = bytes;
    while (cp < ep)
        cp = of_header_body_print(ctx, cp, ep);
}

const uint8_t *of_header_body_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep)
{
    const char *name = "of_header_body_print";
    if (bytes_before(cp, ep) < 8)
        return of_invalid(ctx, name, cp, ep, bytes_before(cp, ep));
    if (!ctx_readable(ctx, cp, 8))
        return of_trunc(ctx, name, ep);
    field_reader f = of_fields(ctx, cp, 8);
    uint8_t version = f.u8(0), type = f.u8(1);
    uint16_t length = f.u16(2);
    uint32_t xid = f.u32(4);
    cp += 8;
    if (length < 8) {
        of_header_print(ctx, version, type, length, xid);
        return of_invalid(ctx, name, cp, ep, bytes_before(cp, ep));
    }
    if (version == 1)
        return of10_header_body_print(ctx, cp, ep, type, length, xid);
    of_header_print(ctx, version, type, length, xid);
    return of_skip(ctx, name, cp, ep, length - 8u);
}

const uint8_t *of10_header_body_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep,
                                      uint8_t type, uint16_t len, uint32_t xid)
{
    const char *name = "of10_header_body_print";
    printer_out out{ctx, name};
    out("\n\tversion 1.0, type %s, length %u, xid 0x%08x",
        value_to_name(of10_msg_type_names, "invalid (0x%02x)", type), len, xid);

    // The length rule of the type: at least or exactly `length`.
    struct rule {
        bool exact;
        uint16_t length;
        bool body; // something to print
    };
    static const rule rules[22] = {
        {false, 8, true},   {false, 12, true}, {false, 8, true},  {false, 8, true},  {false, 12, true},
        {true, 8, false},   {false, 32, true}, {true, 8, false},  {true, 12, true},  {true, 12, true},
        {false, 18, true},  {true, 88, true},  {true, 64, true},  {false, 16, true}, {false, 72, true},
        {true, 32, true},   {false, 12, true}, {false, 12, true}, {true, 8, false},  {true, 8, false},
        {true, 12, true},   {false, 16, true},
    };
    bool valid = true, body = false;
    if (type < 22) {
        const rule &r = rules[type];
        valid = r.exact ? len == r.length : len >= r.length;
        body = r.body;
    }
    if (!valid)
        out("%s", OF_INVALID);
    else if (ctx->verbose > 0 && body) {
        switch (type) {
        case 0:
        case 2:
        case 3:
            return of10_data_print(ctx, cp, ep, len - 8u);
        case 1:
            return error_print(ctx, cp, ep, len);
        case 4:
            return vendor_message_print(ctx, cp, ep, len);
        case 6: {
            const char *fname = "of10_features_reply_print";
            printer_out fo{ctx, fname};
            if (!ctx_readable(ctx, cp, 24))
                return of_trunc(ctx, fname, ep);
            field_reader f = of_fields(ctx, cp, 24);
            fo("\n\t dpid 0x%016llx", (unsigned long long)of_u64(f, 0));
            fo(", n_buffers %u", f.u32(8));
            fo(", n_tables %u", f.u8(12));
            fo("\n\t capabilities 0x%08x", f.u32(16));
            of10_bitmap_print(ctx, of10_capability_bits, f.u32(16), 0xffffff10);
            fo("\n\t actions 0x%08x", f.u32(20));
            of10_bitmap_print(ctx, of10_action_type_bits, f.u32(20), 0xfffff000);
            return of10_phy_ports_print(ctx, cp + 24, ep, len - 32u);
        }
        case 8:
        case 9: {
            if (!ctx_readable(ctx, cp, 4))
                return of_trunc(ctx, name, ep);
            field_reader f = of_fields(ctx, cp, 4);
            out("\n\t flags %s", value_to_name(of10_config_flag_names, "invalid (0x%04x)", f.u16(0)));
            out(", miss_send_len %u", f.u16(2));
            return cp + 4;
        }
        case 10:
            return packet_in_print(ctx, cp, ep, len);
        case 11: {
            const char *fname = "of10_flow_removed_print";
            printer_out fo{ctx, fname};
            const uint8_t *p = of10_match_print(ctx, "\n\t ", cp, ep);
            if (p == ep)
                return ep;
            if (!ctx_readable(ctx, p, 40))
                return of_trunc(ctx, fname, ep);
            field_reader f = of_fields(ctx, p, 40);
            fo("\n\t cookie 0x%016llx", (unsigned long long)of_u64(f, 0));
            if (f.u16(8) != 0)
                fo(", priority %u", f.u16(8));
            fo(", reason %s", value_to_name(of10_flow_removed_reason_names, "unknown (0x%02x)", f.u8(10)));
            fo(", duration_sec %u", f.u32(12));
            fo(", duration_nsec %u", f.u32(16));
            if (f.u16(20) != 0)
                fo(", idle_timeout %u", f.u16(20));
            fo(", packet_count %llu", (unsigned long long)of_u64(f, 24));
            fo(", byte_count %llu", (unsigned long long)of_u64(f, 32));
            return p + 40;
        }
        case 12: {
            if (!ctx_readable(ctx, cp, 8))
                return of_trunc(ctx, name, ep);
            out("\n\t reason %s", value_to_name(of10_port_status_reason_names, "invalid (0x%02x)",
                                                of_fields(ctx, cp, 1).u8(0)));
            return of10_phy_ports_print(ctx, cp + 8, ep, 48);
        }
        case 13:
            return packet_out_print(ctx, cp, ep, len);
        case 14: {
            const char *fname = "of10_flow_mod_print";
            printer_out fo{ctx, fname};
            const uint8_t *p = of10_match_print(ctx, "\n\t ", cp, ep);
            if (p == ep)
                return ep;
            if (!ctx_readable(ctx, p, 24))
                return of_trunc(ctx, fname, ep);
            field_reader f = of_fields(ctx, p, 24);
            uint16_t command = f.u16(8);
            fo("\n\t cookie 0x%016llx", (unsigned long long)of_u64(f, 0));
            fo(", command %s", value_to_name(of10_flow_mod_command_names, "invalid (0x%04x)", command));
            if (f.u16(10) != 0)
                fo(", idle_timeout %u", f.u16(10));
            if (f.u16(12) != 0)
                fo(", hard_timeout %u", f.u16(12));
            if (f.u16(14) != 0)
                fo(", priority %u", f.u16(14));
            if (command <= 2)
                fo(", buffer_id %s", value_to_name(of10_buffer_id_names, "0x%08x", f.u32(16)));
            if (command == 3 || command == 4)
                fo(", out_port %s", port_name(f.u16(20)));
            fo(", flags 0x%04x", f.u16(22));
            of10_bitmap_print(ctx, of10_flow_mod_flag_bits, f.u16(22), 0xfffffff8);
            return of10_actions_print(ctx, "\n\t ", p + 24, ep, len - 72u);
        }
        case 15: {
            const char *fname = "of10_port_mod_print";
            printer_out fo{ctx, fname};
            if (!ctx_readable(ctx, cp, 24))
                return of_trunc(ctx, fname, ep);
            field_reader f = of_fields(ctx, cp, 24);
            fo("\n\t port_no %s", port_name(f.u16(0)));
            fo(", hw_addr %s", etheraddr_string(ctx, f.at(2)));
            fo("\n\t config 0x%08x", f.u32(8));
            of10_bitmap_print(ctx, of10_port_config_bits, f.u32(8), 0xffffff80);
            fo("\n\t mask 0x%08x", f.u32(12));
            of10_bitmap_print(ctx, of10_port_config_bits, f.u32(12), 0xffffff80);
            fo("\n\t advertise 0x%08x", f.u32(16));
            of10_bitmap_print(ctx, of10_port_feature_bits, f.u32(16), 0xfffff000);
            return cp + 24;
        }
        case 16:
            return of10_stats_request_print(ctx, cp, ep, len);
        case 17:
            return of10_stats_reply_print(ctx, cp, ep, len);
        case 20: {
            if (!ctx_readable(ctx, cp, 4))
                return of_trunc(ctx, name, ep);
            out("\n\t port_no %s", port_name(of_fields(ctx, cp, 2).u16(0)));
            return cp + 4;
        }
        case 21: {
            if (!ctx_readable(ctx, cp, 8))
                return of_trunc(ctx, name, ep);
            out("\n\t port_no %s", port_name(of_fields(ctx, cp, 2).u16(0)));
            return of10_queues_print(ctx, cp + 8, ep, len - 16u);
        }
        default:
            break;
        }
    }
    return of_skip(ctx, name, cp, ep, len - 8u);
}

// ---- structures ----

const uint8_t *of10_match_print(print_context *ctx, const char *pfx, const uint8_t *cp, const uint8_t *ep)
{
    const char *name = "of10_match_print";
    printer_out out{ctx, name};
    if (!ctx_readable(ctx, cp, 40))
        return of_trunc(ctx, name, ep);
    field_reader f = of_fields(ctx, cp, 40);
    uint32_t w = f.u32(0);
    uint16_t dl_type = f.u16(22);
    uint8_t nw_proto = f.u8(25);
    if (w > 0x3fffff)
        out("%swildcards 0x%08x (bogus)", pfx, w);
    if (!(w & 0x1))
        out("%smatch in_port %s", pfx, port_name(f.u16(4)));
    if (!(w & 0x4))
        out("%smatch dl_src %s", pfx, etheraddr_string(ctx, f.at(6)));
    if (!(w & 0x8))
        out("%smatch dl_dst %s", pfx, etheraddr_string(ctx, f.at(12)));
    if (!(w & 0x2))
        out("%smatch dl_vlan %s", pfx, of10_vid_string(f.u16(18)));
    if (!(w & 0x100000))
        out("%smatch dl_vlan_pcp %s", pfx, of10_pcp_string(f.u8(20)));
    if (!(w & 0x10))
        out("%smatch dl_type 0x%04x", pfx, dl_type);
    if (!(w & 0x200000))
        out("%smatch nw_tos 0x%02x", pfx, f.u8(24));
    if (!(w & 0x20))
        out("%smatch %s %u", pfx, !(w & 0x10) && dl_type == 0x0806 ? "arp_opcode" : "nw_proto", nw_proto);
    uint32_t s = (w >> 8) & 0x3f, d = (w >> 14) & 0x3f;
    if (s < 32)
        out("%smatch nw_src %s/%u", pfx, f.ipv4(28), 32 - s);
    if (d < 32)
        out("%smatch nw_dst %s/%u", pfx, f.ipv4(32), 32 - d);
    bool icmp = !(w & 0x10) && dl_type == 0x0800 && !(w & 0x20) && nw_proto == 1;
    if (!(w & 0x40))
        out("%smatch %s %u", pfx, icmp ? "icmp_type" : "tp_src", f.u16(36));
    if (!(w & 0x80))
        out("%smatch %s %u", pfx, icmp ? "icmp_code" : "tp_dst", f.u16(38));
    return cp + 40;
}

const uint8_t *of10_actions_print(print_context *ctx, const char *pfx, const uint8_t *cp,
                                  const uint8_t *ep, uint32_t n)
{
    const char *name = "of10_actions_print";
    return of_list_print(
        ctx, name, cp, ep, n, 8, false, 4, 2,
        [pfx](const printer_out &out, const field_reader &h) {
            out("%saction type %s", pfx, value_to_name(of10_action_type_names, "invalid (0x%04x)", h.u16(0)));
            out(", len %u", h.u16(2));
        },
        [&](const uint8_t *p, uint32_t alen) {
            printer_out out{ctx, name};
            uint16_t type = of_fields(ctx, p, 2).u16(0);
            int need; // the length the type needs; 0: a multiple of 8; -1: not decoded
            if (type <= 3 || (type >= 6 && type <= 10))
                need = 8;
            else if (type == 4 || type == 5 || type == 11)
                need = 16;
            else if (type == 0xffff)
                need = 0;
            else
                need = -1;
            bool decode = need > 0 ? alen == (uint32_t)need : need == 0 ? alen % 8 == 0 : false;
            if (need >= 0 && !decode)
                out(" (bogus)");
            if (type == 0xffff && decode) {
                const char *vname = "of10_vendor_action_print";
                if (!ctx_readable(ctx, p, 8)) {
                    of_trunc(ctx, vname, ep);
                    return false;
                }
                uint32_t vendor = of_fields(ctx, p, 8).u32(4);
                printer_out{ctx, vname}(", vendor 0x%08x (%s)", vendor, of_vendor_string(vendor));
                const uint8_t *q = vendor == OF_BSN_VENDOR_ID ? of10_bsn_actions_print(ctx, p + 8, ep, alen - 8u)
                                                              : of10_data_print(ctx, p + 8, ep, alen - 8u);
                return q != ep;
            }
            if (!ctx_readable(ctx, p, alen)) {
                of_trunc(ctx, name, ep);
                return false;
            }
            if (!decode)
                return true;
            field_reader f = of_fields(ctx, p, alen);
            switch (type) {
            case 0:
                out(", port %s", port_name(f.u16(4)));
                if (f.u16(4) == 0xfffd)
                    out(", max_len %u", f.u16(6));
                break;
            case 1:
                out(", vlan_vid %s", of10_vid_string(f.u16(4)));
                break;
            case 2:
                out(", vlan_pcp %s", of10_pcp_string(f.u8(4)));
                break;
            case 4:
            case 5:
                out(", dl_addr %s", etheraddr_string(ctx, f.at(4)));
                break;
            case 6:
            case 7:
                out(", nw_addr %s", f.ipv4(4));
                break;
            case 8:
                out(", nw_tos 0x%02x", f.u8(4));
                break;
            case 9:
            case 10:
                out(", tp_port %u", f.u16(4));
                break;
            case 11:
                out(", port %s", port_name(f.u16(4)));
                out(", queue_id %s", value_to_name(of10_queue_id_names, "%u", f.u32(12)));
                break;
            default:
                break; // STRIP_VLAN
            }
            return true;
        });
}

const uint8_t *of10_phy_ports_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep, uint32_t n)
{
    return of_list_print(
        ctx, "of10_phy_ports_print", cp, ep, n, 48, true, 48, 0,
        [ctx](const printer_out &out, const field_reader &f) {
            out("\n\t  port_no %s", port_name(f.u16(0)));
            out(", hw_addr %s", etheraddr_string(ctx, f.at(2)));
            out(", name '");
            fn_print(ctx, f.at(8), f.at(24));
            out("'");
            if (ctx->verbose < 2)
                return;
            out("\n\t   config 0x%08x", f.u32(24));
            of10_bitmap_print(ctx, of10_port_config_bits, f.u32(24), 0xffffff80);
            out("\n\t   state 0x%08x", f.u32(28));
            port_state_print(ctx, f.u32(28));
            static const char *const features[4] = {"curr", "advertised", "supported", "peer"};
            for (int i = 0; i < 4; i++) {
                uint32_t v = f.u32(32 + 4 * (size_t)i);
                out("\n\t   %s 0x%08x", features[i], v);
                of10_bitmap_print(ctx, of10_port_feature_bits, v, 0xfffff000);
            }
        },
        [](const uint8_t *, uint32_t) { return true; });
}

const uint8_t *of10_queues_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep, uint32_t n)
{
    const char *name = "of10_queues_print";
    return of_list_print(
        ctx, name, cp, ep, n, 8, false, 8, 4,
        [](const printer_out &out, const field_reader &h) {
            out("\n\t  queue_id %u", h.u32(0));
            out(", len %u", h.u16(4));
        },
        [&](const uint8_t *p, uint32_t qlen) {
            if (ctx->verbose >= 2)
                return queue_props_print(ctx, p + 8, ep, qlen - 8u) != ep || p + qlen == ep;
            if (!ctx_readable(ctx, p + 8, qlen - 8u)) {
                of_trunc(ctx, name, ep);
                return false;
            }
            return true;
        });
}

void openflow_tcp_print(print_context *ctx, const port_payload *p) { openflow_print(ctx, p->bytes, p->length); }
