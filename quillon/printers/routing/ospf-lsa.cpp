// OSPFv2 link-state advertisements: the 20-byte header, the bodies by LS
// type, and the TE, grace and router-information opaque bodies (the TE and
// grace walks serve OSPFv3 too). Every field is read against the capture,
// which the packet printer has lowered to the packet length.
#include <string.h>

#include "printers/routing/ospf-lsa.h"
#include "engine/addrtoname.h"
#include "engine/protocol-tables.h"
#include "engine/reader.h"
#include "printers/routing/ospf.h"

namespace {

const uint32_t LSA_HEADER = 20;

enum { LS_ROUTER = 1, LS_NETWORK = 2, LS_SUMMARY = 3, LS_ASBR = 4, LS_EXTERNAL = 5,
       LS_MCAST = 6, LS_NSSA = 7, LS_OPAQUE_LINK = 9, LS_OPAQUE_AREA = 10, LS_OPAQUE_AS = 11 };
enum { OPAQUE_TE = 1, OPAQUE_GRACE = 3, OPAQUE_RI = 4 };
enum { TE_ROUTER_ADDRESS = 1, TE_LINK = 2 };

uint32_t round4(uint32_t n) { return (n + 3) & ~3u; }

// The padded step of a TLV, but no further than what encloses it.
uint32_t padded_step(uint32_t value_len, uint32_t left)
{
    uint64_t step = (uint64_t)round4(value_len);
    return step > left ? left : (uint32_t)step;
}

// A 4-byte IEEE single-precision bandwidth in bytes per second, as Mbit/s.
float mbps(uint32_t bits)
{
    float bw;
    memcpy(&bw, &bits, sizeof bw);
    return bw * 8.0f / 1000000.0f;
}

const char INVALID[] = " (invalid)";

// One TE Link sub-TLV value (captured): 0, or -1 after its " (invalid)".
int te_link_subtlv_print(print_context *ctx, uint16_t type, const uint8_t *value, uint16_t len)
{
    printer_out out{ctx, "ospf_print_te_lsa"};
    packet_reader v = reader_of(ctx, value, len);
    auto be32 = [&v](size_t off) {
        uint32_t x = 0;
        rd_be32_at(&v, off, &x);
        return x;
    };
    auto u8 = [&v](size_t off) {
        uint8_t x = 0;
        rd_u8_at(&v, off, &x);
        return x;
    };
    auto fail = [&out](const char *rule) {
        out("%s", rule);
        out("%s", INVALID);
        return -1;
    };
    switch (type) {
    case 1:
        if (len != 1)
            return fail(" != 1");
        out(", %s (%u)", value_to_name(ospf_te_link_type_names, "unknown", u8(0)), u8(0));
        return 0;
    case 2:
    case 11:
        if (len != 4 && len != 8)
            return fail(" != 4 && != 8");
        for (size_t at = 0; at < len; at += 4)
            out(", %s (0x%08x)", getname(ctx, value + at), be32(at));
        return 0;
    case 3:
    case 4:
        if (len != 4)
            return fail(" != 4");
        out(", %s", getname(ctx, value));
        return 0;
    case 5:
        if (len != 4)
            return fail(" != 4");
        out(", Metric %u", be32(0));
        return 0;
    case 6:
    case 7:
        if (len != 4)
            return fail(" != 4");
        out(", %.3f Mbps", (double)mbps(be32(0)));
        return 0;
    case 8:
        if (len != 32)
            return fail(" != 32");
        for (unsigned i = 0; i < 8; i++)
            out("\n\t\tTE-Class %u: %.3f Mbps", i, (double)mbps(be32(4 * i)));
        return 0;
    case 9:
        if (len != 4)
            return fail(" != 4");
        out(", 0x%08x", be32(0));
        return 0;
    case 14:
        if (len != 4)
            return fail(" != 4");
        out(", %s", bits_to_names(gmpls_link_prot_names, "none", u8(0)));
        return 0;
    case 15:
        if (len < 36)
            return fail(" < 36");
        out("\n\t\tInterface Switching Capability: %s",
            value_to_name(gmpls_switch_cap_names, "Unknown", u8(0)));
        out("\n\t\tLSP Encoding: %s\n\t\tMax LSP Bandwidth:",
            value_to_name(gmpls_encoding_names, "Unknown", u8(1)));
        for (int i = 0; i < 8; i++)
            out("\n\t\t  priority level %d: %.3f Mbps", i, (double)mbps(be32(4 + 4 * (size_t)i)));
        return 0;
    case 16:
        if (len % 4 != 0)
            return fail(" != N x 4");
        out("\n\t\t  Shared risk group: ");
        for (size_t at = 0; at < len; at += 4)
            out("%s%d", at == 0 ? "" : ", ", (int)be32(at));
        return 0;
    case 17:
        if (len < 4)
            return fail(" < 4");
        out("\n\t\tBandwidth Constraints Model ID: %s (%u)",
            value_to_name(gmpls_bc_model_names, "unknown", u8(0)), u8(0));
        if (len % 4 != 0) {
            out("\n\t\tlength %u != N x 4", len);
            out("%s", INVALID);
            return -1;
        }
        if (len > 36) {
            out("\n\t\tlength %u > 36", len);
            out("%s", INVALID);
            return -1;
        }
        for (unsigned i = 0; i < (unsigned)(len - 4) / 4; i++)
            out("\n\t\t  Bandwidth constraint CT%u: %.3f Mbps", i, (double)mbps(be32(4 + 4 * (size_t)i)));
        return 0;
    default:
        if (ctx->verbose <= 1 && print_unknown_data(ctx, value, "\n\t\t", len) == 0)
            return -1;
        return 0;
    }
}

// The 4-byte head of a TLV at p, of which `left` bytes remain in what
// holds it: 1 with the type and length read and `left` past the head, 0
// after "Remaining LS length" when fewer than 4 bytes remain, -1 when the
// head is not captured.
int tlv_head(const printer_out &out, const uint8_t *p, uint32_t *left, uint16_t *type, uint16_t *len)
{
    packet_reader r = reader_of_captured(out.ctx, p);
    if (!rd_be16_at(&r, 0, type) || !rd_be16_at(&r, 2, len))
        return -1;
    if (*left < 4) {
        out("\n\t    Remaining LS length %u < 4", *left);
        return 0;
    }
    *left -= 4;
    return 1;
}

// The router-information body (opaque type 4): 1 to go on to the common
// end, 0 to return the LSA end at once, -1 when a field is not captured.
int ri_print(print_context *ctx, const uint8_t *body, uint32_t left)
{
    printer_out out{ctx, "ospf_print_lsa"};
    const uint8_t *p = body;
    while (left != 0) {
        packet_reader r = reader_of_captured(ctx, p);
        uint16_t type, len;
        int head = tlv_head(out, p, &left, &type, &len);
        if (head <= 0)
            return head;
        out("\n\t    %s TLV (%u), length: %u, value: ", value_to_name(ospf_ri_tlv_names, "unknown", type),
            type, len);
        if (len > left) {
            out("\n\t    Bogus length %u > %u", len, left);
            return 0;
        }
        if (!rd_has_at(&r, 4, len))
            return -1;
        if (type == 1) {
            if (len != 4) {
                out("\n\t    Bogus length %u != 4", len);
                return 0;
            }
            uint32_t caps = 0;
            rd_be32_at(&r, 4, &caps);
            out("Capabilities: %s", bits_to_names(ospf_ri_capability_names, "Unknown", caps));
        } else if (ctx->verbose <= 1) {
            if (print_unknown_data(ctx, p + 4, "\n\t      ", len) == 0)
                return 0;
        }
        p += 4 + len;
        left -= len;
    }
    return 1;
}

} // namespace

