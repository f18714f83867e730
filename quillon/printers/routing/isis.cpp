// IS-IS PDUs: the common header, the five PDU kinds and the TLV walk.
#include "printers/routing/isis.h"

#include <stdio.h>
#include <string.h>

#include "engine/addrtoname.h"
#include "engine/names.h"
#include "engine/protocol-tables.h"
#include "engine/reader.h"
#include "printers/core/tcp-signature.h"
#include "printers/routing/isis-subtlv.h"
#include "printers/routing/osi.h"

namespace {

const value_name isis_pdu_names[] = {
    {15, "L1 Lan IIH"}, {16, "L2 Lan IIH"}, {17, "p2p IIH"},  {18, "L1 LSP"},  {20, "L2 LSP"},
    {24, "L1 CSNP"},    {25, "L2 CSNP"},    {26, "L1 PSNP"},  {27, "L2 PSNP"}, {0, nullptr},
};

const value_name isis_circuit_type_names[] = {
    {1, "Level 1 only"}, {2, "Level 2 only"}, {3, "Level 1, Level 2"}, {0, nullptr},
};

const value_name isis_lsp_istype_names[] = {
    {0, "Unused 0x0 (invalid)"}, {1, "L1 IS"}, {2, "Unused 0x2 (invalid)"}, {3, "L2 IS"},
    {0, nullptr},
};

const value_name isis_tlv_names[] = {
    {1, "Area address(es)"},
    {2, "IS Reachability"},
    {3, "ES Neighbor(s)"},
    {4, "Partition DIS"},
    {5, "Prefix Neighbors"},
    {6, "IS Neighbor(s)"},
    {7, "IS Neighbor(s) (variable length)"},
    {8, "Padding"},
    {9, "LSP entries"},
    {10, "Authentication"},
    {12, "Checksum"},
    {13, "Purge Originator Identifier"},
    {14, "LSP Buffersize"},
    {22, "Extended IS Reachability"},
    {24, "IS Alias ID"},
    {42, "DECnet Phase IV"},
    {66, "Lucent Proprietary"},
    {128, "IPv4 Internal Reachability"},
    {129, "Protocols supported"},
    {130, "IPv4 External Reachability"},
    {131, "Inter-Domain Information Type"},
    {132, "IPv4 Interface address(es)"},
    {133, "IPv4 authentication (deprecated)"},
    {134, "Traffic Engineering Router ID"},
    {135, "Extended IPv4 Reachability"},
    {138, "Shared Risk Link Group"},
    {143, "Multi-Topology-Aware Port Capability"},
    {144, "Multi-Topology Capability"},
    {176, "Nortel Proprietary"},
    {177, "Nortel Proprietary"},
    {137, "Hostname"},
    {211, "Restart Signaling"},
    {222, "Multi Topology IS Reachability"},
    {229, "Multi Topology"},
    {232, "IPv6 Interface address(es)"},
    {235, "Multi-Topology IPv4 Reachability"},
    {236, "IPv6 reachability"},
    {237, "Multi-Topology IP6 Reachability"},
    {240, "Point-to-point Adjacency State"},
    {241, "Hello PDU Sequence Number"},
    {250, "Vendor Private"},
    {0, nullptr},
};

const value_name isis_is_reach_virtual_names[] = {
    {0, "IsNotVirtual"}, {1, "IsVirtual"}, {0, nullptr},
};

const value_name isis_auth_type_names[] = {
    {1, "simple text password"},
    {3, "Generic Crypto key-id"},
    {54, "HMAC-MD5 password"},
    {255, "Routing Domain private password"},
    {0, nullptr},
};

const value_name isis_ptp_adjacency_names[] = {
    {0, "Up"}, {1, "Initializing"}, {2, "Down"}, {0, nullptr},
};

const value_name isis_restart_flag_names[] = {
    {1, "Restart Request"}, {2, "Restart Acknowledgement"}, {4, "Suppress adjacency advertisement"},
    {0, nullptr},
};

const value_name isis_idrp_names[] = {
    {0, "Reserved"}, {1, "Routing-Domain Specific"}, {2, "AS Number Tag"}, {0, nullptr},
};

const char TRUNC[] = " [|isis]";
const char *const INDENT = "\n\t      ";

const uint8_t PDU_L1_LAN_IIH = 15;
const uint8_t PDU_L2_LAN_IIH = 16;
const uint8_t PDU_PTP_IIH = 17;
const uint8_t PDU_L1_LSP = 18;
const uint8_t PDU_L2_LSP = 20;
const uint8_t PDU_L1_CSNP = 24;
const uint8_t PDU_L2_CSNP = 25;
const uint8_t PDU_L1_PSNP = 26;
const uint8_t PDU_L2_PSNP = 27;

// What a TLV printer tells the walk.
enum class tlv_result {
    ok,         // printed; the walk goes on
    truncated,  // "\n\t\t [|isis]", result 1
    marker,     // " [|isis]" alone, result 1
    done,       // end at once with result 1 (the printer said why)
    dump_failed // a hex dump failed: result 0
};

// One TLV's value: its bytes as the TLV states them, readable as far as
// they are captured.
struct tlv_value {
    const uint8_t *p;
    unsigned len;
    packet_reader r;
};

tlv_result print_auth(print_context *ctx, printer_out &out, const tlv_value &v, const uint8_t *pdu,
                      uint32_t pdu_len)
{
    uint8_t type;
    if (!rd_u8_at(&v.r, 0, &type))
        return tlv_result::truncated;
    out("%s%s: ", INDENT, value_to_name(isis_auth_type_names, "unknown Authentication type 0x%02x", type));
    switch (type) {
    case 1:
        if (fn_printzp(ctx, v.p + 1, v.len - 1, ctx->snapend))
            return tlv_result::truncated;
        break;
    case 3: {
        uint16_t key;
        if (!rd_be16_at(&v.r, 1, &key))
            return tlv_result::truncated;
        out("%u, password: ", key);
        for (size_t i = 3; i < v.len; i++) {
            uint8_t b;
            if (!rd_u8_at(&v.r, i, &b))
                return tlv_result::truncated;
            out("%02x", b);
        }
        break;
    }
    case 54: {
        for (size_t i = 1; i < v.len; i++) {
            uint8_t b;
            if (!rd_u8_at(&v.r, i, &b))
                return tlv_result::truncated;
            out("%02x", b);
        }
        if (v.len != 17)
            out(", (invalid subTLV) ");
        int verdict = signature_verify(ctx, pdu, pdu_len, v.p + 1, isis_clear_lsp_fields, pdu + 8);
        out(" (%s)", value_to_name(signature_verdict_names, "Unknown", (uint32_t)verdict));
        break;
    }
    default:
        if (!print_unknown_data(ctx, v.p + 1, "\n\t\t  ", (int)v.len - 1))
            return tlv_result::dump_failed;
        break;
    }
    return tlv_result::ok;
}

// Area addresses and the neighbours of the OSI hellos and LSPs: the IS
// and ES neighbours, the partition DIS and the prefix neighbours.
tlv_result print_neighbour_tlv(print_context *ctx, printer_out &out, uint8_t type, const tlv_value &v)
{
    const packet_reader &r = v.r;
    unsigned len = v.len;
    const uint8_t *p;
    uint8_t b = 0;
    switch (type) {
    case 1: { // area addresses
        size_t off = 0;
        while (off < len) {
            uint8_t alen;
            if (!rd_u8_at(&r, off, &alen))
                return tlv_result::truncated;
            off++;
            if (alen > len - off)
                break;
            if (!rd_bytes_at(&r, off, alen, &p))
                return tlv_result::truncated;
            out("%sArea address (length: %u): %s", INDENT, alen, isonsap_string(ctx, p, alen));
            off += alen;
        }
        break;
    }
    case 2: { // IS reachability: the virtual flag, then 11-byte entries
        if (len < 1)
            break;
        if (!rd_u8_at(&r, 0, &b))
            return tlv_result::truncated;
        out("%s%s", INDENT, value_to_name(isis_is_reach_virtual_names, "bogus virtual flag 0x%02x", b));
        for (size_t off = 1; off + 11 <= len; off += 11) {
            if (!rd_bytes_at(&r, off, 11, &p))
                return tlv_result::truncated;
            out("%sIS Neighbor: %s", INDENT, isis_id_string(p + 4, 7));
            isis_print_metric_block(ctx, p);
        }
        break;
    }
    case 3: // ES neighbours
        for (size_t off = 0; off + 10 <= len; off += 10) {
            if (!rd_bytes_at(&r, off, 10, &p))
                return tlv_result::truncated;
            out("%sES Neighbor: %s", INDENT, isis_id_string(p + 4, 6));
            isis_print_metric_block(ctx, p);
        }
        break;
    case 4: // partition DIS
        for (size_t off = 0; off + 6 <= len; off += 6) {
            if (!rd_bytes_at(&r, off, 6, &p))
                return tlv_result::truncated;
            out("%s%s", INDENT, isis_id_string(p, 6));
        }
        break;
    case 5: { // prefix neighbours
        if (len < 4)
            break;
        if (!rd_bytes_at(&r, 0, 4, &p))
            return tlv_result::truncated;
        out("%sMetric Block", INDENT);
        isis_print_metric_block(ctx, p);
        size_t off = 4;
        while (off < len) {
            uint8_t plen;
            if (!rd_u8_at(&r, off, &plen))
                return tlv_result::truncated;
            off++;
            if (plen < 2) {
                out("\n\t\tAddress: prefix length %u < 2", plen);
                break;
            }
            unsigned n = plen / 2u;
            if (n > len - off)
                break;
            if (!rd_bytes_at(&r, off, n, &p))
                return tlv_result::truncated;
            out("\n\t\tAddress: %s/%u", isonsap_string(ctx, p, n), plen * 4u);
            off += n;
        }
        break;
    }
    case 6: // IS neighbours (their MAC addresses)
        for (size_t off = 0; off + 6 <= len; off += 6) {
            if (!rd_bytes_at(&r, off, 6, &p))
                return tlv_result::truncated;
            out("%sSNPA: %s", INDENT, isis_id_string(p, 6));
        }
        break;
    case 7: { // IS neighbours of variable length
        if (len < 3)
            break;
        if (!rd_u8_at(&r, 0, &b))
            return tlv_result::truncated;
        if (b == 0) {
            out("%sLAN address length 0 bytes (invalid)", INDENT);
            break;
        }
        out("%sLAN address length %u bytes ", INDENT, b);
        for (size_t off = 1; off + b <= len; off += b) {
            if (!rd_bytes_at(&r, off, b, &p))
                return tlv_result::truncated;
            out("\n\t\tIS Neighbor: %s", isis_id_string(p, b));
        }
        break;
    }
    default:
        break;
    }
    return tlv_result::ok;
}

// The LSP's own bookkeeping: padding, LSP entries, the checksum, the purge
// originator and the LSP buffer size.
tlv_result print_lsp_tlv(print_context *ctx, printer_out &out, uint8_t type, const tlv_value &v,
                         const uint8_t *pdu, uint32_t pdu_len)
{
    const packet_reader &r = v.r;
    unsigned len = v.len;
    const uint8_t *p;
    uint16_t h = 0;
    switch (type) {
    case 8: // padding
        break;
    case 9: // LSP entries
        for (size_t off = 0; off + 16 <= len; off += 16) {
            uint32_t seq;
            uint16_t cks;
            if (!rd_be16_at(&r, off, &h) || !rd_bytes_at(&r, off + 2, 8, &p) ||
                !rd_be32_at(&r, off + 10, &seq) || !rd_be16_at(&r, off + 14, &cks))
                return tlv_result::truncated;
            out("%slsp-id: %s", INDENT, isis_id_string(p, 8));
            out(", seq: 0x%08x", seq);
            out(", lifetime: %5ds", h);
            out(", chksum: 0x%04x", cks);
        }
        break;
    case 12: // checksum
        if (len < 2)
            break;
        if (!rd_be16_at(&r, 0, &h))
            return tlv_result::truncated;
        out("%schecksum: 0x%04x ", INDENT, h);
        osi_print_cksum(ctx, pdu, h, (int)(v.p - pdu), pdu_len);
        break;
    case 13: // purge originator
        if (len > 6) {
            if (!rd_bytes_at(&r, 1, 6, &p))
                return tlv_result::truncated;
            out("%sPurge Originator System-ID: %s", INDENT, isis_id_string(p, 6));
        }
        if (len == 13) {
            if (!rd_bytes_at(&r, 7, 6, &p))
                return tlv_result::truncated;
            out("%sReceived from System-ID: %s", INDENT, isis_id_string(p, 6));
        }
        break;
    case 14:
        if (len < 2)
            break;
        if (!rd_be16_at(&r, 0, &h))
            return tlv_result::truncated;
        out("%sLSP Buffersize: %u", INDENT, h);
        break;
    default:
        break;
    }
    return tlv_result::ok;
}

// Reachability: the extended and multi-topology IS reachability and the
// IPv4 and IPv6 prefix reachability, old and extended.
tlv_result print_reach_tlv(print_context *ctx, printer_out &out, uint8_t type, const tlv_value &v)
{
    unsigned len = v.len;
    switch (type) {
    case 22:
    case 24:
    case 222: {
        size_t off = 0;
        unsigned min = type == 22 ? 11 : type == 24 ? 8 : 13;
        if (type == 222) {
            int n = isis_print_mtid(ctx, v.p, INDENT);
            if (n == 0)
                return tlv_result::truncated;
            off += (size_t)n;
        }
        while (len >= off + min) {
            int n = isis_print_ext_is_reach(ctx, v.p + off, INDENT, type, len - (unsigned)off);
            if (n == 0)
                return tlv_result::truncated;
            off += (size_t)n;
        }
        break;
    }
    case 128:
    case 130:
        if (!isis_print_tlv_ip_reach(ctx, v.p, INDENT, (int)len))
            return tlv_result::done;
        break;
    case 135:
    case 235:
    case 236:
    case 237: {
        size_t off = 0;
        int af = (type == 135 || type == 235) ? 2 : 23;
        if (type == 235 || type == 237) {
            int n = isis_print_mtid(ctx, v.p, INDENT);
            if (n == 0)
                return tlv_result::truncated;
            off += (size_t)n;
        }
        while (off < len) {
            int n = isis_print_extd_ip_reach(ctx, v.p + off, INDENT, af, len - (unsigned)off);
            if (n == 0)
                return tlv_result::truncated;
            off += (size_t)n;
        }
        break;
    }
    default:
        break;
    }
    return tlv_result::ok;
}

// What a router tells about itself: its protocols, inter-domain
// information, interface addresses, TE router ID, hostname and vendor
// information.
tlv_result print_router_tlv(print_context *ctx, printer_out &out, uint8_t type, const tlv_value &v)
{
    const packet_reader &r = v.r;
    unsigned len = v.len;
    const uint8_t *p;
    uint8_t b = 0;
    uint16_t h = 0;
    uint32_t w = 0;
    switch (type) {
    case 129:
        out("%sNLPID(s): ", INDENT);
        for (size_t i = 0; i < len; i++) {
            if (!rd_u8_at(&r, i, &b))
                return tlv_result::truncated;
            out("%s (0x%02x)%s", value_to_name(nlpid_names, "unknown", b), b, i + 1 < len ? ", " : "");
        }
        break;
    case 131:
        if (len < 1)
            break;
        if (!rd_u8_at(&r, 0, &b))
            return tlv_result::truncated;
        out("%sInter-Domain Information Type: %s", INDENT,
            value_to_name(isis_idrp_names, "Unknown (0x%02x)", b));
        if (b == 2) {
            if (!rd_be16_at(&r, 1, &h))
                return tlv_result::truncated;
            out("AS Number: %u", h);
        } else if (!print_unknown_data(ctx, v.p + 1, INDENT, (int)len - 1)) {
            return tlv_result::dump_failed;
        }
        break;
    case 132:
        for (size_t off = 0; off + 4 <= len; off += 4) {
            if (!rd_bytes_at(&r, off, 4, &p))
                return tlv_result::truncated;
            out("%sIPv4 interface address: %s", INDENT, getname(ctx, p));
        }
        break;
    case 134:
        if (len < 4)
            break;
        if (!rd_bytes_at(&r, 0, 4, &p))
            return tlv_result::truncated;
        out("%sTraffic Engineering Router ID: %s", INDENT, getname(ctx, p));
        break;
    case 137:
        out("%sHostname: ", INDENT);
        if (fn_printzp(ctx, v.p, len, ctx->snapend))
            return tlv_result::truncated;
        break;
    case 232:
        for (size_t off = 0; off + 16 <= len; off += 16) {
            if (!rd_bytes_at(&r, off, 16, &p))
                return tlv_result::truncated;
            out("%sIPv6 interface address: %s", INDENT, getname6(ctx, p));
        }
        break;
    case 250:
        if (len < 3)
            break;
        if (!rd_be24_at(&r, 0, &w))
            return tlv_result::truncated;
        out("%sVendor: %s (%u)", INDENT, value_to_name(oui_names, "Unknown", w), w);
        if (!print_unknown_data(ctx, v.p + 3, "\n\t\t", (int)len - 3))
            return tlv_result::dump_failed;
        break;
    default:
        break;
    }
    return tlv_result::ok;
}

// Traffic engineering and topologies: shared risk link groups, the
// multi-topology port and capability TLVs and the multi-topology list.
tlv_result print_topology_tlv(print_context *ctx, printer_out &out, uint8_t type, const tlv_value &v)
{
    const packet_reader &r = v.r;
    unsigned len = v.len;
    const uint8_t *p;
    uint8_t b = 0;
    uint16_t h = 0;
    uint32_t w = 0;
    switch (type) {
    case 138: { // shared risk link group
        if (len < 7)
            break;
        if (!rd_bytes_at(&r, 0, 7, &p))
            return tlv_result::truncated;
        out("%sIS Neighbor: %s", INDENT, isis_id_string(p, 7));
        if (len < 8)
            break;
        if (!rd_u8_at(&r, 7, &b))
            return tlv_result::truncated;
        out(", Flags: [%s]", (b & 0x01) ? "numbered" : "unnumbered");
        size_t off = 8;
        const char *labels[] = {"IPv4 interface address", "IPv4 neighbor address"};
        for (int i = 0; i < 2 && off + 4 <= len; i++, off += 4) {
            if (!rd_bytes_at(&r, off, 4, &p))
                return tlv_result::truncated;
            out("%s%s: %s", INDENT, labels[i], getname(ctx, p));
        }
        for (; off + 4 <= len; off += 4) {
            if (!rd_be32_at(&r, off, &w))
                return tlv_result::truncated;
            out("%sLink-ID: 0x%08x", INDENT, w);
        }
        break;
    }
    case 143:
    case 144:
        if (len < 2)
            break;
        if (!rd_be16_at(&r, 0, &h))
            return tlv_result::truncated;
        if (type == 143) {
            out("\n\t       RES: %d, MTID(s): %d", h >> 12, h & 0x0fff);
            if (isis_print_mt_port_cap_subtlv(ctx, v.p + 2, (int)len - 2))
                return tlv_result::done;
        } else {
            out("%sO: %d, RES: %d, MTID(s): %d", INDENT, h >> 15, (h >> 12) & 0x07, h & 0x0fff);
            if (isis_print_mt_capability_subtlv(ctx, v.p + 2, (int)len - 2))
                return tlv_result::done;
        }
        break;
    case 229: // multi-topology
        if (len < 2)
            break;
        for (size_t off = 0; len - off > 1; off += 2)
            if (isis_print_mtid(ctx, v.p + off, INDENT) == 0)
                return tlv_result::truncated;
        break;
    default:
        break;
    }
    return tlv_result::ok;
}

// Hello state: restart signalling, the point-to-point adjacency state
// and the sequence number.
tlv_result print_hello_tlv(print_context *ctx, printer_out &out, uint8_t type, const tlv_value &v)
{
    const packet_reader &r = v.r;
    unsigned len = v.len;
    const uint8_t *p;
    uint8_t b = 0;
    uint16_t h = 0;
    uint32_t w = 0;
    switch (type) {
    case 211: // restart signalling
        if (len < 1)
            break;
        if (!rd_u8_at(&r, 0, &b))
            return tlv_result::truncated;
        out("%sFlags [%s]", INDENT, bits_to_names(isis_restart_flag_names, "none", b));
        if (len >= 3) {
            if (!rd_be16_at(&r, 1, &h))
                return tlv_result::truncated;
            out(", Remaining holding time %us", h);
        }
        if (len == 9) {
            if (!rd_bytes_at(&r, 3, 6, &p))
                return tlv_result::truncated;
            out(", for %s", isis_id_string(p, 6));
        }
        break;
    case 240: { // point-to-point adjacency state
        size_t off = 0;
        if (len - off >= 1) {
            if (!rd_u8_at(&r, off, &b))
                return tlv_result::truncated;
            out("%sAdjacency State: %s (%u)", INDENT, value_to_name(isis_ptp_adjacency_names, "unknown", b), b);
            off++;
        }
        if (len - off > 4) {
            if (!rd_be32_at(&r, off, &w))
                return tlv_result::truncated;
            out("%sExtended Local circuit-ID: 0x%08x", INDENT, w);
            off += 4;
        }
        if (len - off >= 6) {
            if (!rd_bytes_at(&r, off, 6, &p))
                return tlv_result::truncated;
            out("%sNeighbor System-ID: %s", INDENT, isis_id_string(p, 6));
            off += 6;
        }
        if (len - off >= 4) {
            if (!rd_be32_at(&r, off, &w))
                return tlv_result::truncated;
            out("%sNeighbor Extended Local circuit-ID: 0x%08x", INDENT, w);
        }
        break;
    }
    case 241:
        if (len < 4)
            break;
        if (!rd_be32_at(&r, 0, &w))
            return tlv_result::truncated;
        out("%sSequence number: %u", INDENT, w);
        break;
    default:
        break;
    }
    return tlv_result::ok;
}

// One TLV, by its group.
tlv_result print_tlv(print_context *ctx, printer_out &out, uint8_t type, const tlv_value &v,
                     const uint8_t *pdu, uint32_t pdu_len)
{
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        return print_neighbour_tlv(ctx, out, type, v);
    case 8:
    case 9:
    case 12:
    case 13:
    case 14:
        return print_lsp_tlv(ctx, out, type, v, pdu, pdu_len);
    case 22:
    case 24:
    case 222:
    case 128:
    case 130:
    case 135:
    case 235:
    case 236:
    case 237:
        return print_reach_tlv(ctx, out, type, v);
    case 129:
    case 131:
    case 132:
    case 134:
    case 137:
    case 232:
    case 250:
        return print_router_tlv(ctx, out, type, v);
    case 138:
    case 143:
    case 144:
    case 229:
        return print_topology_tlv(ctx, out, type, v);
    case 211:
    case 240:
    case 241:
        return print_hello_tlv(ctx, out, type, v);
    case 10:
        return print_auth(ctx, out, v, pdu, pdu_len);
    default:
        if (ctx->verbose == 1 && !print_unknown_data(ctx, v.p, "\n\t\t", (int)v.len))
            return tlv_result::dump_failed;
        break;
    }
    return tlv_result::ok;
}

