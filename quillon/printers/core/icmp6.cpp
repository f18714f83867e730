// ICMPv6 messages: the checksum, one decoding per type and the walk along
// the neighbour-discovery options. Multicast listener, node information
// and router renumbering bodies are in icmp6-mld.cpp, RPL in rpl.cpp.
#include "printers/core/icmp6.h"

#include <stdio.h>
#include <string.h>

#include "engine/addrtoname.h"
#include "engine/checksum.h"
#include "engine/names.h"
#include "engine/reader.h"
#include "engine/service-hooks.h"
#include "printers/core/ip6.h"
#include "printers/core/rpl.h"
#include "printers/core/icmp6-mld.h"

namespace {

const char TRUNC[] = "[|icmp6]";
const char OPT_TRUNC[] = "[ndp opt]";

enum {
    ICMP6_DST_UNREACH = 1,
    ICMP6_PACKET_TOO_BIG = 2,
    ICMP6_TIME_EXCEEDED = 3,
    ICMP6_PARAM_PROB = 4,
    ICMP6_ECHO_REQUEST = 128,
    ICMP6_ECHO_REPLY = 129,
    MLD_LISTENER_QUERY = 130,
    MLD_LISTENER_REPORT = 131,
    MLD_LISTENER_DONE = 132,
    ND_ROUTER_SOLICIT = 133,
    ND_ROUTER_ADVERT = 134,
    ND_NEIGHBOR_SOLICIT = 135,
    ND_NEIGHBOR_ADVERT = 136,
    ND_REDIRECT = 137,
    ICMP6_ROUTER_RENUMBERING = 138,
    ICMP6_WRUREQUEST = 139,
    ICMP6_WRUREPLY = 140,
    IND_SOLICIT = 141,
    IND_ADVERT = 142,
    MLDV2_LISTENER_REPORT = 143,
    HA_DISCOVERY_REQUEST = 144,
    HA_DISCOVERY_REPLY = 145,
    MOBILE_PREFIX_SOLICIT = 146,
    MOBILE_PREFIX_ADVERT = 147,
    RPL_CONTROL = 155,
};

enum {
    ND_OPT_SOURCE_LINKADDR = 1,
    ND_OPT_TARGET_LINKADDR = 2,
    ND_OPT_PREFIX_INFORMATION = 3,
    ND_OPT_REDIRECTED_HEADER = 4,
    ND_OPT_MTU = 5,
    ND_OPT_ADVINTERVAL = 7,
    ND_OPT_HOMEAGENT_INFO = 8,
    ND_OPT_ROUTE_INFO = 24,
    ND_OPT_RDNSS = 25,
    ND_OPT_DNSSL = 31,
};

const value_name icmp6_type_names[] = {
    {1, "destination unreachable"},
    {2, "packet too big"},
    {3, "time exceeded in-transit"},
    {4, "parameter problem"},
    {128, "echo request"},
    {129, "echo reply"},
    {130, "multicast listener query"},
    {131, "multicast listener report"},
    {132, "multicast listener done"},
    {133, "router solicitation"},
    {134, "router advertisement"},
    {135, "neighbor solicitation"},
    {136, "neighbor advertisement"},
    {137, "redirect"},
    {138, "router renumbering"},
    {139, "who-are-you request"},
    {140, "who-are-you reply"},
    {141, "inverse neighbor solicitation"},
    {142, "inverse neighbor advertisement"},
    {143, "multicast listener report v2"},
    {144, "ha discovery request"},
    {145, "ha discovery reply"},
    {146, "mobile router solicitation"},
    {147, "mobile router advertisement"},
    {155, "RPL"},
    {200, "mtrace response"},
    {201, "mtrace message"},
    {0, nullptr},
};

const value_name icmp6_unreach_code_names[] = {
    {0, "unreachable route"},
    {1, " unreachable prohibited"},
    {2, "beyond scope"},
    {3, "unreachable address"},
    {4, "unreachable port"},
    {0, nullptr},
};

const value_name nd_ra_flag_names[] = {
    {0x80, "managed"},
    {0x40, "other stateful"},
    {0x20, "home agent"},
    {0, nullptr},
};

const value_name nd_na_flag_names[] = {
    {0x80000000, "router"},
    {0x40000000, "solicited"},
    {0x20000000, "override"},
    {0, nullptr},
};

const value_name nd_option_names[] = {
    {1, "source link-address"},
    {2, "destination link-address"},
    {3, "prefix info"},
    {4, "redirected header"},
    {5, "mtu"},
    {25, "rdnss"},
    {31, "dnssl"},
    {7, "advertisement interval"},
    {8, "homeagent information"},
    {24, "route info"},
    {0, nullptr},
};

const value_name nd_prefix_flag_names[] = {
    {0x80, "onlink"},
    {0x40, "auto"},
    {0x20, "router"},
    {0, nullptr},
};

const char *const nd_route_pref_names[4] = {"medium", "high", "rsv", "low"};

const char *route_pref_name(uint8_t flags) { return nd_route_pref_names[(flags >> 3) & 0x3]; }

// The position `off` bytes into what `r` holds, or null when that lies
// past the capture.
const uint8_t *position_at(const packet_reader *r, size_t off)
{
    const uint8_t *p = nullptr;
    return rd_bytes_at(r, off, 0, &p) ? p : nullptr;
}

// Destination unreachable, port: walks the quoted packet's extension
// headers to its TCP or UDP header and prints the destination port.
// False after the truncation marker.
bool quoted_port_print(print_context *ctx, const printer_out &out, const packet_reader *r,
                       const uint8_t *quoted_dst)
{
    uint8_t header;
    if (!rd_u8_at(r, 14, &header)) {
        out("%s", TRUNC);
        return false;
    }
    size_t pos = 8, step = 40;
    for (;;) {
        if (!rd_has_at(r, pos, 1)) {
            out("%s", TRUNC);
            return false;
        }
        pos += step;
        switch (header) {
        case 6:
        case 17: {
            uint16_t port;
            if (!rd_be16_at(r, pos + 2, &port)) {
                out("%s", TRUNC);
                return false;
            }
            if (header == 6)
                out(", %s tcp port %s", getname6(ctx, quoted_dst), tcpport_string(ctx, port));
            else
                out(", %s udp port %s", getname6(ctx, quoted_dst), udpport_string(ctx, port));
            return true;
        }
        case 0:
        case 43:
        case 60: {
            uint8_t next, len;
            if (!rd_u8_at(r, pos + 1, &len) || !rd_u8_at(r, pos, &next)) {
                out("%s", TRUNC);
                return false;
            }
            header = next;
            step = ((size_t)len + 1) * 8;
            break;
        }
        case 44: {
            uint16_t offset;
            uint8_t next;
            if (!rd_be16_at(r, pos + 2, &offset) || !rd_u8_at(r, pos, &next) ||
                (offset & 0xfff8) != 0) {
                out("%s", TRUNC);
                return false;
            }
            header = next;
            step = 8;
            break;
        }
        case 51: {
            uint8_t next, len;
            if (!rd_u8_at(r, pos + 1, &len) || !rd_u8_at(r, pos, &next)) {
                out("%s", TRUNC);
                return false;
            }
            header = next;
            step = ((size_t)len + 2) * 4;
            break;
        }
        default:
            out("%s", TRUNC);
            return false;
        }
    }
}

} // namespace

