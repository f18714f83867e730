// BGP path attributes: the classic ones, multiprotocol reach and unreach
// (next hops, SNPAs and prefixes of each supported address family),
// extended and large communities, PMSI tunnels, AIGP and attribute sets.
// Every length is tested against the value that holds it before a field is
// read, and every field against the capture.
#include <stdio.h>
#include <string.h>

#include "printers/routing/bgp-attr.h"
#include "engine/addrtoname.h"
#include "engine/names.h"
#include "engine/nesting.h"
#include "engine/protocol-tables.h"
#include "engine/reader.h"
#include "printers/routing/bgp-nlri.h"
#include "printers/routing/bgp.h"

const value_name bgp_attr_names[] = {
    {1, "Origin"},
    {2, "AS Path"},
    {17, "AS4 Path"},
    {3, "Next Hop"},
    {4, "Multi Exit Discriminator"},
    {5, "Local Preference"},
    {6, "Atomic Aggregate"},
    {7, "Aggregator"},
    {18, "Aggregator4"},
    {8, "Community"},
    {9, "Originator ID"},
    {10, "Cluster List"},
    {11, "DPA"},
    {12, "Advertisers"},
    {13, "RCID Path / Cluster ID"},
    {14, "Multi-Protocol Reach NLRI"},
    {15, "Multi-Protocol Unreach NLRI"},
    {16, "Extended Community"},
    {22, "PMSI Tunnel"},
    {23, "Tunnel Encapsulation"},
    {24, "Traffic Engineering"},
    {25, "IPv6 Extended Community"},
    {26, "Accumulated IGP Metric"},
    {27, "PE Distinguisher Label"},
    {28, "Entropy Label"},
    {32, "Large Community"},
    {128, "Attribute Set"},
    {255, "Reserved for development"},
    {0, nullptr},
};

