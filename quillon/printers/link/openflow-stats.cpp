// OpenFlow 1.0 statistics requests and replies, and the Big Switch
// Networks vendor messages and actions.
#include "printers/link/openflow-stats.h"
#include "engine/addrtoname.h"
#include "printers/core/ether.h"
#include "printers/link/openflow-util.h"
#include "printers/link/openflow.h"

namespace {

const value_name of10_stats_type_names[] = {
    {0, "DESC"}, {1, "FLOW"}, {2, "AGGREGATE"}, {3, "TABLE"}, {4, "PORT"}, {5, "QUEUE"}, {0xffff, "VENDOR"},
    {0, nullptr},
};
const value_name of10_stats_reply_flag_bits[] = {{0x1, "MORE"}, {0, nullptr}};
const value_name of10_table_id_names[] = {{0xfe, "EMERG"}, {0xff, "ALL"}, {0, nullptr}};
const value_name of10_wildcard_bits[] = {
    {0x1, "IN_PORT"},  {0x2, "DL_VLAN"},  {0x4, "DL_SRC"},  {0x8, "DL_DST"},
    {0x10, "DL_TYPE"}, {0x20, "NW_PROTO"}, {0x40, "TP_SRC"}, {0x80, "TP_DST"},
    {0x100000, "DL_VLAN_PCP"}, {0x200000, "NW_TOS"}, {0, nullptr},
};
const value_name of10_queue_id_names[] = {{0xffffffff, "ALL"}, {0, nullptr}};
const value_name bsn_subtype_names[] = {
    {0, "SET_IP_MASK"},
    {1, "GET_IP_MASK_REQUEST"},
    {2, "GET_IP_MASK_REPLY"},
    {3, "SET_MIRRORING"},
    {4, "GET_MIRRORING_REQUEST"},
    {5, "GET_MIRRORING_REPLY"},
    {6, "SHELL_COMMAND"},
    {7, "SHELL_OUTPUT"},
    {8, "SHELL_STATUS"},
    {9, "GET_INTERFACES_REQUEST"},
    {10, "GET_INTERFACES_REPLY"},
    {11, "SET_PKTIN_SUPPRESSION_REQUEST"},
    {12, "SET_L2_TABLE_REQUEST"},
    {13, "GET_L2_TABLE_REQUEST"},
    {14, "GET_L2_TABLE_REPLY"},
    {15, "VIRTUAL_PORT_CREATE_REQUEST"},
    {16, "VIRTUAL_PORT_CREATE_REPLY"},
    {17, "VIRTUAL_PORT_REMOVE_REQUEST"},
    {18, "BW_ENABLE_SET_REQUEST"},
    {19, "BW_ENABLE_GET_REQUEST"},
    {20, "BW_ENABLE_GET_REPLY"},
    {21, "BW_CLEAR_DATA_REQUEST"},
    {22, "BW_CLEAR_DATA_REPLY"},
    {23, "BW_ENABLE_SET_REPLY"},
    {24, "SET_L2_TABLE_REPLY"},
    {25, "SET_PKTIN_SUPPRESSION_REPLY"},
    {26, "VIRTUAL_PORT_REMOVE_REPLY"},
    {27, "HYBRID_GET_REQUEST"},
    {28, "HYBRID_GET_REPLY"},
    {31, "PDU_TX_REQUEST"},
    {32, "PDU_TX_REPLY"},
    {33, "PDU_RX_REQUEST"},
    {34, "PDU_RX_REPLY"},
    {35, "PDU_RX_TIMEOUT"},
    {0, nullptr},
};
const value_name bsn_onoff_names[] = {{0, "OFF"}, {1, "ON"}, {0, nullptr}};
const value_name bsn_action_subtype_names[] = {
    {1, "MIRROR"}, {2, "SET_TUNNEL_DST"}, {4, "CHECKSUM"}, {0, nullptr},
};
const value_name bsn_mirror_copy_stage_names[] = {{0, "INGRESS"}, {1, "EGRESS"}, {0, nullptr}};

const char *port_name(uint16_t port) { return value_to_name(of10_port_names, "%u", port); }

const uint8_t *vendor_data_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep, uint32_t n)
{
    const char *name = "of10_vendor_data_print";
    if (n < 4)
        return of_invalid(ctx, name, cp, ep, n);
    if (!ctx_readable(ctx, cp, 4))
        return of_trunc(ctx, name, ep);
    uint32_t vendor = of_fields(ctx, cp, 4).u32(0);
    printer_out{ctx, name}(", vendor 0x%08x (%s)", vendor, of_vendor_string(vendor));
    return of10_data_print(ctx, cp + 4, ep, n - 4);
}