const char *nd_lifetime_string(uint32_t seconds)
{
    static char buf[20];
    if (seconds == 0xffffffff)
        return "infinity";
    snprintf(buf, sizeof buf, "%us", seconds);
    return buf;
}

const uint8_t *print_lladdr(print_context *ctx, const uint8_t *bytes, uint32_t count)
{
    printer_out out{ctx, "print_lladdr"};
    packet_reader r = reader_of(ctx, bytes, count);
    uint8_t b;
    for (uint32_t i = 0; rd_u8(&r, &b); i++)
        out(i == 0 ? "%02x" : ":%02x", b);
    return r.cur;
}

void icmp6_opt_print(print_context *ctx, const uint8_t *options, int residual)
{
    printer_out out{ctx, "icmp6_opt_print"};
    packet_reader all = reader_of_captured(ctx, options);
    size_t pos = 0;
    while (rd_has_at(&all, pos, 1)) {
        uint8_t type = 0, units;
        if (!rd_u8_at(&all, pos + 1, &units) || residual <= 0)
            return;
        rd_u8_at(&all, pos, &type);
        uint32_t size = (uint32_t)units * 8;
        if (units == 0 || !rd_has_at(&all, pos, size)) {
            out("%s", OPT_TRUNC);
            return;
        }
        // Some fields are read past a short option's end: bounded by the
        // capture, not by the option.
        packet_reader o = rd_sub(&all, pos, (size_t)-1);
        const uint8_t *opt = o.cur;
        out("\n\t  %s option (%u), length %u (%u): ",
            value_to_name(nd_option_names, "unknown", type), type, size, units);
        switch (type) {
        case ND_OPT_SOURCE_LINKADDR:
        case ND_OPT_TARGET_LINKADDR:
            print_lladdr(ctx, opt + 2, size - 2);
            break;
        case ND_OPT_PREFIX_INFORMATION: {
            const uint8_t *prefix;
            uint8_t plen = 0, flags = 0;
            uint32_t valid = 0, preferred = 0;
            if (!rd_bytes_at(&o, 16, 16, &prefix)) {
                out("%s", OPT_TRUNC);
                return;
            }
            rd_u8_at(&o, 2, &plen);
            rd_u8_at(&o, 3, &flags);
            rd_be32_at(&o, 4, &valid);
            rd_be32_at(&o, 8, &preferred);
            out("%s/%u%s, Flags [%s], ", getname6(ctx, prefix), plen, units != 4 ? "badlen" : "",
                bits_to_names(nd_prefix_flag_names, "none", flags));
            out("valid time %s", nd_lifetime_string(valid));
            out(", pref. time %s", nd_lifetime_string(preferred));
            break;
        }
        case ND_OPT_REDIRECTED_HEADER:
            print_unknown_data(ctx, opt, "\n\t    ", (int)size);
            break;
        case ND_OPT_MTU: {
            uint32_t mtu;
            if (!rd_be32_at(&o, 4, &mtu)) {
                out("%s", OPT_TRUNC);
                return;
            }
            out(" %u%s", mtu, units != 1 ? "bad option length" : "");
            break;
        }
        case ND_OPT_ADVINTERVAL: {
            uint32_t interval;
            if (!rd_be32_at(&o, 4, &interval)) {
                out("%s", OPT_TRUNC);
                return;
            }
            out(" %ums", interval);
            break;
        }
        case ND_OPT_HOMEAGENT_INFO: {
            uint16_t preference, lifetime;
            if (!rd_be16_at(&o, 4, &preference) || !rd_be16_at(&o, 6, &lifetime)) {
                out("%s", OPT_TRUNC);
                return;
            }
            out(" preference %u, lifetime %u", preference, lifetime);
            break;
        }
        case ND_OPT_ROUTE_INFO: {
            uint8_t prefix[16];
            uint8_t plen = 0, flags = 0;
            uint32_t lifetime;
            if (!rd_be32_at(&o, 4, &lifetime)) {
                out("%s", OPT_TRUNC);
                return;
            }
            rd_u8_at(&o, 2, &plen);
            rd_u8_at(&o, 3, &flags);
            memset(prefix, 0, sizeof prefix);
            bool ok;
            switch (units) {
            case 1: ok = true; break;
            case 2: ok = rd_copy_at(&o, 8, prefix, 8); break;
            case 3: ok = rd_copy_at(&o, 8, prefix, 16); break;
            default: ok = false; break;
            }
            if (!ok) {
                out("%s", OPT_TRUNC);
                return;
            }
            out(" %s/%u", getname6(ctx, prefix), plen);
            out(", pref=%s", route_pref_name(flags));
            out(", lifetime=%s", nd_lifetime_string(lifetime));
            break;
        }
        case ND_OPT_RDNSS: {
            uint32_t lifetime = 0;
            rd_be32_at(&o, 4, &lifetime);
            out(" lifetime %us,", lifetime);
            for (uint32_t i = 0; i < (units - 1u) / 2; i++) {
                const uint8_t *addr;
                if (!rd_bytes_at(&o, 8 + 16 * (size_t)i, 16, &addr)) {
                    out("%s", OPT_TRUNC);
                    return;
                }
                out(" addr: %s", getname6(ctx, addr));
            }
            break;
        }
        case ND_OPT_DNSSL: {
            uint32_t lifetime = 0;
            rd_be32_at(&o, 4, &lifetime);
            out(" lifetime %us, domain(s):", lifetime);
            // Names in wire form; pointers count from the first option and
            // stay inside the options up to this one's end.
            const uint8_t *opt_end = opt + size;
            const uint8_t *name = opt + 8;
            packet_reader n = reader_of(ctx, name, size - 8);
            uint8_t first;
            while (rd_u8_at(&n, 0, &first) && first != 0) {
                out(" ");
                name = domain_name_print(ctx, name, options, opt_end);
                if (name == nullptr) {
                    out("%s", OPT_TRUNC);
                    return;
                }
                n = rd_sub(&o, (size_t)(name - opt), size - (size_t)(name - opt));
            }
            break;
        }
        default:
            if (ctx->verbose <= 1) {
                print_unknown_data(ctx, opt + 2, "\n\t  ", (int)size - 2);
                return;
            }
            break;
        }
        if (ctx->verbose > 1)
            print_unknown_data(ctx, opt + 2, "\n\t    ", (int)size - 2);
        pos += size;
        residual -= (int)size;
    }
}

