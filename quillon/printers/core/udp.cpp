// UDP datagrams: length checks, the address line, the checksum check and
// the hand-on of the payload by -T type or by the well-known ports.
#include "printers/core/tcp.h"

#include "engine/addrtoname.h"
#include "engine/checksum.h"
#include "engine/reader.h"
#include "engine/transport-hooks.h"
#include "printers/core/ip.h"
#include "printers/core/ip6.h"

namespace {

const uint8_t PROTO_UDP = 17;
const uint32_t UDP_HDR = 8;
const uint16_t NFS_PORT = 2049;

// What udp_print knows of the network header.
struct net_header {
    const uint8_t *ip;
    bool v6;
    uint8_t proto;     // IPv4 protocol or IPv6 next header
    const uint8_t *src; // null when not captured
    const uint8_t *dst;
};

net_header net_header_of(print_context *ctx, const uint8_t *ip_header)
{
    net_header h;
    h.ip = ip_header;
    packet_reader r = reader_of_captured(ctx, ip_header);
    uint8_t vhl = 0;
    rd_u8_at(&r, 0, &vhl);
    h.v6 = (vhl >> 4) == 6;
    h.proto = 0;
    rd_u8_at(&r, h.v6 ? 6 : 9, &h.proto);
    h.src = h.dst = nullptr;
    bool ok = h.v6 ? rd_bytes_at(&r, 8, 16, &h.src) && rd_bytes_at(&r, 24, 16, &h.dst)
                   : rd_bytes_at(&r, 12, 4, &h.src) && rd_bytes_at(&r, 16, 4, &h.dst);
    if (!ok)
        h.src = h.dst = nullptr;
    return h;
}

const char *addr_name(print_context *ctx, const net_header &h, const uint8_t *a)
{
    return h.v6 ? getname6(ctx, a) : getname(ctx, a);
}

void length_line(const printer_out &out, uint32_t ulen, uint32_t len)
{
    if (ulen > len)
        out("UDP, bad length %u > %u", ulen, len);
    else
        out("UDP, length %u", ulen);
}

enum port_side { ANY, DST };

// One row of the port table: up to six ports, or the range lo..hi.
struct udp_port_row {
    port_side side;
    uint16_t ports[6]; // 0: unused
    uint16_t lo, hi;   // a range when hi is non-zero
};

const uint16_t VAT_PORT = 3456;

const udp_port_row udp_port_rows[] = {
    {ANY, {53}, 0, 0},
    {ANY, {5353}, 0, 0},
    {ANY, {525}, 0, 0},
    {ANY, {69}, 0, 0},
    {ANY, {68, 67}, 0, 0},
    {ANY, {520}, 0, 0},
    {ANY, {654}, 0, 0},
    {ANY, {500}, 0, 0},
    {ANY, {4500}, 0, 0},
    {ANY, {7500}, 0, 0},
    {ANY, {8500}, 0, 0},
    {ANY, {161, 162}, 0, 0},
    {ANY, {123}, 0, 0},
    {ANY, {88, 750}, 0, 0},
    {ANY, {1701}, 0, 0},
    {ANY, {137}, 0, 0},
    {ANY, {138}, 0, 0},
    {DST, {VAT_PORT}, 0, 0},
    {ANY, {2103, 2104}, 0, 0},
    {ANY, {}, 7000, 7009},
    {ANY, {521}, 0, 0},
    {ANY, {546, 547}, 0, 0},
    {ANY, {5359}, 0, 0},
    {ANY, {6696, 6697}, 0, 0},
    {ANY, {8231}, 0, 0},
    {DST, {4567}, 0, 0},
    {ANY, {496}, 0, 0},
    {ANY, {1645, 1812, 1646, 1813, 1700, 3799}, 0, 0},
    {DST, {1985}, 0, 0},
    {ANY, {921}, 0, 0},
    {ANY, {646}, 0, 0},
    {ANY, {698}, 0, 0},
    {ANY, {3503}, 0, 0},
    {DST, {3784, 3785}, 0, 0},
    {ANY, {701}, 0, 0},
    {ANY, {1589}, 0, 0},
    {ANY, {6343}, 0, 0},
    {ANY, {12223}, 0, 0}, // the printer tells a destination match by dport
    {ANY, {12222}, 0, 0},
    {ANY, {5060}, 0, 0},
    {ANY, {514}, 0, 0},
    {ANY, {8472}, 0, 0},
    {ANY, {4789}, 0, 0},
    {ANY, {6081}, 0, 0},
    {ANY, {4342}, 0, 0},
    {ANY, {4790}, 0, 0},
};

bool row_has(const udp_port_row &row, uint16_t port)
{
    if (row.hi != 0)
        return port >= row.lo && port <= row.hi;
    for (uint16_t p : row.ports)
        if (p != 0 && p == port)
            return true;
    return false;
}

bool row_matches(const udp_port_row &row, uint16_t sport, uint16_t dport)
{
    return row_has(row, dport) || (row.side == ANY && row_has(row, sport));
}

port_fn row_printer(const udp_port_row &row)
{
    if (row.hi != 0) {
        for (uint32_t p = row.lo; p <= row.hi; p++)
            if (port_fn fn = find_udp_port_printer((uint16_t)p))
                return fn;
        return nullptr;
    }
    for (uint16_t p : row.ports)
        if (p != 0)
            if (port_fn fn = find_udp_port_printer(p))
                return fn;
    return nullptr;
}

// AppleTalk in UDP: a DDP frame behind a LocalTalk header, on a KIP port.
bool kip_port(uint16_t port)
{
    return (port >= 200 && port <= 327) || (port >= 768 && port <= 895) ||
           (port >= 16512 && port <= 16639);
}

// The port table; true when a row printed the payload.
bool udp_port_dispatch(print_context *ctx, const printer_out &out, const port_payload &p,
                       const uint8_t *udp_header)
{
    for (const udp_port_row &row : udp_port_rows) {
        if (!row_matches(row, p.sport, p.dport))
            continue;
        if (row.side == DST && row.ports[0] == VAT_PORT) {
            vat_print(ctx, p.bytes, udp_header);
            return true;
        }
        port_fn fn = row_printer(row);
        if (fn == nullptr)
            return false;
        fn(ctx, &p);
        return true;
    }
    packet_reader r = reader_of(ctx, p.bytes, p.length);
    uint8_t llap_type;
    if (rd_u8_at(&r, 2, &llap_type) && llap_type == 2 && (kip_port(p.sport) || kip_port(p.dport))) {
        payload_fn llap = find_payload_printer("llap");
        if (llap == nullptr)
            return false;
        if (ctx->verbose)
            out("kip ");
        llap(ctx, p.bytes, p.length);
        return true;
    }
    return false;
}

} // namespace