const value_name ospf_router_lsa_flag_names[] = {
    {0x01, "ABR"}, {0x02, "ASBR"}, {0x04, "Virtual"}, {0x08, "W2"}, {0, nullptr},
};

const value_name ospf_topology_names[] = {
    {0, "default"}, {1, "multicast"}, {2, "management"}, {0, nullptr},
};

const value_name ospf_ri_tlv_names[] = {
    {1, "Router Capabilities"}, {0, nullptr},
};

const value_name ospf_ri_capability_names[] = {
    {0x01, "Reserved"}, {0x02, "Reserved"}, {0x04, "Reserved"}, {0x08, "Reserved"},
    {0x10, "graceful restart capable"}, {0x20, "graceful restart helper"},
    {0x40, "Stub router support"}, {0x80, "Traffic engineering"}, {0x100, "p2p over LAN"},
    {0x200, "path computation server"}, {0, nullptr},
};

const value_name ospf_grace_tlv_names[] = {
    {1, "Grace Period"}, {2, "Graceful restart Reason"}, {3, "IPv4 interface address"}, {0, nullptr},
};

const value_name ospf_grace_reason_names[] = {
    {0, "Unknown"}, {1, "Software Restart"}, {2, "Software Reload/Upgrade"},
    {3, "Control Processor Switch"}, {0, nullptr},
};

