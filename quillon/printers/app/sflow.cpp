// sFlow version 5 datagrams: the header line, and with -v each flow and
// counter sample with its records.
//
// An IPv6 agent has a 16-byte address (and the header 12 more bytes); the
// records of a sample are read inside the sample.
#include "printers/app/sflow.h"

#include <inttypes.h>

#include "engine/addrtoname.h"
#include "engine/reader.h"

const value_name sflow_sample_type_names[] = {
    {1, "flow sample"}, {2, "counter sample"}, {3, "expanded flow sample"},
    {4, "expanded counter sample"}, {0, nullptr},
};

const value_name sflow_counter_record_names[] = {
    {1, "Generic counter"}, {2, "Ethernet counter"}, {3, "Token ring counter"},
    {4, "100 BaseVG counter"}, {5, "Vlan counter"}, {1001, "Processor counter"}, {0, nullptr},
};

const value_name sflow_flow_record_names[] = {
    {1, "Raw packet"},
    {2, "Ethernet frame"},
    {3, "IPv4 Data"},
    {4, "IPv6 Data"},
    {1001, "Extended Switch data"},
    {1002, "Extended Router data"},
    {1003, "Extended Gateway data"},
    {1004, "Extended User data"},
    {1005, "Extended URL data"},
    {1006, "Extended MPLS data"},
    {1007, "Extended NAT data"},
    {1008, "Extended MPLS tunnel"},
    {1009, "Extended MPLS VC"},
    {1010, "Extended MPLS FEC"},
    {1011, "Extended MPLS LVP FEC"},
    {1012, "Extended VLAN Tunnel"},
    {0, nullptr},
};

const value_name sflow_header_protocol_names[] = {
    {1, "Ethernet"}, {11, "IPv4"}, {12, "IPv6"}, {0, nullptr},
};

const value_name sflow_ifdirection_names[] = {
    {0, "unknown"}, {1, "full-duplex"}, {2, "half-duplex"}, {3, "in"}, {4, "out"}, {0, nullptr},
};