void udpipaddr_print(print_context *ctx, const uint8_t *ip_header, int sport, int dport)
{
    printer_out out{ctx, "udpipaddr_print"};
    net_header h = net_header_of(ctx, ip_header);
    if (h.proto == PROTO_UDP) {
        if (h.src == nullptr)
            return;
        if (sport == -1)
            out("%s > %s: ", addr_name(ctx, h, h.src), addr_name(ctx, h, h.dst));
        else
            out("%s.%s > %s.%s: ", addr_name(ctx, h, h.src), udpport_string(ctx, (uint16_t)sport),
                addr_name(ctx, h, h.dst), udpport_string(ctx, (uint16_t)dport));
    } else if (sport != -1) {
        out("%s > %s: ", udpport_string(ctx, (uint16_t)sport), udpport_string(ctx, (uint16_t)dport));
    }
}

void udp_print(print_context *ctx, const uint8_t *bytes, uint32_t length,
               const uint8_t *ip_header, int fragmented)
{
    printer_out out{ctx, "udp_print"};
    net_header h = net_header_of(ctx, ip_header);
    packet_reader r = reader_of_captured(ctx, bytes);
    uint16_t sport, dport;
    if (!rd_be16_at(&r, 0, &sport) || !rd_be16_at(&r, 2, &dport)) {
        udpipaddr_print(ctx, ip_header, -1, -1);
        out(" [|udp]");
        return;
    }
    if (length < UDP_HDR) {
        udpipaddr_print(ctx, ip_header, sport, dport);
        out("truncated-udp %d", (int)length);
        return;
    }
    uint16_t field;
    if (!rd_be16_at(&r, 4, &field)) {
        udpipaddr_print(ctx, ip_header, sport, dport);
        out(" [|udp]");
        return;
    }
    if (field < UDP_HDR) {
        udpipaddr_print(ctx, ip_header, sport, dport);
        out("truncated-udplength %d", field);
        return;
    }
    uint32_t ulen = (uint16_t)(field - UDP_HDR);
    uint32_t len = ulen < length - UDP_HDR ? ulen : length - UDP_HDR;
    uint16_t sum;
    if (!rd_has(&r, UDP_HDR) || !rd_be16_at(&r, 6, &sum)) {
        udpipaddr_print(ctx, ip_header, sport, dport);
        out(" [|udp]");
        return;
    }
    const uint8_t *payload = bytes + UDP_HDR;
    packet_reader pr = reader_of(ctx, payload, len);
    port_payload p;
    p.bytes = payload;
    p.length = len;
    p.ip_header = ip_header;
    p.ip_version = h.v6 ? 6 : 4;
    p.sport = sport;
    p.dport = dport;

    if (ctx->packet_type != 0) {
        int type = ctx->packet_type;
        if (type == PACKET_TYPE_CARP || type == PACKET_TYPE_ZMTP1 || type > PACKET_TYPE_LMP)
            return;
        if (type == PACKET_TYPE_RPC) {
            uint32_t direction;
            if (!rd_be32_at(&pr, 4, &direction)) {
                udpipaddr_print(ctx, ip_header, sport, dport);
                out(" [|udp]");
                return;
            }
            if (rpc_print_fn fn = find_rpc_printer(direction == 0 ? "sunrpc" : "nfsreply")) {
                fn(ctx, payload, len, ip_header);
                return;
            }
            udpipaddr_print(ctx, ip_header, sport, dport);
            length_line(out, ulen, len);
            return;
        }
        udpipaddr_print(ctx, ip_header, sport, dport);
        switch (type) {
        case PACKET_TYPE_VAT:
            vat_print(ctx, payload, bytes);
            return;
        case PACKET_TYPE_RTP:
            rtp_print(ctx, payload, len, bytes);
            return;
        case PACKET_TYPE_RTCP: {
            // The loop ends at the datagram's end or the capture's.
            const uint8_t *end = payload + ctx_captured(ctx, payload);
            uint32_t in_datagram = length - UDP_HDR;
            if (ctx_captured(ctx, payload) > in_datagram)
                end = payload + in_datagram;
            const uint8_t *pos = payload;
            while ((uintptr_t)pos < (uintptr_t)end)
                pos = rtcp_print(ctx, pos, end);
            return;
        }
        default:
            if (port_fn fn = find_udp_packet_type_printer(type)) {
                fn(ctx, &p);
                return;
            }
            length_line(out, ulen, len);
            return;
        }
    }

    udpipaddr_print(ctx, ip_header, sport, dport);
    if (!ctx->quiet) {
        uint32_t direction, xid;
        if (rd_be32_at(&pr, 4, &direction) && rd_be32_at(&pr, 0, &xid)) {
            rpc_print_fn fn = nullptr;
            const char *what = nullptr;
            if (direction == 0 && dport == NFS_PORT) {
                fn = find_rpc_printer("nfsreq_noaddr");
                what = "request";
            } else if (direction == 1 && sport == NFS_PORT) {
                fn = find_rpc_printer("nfsreply_noaddr");
                what = "reply";
            }
            if (fn != nullptr) {
                out("NFS %s xid %u ", what, xid);
                fn(ctx, payload, len, ip_header);
                return;
            }
        }
    }

    if (ctx->verbose && !ctx->no_checksum_verify && !fragmented) {
        bool checked = false;
        uint16_t result = 0;
        if (!h.v6) {
            if (ctx->verbose > 1) {
                if (sum == 0) {
                    out("[no cksum] ");
                } else if (ctx_readable(ctx, payload, len)) {
                    result = ipv4_pseudo_header_checksum(ctx, ip_header, bytes, len + UDP_HDR,
                                                         len + UDP_HDR, PROTO_UDP);
                    checked = true;
                }
            }
        } else {
            packet_reader ipr = reader_of_captured(ctx, ip_header);
            uint16_t plen = 0;
            if (rd_be16_at(&ipr, 4, &plen) && plen != 0 && ctx_readable(ctx, payload, len)) {
                result = ipv6_pseudo_header_checksum(ctx, ip_header, bytes, len + UDP_HDR,
                                                     len + UDP_HDR, PROTO_UDP);
                checked = true;
            }
        }
        if (checked) {
            if (result == 0)
                out("[udp sum ok] ");
            else
                out("[bad udp cksum 0x%04x -> 0x%04x!] ", sum, checksum_should_be(sum, result));
        }
    }

    if (!ctx->quiet && udp_port_dispatch(ctx, out, p, bytes))
        return;
    length_line(out, ulen, len);
}

void udp_protocol_print(print_context *ctx, const ip_payload *p)
{
    udp_print(ctx, p->bytes, p->length, p->ip_header, p->fragmented != 0);
}