namespace {

enum {
    ATTR_ORIGIN = 1,
    ATTR_AS_PATH = 2,
    ATTR_NEXT_HOP = 3,
    ATTR_MED = 4,
    ATTR_LOCAL_PREF = 5,
    ATTR_ATOMIC_AGGREGATE = 6,
    ATTR_AGGREGATOR = 7,
    ATTR_COMMUNITIES = 8,
    ATTR_ORIGINATOR_ID = 9,
    ATTR_CLUSTER_LIST = 10,
    ATTR_MP_REACH = 14,
    ATTR_MP_UNREACH = 15,
    ATTR_EXT_COMMUNITIES = 16,
    ATTR_AS4_PATH = 17,
    ATTR_AGGREGATOR4 = 18,
    ATTR_PMSI_TUNNEL = 22,
    ATTR_AIGP = 26,
    ATTR_LARGE_COMMUNITY = 32,
    ATTR_ATTR_SET = 128,
};

const value_name bgp_origin_names[] = {
    {0, "IGP"},
    {1, "EGP"},
    {2, "Incomplete"},
    {0, nullptr},
};

const value_name bgp_as_segment_open[] = {
    {1, "{ "}, {2, ""}, {3, "( "}, {4, "({ "}, {0, nullptr},
};
const value_name bgp_as_segment_close[] = {
    {1, "}"}, {2, ""}, {3, ")"}, {4, "})"}, {0, nullptr},
};

const value_name bgp_extd_comm_flag_names[] = {
    {0x8000, "vendor-specific"},
    {0x4000, "non-transitive"},
    {0, nullptr},
};

const value_name bgp_extd_comm_subtype_names[] = {
    {0x0002, "target"},
    {0x0102, "target"},
    {0x0202, "target"},
    {0x0003, "origin"},
    {0x0103, "origin"},
    {0x0203, "origin"},
    {0x4004, "link-BW"},
    {0x0005, "ospf-domain"},
    {0x0105, "ospf-domain"},
    {0x0205, "ospf-domain"},
    {0x8005, "ospf-domain"},
    {0x0306, "ospf-route-type"},
    {0x8000, "ospf-route-type"},
    {0x0107, "ospf-router-id"},
    {0x8001, "ospf-router-id"},
    {0x800a, "layer2-info"},
    {0x8800, "eigrp-general-route (flag, tag)"},
    {0x8801, "eigrp-route-metric (AS, delay)"},
    {0x8802, "eigrp-route-metric (reliability, nexthop, bandwidth)"},
    {0x8803, "eigrp-route-metric (load, MTU)"},
    {0x8804, "eigrp-external-route (remote-AS, remote-ID)"},
    {0x8805, "eigrp-external-route (remote-proto, remote-metric)"},
    {0x0009, "source-AS"},
    {0x010b, "vrf-route-import"},
    {0x000a, "l2vpn-id"},
    {0xf10a, "l2vpn-id"},
    {0, nullptr},
};

const value_name bgp_ospf_route_type_names[] = {
    {1, "Router"}, {2, "Network"},       {3, "Summary"},         {5, "External"},
    {7, "NSSA External"}, {129, "MPLS-VPN Sham"}, {0, nullptr},
};

const value_name bgp_pmsi_tunnel_names[] = {
    {1, "RSVP-TE P2MP LSP"}, {2, "LDP P2MP LSP"},        {3, "PIM-SSM Tree"},
    {4, "PIM-SM Tree"},      {5, "PIM-Bidir Tree"},      {6, "Ingress Replication"},
    {7, "LDP MP2MP LSP"},    {0, nullptr},
};

const value_name bgp_pmsi_flag_names[] = {
    {1, "Leaf Information required"},
    {0, nullptr},
};

const value_name bgp_aigp_names[] = {
    {1, "AIGP"},
    {0, nullptr},
};

const char INVALID[] = "invalid len";
const size_t PREFIX_BUF = 164;

// Next-hop entries of the supported address-family pairs.
enum next_hop_kind {
    NH_IPV4,     // 4-byte address
    NH_IPV6,     // 16-byte address
    NH_VPN_IPV4, // RD and 4-byte address
    NH_VPN_IPV6, // RD and 16-byte address
    NH_NSAP,     // the whole field as one NSAP
    NH_VPN_NSAP, // the whole field: RD and NSAP
};

typedef int (*item_decoder)(print_context *, const uint8_t *, uint32_t, char *, size_t);

struct family_pair {
    uint16_t afi;
    uint8_t safi;
    next_hop_kind next_hop;
    item_decoder decode;
    bool reach;   // has a decoder in the reach attribute
    bool unreach; // has a decoder in the unreach attribute
};

const family_pair family_pairs[] = {
    {1, 1, NH_IPV4, format_ipv4_prefix, true, true},
    {1, 2, NH_IPV4, format_ipv4_prefix, true, true},
    {1, 3, NH_IPV4, format_ipv4_prefix, true, true},
    {1, 4, NH_IPV4, format_labeled_ipv4_prefix, true, true},
    {1, 5, NH_IPV4, format_mvpn_nlri, true, true},
    {1, 66, NH_IPV4, format_mdt_vpn_nlri, true, true},
    {1, 128, NH_VPN_IPV4, format_vpn_ipv4_prefix, true, true},
    {1, 129, NH_VPN_IPV4, format_vpn_ipv4_prefix, true, true},
    {1, 130, NH_VPN_IPV4, format_vpn_ipv4_prefix, true, true},
    {1, 132, NH_IPV4, format_rt_constraint_nlri, true, false},
    {2, 1, NH_IPV6, format_ipv6_prefix, true, true},
    {2, 2, NH_IPV6, format_ipv6_prefix, true, true},
    {2, 3, NH_IPV6, format_ipv6_prefix, true, true},
    {2, 4, NH_IPV6, format_labeled_ipv6_prefix, true, true},
    {2, 5, NH_IPV6, format_mvpn_nlri, false, true},
    {2, 128, NH_VPN_IPV6, format_vpn_ipv6_prefix, true, true},
    {2, 129, NH_VPN_IPV6, format_vpn_ipv6_prefix, true, true},
    {2, 130, NH_VPN_IPV6, format_vpn_ipv6_prefix, true, true},
    {3, 1, NH_NSAP, format_nsap_prefix, true, true},
    {3, 2, NH_NSAP, format_nsap_prefix, true, true},
    {3, 3, NH_NSAP, format_nsap_prefix, true, true},
    {3, 128, NH_VPN_NSAP, format_vpn_nsap_prefix, true, true},
    {3, 129, NH_VPN_NSAP, format_vpn_nsap_prefix, true, true},
    {3, 130, NH_VPN_NSAP, format_vpn_nsap_prefix, true, true},
    {25, 65, NH_IPV4, format_l2vpn_nlri, true, true},
    {196, 128, NH_IPV4, format_l2vpn_nlri, true, true},
    {196, 129, NH_IPV4, format_l2vpn_nlri, true, true},
    {196, 130, NH_IPV4, format_l2vpn_nlri, true, true},
};

const family_pair *find_pair(uint16_t afi, uint8_t safi, bool reach)
{
    for (const family_pair &f : family_pairs)
        if (f.afi == afi && f.safi == safi && (reach ? f.reach : f.unreach))
            return &f;
    return nullptr;
}

// The 2-byte walk of an AS path fits the value exactly.
bool as_path_is_two_byte(const packet_reader *v, uint32_t length)
{
    uint32_t at = 0;
    while (at < length) {
        uint8_t type = 0, count = 0;
        if (!rd_u8_at(v, at, &type) || !rd_u8_at(v, at + 1, &count) || type < 1 || type > 4)
            return false;
        at += 2 + 2u * count;
        if (!rd_has(v, at > length ? length : at))
            return false;
    }
    return at == length;
}

int print_as_path(print_context *ctx, const printer_out &out, uint8_t type,
                  const packet_reader *v, uint32_t length)
{
    if (length % 2 != 0) {
        out("%s", INVALID);
        return 1;
    }
    if (length == 0) {
        out("empty");
        return 1;
    }
    unsigned width = type == ATTR_AS4_PATH ? 4 : as_path_is_two_byte(v, length) ? 2 : 4;
    uint32_t at = 0;
    while (at < length) {
        uint8_t seg = 0, count = 0;
        if (!rd_u8_at(v, at, &seg) || !rd_u8_at(v, at + 1, &count))
            return 0;
        // A segment must lie inside the value.
        if (at + 2 + (uint32_t)count * width > length) {
            out("%s", INVALID);
            return 1;
        }
        out("%s", value_to_name(bgp_as_segment_open, "?", seg));
        for (unsigned i = 0; i < count; i++) {
            uint32_t as = 0;
            bool ok;
            if (width == 2) {
                uint16_t as2 = 0;
                ok = rd_be16_at(v, at + 2 + 2 * i, &as2);
                as = as2;
            } else {
                ok = rd_be32_at(v, at + 2 + 4 * i, &as);
            }
            if (!ok)
                return 0;
            out("%s ", bgp_as_string(ctx, as));
        }
        out("%s", value_to_name(bgp_as_segment_close, "?", seg));
        at += 2 + (uint32_t)count * width;
    }
    return 1;
}

// The next-hop field (nh_len bytes at `off`), entries separated by ", ".
int print_next_hops(print_context *ctx, const printer_out &out, const packet_reader *v,
                    uint32_t off, uint32_t nh_len, next_hop_kind kind)
{
    out("\n\t    nexthop: ");
    uint32_t left = nh_len;
    uint32_t at = off;
    bool first = true;
    while (left > 0) {
        if (!first)
            out(", ");
        first = false;
        uint32_t need;
        switch (kind) {
        case NH_IPV4: need = 4; break;
        case NH_IPV6: need = 16; break;
        case NH_VPN_IPV4: need = 12; break;
        case NH_VPN_IPV6: need = 24; break;
        case NH_NSAP: need = left; break;
        default: need = left < 9 ? 9 : left; break;
        }
        if (left < need) {
            out("%s", INVALID);
            return 1;
        }
        const uint8_t *p = nullptr;
        if (!rd_bytes_at(v, at, need, &p))
            return 0;
        packet_reader e = rd_sub(v, at, need);
        switch (kind) {
        case NH_IPV4: out("%s", getname(ctx, p)); break;
        case NH_IPV6: out("%s", getname6(ctx, p)); break;
        case NH_VPN_IPV4: {
            const uint8_t *a = nullptr;
            rd_bytes_at(&e, 8, 4, &a);
            out("RD: %s, %s", bgp_rd_string(ctx, p), getname(ctx, a));
            break;
        }
        case NH_VPN_IPV6: {
            const uint8_t *a = nullptr;
            rd_bytes_at(&e, 8, 16, &a);
            out("RD: %s, %s", bgp_rd_string(ctx, p), getname6(ctx, a));
            break;
        }
        case NH_NSAP: out("%s", isonsap_string(ctx, p, need)); break;
        case NH_VPN_NSAP: {
            const uint8_t *nsap = nullptr;
            rd_bytes_at(&e, 8, need - 8, &nsap);
            out("RD: %s, %s", bgp_rd_string(ctx, p), isonsap_string(ctx, nsap, need - 8));
            // An IPv4 (RFC 986) or IPv6 (RFC 1888) address inside the NSAP,
            // when the field holds it.
            uint32_t head4 = 0, head3 = 0;
            const uint8_t *a = nullptr;
            if (rd_be32_at(&e, 8, &head4) && head4 == 0x47000601) {
                if (rd_bytes_at(&e, 12, 4, &a))
                    out(" = %s", getname(ctx, a));
                else
                    out(" = %s", INVALID);
            } else if (rd_be24_at(&e, 8, &head3) && head3 == 0x350000) {
                if (rd_bytes_at(&e, 11, 16, &a))
                    out(" = %s", getname6(ctx, a));
                else
                    out(" = %s", INVALID);
            }
            break;
        }
        }
        at += need;
        left -= need;
    }
    return 1;
}

// The items from `off` to the end of the value.
int print_items(print_context *ctx, const printer_out &out, const packet_reader *v, uint32_t off,
                uint32_t length, const family_pair *pair)
{
    char buf[PREFIX_BUF];
    while (off < length) {
        int n = pair->decode(ctx, v->cur + off, length - off, buf, sizeof buf);
        if (n == NLRI_ILLEGAL_LENGTH) {
            out(pair->decode == format_l2vpn_nlri ? "\n\t    (illegal length)"
                                                  : "\n\t    (illegal prefix length)");
            return 1;
        }
        if (n == NLRI_NOT_CAPTURED)
            return 0;
        if (n == NLRI_PAST_BOUND || n <= 0)
            return 1;
        out("\n\t      %s", buf);
        off += (uint32_t)n;
    }
    return 1;
}

// The AFI and SAFI that open a reach or unreach value of at least
// `fixed` bytes, printed: 1, or the attribute's result when it ends here
// (0 not captured, 1 invalid length).
int open_mp_value(const printer_out &out, const packet_reader *v, uint32_t length, uint32_t fixed,
                  uint16_t *afi, uint8_t *safi, int *result)
{
    if (length < fixed) {
        out("%s", INVALID);
        *result = 1;
        return 0;
    }
    if (!rd_be16_at(v, 0, afi) || !rd_u8_at(v, 2, safi)) {
        *result = 0;
        return 0;
    }
    out("\n\t    AFI: %s (%u), %sSAFI: %s (%u)", value_to_name(address_family_names, "Unknown AFI", *afi),
        *afi, *safi > 128 ? "vendor specific " : "",
        value_to_name(bgp_safi_names, "Unknown SAFI", *safi), *safi);
    return 1;
}

// A pair without a decoder: its line (`lead` before it) and, up to -v, the
// value dumped.
int no_decoder(print_context *ctx, const printer_out &out, const char *lead, const uint8_t *value,
               uint32_t length, uint16_t afi, uint8_t safi)
{
    out("%sno AFI %u / SAFI %u decoder", lead, afi, safi);
    if (ctx->verbose <= 1)
        print_unknown_data(ctx, value, "\n\t    ", (int)length);
    return 1;
}

int print_mp_reach(print_context *ctx, const printer_out &out, const uint8_t *value,
                   const packet_reader *v, uint32_t length)
{
    // AFI, SAFI, next-hop length and SNPA count at the least.
    uint16_t afi = 0;
    uint8_t safi = 0;
    int result = 1;
    if (!open_mp_value(out, v, length, 5, &afi, &safi, &result))
        return result;
    const family_pair *pair = find_pair(afi, safi, true);
    if (pair == nullptr)
        return no_decoder(ctx, out, "\n\t    ", value, length, afi, safi);
    uint8_t nh_len = 0;
    if (!rd_u8_at(v, 3, &nh_len))
        return 0;
    if (4u + nh_len + 1 > length) {
        out("%s", INVALID);
        return 1;
    }
    if (nh_len != 0 && !print_next_hops(ctx, out, v, 4, nh_len, pair->next_hop))
        return 0;
    out(", nh-length: %u", nh_len);
    uint32_t at = 4u + nh_len;
    uint8_t snpas = 0;
    if (!rd_u8_at(v, at, &snpas))
        return 0;
    at++;
    if (snpas == 0) {
        out(", no SNPA");
    } else {
        out("\n\t    %u SNPA", snpas);
        for (unsigned i = 0; i < snpas; i++) {
            uint8_t snpa_len = 0;
            if (at >= length) {
                out("%s", INVALID);
                return 1;
            }
            if (!rd_u8_at(v, at, &snpa_len))
                return 0;
            out("\n\t      %d bytes", snpa_len);
            if (at + 1 + snpa_len > length) {
                out("%s", INVALID);
                return 1;
            }
            at += 1 + snpa_len;
        }
    }
    return print_items(ctx, out, v, at, length, pair);
}

int print_mp_unreach(print_context *ctx, const printer_out &out, const uint8_t *value,
                     const packet_reader *v, uint32_t length)
{
    uint16_t afi = 0;
    uint8_t safi = 0;
    int result = 1;
    if (!open_mp_value(out, v, length, 3, &afi, &safi, &result))
        return result;
    if (length == 3)
        out("\n\t      End-of-Rib Marker (empty NLRI)");
    const family_pair *pair = find_pair(afi, safi, false);
    if (pair == nullptr)
        return no_decoder(ctx, out, "", value, length, afi, safi);
    return print_items(ctx, out, v, 3, length, pair);
}

int print_ext_communities(print_context *ctx, const printer_out &out, const uint8_t *value,
                          const packet_reader *v, uint32_t length)
{
    if (length % 8 != 0) {
        out("%s", INVALID);
        return 1;
    }
    for (uint32_t at = 0; at < length; at += 8) {
        uint16_t type = 0;
        if (!rd_be16_at(v, at, &type))
            return 0;
        out("\n\t    %s (0x%04x), Flags [%s]",
            value_to_name(bgp_extd_comm_subtype_names, "unknown extd community typecode", type),
            type, bits_to_names(bgp_extd_comm_flag_names, "none", type));
        const uint8_t *b = nullptr;
        if (!rd_bytes_at(v, at + 2, 6, &b))
            return 0;
        packet_reader c = rd_sub(v, at + 2, 6);
        uint16_t w0 = 0, w4 = 0;
        uint32_t d0 = 0, d2 = 0;
        uint8_t b0 = 0, b1 = 0, b4 = 0, b5 = 0;
        rd_be16_at(&c, 0, &w0);
        rd_be16_at(&c, 4, &w4);
        rd_be32_at(&c, 0, &d0);
        rd_be32_at(&c, 2, &d2);
        rd_u8_at(&c, 0, &b0);
        rd_u8_at(&c, 1, &b1);
        rd_u8_at(&c, 4, &b4);
        rd_u8_at(&c, 5, &b5);
        const uint8_t *addr0 = nullptr, *addr2 = nullptr;
        rd_bytes_at(&c, 0, 4, &addr0);
        rd_bytes_at(&c, 2, 4, &addr2);
        switch (type) {
        case 0x0002:
        case 0x0003:
        case 0x000a:
            out(": %u:%u (= %s)", w0, d2, getname(ctx, addr2));
            break;
        case 0x0102:
        case 0x0103:
        case 0x010b:
        case 0xf10a:
            out(": %s:%u", getname(ctx, addr0), w4);
            break;
        case 0x0202:
        case 0x0203:
            out(": %s:%u", bgp_as_string(ctx, d0), w4);
            break;
        case 0x0005:
        case 0x0105:
        case 0x0107:
        case 0x0205:
        case 0x8001:
        case 0x8005:
            out("%s", getname(ctx, addr0));
            break;
        case 0x0009:
            out(": AS %u", w0);
            break;
        case 0x4004: {
            // The 2-byte AS, then the bandwidth in bytes per second as an
            // IEEE single-precision number.
            float bandwidth;
            uint32_t raw = d2;
            memcpy(&bandwidth, &raw, sizeof bandwidth);
            out(": bandwidth: %.3f Mbps", (double)bandwidth * 8 / 1000000);
            break;
        }
        case 0x0306:
        case 0x8000: {
            // External routes (types 5 and 7) are of metric type 2 when
            // bit 0 of the options is set, else of type 1.
            const char *metric = "";
            if (b4 == 5 || b4 == 7)
                metric = (b5 & 1) ? "E2" : "E1";
            out(": area:%s, router-type:%s, metric-type:%s", getname(ctx, addr0),
                value_to_name(bgp_ospf_route_type_names, "unknown (0x%02x)", b4), metric);
            break;
        }
        case 0x800a:
            out(": %s Control Flags [0x%02x]:MTU %u",
                value_to_name(bgp_l2vpn_encap_names, "unknown encaps", b0), b1, (uint32_t)(d2 >> 16));
            break;
        default:
            print_unknown_data(ctx, value + at, "\n\t      ", 8);
            break;
        }
    }
    return 1;
}

int print_pmsi(print_context *ctx, const printer_out &out, const uint8_t *value,
               const packet_reader *v, uint32_t length)
{
    if (length < 5) {
        out("%s", INVALID);
        return 1;
    }
    uint8_t flags = 0, type = 0;
    uint32_t label = 0;
    if (!rd_u8_at(v, 0, &flags) || !rd_u8_at(v, 1, &type) || !rd_be24_at(v, 2, &label))
        return 0;
    out("\n\t    Tunnel-type %s (%u), Flags [%s], MPLS Label %u",
        value_to_name(bgp_pmsi_tunnel_names, "Unknown", type), type,
        bits_to_names(bgp_pmsi_flag_names, "none", flags), label >> 4);
    uint32_t id_len = length - 5;
    const uint8_t *a = nullptr, *b = nullptr;
    uint32_t word = 0;
    auto need = [&](uint32_t n) {
        if (id_len < n) {
            out("%s", INVALID);
            return false;
        }
        return true;
    };
    switch (type) {
    case 1:
    case 2:
    case 7:
        if (!need(8))
            return 1;
        if (!rd_bytes_at(v, 5, 4, &a) || !rd_be32_at(v, 9, &word))
            return 0;
        out(type == 1 ? "\n\t      Extended-Tunnel-ID %s, P2MP-ID 0x%08x"
                      : "\n\t      Root-Node %s, LSP-ID 0x%08x",
            getname(ctx, a), word);
        break;
    case 3:
    case 4:
    case 5:
        if (!need(8))
            return 1;
        if (!rd_bytes_at(v, 5, 4, &a) || !rd_bytes_at(v, 9, 4, &b))
            return 0;
        out(type == 3 ? "\n\t      Root-Node %s, " : "\n\t      Sender %s, ", getname(ctx, a));
        out("P-Group %s", getname(ctx, b));
        break;
    case 6:
        if (!need(4))
            return 1;
        if (!rd_bytes_at(v, 5, 4, &a))
            return 0;
        out("\n\t      Tunnel-Endpoint %s", getname(ctx, a));
        break;
    default:
        if (ctx->verbose <= 1)
            print_unknown_data(ctx, value + 5, "\n\t      ", (int)id_len);
        break;
    }
    return 1;
}

int print_aigp(print_context *ctx, const printer_out &out, const uint8_t *value,
               const packet_reader *v, uint32_t length)
{
    uint32_t at = 0;
    while (length - at >= 3) {
        uint8_t type = 0;
        uint16_t tlv_len = 0;
        if (!rd_u8_at(v, at, &type) || !rd_be16_at(v, at + 1, &tlv_len))
            return 0;
        out("\n\t    %s TLV (%u), length %u", value_to_name(bgp_aigp_names, "Unknown", type), type,
            tlv_len);
        if (tlv_len < 3)
            return 0;
        if (tlv_len > length - at) {
            out(", %s", INVALID);
            return 1;
        }
        if (!rd_has_at(v, at + 3, tlv_len - 3u))
            return 0;
        if (type == 1) {
            uint64_t metric = 0;
            if (tlv_len - 3u < 8 || !rd_be64_at(v, at + 3, &metric))
                return 0;
            out(", metric %llu", (unsigned long long)metric);
        } else if (ctx->verbose <= 1) {
            print_unknown_data(ctx, value + at + 3, "\n\t      ", tlv_len - 3);
        }
        at += tlv_len;
    }
    return 1;
}

int print_attr_set(print_context *ctx, const printer_out &out, const packet_reader *v,
                   uint32_t length)
{
    nesting_guard depth;
    if (!depth.ok()) {
        out("%s", nesting_marker);
        return 1;
    }
    uint32_t origin = 0;
    if (length < 4 || !rd_be32_at(v, 0, &origin))
        return 0;
    out("\n\t    Origin AS: %s", bgp_as_string(ctx, origin));
    uint32_t at = 4;
    while (at < length) {
        uint8_t flags = 0, type = 0;
        if (length - at < 2 || !rd_u8_at(v, at, &flags) || !rd_u8_at(v, at + 1, &type))
            return 0;
        at += 2;
        uint32_t alen = 0;
        if (flags & 0x10) {
            uint16_t l = 0;
            if (length - at < 2 || !rd_be16_at(v, at, &l))
                return 0;
            alen = l;
            at += 2;
        } else {
            uint8_t l = 0;
            if (length - at < 1 || !rd_u8_at(v, at, &l))
                return 0;
            alen = l;
            at += 1;
        }
        out("\n\t      %s (%u), length: %u", value_to_name(bgp_attr_names, "Unknown Attribute", type),
            type, alen);
        bgp_attr_flags_print(ctx, flags);
        if (alen > length - at)
            return 0;
        if (!bgp_attr_print(ctx, type, v->cur + at, alen))
            return 0;
        at += alen;
    }
    return 1;
}

} // namespace