namespace {

const char TRUNC[] = "[|SFLOW]";

// n 32-bit words (v) read at the reader, at the given word offsets; a
// 64-bit field takes two.
bool words(const packet_reader &r, size_t size, uint32_t *w)
{
    if (!rd_has(&r, size))
        return false;
    for (size_t i = 0; i < size / 4; i++)
        rd_be32_at(&r, 4 * i, &w[i]);
    return true;
}

uint64_t u64(const uint32_t *w, size_t i) { return (uint64_t)w[i] << 32 | w[i + 1]; }

int counter_generic(print_context *ctx, const packet_reader &r)
{
    printer_out out{ctx, "print_sflow_counter_generic"};
    uint32_t w[22];
    if (!words(r, 88, w))
        return 1;
    out("\n\t      ifindex %u, iftype %u, ifspeed %" PRIu64 ", ifdirection %u (%s)", w[0], w[1],
        u64(w, 2), w[4], value_to_name(sflow_ifdirection_names, "Unknown", w[4]));
    out("\n\t      ifstatus %u, adminstatus: %s, operstatus: %s", w[5], (w[5] & 1) ? "up" : "down",
        (w[5] & 2) ? "up" : "down");
    out("\n\t      In octets %" PRIu64 ", unicast pkts %u, multicast pkts %u, broadcast pkts %u, "
        "discards %u",
        u64(w, 6), w[8], w[9], w[10], w[11]);
    out("\n\t      In errors %u, unknown protos %u", w[12], w[13]);
    out("\n\t      Out octets %" PRIu64 ", unicast pkts %u, multicast pkts %u, broadcast pkts %u, "
        "discards %u",
        u64(w, 14), w[16], w[17], w[18], w[19]);
    out("\n\t      Out errors %u, promisc mode %u", w[20], w[21]);
    return 0;
}

int counter_ethernet(print_context *ctx, const packet_reader &r)
{
    printer_out out{ctx, "print_sflow_counter_ethernet"};
    uint32_t w[13];
    if (!words(r, 52, w))
        return 1;
    out("\n\t      align errors %u, fcs errors %u, single collision %u, multiple collision %u, "
        "test error %u",
        w[0], w[1], w[2], w[3], w[4]);
    out("\n\t      deferred %u, late collision %u, excessive collision %u, mac trans error %u", w[5],
        w[6], w[7], w[8]);
    out("\n\t      carrier error %u, frames too long %u, mac receive errors %u, symbol errors %u",
        w[9], w[10], w[11], w[12]);
    return 0;
}

int counter_basevg(print_context *ctx, const packet_reader &r)
{
    printer_out out{ctx, "print_sflow_counter_basevg"};
    uint32_t w[20];
    if (!words(r, 80, w))
        return 1;
    out("\n\t      in high prio frames %u, in high prio octets %" PRIu64, w[0], u64(w, 1));
    out("\n\t      in norm prio frames %u, in norm prio octets %" PRIu64, w[3], u64(w, 4));
    out("\n\t      in ipm errors %u, oversized %u, in data errors %u, null addressed frames %u", w[6],
        w[7], w[8], w[9]);
    out("\n\t      out high prio frames %u, out high prio octets %" PRIu64 ", trans into frames %u",
        w[10], u64(w, 11), w[13]);
    out("\n\t      in hc high prio octets %" PRIu64 ", in hc norm prio octets %" PRIu64
        ", out hc high prio octets %" PRIu64,
        u64(w, 14), u64(w, 16), u64(w, 18));
    return 0;
}

int counter_vlan(print_context *ctx, const packet_reader &r)
{
    printer_out out{ctx, "print_sflow_counter_vlan"};
    uint32_t w[7];
    if (!words(r, 28, w))
        return 1;
    out("\n\t      vlan_id %u, octets %" PRIu64 ", unicast_pkt %u, multicast_pkt %u, "
        "broadcast_pkt %u, discards %u",
        w[0], u64(w, 1), w[3], w[4], w[5], w[6]);
    return 0;
}

int counter_processor(print_context *ctx, const packet_reader &r)
{
    printer_out out{ctx, "print_sflow_counter_processor"};
    uint32_t w[7];
    if (!words(r, 28, w))
        return 1;
    out("\n\t      5sec %u, 1min %u, 5min %u, total_mem %" PRIu64 ", total_mem %" PRIu64, w[0], w[1],
        w[2], u64(w, 3), u64(w, 5));
    return 0;
}

int raw_packet(print_context *ctx, const packet_reader &r)
{
    printer_out out{ctx, "print_sflow_raw_packet"};
    uint32_t w[4];
    if (!words(r, 16, w))
        return 1;
    out("\n\t      protocol %s (%u), length %u, stripped bytes %u, header_size %u",
        value_to_name(sflow_header_protocol_names, "Unknown", w[0]), w[0], w[1], w[2], w[3]);
    return 0;
}

int ethernet_frame(print_context *ctx, const packet_reader &r)
{
    printer_out out{ctx, "print_sflow_ethernet_frame"};
    uint32_t w[6];
    if (!words(r, 24, w))
        return 1;
    out("\n\t      frame len %u, type %u", w[0], w[5]);
    return 0;
}

int extended_switch(print_context *ctx, const packet_reader &r)
{
    printer_out out{ctx, "print_sflow_extended_switch_data"};
    uint32_t w[4];
    if (!words(r, 16, w))
        return 1;
    out("\n\t      src vlan %u, src pri %u, dst vlan %u, dst pri %u", w[0], w[1], w[2], w[3]);
    return 0;
}

// The records of a sample: `r` holds what the sample has after its fixed
// part. 0 when done, 1 when the records do not fit.
int records_print(print_context *ctx, packet_reader r, uint32_t count, bool flow)
{
    printer_out out{ctx, flow ? "sflow_print_flow_records" : "sflow_print_counter_records"};
    for (uint32_t i = 0; i < count; i++) {
        uint32_t format, rlen;
        if (!rd_be32_at(&r, 0, &format) || !rd_be32_at(&r, 4, &rlen))
            return 1;
        rd_skip(&r, 8);
        uint32_t enterprise = format >> 12, type = format & 0xfff;
        const char *name = enterprise == 0
                               ? value_to_name(flow ? sflow_flow_record_names : sflow_counter_record_names,
                                               "Unknown", type)
                               : "Unknown";
        out(flow ? "\n\t    enterprise %u %s (%u) length %u" : "\n\t    enterprise %u, %s (%u) length %u",
            enterprise, name, type, rlen);
        if (rlen > rd_left(&r))
            return 1;
        if (enterprise == 0) {
            int result = 0;
            bool known = true;
            if (flow) {
                switch (type) {
                case 1: result = raw_packet(ctx, r); break;
                case 2: result = ethernet_frame(ctx, r); break;
                case 1001: result = extended_switch(ctx, r); break;
                case 3: case 4: case 1002: case 1003: case 1004: case 1005: case 1006: case 1007:
                case 1008: case 1009: case 1010: case 1011: case 1012: break;
                default: known = false; break;
                }
            } else {
                switch (type) {
                case 1: result = counter_generic(ctx, r); break;
                case 2: result = counter_ethernet(ctx, r); break;
                case 3: break;
                case 4: result = counter_basevg(ctx, r); break;
                case 5: result = counter_vlan(ctx, r); break;
                case 1001: result = counter_processor(ctx, r); break;
                default: known = false; break;
                }
            }
            if (result != 0)
                return 1;
            if (!known && ctx->verbose <= 1)
                print_unknown_data(ctx, r.cur, "\n\t\t", (int)rlen);
        }
        rd_skip(&r, rlen);
    }
    return 0;
}

// One sample's body (`s` holds the sample); 0 or 1 as the walkers.
int sample_print(print_context *ctx, uint32_t type, const packet_reader &s)
{
    uint32_t w[11];
    switch (type) {
    case 1: {
        printer_out out{ctx, "sflow_print_flow_sample"};
        if (!words(s, 32, w))
            return 1;
        out(" seqnum %u, type %u, idx %u, rate %u, pool %u, drops %u, input %u output %u records %u",
            w[0], w[1] >> 24, w[1] & 0xffffff, w[2], w[3], w[4], w[5], w[6], w[7]);
        return records_print(ctx, rd_sub(&s, 32, (size_t)-1), w[7], true);
    }
    case 2: {
        printer_out out{ctx, "sflow_print_counter_sample"};
        if (!words(s, 12, w))
            return 1;
        out(" seqnum %u, type %u, idx %u, records %u", w[0], w[1] >> 24, w[1] & 0xffffff, w[2]);
        return records_print(ctx, rd_sub(&s, 12, (size_t)-1), w[2], false);
    }
    case 3: {
        printer_out out{ctx, "sflow_print_expanded_flow_sample"};
        if (!words(s, 44, w))
            return 1;
        out(" seqnum %u, type %u, idx %u, rate %u, pool %u, drops %u, records %u", w[0], w[1], w[2],
            w[3], w[4], w[5], w[10]);
        return records_print(ctx, rd_sub(&s, 44, (size_t)-1), w[10], true);
    }
    case 4: {
        printer_out out{ctx, "sflow_print_expanded_counter_sample"};
        if (!words(s, 16, w))
            return 1;
        out(" seqnum %u, type %u, idx %u, records %u", w[0], w[1], w[2], w[3]);
        return records_print(ctx, rd_sub(&s, 16, (size_t)-1), w[3], false);
    }
    default:
        if (ctx->verbose == 1)
            print_unknown_data(ctx, s.cur, "\n\t    ", (int)rd_left(&s));
        return 0;
    }
}

} // namespace