const value_name ospf_te_tlv_names[] = {
    {TE_ROUTER_ADDRESS, "Router Address"}, {TE_LINK, "Link"}, {0, nullptr},
};

const value_name ospf_te_link_subtlv_names[] = {
    {1, "Link Type"}, {2, "Link ID"}, {3, "Local Interface IP address"},
    {4, "Remote Interface IP address"}, {5, "Traffic Engineering Metric"},
    {6, "Maximum Bandwidth"}, {7, "Maximum Reservable Bandwidth"}, {8, "Unreserved Bandwidth"},
    {9, "Administrative Group"}, {11, "Link Local/Remote Identifier"},
    {14, "Link Protection Type"}, {15, "Interface Switching Capability"},
    {16, "Shared Risk Link Group"}, {17, "Bandwidth Constraints"}, {0, nullptr},
};

const value_name ospf_te_link_type_names[] = {
    {1, "Point-to-point"}, {2, "Multi-Access"}, {0, nullptr},
};

int ospf_print_grace_lsa(print_context *ctx, const uint8_t *bp, uint32_t left)
{
    printer_out out{ctx, "ospf_print_grace_lsa"};
    const uint8_t *p = bp;
    while (left != 0) {
        packet_reader r = reader_of_captured(ctx, p);
        uint16_t type, len;
        if (tlv_head(out, p, &left, &type, &len) != 1)
            return -1;
        out("\n\t    %s TLV (%u), length %u, value: ", value_to_name(ospf_grace_tlv_names, "unknown", type),
            type, len);
        if (len > left) {
            out("\n\t    Bogus length %u > %u", len, left);
            return -1;
        }
        if (type == 0 || len == 0)
            return -1;
        if (!rd_has_at(&r, 4, len))
            return -1;
        switch (type) {
        case 1: {
            if (len != 4) {
                out("\n\t    Bogus length %u != 4", len);
                return -1;
            }
            uint32_t period = 0;
            rd_be32_at(&r, 4, &period);
            out("%us", period);
            break;
        }
        case 2: {
            if (len != 1) {
                out("\n\t    Bogus length %u != 1", len);
                return -1;
            }
            uint8_t reason = 0;
            rd_u8_at(&r, 4, &reason);
            out("%s (%u)", value_to_name(ospf_grace_reason_names, "Unknown", reason), reason);
            break;
        }
        case 3:
            if (len != 4) {
                out("\n\t    Bogus length %u != 4", len);
                return -1;
            }
            out("%s", getname(ctx, p + 4));
            break;
        default:
            if (ctx->verbose <= 1 && print_unknown_data(ctx, p + 4, "\n\t      ", len) == 0)
                return -1;
            break;
        }
        // The filler after the value goes no further than the body.
        uint32_t step = padded_step(len, left);
        p += 4 + step;
        left -= step;
    }
    return 0;
}