// A text field of `size` bytes, up to its NUL.
void text_field(print_context *ctx, const char *label, const uint8_t *at, size_t size)
{
    printer_out out{ctx, "of10_desc_stats_reply_print"};
    out("%s'", label);
    fn_print(ctx, at, at + size);
    out("'");
}

const uint8_t *desc_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep, uint32_t n)
{
    const char *name = "of10_desc_stats_reply_print";
    if (n != 1056)
        return of_invalid(ctx, name, cp, ep, n);
    static const struct {
        const char *label;
        size_t size;
    } fields[] = {{"\n\t  mfr_desc ", 256},  {"\n\t  hw_desc ", 256}, {"\n\t  sw_desc ", 256},
                  {"\n\t  serial_num ", 32}, {"\n\t  dp_desc ", 256}};
    const uint8_t *p = cp;
    for (const auto &f : fields) {
        if (!ctx_readable(ctx, p, f.size))
            return of_trunc(ctx, name, ep);
        text_field(ctx, f.label, p, f.size);
        p += f.size;
    }
    return p;
}

const uint8_t *flow_stats_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep, uint32_t n)
{
    const char *name = "of10_flow_stats_reply_print";
    return of_list_print(
        ctx, name, cp, ep, n, 88, false, 4, 0,
        [](const printer_out &out, const field_reader &h) { out("\n\t length %u", h.u16(0)); },
        [&](const uint8_t *p, uint32_t elen) {
            printer_out out{ctx, name};
            out(", table_id %s", value_to_name(of10_table_id_names, "%u", of_fields(ctx, p, 4).u8(2)));
            if (of10_match_print(ctx, "\n\t  ", p + 4, ep) == ep)
                return false;
            if (!ctx_readable(ctx, p + 44, 44)) {
                of_trunc(ctx, name, ep);
                return false;
            }
            field_reader f = of_fields(ctx, p + 44, 44);
            out("\n\t  duration_sec %u", f.u32(0));
            out(", duration_nsec %u", f.u32(4));
            out(", priority %u", f.u16(8));
            out(", idle_timeout %u", f.u16(10));
            out(", hard_timeout %u", f.u16(12));
            out(", cookie 0x%016llx", (unsigned long long)of_u64(f, 20));
            out(", packet_count %llu", (unsigned long long)of_u64(f, 28));
            out(", byte_count %llu", (unsigned long long)of_u64(f, 36));
            return of10_actions_print(ctx, "\n\t  ", p + 88, ep, elen - 88u) != ep || p + elen == ep;
        });
}

const uint8_t *aggregate_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep, uint32_t n)
{
    const char *name = "of10_aggregate_stats_reply_print";
    printer_out out{ctx, name};
    if (n != 24)
        return of_invalid(ctx, name, cp, ep, n);
    if (!ctx_readable(ctx, cp, 24))
        return of_trunc(ctx, name, ep);
    field_reader f = of_fields(ctx, cp, 24);
    out("\n\t packet_count %llu", (unsigned long long)of_u64(f, 0));
    out(", byte_count %llu", (unsigned long long)of_u64(f, 8));
    out(", flow_count %u", f.u32(16));
    return cp + 24;
}

// Entries of `size` bytes, each printed by `entry` from its captured
// fields.
template <typename Fn>
const uint8_t *entries_print(print_context *ctx, const char *name, const uint8_t *cp, const uint8_t *ep,
                             uint32_t n, uint32_t size, Fn entry)
{
    return of_list_print(ctx, name, cp, ep, n, size, true, size, 0, entry,
                         [](const uint8_t *, uint32_t) { return true; });
}

const uint8_t *table_stats_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep, uint32_t n)
{
    return entries_print(ctx, "of10_table_stats_reply_print", cp, ep, n, 64,
                         [ctx](const printer_out &out, const field_reader &f) {
                             out("\n\t table_id %s", value_to_name(of10_table_id_names, "%u", f.u8(0)));
                             out(", name '");
                             fn_print(ctx, f.at(4), f.at(36));
                             out("'");
                             out("\n\t  wildcards 0x%08x", f.u32(36));
                             of10_bitmap_print(ctx, of10_wildcard_bits, f.u32(36), 0xffc00000);
                             out("\n\t  max_entries %u", f.u32(40));
                             out(", active_count %u", f.u32(44));
                             out(", lookup_count %llu", (unsigned long long)of_u64(f, 48));
                             out(", matched_count %llu", (unsigned long long)of_u64(f, 56));
                         });
}

