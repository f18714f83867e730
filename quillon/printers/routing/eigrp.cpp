// EIGRP: the 20-byte header, then TLVs of type, length (with its own four
// bytes) and value. Without -v one summary line; -v decodes the header and
// the TLVs, -vv also dumps every TLV value.
#include "printers/routing/eigrp.h"

#include <string.h>

#include "engine/addrtoname.h"
#include "engine/names.h"
#include "engine/reader.h"

namespace {

const char SNAPSHOT[] = "\n\t\t packet exceeded snapshot";
const char DUMP_PREFIX[] = "\n\t    ";

const uint32_t HEADER_LEN = 20;
const uint32_t TLV_HEADER_LEN = 4;

enum {
    TLV_GENERAL_PARM = 0x0001,
    TLV_AUTH = 0x0002,
    TLV_SEQ = 0x0003,
    TLV_SW_VERSION = 0x0004,
    TLV_MCAST_SEQ = 0x0005,
    TLV_IP_INT = 0x0102,
    TLV_IP_EXT = 0x0103,
    TLV_AT_INT = 0x0202,
    TLV_AT_EXT = 0x0203,
    TLV_AT_CABLE_SETUP = 0x0204,
    TLV_IPX_INT = 0x0302,
    TLV_IPX_EXT = 0x0303,
};

const value_name eigrp_opcode_names[] = {
    {1, "Update"}, {3, "Query"}, {4, "Reply"}, {5, "Hello"}, {6, "IPX SAP"}, {7, "Probe"},
    {0, nullptr},
};

// The whole flag word as one value.
const value_name eigrp_flag_names[] = {
    {1, "Init"},
    {2, "Conditionally Received"},
    {0, nullptr},
};

const value_name eigrp_tlv_names[] = {
    {TLV_GENERAL_PARM, "General Parameters"},
    {TLV_AUTH, "Authentication"},
    {TLV_SEQ, "Sequence"},
    {TLV_SW_VERSION, "Software Version"},
    {TLV_MCAST_SEQ, "Next Multicast Sequence"},
    {TLV_IP_INT, "IP Internal routes"},
    {TLV_IP_EXT, "IP External routes"},
    {TLV_AT_INT, "AppleTalk Internal routes"},
    {TLV_AT_EXT, "AppleTalk External routes"},
    {TLV_AT_CABLE_SETUP, "AppleTalk Cable setup"},
    {TLV_IPX_INT, "IPX Internal routes"},
    {TLV_IPX_EXT, "IPX External routes"},
    {0, nullptr},
};

const value_name eigrp_ext_proto_names[] = {
    {1, "IGRP"}, {2, "EIGRP"}, {3, "Static"}, {4, "RIP"},  {5, "Hello"},      {6, "OSPF"},
    {7, "IS-IS"}, {8, "EGP"},  {9, "BGP"},    {10, "IDRP"}, {11, "Connected"}, {0, nullptr},
};

// The metric block of a route TLV at `off` in the value: delay (4),
// bandwidth (4), MTU (3), hop count, reliability, load (1 each).
void print_metric(const printer_out &out, const packet_reader *v, size_t off)
{
    uint32_t delay = 0, bandwidth = 0, mtu = 0;
    uint8_t hops = 0, reliability = 0, load = 0;
    rd_be32_at(v, off, &delay);
    rd_be32_at(v, off + 4, &bandwidth);
    rd_be24_at(v, off + 8, &mtu);
    rd_u8_at(v, off + 11, &hops);
    rd_u8_at(v, off + 12, &reliability);
    rd_u8_at(v, off + 13, &load);
    out("\n\t      delay %u ms, bandwidth %u Kbps, mtu %u, hop %u, reliability %u, load %u",
        delay / 100, bandwidth, mtu, hops, reliability, load);
}

// IP internal and external routes; `ext` adds the origin block. The value
// is wholly captured and at least the fixed size long.
void print_ip_route(print_context *ctx, const printer_out &out, const packet_reader *v,
                    uint32_t value_len, bool ext)
{
    size_t prefix_len_off = ext ? 40 : 20;
    uint8_t bits = 0;
    rd_u8_at(v, prefix_len_off, &bits);
    // The prefix bytes must lie inside the value, not merely the fixed part.
    uint32_t prefix_bytes = (bits + 7u) / 8;
    if (bits > 32 || prefix_len_off + 1 + prefix_bytes > value_len) {
        out("\n\t    illegal prefix length %u", bits);
        return;
    }
    uint8_t prefix[4] = {0, 0, 0, 0};
    rd_copy_at(v, prefix_len_off + 1, prefix, prefix_bytes);
    out("\n\t    IPv4 prefix: %15s/%u, nexthop: ", getname(ctx, prefix), bits);
    const uint8_t *nexthop = nullptr;
    uint32_t nexthop_word = 0;
    rd_bytes_at(v, 0, 4, &nexthop);
    rd_be32_at(v, 0, &nexthop_word);
    if (nexthop_word == 0)
        out("self");
    else
        out("%s", getname(ctx, nexthop));
    size_t metric_off = 4;
    if (ext) {
        const uint8_t *origin = nullptr;
        uint32_t origin_as = 0, tag = 0, ext_metric = 0;
        uint8_t proto = 0, flags = 0;
        rd_bytes_at(v, 4, 4, &origin);
        rd_be32_at(v, 8, &origin_as);
        rd_be32_at(v, 12, &tag);
        rd_be32_at(v, 16, &ext_metric);
        rd_u8_at(v, 22, &proto);
        rd_u8_at(v, 23, &flags);
        out("\n\t      origin-router %s, origin-as %u, origin-proto %s, flags [0x%02x], tag "
            "0x%08x, metric %u",
            getname(ctx, origin), origin_as, value_to_name(eigrp_ext_proto_names, "unknown", proto),
            flags, tag, ext_metric);
        metric_off = 24;
    }
    print_metric(out, v, metric_off);
}

// The cable range and next hop of an AppleTalk route TLV.
void print_at_cable_nexthop(const printer_out &out, const packet_reader *v, size_t cable_off)
{
    uint16_t start = 0, end = 0, net = 0, node = 0;
    rd_be16_at(v, cable_off, &start);
    rd_be16_at(v, cable_off + 2, &end);
    rd_be16_at(v, 0, &net);
    rd_be16_at(v, 2, &node);
    out("\n\t     Cable-Range: %u-%u, nexthop: ", start, end);
    if (net == 0 && node == 0)
        out("self");
    else
        out("%u.%u", net, node);
}

// A TLV value (wholly captured): its decoded text. The minimal TLV lengths
// in the "too short" texts count the 4 header bytes.
void print_tlv_value(print_context *ctx, const printer_out &out, uint16_t type,
                     const uint8_t *value, uint32_t value_len)
{
    packet_reader v = reader_of(ctx, value, value_len);
    auto too_short = [&](uint32_t need) {
        if (value_len >= need)
            return false;
        out(" (too short, < %u)", need + TLV_HEADER_LEN);
        return true;
    };
    switch (type) {
    case TLV_GENERAL_PARM: {
        if (too_short(8))
            return;
        uint8_t k[5] = {0, 0, 0, 0, 0};
        uint16_t holdtime = 0;
        rd_copy_at(&v, 0, k, 5);
        rd_be16_at(&v, 6, &holdtime);
        out("\n\t    holdtime: %us, k1 %u, k2 %u, k3 %u, k4 %u, k5 %u", holdtime, k[0], k[1],
            k[2], k[3], k[4]);
        return;
    }
    case TLV_SW_VERSION: {
        if (too_short(4))
            return;
        uint8_t s[4] = {0, 0, 0, 0};
        rd_copy_at(&v, 0, s, 4);
        out("\n\t    IOS version: %u.%u, EIGRP version %u.%u", s[0], s[1], s[2], s[3]);
        return;
    }
    case TLV_IP_INT:
        if (too_short(22))
            return;
        print_ip_route(ctx, out, &v, value_len, false);
        return;
    case TLV_IP_EXT:
        if (too_short(42))
            return;
        print_ip_route(ctx, out, &v, value_len, true);
        return;
    case TLV_AT_INT:
        if (too_short(24))
            return;
        print_at_cable_nexthop(out, &v, 20);
        print_metric(out, &v, 4);
        return;
    case TLV_AT_EXT: {
        if (too_short(40))
            return;
        print_at_cable_nexthop(out, &v, 36);
        uint32_t router = 0, origin_as = 0, tag = 0;
        uint8_t proto = 0, flags = 0;
        uint16_t ext_metric = 0;
        rd_be32_at(&v, 4, &router);
        rd_be32_at(&v, 8, &origin_as);
        rd_be32_at(&v, 12, &tag);
        rd_u8_at(&v, 16, &proto);
        rd_u8_at(&v, 17, &flags);
        rd_be16_at(&v, 18, &ext_metric);
        out("\n\t      origin-router %u, origin-as %u, origin-proto %s, flags [0x%02x], tag "
            "0x%08x, metric %u",
            router, origin_as, value_to_name(eigrp_ext_proto_names, "unknown", proto), flags,
            tag, ext_metric);
        print_metric(out, &v, 20);
        return;
    }
    case TLV_AT_CABLE_SETUP: {
        if (too_short(8))
            return;
        uint16_t start = 0, end = 0;
        uint32_t router_id = 0;
        rd_be16_at(&v, 0, &start);
        rd_be16_at(&v, 2, &end);
        rd_be32_at(&v, 4, &router_id);
        out("\n\t    Cable-range: %u-%u, Router-ID %u", start, end, router_id);
        return;
    }
    default:
        // Undecoded: dumped here unless -vv dumps every value anyway.
        if (ctx->verbose <= 1)
            print_unknown_data(ctx, value, DUMP_PREFIX, (int)value_len);
        return;
    }
}

} // namespace