// Fixed-header length of each PDU kind, 0 for other types.
unsigned kind_header_length(uint8_t type)
{
    switch (type) {
    case PDU_L1_LAN_IIH:
    case PDU_L2_LAN_IIH:
    case PDU_L1_LSP:
    case PDU_L2_LSP:
        return 27;
    case PDU_PTP_IIH:
        return 20;
    case PDU_L1_CSNP:
    case PDU_L2_CSNP:
        return 33;
    case PDU_L1_PSNP:
    case PDU_L2_PSNP:
        return 17;
    default:
        return 0;
    }
}

} // namespace

const char *isis_id_string(const uint8_t *bytes, unsigned count)
{
    static char buf[21];
    packet_reader r{bytes, bytes + count};
    char *p = buf;
    unsigned n = count < 6 ? count : 6;
    for (unsigned i = 0; i < n; i++) {
        uint8_t b = 0;
        rd_u8_at(&r, i, &b);
        p += snprintf(p, 3, "%02x", b);
        if ((i == 1 || i == 3) && i + 1 < n)
            *p++ = '.';
    }
    uint8_t b = 0;
    if (count > 6 && rd_u8_at(&r, 6, &b))
        p += snprintf(p, 4, ".%02x", b);
    if (count == 8 && rd_u8_at(&r, 7, &b))
        p += snprintf(p, 4, "-%02x", b);
    *p = '\0';
    return buf;
}