const uint8_t *port_stats_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep, uint32_t n)
{
    return entries_print(ctx, "of10_port_stats_reply_print", cp, ep, n, 104,
                         [ctx](const printer_out &out, const field_reader &f) {
                             out("\n\t  port_no %s", port_name(f.u16(0)));
                             if (ctx->verbose < 2)
                                 return;
                             static const char *const counters[12] = {
                                 "rx_packets", "tx_packets", "rx_bytes",     "tx_bytes",
                                 "rx_dropped", "tx_dropped", "rx_errors",    "tx_errors",
                                 "rx_frame_err", "rx_over_err", "rx_crc_err", "collisions",
                             };
                             for (int i = 0; i < 12; i++)
                                 out(", %s %llu", counters[i], (unsigned long long)of_u64(f, 8 + 8 * (size_t)i));
                         });
}

const uint8_t *queue_stats_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep, uint32_t n)
{
    return entries_print(ctx, "of10_queue_stats_reply_print", cp, ep, n, 32,
                         [](const printer_out &out, const field_reader &f) {
                             out("\n\t  port_no %s", port_name(f.u16(0)));
                             out(", queue_id %u", f.u32(4));
                             out(", tx_bytes %llu", (unsigned long long)of_u64(f, 8));
                             out(", tx_packets %llu", (unsigned long long)of_u64(f, 16));
                             out(", tx_errors %llu", (unsigned long long)of_u64(f, 24));
                         });
}

} // namespace

const uint8_t *of10_stats_request_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep,
                                        uint16_t len)
{
    const char *name = "of10_stats_request_print";
    printer_out out{ctx, name};
    if (!ctx_readable(ctx, cp, 4))
        return of_trunc(ctx, name, ep);
    field_reader h = of_fields(ctx, cp, 4);
    uint16_t type = h.u16(0), flags = h.u16(2);
    out("\n\t type %s", value_to_name(of10_stats_type_names, "invalid (0x%04x)", type));
    out(", flags 0x%04x", flags);
    if (flags != 0)
        out(" (bogus)");
    const uint8_t *p = cp + 4;
    uint32_t body = len - 12u;
    switch (type) {
    case 0:
    case 3:
        if (len != 12)
            break;
        return p;
    case 1:
    case 2: {
        if (len != 56)
            break;
        const uint8_t *q = of10_match_print(ctx, "\n\t ", p, ep);
        if (q == ep)
            return ep;
        if (!ctx_readable(ctx, q, 4))
            return of_trunc(ctx, name, ep);
        field_reader f = of_fields(ctx, q, 4);
        out("\n\t table_id %s", value_to_name(of10_table_id_names, "%u", f.u8(0)));
        out(", out_port %s", port_name(f.u16(2)));
        return q + 4;
    }
    case 4:
    case 5: {
        if (len != 20)
            break;
        if (!ctx_readable(ctx, p, 8))
            return of_trunc(ctx, name, ep);
        field_reader f = of_fields(ctx, p, 8);
        out("\n\t port_no %s", port_name(f.u16(0)));
        if (type == 5)
            out(", queue_id %s", value_to_name(of10_queue_id_names, "%u", f.u32(4)));
        return p + 8;
    }
    case 0xffff:
        return vendor_data_print(ctx, p, ep, body);
    default:
        return of_skip(ctx, name, p, ep, body);
    }
    return of_invalid(ctx, name, p, ep, body);
}

const uint8_t *of10_stats_reply_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep, uint16_t len)
{
    const char *name = "of10_stats_reply_print";
    printer_out out{ctx, name};
    if (!ctx_readable(ctx, cp, 4))
        return of_trunc(ctx, name, ep);
    field_reader h = of_fields(ctx, cp, 4);
    uint16_t type = h.u16(0), flags = h.u16(2);
    out("\n\t type %s", value_to_name(of10_stats_type_names, "invalid (0x%04x)", type));
    out(", flags 0x%04x", flags);
    of10_bitmap_print(ctx, of10_stats_reply_flag_bits, flags, 0xfffffffe);
    const uint8_t *p = cp + 4;
    uint32_t body = len - 12u;
    switch (type) {
    case 0: return desc_print(ctx, p, ep, body);
    case 1: return flow_stats_print(ctx, p, ep, body);
    case 2: return aggregate_print(ctx, p, ep, body);
    case 3: return table_stats_print(ctx, p, ep, body);
    case 4: return port_stats_print(ctx, p, ep, body);
    case 5: return queue_stats_print(ctx, p, ep, body);
    case 0xffff: return vendor_data_print(ctx, p, ep, body);
    default: return of_skip(ctx, name, p, ep, body);
    }
}