int ospf_print_te_lsa(print_context *ctx, const uint8_t *bp, uint32_t left)
{
    printer_out out{ctx, "ospf_print_te_lsa"};
    const uint8_t *p = bp;
    while (left != 0) {
        packet_reader r = reader_of_captured(ctx, p);
        uint16_t type, len;
        if (tlv_head(out, p, &left, &type, &len) != 1)
            return -1;
        out("\n\t    %s TLV (%u), length: %u", value_to_name(ospf_te_tlv_names, "unknown", type), type, len);
        if (len > left) {
            out("\n\t    Bogus length %u > %u", len, left);
            return -1;
        }
        if (type == 0 || len == 0)
            return -1;
        if (type == TE_LINK) {
            // Sub-TLVs, each padded to 4 bytes but kept inside the Link TLV.
            uint32_t tlv_left = len;
            const uint8_t *sub = p + 4;
            while (len >= 8 && tlv_left >= 8) {
                packet_reader s = reader_of_captured(ctx, sub);
                uint16_t sub_type, sub_len;
                if (!rd_be16_at(&s, 0, &sub_type) || !rd_be16_at(&s, 2, &sub_len))
                    return -1;
                if (sub_type == 0 || sub_len == 0) {
                    out("%s", INVALID);
                    return -1;
                }
                out("\n\t      %s subTLV (%u), length: %u",
                    value_to_name(ospf_te_link_subtlv_names, "unknown", sub_type), sub_type, sub_len);
                if (!rd_has_at(&s, 4, sub_len))
                    return -1;
                if (te_link_subtlv_print(ctx, sub_type, sub + 4, sub_len) != 0)
                    return -1;
                tlv_left -= 4;
                uint32_t step = padded_step(sub_len, tlv_left);
                sub += 4 + step;
                tlv_left -= step;
            }
            uint32_t rest = padded_step(tlv_left, left - (uint32_t)(sub - (p + 4)));
            uint32_t moved = (uint32_t)(sub - (p + 4)) + rest;
            p += 4 + moved;
            left -= moved;
            continue;
        }
        if (type == TE_ROUTER_ADDRESS) {
            if (len < 4) {
                out("\n\t    TLV length %u < 4", len);
                return -1;
            }
            if (!rd_has_at(&r, 4, 4))
                return -1;
            out(", %s", getname(ctx, p + 4));
        } else if (ctx->verbose <= 1 && print_unknown_data(ctx, p + 4, "\n\t      ", len) == 0) {
            return -1;
        }
        uint32_t step = padded_step(len, left);
        p += 4 + step;
        left -= step;
    }
    return 0;
}

int ospf_print_lshdr(print_context *ctx, const uint8_t *lsa)
{
    printer_out out{ctx, "ospf_print_lshdr"};
    packet_reader r = reader_of_captured(ctx, lsa);
    uint16_t length;
    if (!rd_be16_at(&r, 18, &length))
        return -1;
    if (length < LSA_HEADER) {
        out("\n\t    Bogus length %u < header (%lu)", length, (unsigned long)LSA_HEADER);
        return -1;
    }
    uint16_t age = 0;
    uint32_t seq = 0, opaque_id = 0;
    uint8_t options = 0, type = 0, opaque_type = 0;
    rd_be16_at(&r, 0, &age);
    rd_u8_at(&r, 2, &options);
    rd_u8_at(&r, 3, &type);
    rd_u8_at(&r, 4, &opaque_type);
    rd_be24_at(&r, 5, &opaque_id);
    rd_be32_at(&r, 12, &seq);
    out("\n\t  Advertising Router %s, seq 0x%08x, age %us, length %u", getname(ctx, lsa + 8), seq, age,
        length - LSA_HEADER);
    if (type >= LS_OPAQUE_LINK && type <= LS_OPAQUE_AS)
        out("\n\t    %s LSA (%d), Opaque-Type %s LSA (%u), Opaque-ID %u",
            value_to_name(ospf_lsa_type_names, "unknown", type), type,
            value_to_name(ospf_opaque_type_names, "unknown", opaque_type), opaque_type, opaque_id);
    else
        out("\n\t    %s LSA (%d), LSA-ID: %s", value_to_name(ospf_lsa_type_names, "unknown", type), type,
            getname(ctx, lsa + 4));
    out("\n\t    Options: [%s]", bits_to_names(ospf_option_names, "none", options));
    return length;
}