void isis_clear_lsp_fields(uint8_t *position)
{
    // Only an LSP's remaining lifetime and checksum lie outside its
    // signature; in hellos and SNPs these offsets hold IDs and TLVs.
    uint8_t type = *(position - 4) & 0x1f;
    if (type != PDU_L1_LSP && type != PDU_L2_LSP)
        return;
    memset(position + 2, 0, 2);
    memset(position + 16, 0, 2);
}

int isis_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "isis_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    if (length < 8 || !rd_has(&r, 8)) {
        out("%s", TRUNC);
        return 1;
    }
    uint8_t fixed_len = 0, version = 0, id_len = 0, type = 0, pdu_version = 0, max_area = 0;
    rd_u8_at(&r, 1, &fixed_len);
    rd_u8_at(&r, 2, &version);
    rd_u8_at(&r, 3, &id_len);
    rd_u8_at(&r, 4, &type);
    rd_u8_at(&r, 5, &pdu_version);
    rd_u8_at(&r, 7, &max_area);
    type &= 0x1f;
    if (!ctx->print_link_header)
        out("IS-IS");
    if (version != 1) {
        out("version %d packet not supported", version);
        return 0;
    }
    if (pdu_version != 1) {
        out("version %d packet not supported", pdu_version);
        return 0;
    }
    if (id_len != 0 && id_len != 6) {
        out("system ID length of %d is not supported", id_len);
        return 0;
    }
    if (fixed_len > length) {
        out("fixed header length %u > packet length %u", fixed_len, length);
        return 0;
    }
    if (fixed_len < 8) {
        out("fixed header length %u < minimum header size %u", fixed_len, 8u);
        return 0;
    }
    if (max_area == 255) {
        out("bad packet -- 255 areas");
        return 0;
    }
    const char *prefix = ctx->print_link_header ? "" : ", ";
    unsigned max_area_used = max_area == 0 ? 3 : max_area;
    if (ctx->verbose == 0) {
        out("%s%s", prefix, value_to_name(isis_pdu_names, "unknown PDU-Type %u", type));
    } else {
        out("%slength %u", prefix, length);
        out("\n\t%s, hlen: %u, v: %u, pdu-v: %u, sys-id-len: %u (%u), max-area: %u (%u)",
            value_to_name(isis_pdu_names, "unknown, type %u", type), fixed_len, version,
            pdu_version, 6u, id_len, max_area_used, max_area);
        if (ctx->verbose > 1 && !print_unknown_data(ctx, bytes, "\n\t", 8))
            return 0;
    }

    unsigned kind_len = kind_header_length(type);
    if (kind_len == 0) {
        if (ctx->verbose == 0) {
            out(", length %u", length);
            return 1;
        }
        print_unknown_data(ctx, bytes + 8, "\n\t  ", (int)length - 8);
        return 0;
    }
    if (fixed_len != kind_len) {
        bool psnp = type == PDU_L1_PSNP || type == PDU_L2_PSNP;
        out(psnp ? "- bogus fixed header length %u should be %lu"
                 : ", bogus fixed header length %u should be %lu",
            fixed_len, (unsigned long)kind_len);
        return 0;
    }
    if (length < kind_len || !rd_has(&r, kind_len)) {
        out("%s", TRUNC);
        return 1;
    }
    uint16_t pdu_len = 0;
    const uint8_t *hdr = bytes + 8;
    bool hello = type == PDU_L1_LAN_IIH || type == PDU_L2_LAN_IIH || type == PDU_PTP_IIH;
    rd_be16_at(&r, hello ? 17 : 8, &pdu_len);
    if (pdu_len < length)
        length = pdu_len;

    uint8_t circuit = 0, prio = 0, local_circuit = 0, type_block = 0;
    uint16_t holding = 0, lifetime = 0, cksum = 0;
    uint32_t seq = 0;
    rd_u8_at(&r, 8, &circuit);
    rd_be16_at(&r, 15, &holding);
    switch (type) {
    case PDU_L1_LAN_IIH:
    case PDU_L2_LAN_IIH: {
        rd_u8_at(&r, 19, &prio);
        if (ctx->verbose == 0) {
            out(", src-id %s", isis_id_string(bytes + 9, 6));
            out(", lan-id %s, prio %u", isis_id_string(bytes + 20, 7), prio);
            out(", length %u", length);
            return 1;
        }
        out("\n\t  source-id: %s,  holding time: %us, Flags: [%s]", isis_id_string(bytes + 9, 6),
            holding, value_to_name(isis_circuit_type_names, "unknown circuit type 0x%02x", circuit));
        out("\n\t  lan-id:    %s, Priority: %u, PDU length: %u", isis_id_string(bytes + 20, 7),
            prio & 0x7f, pdu_len);
        break;
    }
    case PDU_PTP_IIH:
        rd_u8_at(&r, 19, &local_circuit);
        if (ctx->verbose == 0) {
            out(", src-id %s", isis_id_string(bytes + 9, 6));
            out(", length %u", length);
            return 1;
        }
        out("\n\t  source-id: %s, holding time: %us, Flags: [%s]", isis_id_string(bytes + 9, 6),
            holding, value_to_name(isis_circuit_type_names, "unknown circuit type 0x%02x", circuit));
        out("\n\t  circuit-id: 0x%02x, PDU length: %u", local_circuit, pdu_len);
        break;
    case PDU_L1_LSP:
    case PDU_L2_LSP: {
        rd_be16_at(&r, 10, &lifetime);
        rd_be32_at(&r, 20, &seq);
        rd_be16_at(&r, 24, &cksum);
        rd_u8_at(&r, 26, &type_block);
        if (ctx->verbose == 0) {
            out(", lsp-id %s, seq 0x%08x, lifetime %5us", isis_id_string(bytes + 12, 8), seq,
                lifetime);
            out(", length %u", length);
            return 1;
        }
        out("\n\t  lsp-id: %s, seq: 0x%08x, lifetime: %5us\n\t  chksum: 0x%04x",
            isis_id_string(bytes + 12, 8), seq, lifetime, cksum);
        osi_print_cksum(ctx, bytes + 12, cksum, 12, length > 12 ? length - 12 : 0);
        out(", PDU length: %u, Flags: [ %s", pdu_len, (type_block & 0x04) ? "Overload bit set, " : "");
        if (type_block & 0x78) {
            if (type_block & 0x08)
                out("default ");
            if (type_block & 0x10)
                out("delay ");
            if (type_block & 0x20)
                out("expense ");
            if (type_block & 0x40)
                out("error ");
            out("ATT bit set, ");
        }
        out("%s", (type_block & 0x80) ? "P bit set, " : "");
        out("%s ]", value_to_name(isis_lsp_istype_names, "Unknown(0x%x)", type_block & 0x03));
        break;
    }
    case PDU_L1_CSNP:
    case PDU_L2_CSNP:
        if (ctx->verbose == 0) {
            out(", src-id %s", isis_id_string(bytes + 10, 7));
            out(", length %u", length);
            return 1;
        }
        out("\n\t  source-id:    %s, PDU length: %u", isis_id_string(bytes + 10, 7), pdu_len);
        out("\n\t  start lsp-id: %s", isis_id_string(bytes + 17, 8));
        out("\n\t  end lsp-id:   %s", isis_id_string(bytes + 25, 8));
        break;
    default: // PSNP
        if (ctx->verbose == 0) {
            out(", src-id %s", isis_id_string(bytes + 10, 7));
            out(", length %u", length);
            return 1;
        }
        out("\n\t  source-id:    %s, PDU length: %u", isis_id_string(bytes + 10, 7), pdu_len);
        break;
    }
    if (ctx->verbose > 1 && !print_unknown_data(ctx, hdr, "\n\t  ", (int)kind_len - 8))
        return 0;

    // The TLVs: what the PDU length leaves after the fixed header (nothing
    // when the length field is below it).
    unsigned left = length > kind_len ? length - kind_len : 0;
    size_t off = kind_len;
    while (left > 0) {
        uint8_t tlv_type, tlv_len;
        if (left < 2 || !rd_u8_at(&r, off, &tlv_type) || !rd_u8_at(&r, off + 1, &tlv_len)) {
            out("%s", TRUNC);
            return 1;
        }
        left -= 2;
        off += 2;
        out("\n\t    %s TLV #%u, length: %u", value_to_name(isis_tlv_names, "unknown", tlv_type),
            tlv_type, tlv_len);
        if (tlv_len == 0)
            continue;
        if (tlv_len > left) {
            out("%s", TRUNC);
            return 1;
        }
        tlv_value v{bytes + off, tlv_len, rd_sub(&r, off, tlv_len)};
        switch (print_tlv(ctx, out, tlv_type, v, bytes, length)) {
        case tlv_result::ok:
            break;
        case tlv_result::truncated:
            out("\n\t\t");
            out("%s", TRUNC);
            return 1;
        case tlv_result::marker:
            out("%s", TRUNC);
            return 1;
        case tlv_result::done:
            return 1;
        case tlv_result::dump_failed:
            return 0;
        }
        if (ctx->verbose > 1 && !print_unknown_data(ctx, v.p, "\n\t      ", tlv_len))
            return 0;
        left -= tlv_len;
        off += tlv_len;
    }
    return 1;
}