const uint8_t *of10_bsn_message_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep, uint32_t n)
{
    const char *name = "of10_bsn_message_print";
    printer_out out{ctx, name};
    if (n < 4)
        return of_invalid(ctx, name, cp, ep, n);
    if (!ctx_readable(ctx, cp, 4))
        return of_trunc(ctx, name, ep);
    uint32_t subtype = of_fields(ctx, cp, 4).u32(0);
    out("\n\t subtype %s", value_to_name(bsn_subtype_names, "unknown (0x%08x)", subtype));
    // The length of the subtype: exactly `length`, at least it, or any.
    enum { EXACT, AT_LEAST, ANY } kind = ANY;
    uint32_t need = 0;
    switch (subtype) {
    case 0: case 1: case 2: kind = EXACT; need = 12; break;
    case 3: case 4: case 5: case 8: case 17: kind = EXACT; need = 8; break;
    case 6: kind = AT_LEAST; need = 8; break;
    case 9: case 13: case 19: case 21: case 27: kind = EXACT; need = 4; break;
    default: break;
    }
    if ((kind == EXACT && n != need) || (kind == AT_LEAST && n < need))
        return of_invalid(ctx, name, cp, ep, n);
    if (kind == ANY && subtype != 7)
        return of_skip(ctx, name, cp, ep, n);
    size_t fixed = subtype == 7 ? 4 : need;
    if (!ctx_readable(ctx, cp, fixed))
        return of_trunc(ctx, name, ep);
    field_reader f = of_fields(ctx, cp, fixed);
    switch (subtype) {
    case 0:
    case 2:
        out(", index %u", f.u8(4));
        out(", mask %s", f.ipv4(8));
        break;
    case 1:
        out(", index %u", f.u8(4));
        break;
    case 3:
    case 4:
    case 5:
        out(", report_mirror_ports %s", value_to_name(bsn_onoff_names, "bogus (%u)", f.u8(4)));
        break;
    case 6:
    case 7: {
        if (subtype == 6)
            out(", service %u", f.u32(4));
        out(", data '");
        int ran_out = fn_printn(ctx, cp + fixed, n - (uint32_t)fixed, ctx->snapend);
        out("'");
        if (ran_out)
            return of_trunc(ctx, name, ep);
        break;
    }
    case 8:
        out(", status 0x%08x", f.u32(4));
        break;
    case 17:
        out(", vport_no %u", f.u32(4));
        break;
    default:
        break;
    }
    return of_skip(ctx, name, cp, ep, n);
}

const uint8_t *of10_bsn_actions_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep, uint32_t n)
{
    const char *name = "of10_bsn_actions_print";
    printer_out out{ctx, name};
    if (n < 4)
        return of_invalid(ctx, name, cp, ep, n);
    if (!ctx_readable(ctx, cp, 4))
        return of_trunc(ctx, name, ep);
    uint32_t subtype = of_fields(ctx, cp, 4).u32(0);
    out("\n\t  subtype %s", value_to_name(bsn_action_subtype_names, "unknown (0x%08x)", subtype));
    if (subtype == 1) {
        if (n != 16)
            return of_invalid(ctx, name, cp, ep, n);
        if (!ctx_readable(ctx, cp, 16))
            return of_trunc(ctx, name, ep);
        field_reader f = of_fields(ctx, cp, 16);
        out(", dest_port %u", f.u32(4));
        uint16_t tpid = f.u16(8), tci = f.u16(10);
        if (tpid == 0)
            out(", vlan_tag none");
        else if (tpid == 0x8100)
            out(", vlan_tag 802.1Q (%s)", vlan_tci_string(tci));
        else
            out(", vlan_tag unknown (0x%04x)", tpid);
        out(", copy_stage %s", value_to_name(bsn_mirror_copy_stage_names, "unknown (%u)", f.u8(12)));
    }
    return of_skip(ctx, name, cp, ep, n);
}