const uint8_t *ospf_print_lsa(print_context *ctx, const uint8_t *lsa)
{
    printer_out out{ctx, "ospf_print_lsa"};
    int length = ospf_print_lshdr(ctx, lsa);
    if (length < 0)
        return nullptr;
    const uint8_t *lsa_end = lsa + length;
    const uint8_t *body = lsa + LSA_HEADER;
    const uint32_t body_len = (uint32_t)length - LSA_HEADER;
    packet_reader r = reader_of_captured(ctx, lsa);
    uint8_t type = 0;
    rd_u8_at(&r, 3, &type);
    auto before_end = [length](size_t off) { return off < (size_t)length; };

    switch (type) {
    case LS_ROUTER: {
        uint8_t flags;
        uint16_t links;
        if (!rd_u8_at(&r, 20, &flags))
            return nullptr;
        out("\n\t    Router LSA Options: [%s]", bits_to_names(ospf_router_lsa_flag_names, "none", flags));
        if (!rd_be16_at(&r, 22, &links) || !rd_has_at(&r, 24, 12))
            return nullptr;
        size_t at = 24;
        for (uint32_t i = 0; i < links; i++) {
            const uint8_t *id, *data;
            uint8_t link_type, tos_count;
            uint16_t metric;
            if (!rd_bytes_at(&r, at, 4, &id) || !rd_bytes_at(&r, at + 4, 4, &data) ||
                !rd_u8_at(&r, at + 8, &link_type) || !rd_u8_at(&r, at + 9, &tos_count) ||
                !rd_be16_at(&r, at + 10, &metric))
                return nullptr;
            // A link whose metrics would reach into what follows the LSA
            // ends the list.
            size_t link_len = 12 + 4 * (size_t)tos_count;
            if (at + link_len > (size_t)length)
                break;
            switch (link_type) {
            case 1:
                out("\n\t      Neighbor Router-ID: %s, Interface Address: %s", getname(ctx, id),
                    getname(ctx, data));
                break;
            case 2:
                out("\n\t      Neighbor Network-ID: %s, Interface Address: %s", getname(ctx, id),
                    getname(ctx, data));
                break;
            case 3:
                out("\n\t      Stub Network: %s, Mask: %s", getname(ctx, id), getname(ctx, data));
                break;
            case 4:
                out("\n\t      Virtual Link: Neighbor Router-ID: %s, Interface Address: %s",
                    getname(ctx, id), getname(ctx, data));
                break;
            default:
                out("\n\t      Unknown Router Link Type (%u)", link_type);
                return lsa_end;
            }
            printer_out metrics{ctx, "ospf_print_tos_metrics"};
            for (unsigned j = 0; j <= tos_count; j++) {
                uint8_t t = 0;
                uint16_t m;
                size_t word = j == 0 ? at + 8 : at + 12 + 4 * (size_t)(j - 1);
                if ((j != 0 && !rd_u8_at(&r, word, &t)) || !rd_be16_at(&r, word + 2, &m))
                    return nullptr;
                metrics("\n\t\ttopology %s (%u), metric %u", value_to_name(ospf_topology_names, "Unknown", t),
                        t, m);
            }
            at += link_len;
        }
        break;
    }
    case LS_NETWORK: {
        const uint8_t *mask;
        if (!rd_bytes_at(&r, 20, 4, &mask))
            return nullptr;
        out("\n\t    Mask %s\n\t    Connected Routers:", getname(ctx, mask));
        for (size_t at = 24; before_end(at); at += 4) {
            const uint8_t *router;
            if (!rd_bytes_at(&r, at, 4, &router))
                return nullptr;
            out("\n\t      %s", getname(ctx, router));
        }
        break;
    }
    case LS_SUMMARY:
    case LS_ASBR: {
        const uint8_t *mask;
        if (!rd_bytes_at(&r, 20, 4, &mask))
            return nullptr;
        if (type == LS_SUMMARY)
            out("\n\t    Mask %s", getname(ctx, mask));
        if (!rd_has_at(&r, 24, 4))
            return nullptr;
        for (size_t at = 24; before_end(at); at += 4) {
            uint32_t word;
            if (!rd_be32_at(&r, at, &word))
                return nullptr;
            unsigned topology = (word >> 24) & 0x7f;
            out("\n\t\ttopology %s (%u) metric %d", value_to_name(ospf_topology_names, "Unknown", topology),
                topology, (int)(word & 0xffffff));
        }
        break;
    }
    case LS_EXTERNAL:
    case LS_NSSA: {
        const uint8_t *mask;
        if (!rd_bytes_at(&r, 20, 4, &mask))
            return nullptr;
        out("\n\t    Mask %s", getname(ctx, mask));
        if (!rd_has_at(&r, 24, 4))
            return nullptr;
        for (size_t at = 24; before_end(at); at += 12) {
            uint32_t word, forward, tag;
            if (!rd_be32_at(&r, at, &word) || !rd_be32_at(&r, at + 4, &forward) ||
                !rd_be32_at(&r, at + 8, &tag))
                return nullptr;
            unsigned topology = (word >> 24) & 0x7f;
            out("\n\t\ttopology %s (%u), type %d, metric", value_to_name(ospf_topology_names, "Unknown", topology),
                topology, (word & 0x80000000u) ? 2 : 1);
            if ((word & 0xffffff) == 0xffffff)
                out(" infinite");
            else
                out(" %d", (int)(word & 0xffffff));
            if (forward != 0)
                out(", forward %s", getname(ctx, lsa + at + 4));
            if (tag != 0)
                out(", tag %s", getname(ctx, lsa + at + 8));
        }
        break;
    }
    case LS_MCAST:
        for (size_t at = 20; before_end(at); at += 8) {
            uint32_t vertex_type;
            const uint8_t *vertex;
            if (!rd_be32_at(&r, at, &vertex_type) || !rd_bytes_at(&r, at + 4, 4, &vertex))
                return nullptr;
            if (vertex_type == 1)
                out("\n\t    Router Router-ID %s", getname(ctx, vertex));
            else if (vertex_type == 2)
                out("\n\t    Network Designated Router %s", getname(ctx, vertex));
            else
                out("\n\t    unknown VertexType (%u)", vertex_type);
        }
        break;
    case LS_OPAQUE_LINK:
    case LS_OPAQUE_AREA:
    case LS_OPAQUE_AS: {
        uint8_t opaque_type = 0;
        rd_u8_at(&r, 4, &opaque_type);
        if (opaque_type == OPAQUE_TE) {
            if (ospf_print_te_lsa(ctx, body, body_len) == -1)
                return lsa_end;
        } else if (opaque_type == OPAQUE_GRACE) {
            if (ospf_print_grace_lsa(ctx, body, body_len) == -1)
                return lsa_end;
        } else if (opaque_type == OPAQUE_RI) {
            int ri = ri_print(ctx, body, body_len);
            if (ri < 0)
                return nullptr;
            if (ri == 0)
                return lsa_end;
        } else {
            print_unknown_data(ctx, body, "\n\t    ", (int)body_len);
            return lsa_end;
        }
        break;
    }
    default:
        break;
    }
    if (ctx->verbose > 1)
        print_unknown_data(ctx, body, "\n\t    ", (int)body_len);
    return lsa_end;
}