void sflow_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "sflow_print"};
    packet_reader r = reader_of(ctx, bytes, length);
    uint32_t version, addr_type;
    if (!rd_be32_at(&r, 0, &version) || !rd_be32_at(&r, 4, &addr_type)) {
        out("%s", TRUNC);
        return;
    }
    size_t addr_len = addr_type == 2 ? 16 : 4;
    size_t header = 8 + addr_len + 16;
    const uint8_t *agent;
    uint32_t agent_id, seqnum, uptime, samples;
    if (!rd_bytes_at(&r, 8, addr_len, &agent) || !rd_be32_at(&r, 8 + addr_len, &agent_id) ||
        !rd_be32_at(&r, 12 + addr_len, &seqnum) || !rd_be32_at(&r, 16 + addr_len, &uptime) ||
        !rd_be32_at(&r, 20 + addr_len, &samples)) {
        out("%s", TRUNC);
        return;
    }
    if (version != 5) {
        out("sFlow version %u packet not supported", version);
        return;
    }
    const char *agent_name = addr_type == 2 ? getname6(ctx, agent) : getname(ctx, agent);
    if (!ctx->verbose) {
        out("sFlowv%u, %s agent %s, agent-id %u, length %u", version, addr_type == 1 ? "IPv4" : "IPv6",
            agent_name, agent_id, length);
        return;
    }
    out("sFlowv%u, %s agent %s, agent-id %u, seqnum %u, uptime %u, samples %u, length %u", version,
        addr_type == 1 ? "IPv4" : "IPv6", agent_name, agent_id, seqnum, uptime, samples, length);
    // The samples: bounded by the datagram (length) and by the capture.
    size_t left = length > header ? length - header : 0;
    rd_skip(&r, header);
    for (uint32_t i = 0; i < samples && left > 0; i++) {
        uint32_t word, slen;
        if (left < 8 || !rd_be32_at(&r, 0, &word) || !rd_be32_at(&r, 4, &slen)) {
            out("%s", TRUNC);
            return;
        }
        uint32_t type = word & 0xfff;
        out("\n\t%s (%u), length %u,", value_to_name(sflow_sample_type_names, "Unknown", type), type,
            slen);
        if (type == 0 || slen == 0)
            return;
        rd_skip(&r, 8);
        left -= 8;
        if (slen > left || !rd_has(&r, slen)) {
            out("%s", TRUNC);
            return;
        }
        if (sample_print(ctx, type, rd_sub(&r, 0, slen)) != 0) {
            out("%s", TRUNC);
            return;
        }
        rd_skip(&r, slen);
        left -= slen;
    }
}

void sflow_udp_print(print_context *ctx, const port_payload *p)
{
    sflow_print(ctx, p->bytes, p->length);
}