void bgp_attr_flags_print(print_context *ctx, uint8_t flags)
{
    printer_out out{ctx, "bgp_attr_print"};
    if (flags == 0)
        return;
    out(", Flags [%s%s%s%s", (flags & 0x80) ? "O" : "", (flags & 0x40) ? "T" : "",
        (flags & 0x20) ? "P" : "", (flags & 0x10) ? "E" : "");
    if (flags & 0x0f)
        out("+%x", flags & 0x0f);
    out("]: ");
}

int bgp_attr_print(print_context *ctx, uint8_t type, const uint8_t *value, uint32_t length)
{
    printer_out out{ctx, "bgp_attr_print"};
    packet_reader v = reader_of(ctx, value, length);
    int ok = 1;
    switch (type) {
    case ATTR_ORIGIN: {
        uint8_t origin = 0;
        if (length != 1) {
            out("%s", INVALID);
            break;
        }
        if (!rd_u8_at(&v, 0, &origin))
            return 0;
        out("%s", value_to_name(bgp_origin_names, "Unknown Origin Typecode", origin));
        break;
    }
    case ATTR_AS_PATH:
    case ATTR_AS4_PATH:
        ok = print_as_path(ctx, out, type, &v, length);
        break;
    case ATTR_NEXT_HOP:
    case ATTR_ORIGINATOR_ID: {
        const uint8_t *a = nullptr;
        if (length != 4) {
            out("%s", INVALID);
            break;
        }
        if (!rd_bytes_at(&v, 0, 4, &a))
            return 0;
        out("%s", getname(ctx, a));
        break;
    }
    case ATTR_MED:
    case ATTR_LOCAL_PREF: {
        uint32_t n = 0;
        if (length != 4) {
            out("%s", INVALID);
            break;
        }
        if (!rd_be32_at(&v, 0, &n))
            return 0;
        out("%u", n);
        break;
    }
    case ATTR_ATOMIC_AGGREGATE:
        if (length != 0)
            out("%s", INVALID);
        break;
    case ATTR_AGGREGATOR:
    case ATTR_AGGREGATOR4: {
        if (!(length == 8 || (type == ATTR_AGGREGATOR && length == 6))) {
            out("%s", INVALID);
            break;
        }
        uint32_t as = 0;
        const uint8_t *a = nullptr;
        if (length == 6) {
            uint16_t as2 = 0;
            if (!rd_be16_at(&v, 0, &as2) || !rd_bytes_at(&v, 2, 4, &a))
                return 0;
            as = as2;
        } else if (!rd_be32_at(&v, 0, &as) || !rd_bytes_at(&v, 4, 4, &a)) {
            return 0;
        }
        out(" AS #%s, origin %s", bgp_as_string(ctx, as), getname(ctx, a));
        break;
    }
    case ATTR_COMMUNITIES: {
        if (length % 4 != 0) {
            out("%s", INVALID);
            break;
        }
        for (uint32_t at = 0; at < length; at += 4) {
            uint32_t c = 0;
            if (!rd_be32_at(&v, at, &c))
                return 0;
            if (c == 0xffffff01)
                out(" NO_EXPORT");
            else if (c == 0xffffff02)
                out(" NO_ADVERTISE");
            else if (c == 0xffffff03)
                out(" NO_EXPORT_SUBCONFED");
            else
                out("%u:%u%s", c >> 16, c & 0xffff, length - at > 4 ? ", " : "");
        }
        break;
    }
    case ATTR_CLUSTER_LIST: {
        if (length % 4 != 0) {
            out("%s", INVALID);
            break;
        }
        for (uint32_t at = 0; at < length; at += 4) {
            const uint8_t *a = nullptr;
            if (!rd_bytes_at(&v, at, 4, &a))
                return 0;
            out("%s%s", getname(ctx, a), length - at > 4 ? ", " : "");
        }
        break;
    }
    case ATTR_MP_REACH:
        ok = print_mp_reach(ctx, out, value, &v, length);
        break;
    case ATTR_MP_UNREACH:
        ok = print_mp_unreach(ctx, out, value, &v, length);
        break;
    case ATTR_EXT_COMMUNITIES:
        ok = print_ext_communities(ctx, out, value, &v, length);
        break;
    case ATTR_PMSI_TUNNEL:
        ok = print_pmsi(ctx, out, value, &v, length);
        break;
    case ATTR_AIGP:
        ok = print_aigp(ctx, out, value, &v, length);
        break;
    case ATTR_LARGE_COMMUNITY: {
        if (length == 0 || length % 12 != 0) {
            out("%s", INVALID);
            break;
        }
        out("\n\t    ");
        for (uint32_t at = 0; at < length; at += 12) {
            uint32_t g = 0, l1 = 0, l2 = 0;
            if (!rd_be32_at(&v, at, &g) || !rd_be32_at(&v, at + 4, &l1) ||
                !rd_be32_at(&v, at + 8, &l2))
                return 0;
            out("%u:%u:%u%s", g, l1, l2, length - at > 12 ? ", " : "");
        }
        break;
    }
    case ATTR_ATTR_SET:
        ok = print_attr_set(ctx, out, &v, length);
        break;
    default:
        if (!rd_has(&v, length))
            return 0;
        out("\n\t    no Attribute %u decoder", type);
        if (ctx->verbose <= 1)
            print_unknown_data(ctx, value, "\n\t    ", (int)length);
        break;
    }
    if (!ok)
        return 0;
    if (ctx->verbose > 1 && length != 0) {
        if (!rd_has(&v, length))
            return 0;
        print_unknown_data(ctx, value, "\n\t    ", (int)length);
    }
    return 1;
}