void icmp6_print(print_context *ctx, const uint8_t *bp, uint32_t length, const uint8_t *ip6,
                 int fragmented)
{
    printer_out out{ctx, "icmp6_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t type = 0, code = 0;
    uint16_t field;
    if (!rd_be16_at(&r, 2, &field)) {
        out("%s", TRUNC);
        return;
    }
    rd_u8_at(&r, 0, &type);
    rd_u8_at(&r, 1, &code);

    if (ctx->verbose && !fragmented && !ctx->no_checksum_verify && rd_has(&r, length)) {
        uint16_t sum = ipv6_pseudo_header_checksum(ctx, ip6, bp, length, length, 58);
        if (sum != 0)
            out("[bad icmp6 cksum 0x%04x -> 0x%04x!] ", field, checksum_should_be(field, sum));
        else
            out("[icmp6 sum ok] ");
    }

    out("ICMP6, %s", value_to_name(icmp6_type_names, "unknown icmp6 type (%u)", type));
    if (ctx->verbose) {
        switch (type) {
        case ND_ROUTER_SOLICIT:
        case ND_ROUTER_ADVERT:
        case ND_NEIGHBOR_SOLICIT:
        case ND_NEIGHBOR_ADVERT:
        case ND_REDIRECT:
        case HA_DISCOVERY_REPLY:
        case MOBILE_PREFIX_ADVERT:
            out(", length %u", length);
            break;
        }
    }
    int opt_len = (int)length;

    switch (type) {
    case ICMP6_DST_UNREACH: {
        const uint8_t *dst, *src;
        if (!rd_bytes_at(&r, 32, 16, &dst) || !rd_bytes_at(&r, 16, 16, &src)) {
            out("%s", TRUNC);
            return;
        }
        out(", %s", value_to_name(icmp6_unreach_code_names, "unknown unreach code (%u)", code));
        switch (code) {
        case 0:
        case 1:
        case 3:
            out(" %s", getname6(ctx, dst));
            break;
        case 2: {
            const char *dst_name = getname6(ctx, dst);
            out(" %s, source address %s", dst_name, getname6(ctx, src));
            break;
        }
        case 4:
            if (!quoted_port_print(ctx, out, &r, dst))
                return;
            break;
        default:
            if (ctx->verbose <= 1)
                print_unknown_data(ctx, bp, "\n\t", (int)length);
            return;
        }
        break;
    }
    case ICMP6_PACKET_TOO_BIG: {
        uint32_t mtu;
        if (!rd_be32_at(&r, 4, &mtu)) {
            out("%s", TRUNC);
            return;
        }
        out(", mtu %u", mtu);
        break;
    }
    case ICMP6_TIME_EXCEEDED: {
        const uint8_t *dst;
        if (!rd_bytes_at(&r, 32, 16, &dst)) {
            out("%s", TRUNC);
            return;
        }
        if (code == 0)
            out(" for %s", getname6(ctx, dst));
        else if (code == 1)
            out(" (reassembly)");
        else
            out(", unknown code (%u)", code);
        break;
    }
    case ICMP6_PARAM_PROB: {
        uint32_t pointer = 0;
        if (!rd_has_at(&r, 32, 16)) {
            out("%s", TRUNC);
            return;
        }
        rd_be32_at(&r, 4, &pointer);
        switch (code) {
        case 0: out(", erroneous - octet %u", pointer); break;
        case 1: out(", next header - octet %u", pointer); break;
        case 2: out(", option - octet %u", pointer); break;
        default: out(", code-#%d", code); break;
        }
        break;
    }
    case ICMP6_ECHO_REQUEST:
    case ICMP6_ECHO_REPLY: {
        uint16_t seq;
        if (!rd_be16_at(&r, 6, &seq)) {
            out("%s", TRUNC);
            return;
        }
        out(", seq %u", seq);
        break;
    }
    case MLD_LISTENER_QUERY:
        if (length == 24) {
            mld6_print(ctx, bp);
        } else if (length >= 28) {
            out(" v2");
            mldv2_query_print(ctx, bp, length);
        } else {
            out(" unknown-version (len %u) ", length);
        }
        break;
    case MLD_LISTENER_REPORT:
    case MLD_LISTENER_DONE:
        mld6_print(ctx, bp);
        break;
    case ND_ROUTER_SOLICIT:
        if (ctx->verbose)
            icmp6_opt_print(ctx, position_at(&r, 8), opt_len - 8);
        break;
    case ND_ROUTER_ADVERT:
        if (ctx->verbose) {
            uint8_t hlim = 0, flags = 0;
            uint16_t lifetime = 0;
            uint32_t reachable = 0, retrans;
            if (!rd_be32_at(&r, 12, &retrans)) {
                out("%s", TRUNC);
                return;
            }
            rd_u8_at(&r, 4, &hlim);
            rd_u8_at(&r, 5, &flags);
            rd_be16_at(&r, 6, &lifetime);
            rd_be32_at(&r, 8, &reachable);
            out("\n\thop limit %u, Flags [%s], pref %s, router lifetime %us, reachable time %us, "
                "retrans time %us",
                hlim, bits_to_names(nd_ra_flag_names, "none", flags), route_pref_name(flags),
                lifetime, reachable, retrans);
            icmp6_opt_print(ctx, position_at(&r, 16), opt_len - 16);
        }
        break;
    case ND_NEIGHBOR_SOLICIT: {
        const uint8_t *target;
        if (!rd_bytes_at(&r, 8, 16, &target)) {
            out("%s", TRUNC);
            return;
        }
        out(", who has %s", getname6(ctx, target));
        if (ctx->verbose)
            icmp6_opt_print(ctx, position_at(&r, 24), opt_len - 24);
        break;
    }
    case ND_NEIGHBOR_ADVERT: {
        const uint8_t *target;
        uint32_t flags = 0;
        if (!rd_bytes_at(&r, 8, 16, &target)) {
            out("%s", TRUNC);
            return;
        }
        rd_be32_at(&r, 4, &flags);
        out(", tgt is %s", getname6(ctx, target));
        if (ctx->verbose) {
            out(", Flags [%s]", bits_to_names(nd_na_flag_names, "none", flags));
            icmp6_opt_print(ctx, position_at(&r, 24), opt_len - 24);
        }
        break;
    }
    case ND_REDIRECT: {
        const uint8_t *dst, *target;
        if (!rd_bytes_at(&r, 24, 16, &dst)) {
            out("%s", TRUNC);
            return;
        }
        out(", %s", getname6(ctx, dst));
        if (!rd_bytes_at(&r, 8, 16, &target)) {
            out("%s", TRUNC);
            return;
        }
        out(" to %s", getname6(ctx, target));
        if (ctx->verbose)
            icmp6_opt_print(ctx, position_at(&r, 40), opt_len - 40);
        break;
    }
    case ICMP6_ROUTER_RENUMBERING:
        icmp6_rrenum_print(ctx, bp, ctx->snapend);
        break;
    case ICMP6_WRUREQUEST:
    case ICMP6_WRUREPLY:
        icmp6_nodeinfo_print(ctx, length, bp, ctx->snapend);
        break;
    case IND_SOLICIT:
    case IND_ADVERT:
        break;
    case MLDV2_LISTENER_REPORT:
        mldv2_report_print(ctx, bp, length);
        break;
    case HA_DISCOVERY_REQUEST:
    case MOBILE_PREFIX_SOLICIT: {
        uint16_t id;
        if (!rd_be16_at(&r, 4, &id)) {
            out("%s", TRUNC);
            return;
        }
        out(", id 0x%04x", id);
        break;
    }
    case HA_DISCOVERY_REPLY:
        if (ctx->verbose) {
            uint16_t id;
            if (!rd_be16_at(&r, 4, &id)) {
                out("%s", TRUNC);
                return;
            }
            out(", id 0x%04x", id);
            for (size_t at = 8; at < length; at += 16) {
                const uint8_t *addr;
                if (!rd_bytes_at(&r, at, 16, &addr)) {
                    out("%s", TRUNC);
                    return;
                }
                out(", %s", getname6(ctx, addr));
            }
        }
        break;
    case MOBILE_PREFIX_ADVERT:
        if (ctx->verbose) {
            uint16_t id;
            uint8_t flags;
            if (!rd_be16_at(&r, 4, &id)) {
                out("%s", TRUNC);
                return;
            }
            out(", id 0x%04x", id);
            if (!rd_u8_at(&r, 6, &flags) || !rd_has_at(&r, 6, 2)) {
                out("%s", TRUNC);
                return;
            }
            if (flags & 0xc0)
                out(" ");
            if (flags & 0x80)
                out("M");
            if (flags & 0x40)
                out("O");
            icmp6_opt_print(ctx, position_at(&r, 8), opt_len - 8);
        }
        break;
    case RPL_CONTROL:
        rpl_print(ctx, bp, bp + 4, length >= 4 ? length - 4 : 0);
        break;
    default:
        out(", length %u", length);
        if (ctx->verbose <= 1)
            print_unknown_data(ctx, bp, "\n\t", (int)length);
        return;
    }
    if (!ctx->verbose)
        out(", length %u", length);
}

void icmp6_protocol_print(print_context *ctx, const ip_payload *p)
{
    icmp6_print(ctx, p->bytes, p->length, p->ip_header, p->fragmented != 0);
}
