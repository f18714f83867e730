// UDP datagrams: length checks, the address line, the checksum check and
// the hand-on of the payload by -T type or by the well-known ports.
#include "printers/core/udp.h"
#include "printers/core/tcp.h"

#include "engine/addrtoname.h"
#include "engine/checksum.h"
#include "engine/reader.h"
#include "engine/transport-hooks.h"
#include "printers/core/ip.h"
#include "printers/core/ip6.h"
#include "printers/core/rtp.h"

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

// AppleTalk in UDP: a DDP frame behind a LocalTalk header, on a KIP port.
const struct {
    uint16_t lo, hi;
} KIP_PORT_RANGES[] = {{200, 327}, {768, 895}, {16512, 16639}};

bool kip_port(uint16_t port)
{
    for (const auto &range : KIP_PORT_RANGES)
        if (port >= range.lo && port <= range.hi)
            return true;
    return false;
}

// The port table (dispatch.h), then the AppleTalk content rule; true when
// a printer took the payload.
bool udp_port_dispatch(print_context *ctx, const printer_out &out, const port_payload &p)
{
    if (const port_row *row = find_udp_port_row(p.sport, p.dport)) {
        row->fn(ctx, &p);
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
    p.transport_header = bytes;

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

    if (!ctx->quiet && udp_port_dispatch(ctx, out, p))
        return;
    length_line(out, ulen, len);
}

void udp_protocol_print(print_context *ctx, const ip_payload *p)
{
    udp_print(ctx, p->bytes, p->length, p->ip_header, p->fragmented != 0);
}