void eigrp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "eigrp_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t version = 0, opcode = 0;
    uint16_t checksum = 0;
    uint32_t flags = 0, seq = 0, ack = 0, as = 0;
    if (!rd_has(&r, HEADER_LEN)) {
        out("%s", SNAPSHOT);
        return;
    }
    rd_u8_at(&r, 0, &version);
    rd_u8_at(&r, 1, &opcode);
    rd_be16_at(&r, 2, &checksum);
    rd_be32_at(&r, 4, &flags);
    rd_be32_at(&r, 8, &seq);
    rd_be32_at(&r, 12, &ack);
    rd_be32_at(&r, 16, &as);
    if (version != 2) {
        out("EIGRP version %u packet not supported", version);
        return;
    }
    if (ctx->verbose < 1) {
        out("EIGRP %s, length: %u", value_to_name(eigrp_opcode_names, "unknown (%u)", opcode),
            length);
        return;
    }
    if (length < HEADER_LEN) {
        out("EIGRP %s, length: %u (too short, < %u)",
            value_to_name(eigrp_opcode_names, "unknown (%u)", opcode), length, HEADER_LEN);
        return;
    }
    out("\n\tEIGRP v%u, opcode: %s (%u), chksum: 0x%04x, Flags: [%s]\n\tseq: 0x%08x, ack: "
        "0x%08x, AS: %u, length: %u",
        version, value_to_name(eigrp_opcode_names, "unknown, type: %u", opcode), opcode, checksum,
        value_to_name(eigrp_flag_names, "none", flags), seq, ack, as, length - HEADER_LEN);

    uint32_t remaining = length - HEADER_LEN;
    rd_skip(&r, HEADER_LEN);
    while (remaining > 0) {
        uint16_t type = 0, tlv_len = 0;
        if (!rd_be16_at(&r, 0, &type) || !rd_be16_at(&r, 2, &tlv_len)) {
            out("%s", SNAPSHOT);
            return;
        }
        const uint8_t *value = r.cur + TLV_HEADER_LEN;
        if (tlv_len < TLV_HEADER_LEN || tlv_len > remaining) {
            // A length that does not fit: dump what the packet still holds
            // after this TLV header, and stop.
            uint32_t rest = remaining > TLV_HEADER_LEN ? remaining - TLV_HEADER_LEN : 0;
            print_unknown_data(ctx, value, DUMP_PREFIX, (int)rest);
            return;
        }
        out("\n\t  %s TLV (0x%04x), length: %u", value_to_name(eigrp_tlv_names, "Unknown", type),
            type, tlv_len);
        if (!rd_has(&r, tlv_len)) {
            out("%s", SNAPSHOT);
            return;
        }
        uint32_t value_len = tlv_len - TLV_HEADER_LEN;
        print_tlv_value(ctx, out, type, value, value_len);
        if (ctx->verbose > 1)
            print_unknown_data(ctx, value, DUMP_PREFIX, (int)value_len);
        rd_skip(&r, tlv_len);
        remaining -= tlv_len;
    }
}

void eigrp_protocol_print(print_context *ctx, const ip_payload *p)
{
    eigrp_print(ctx, p->bytes, p->length);
}
