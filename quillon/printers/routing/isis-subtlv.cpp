// IS-IS entries with sub-TLVs or packed fields: extended IS and IP
// reachability, the old IPv4 reachability TLVs, metric blocks, MT-IDs and
// the SPB sub-TLVs of the multi-topology capabilities.
#include "printers/routing/isis-subtlv.h"

#include <stdio.h>
#include <string.h>

#include "engine/addrtoname.h"
#include "engine/names.h"
#include "engine/protocol-tables.h"
#include "engine/reader.h"
#include "printers/routing/isis.h"

namespace {

const value_name isis_ext_is_reach_subtlv_names[] = {
    {3, "Administrative groups"},
    {4, "Link Local/Remote Identifier"},
    {5, "Link Remote Identifier"},
    {6, "IPv4 interface address"},
    {8, "IPv4 neighbor address"},
    {9, "Maximum link bandwidth"},
    {10, "Reservable link bandwidth"},
    {11, "Unreserved bandwidth"},
    {18, "Traffic Engineering Metric"},
    {19, "Link Attribute"},
    {20, "Link Protection Type"},
    {21, "Interface Switching Capability"},
    {12, "Bandwidth Constraints (old)"},
    {22, "Bandwidth Constraints"},
    {29, "SPB Metric"},
    {250, "Reserved for cisco specific extensions"},
    {251, "Reserved for cisco specific extensions"},
    {252, "Reserved for cisco specific extensions"},
    {253, "Reserved for cisco specific extensions"},
    {254, "Reserved for cisco specific extensions"},
    {255, "Reserved for future expansion"},
    {0, nullptr},
};

const value_name isis_link_attribute_names[] = {
    {1, "Local Protection Available"},
    {2, "Link excluded from local protection path"},
    {4, "Local maintenance required"},
    {0, nullptr},
};

const value_name isis_ext_ip_reach_subtlv_names[] = {
    {1, "32-Bit Administrative tag"},
    {2, "64-Bit Administrative tag"},
    {117, "Management Prefix Color"},
    {0, nullptr},
};

const value_name isis_mt_names[] = {
    {0, "IPv4 unicast"}, {1, "In-Band Management"}, {2, "IPv6 unicast"}, {3, "Multicast"},
    {4095, "Development, Experimental or Proprietary"}, {0, nullptr},
};

const value_name isis_mt_flag_names[] = {
    {0x4000, "ATT bit set"}, {0x8000, "Overload bit set"}, {0, nullptr},
};

const value_name isis_mt_capability_subtlv_names[] = {
    {1, "SPB Instance"}, {3, "SPBM Service Identifier and Unicast Address"}, {0, nullptr},
};

const value_name isis_mt_port_cap_subtlv_names[] = {
    {4, "SPB MCID"}, {5, "SPB Digest"}, {6, "SPB BVID"}, {0, nullptr},
};

const char TRUNC[] = " [|isis]";

// A 32-bit IEEE float of bytes per second, in Mbps.
double mbps(uint32_t bits)
{
    float f;
    memcpy(&f, &bits, sizeof f);
    return (double)f * 8 / 1000000;
}

const char *ext_int(uint8_t b) { return (b & 0x40) ? "External" : "Internal"; }

// The prefix with two more blanks, as sub-TLV lines are indented.
struct indented {
    char text[24];
    explicit indented(const char *prefix) { snprintf(text, sizeof text, "%s  ", prefix); }
};

typedef int (*subtlv_fn)(print_context *ctx, const uint8_t *value, uint8_t type, uint8_t len,
                         const char *prefix);

// The sub-TLVs of an entry, `sublen` bytes from offset `off`, each printed
// with the prefix and two more blanks. False when one is not captured, or
// passes the sub-TLV area (the caller has checked that the area lies
// inside its TLV), or its printer fails.
bool walk_subtlvs(print_context *ctx, const uint8_t *entry, size_t off, unsigned sublen,
                  const char *prefix, subtlv_fn fn)
{
    packet_reader r = reader_of_captured(ctx, entry);
    indented sub(prefix);
    unsigned left = sublen;
    while (left > 0) {
        uint8_t type = 0, len = 0;
        if (left < 2 || !rd_u8_at(&r, off, &type) || !rd_u8_at(&r, off + 1, &len))
            return false;
        if (2u + len > left)
            return false;
        if (!fn(ctx, entry + off + 2, type, len, sub.text))
            return false;
        left -= 2u + len;
        off += 2u + len;
    }
    return true;
}

} // namespace

int isis_print_metric_block(print_context *ctx, const uint8_t *metrics)
{
    printer_out out{ctx, "isis_print_metric_block"};
    packet_reader r = reader_of(ctx, metrics, 4);
    uint8_t m[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < 4; i++)
        rd_u8_at(&r, i, &m[i]);
    out(", Default Metric: %d, %s", m[0] & 0x3f, ext_int(m[0]));
    const char *names[] = {"Delay", "Expense", "Error"};
    for (int i = 1; i < 4; i++)
        if (!(m[i] & 0x80))
            out("\n\t\t  %s Metric: %d, %s", names[i - 1], m[i] & 0x3f, ext_int(m[i]));
    return 1;
}

int isis_print_mtid(print_context *ctx, const uint8_t *bytes, const char *prefix)
{
    printer_out out{ctx, "isis_print_mtid"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint16_t w = 0;
    if (!rd_be16_at(&r, 0, &w))
        return 0;
    out("%s%s", prefix, value_to_name(isis_mt_names, "Reserved for IETF Consensus", w & 0x0fff));
    out(" Topology (0x%03x), Flags: [%s]", w & 0x0fff,
        bits_to_names(isis_mt_flag_names, "none", w & 0xf000));
    return 2;
}

int isis_print_is_reach_subtlv(print_context *ctx, const uint8_t *value, uint8_t type, uint8_t len,
                               const char *prefix)
{
    printer_out out{ctx, "isis_print_is_reach_subtlv"};
    out("%s%s subTLV #%u, length: %u", prefix,
        value_to_name(isis_ext_is_reach_subtlv_names, "unknown", type), type, len);
    packet_reader v = reader_of(ctx, value, len);
    if (rd_left(&v) < len)
        return 0;
    uint32_t w = 0, w2 = 0;
    uint8_t b = 0;
    uint16_t h = 0;
    switch (type) {
    case 3:
    case 4:
    case 5:
        if (len >= 4) {
            rd_be32_at(&v, 0, &w);
            out(", 0x%08x", w);
            if (len == 8) {
                rd_be32_at(&v, 4, &w2);
                out(", 0x%08x", w2);
            }
        }
        break;
    case 6:
    case 8:
        if (len >= 4)
            out(", %s", getname(ctx, v.cur));
        break;
    case 9:
    case 10:
        if (len >= 4) {
            rd_be32_at(&v, 0, &w);
            out(", %.3f Mbps", mbps(w));
        }
        break;
    case 11:
        if (len >= 32)
            for (unsigned i = 0; i < 8; i++) {
                rd_be32_at(&v, 4 * (size_t)i, &w);
                out("%s  TE-Class %u: %.3f Mbps", prefix, i, mbps(w));
            }
        break;
    case 12:
    case 22:
        if (len >= 1) {
            rd_u8_at(&v, 0, &b);
            out("%sBandwidth Constraints Model ID: %s (%u)", prefix,
                value_to_name(gmpls_bc_model_names, "unknown", b), b);
            for (unsigned i = 0; 1 + 4 * (i + 1) <= len; i++) {
                rd_be32_at(&v, 1 + 4 * (size_t)i, &w);
                out("%s  Bandwidth constraint CT%u: %.3f Mbps", prefix, i, mbps(w));
            }
        }
        break;
    case 18:
        if (len >= 3) {
            rd_be24_at(&v, 0, &w);
            out(", %u", w);
        }
        break;
    case 19:
        if (len == 2) {
            rd_be16_at(&v, 0, &h);
            out(", [ %s ] (0x%04x)", bits_to_names(isis_link_attribute_names, "Unknown", h), h);
        }
        break;
    case 20:
        if (len >= 2) {
            uint8_t b1 = 0;
            rd_u8_at(&v, 0, &b);
            rd_u8_at(&v, 1, &b1);
            out(", %s, Priority %u", bits_to_names(gmpls_link_prot_names, "none", b), b1);
        }
        break;
    case 21:
        if (len >= 36) {
            uint8_t cap = 0, enc = 0;
            rd_u8_at(&v, 0, &cap);
            rd_u8_at(&v, 1, &enc);
            out("%s  Interface Switching Capability:%s", prefix,
                value_to_name(gmpls_switch_cap_names, "Unknown", cap));
            out(", LSP Encoding: %s", value_to_name(gmpls_encoding_names, "Unknown", enc));
            out("%s  Max LSP Bandwidth:", prefix);
            for (int i = 0; i < 8; i++) {
                rd_be32_at(&v, 4 + 4 * (size_t)i, &w);
                out("%s    priority level %d: %.3f Mbps", prefix, i, mbps(w));
            }
            unsigned more = len - 36u;
            if (cap >= 1 && cap <= 4) {
                if (more >= 6) {
                    rd_be32_at(&v, 36, &w);
                    rd_be16_at(&v, 40, &h);
                    out("%s  Min LSP Bandwidth: %.3f Mbps", prefix, mbps(w));
                    out("%s  Interface MTU: %u", prefix, h);
                }
            } else if (cap == 100) {
                if (more >= 8) {
                    rd_be32_at(&v, 36, &w);
                    rd_u8_at(&v, 40, &b);
                    out("%s  Min LSP Bandwidth: %.3f Mbps", prefix, mbps(w));
                    out("%s  Indication %s", prefix,
                        value_to_name(gmpls_tdm_indication_names, "Unknown (%u)", b));
                }
            } else if (more > 0) {
                print_unknown_data(ctx, value + 36, "\n\t\t    ", (int)more);
            }
        }
        break;
    case 29:
        if (len >= 6) {
            rd_be24_at(&v, 0, &w);
            rd_u8_at(&v, 3, &b);
            rd_be16_at(&v, 4, &h);
            out(", LM: %u", w);
            out(", P: %u", b);
            out(", P-ID: %u", h);
        }
        break;
    default:
        if (!print_unknown_data(ctx, value, "\n\t\t    ", len))
            return 0;
        break;
    }
    return 1;
}

int isis_print_ext_is_reach(print_context *ctx, const uint8_t *entry, const char *prefix,
                            int tlv_type, unsigned room)
{
    printer_out out{ctx, "isis_print_ext_is_reach"};
    packet_reader r = reader_of_captured(ctx, entry);
    const uint8_t *id;
    if (!rd_bytes_at(&r, 0, 7, &id))
        return 0;
    out("%sIS Neighbor: %s", prefix, isis_id_string(id, 7));
    size_t off = 7;
    if (tlv_type != 24) {
        uint32_t metric = 0;
        if (!rd_be24_at(&r, off, &metric))
            return 0;
        out(", Metric: %d", (int)metric);
        off += 3;
    }
    uint8_t sublen = 0;
    if (!rd_u8_at(&r, off, &sublen))
        return 0;
    off++;
    out(", %ssub-TLVs present", sublen == 0 ? "no " : "");
    if (sublen == 0)
        return (int)off;
    out(" (%u)", sublen);
    if (off + sublen > room)
        return 0;
    if (!walk_subtlvs(ctx, entry, off, sublen, prefix, isis_print_is_reach_subtlv))
        return 0;
    return (int)(off + sublen);
}

int isis_print_ip_reach_subtlv(print_context *ctx, const uint8_t *value, uint8_t type, uint8_t len,
                               const char *prefix)
{
    printer_out out{ctx, "isis_print_ip_reach_subtlv"};
    out("%s%s subTLV #%u, length: %u", prefix,
        value_to_name(isis_ext_ip_reach_subtlv_names, "unknown", type), type, len);
    packet_reader v = reader_of(ctx, value, len);
    if (rd_left(&v) < len) {
        out("%s%s", prefix, TRUNC);
        return 0;
    }
    uint32_t a = 0, b = 0;
    switch (type) {
    case 1:
    case 117:
        for (size_t i = 0; i + 4 <= len; i += 4) {
            rd_be32_at(&v, i, &a);
            out(", 0x%08x (=%u)", a, a);
        }
        break;
    case 2:
        for (size_t i = 0; i + 8 <= len; i += 8) {
            rd_be32_at(&v, i, &a);
            rd_be32_at(&v, i + 4, &b);
            out(", 0x%08x%08x", a, b);
        }
        break;
    default:
        if (!print_unknown_data(ctx, value, "\n\t\t    ", len))
            return 0;
        break;
    }
    return 1;
}

int isis_print_extd_ip_reach(print_context *ctx, const uint8_t *entry, const char *prefix,
                             int af, unsigned room)
{
    printer_out out{ctx, "isis_print_extd_ip_reach"};
    packet_reader r = reader_of_captured(ctx, entry);
    uint32_t metric = 0;
    uint8_t control = 0, plen = 0;
    size_t size;
    if (!rd_be32_at(&r, 0, &metric) || !rd_u8_at(&r, 4, &control))
        return 0;
    if (af == 2) {
        plen = control & 0x3f;
        if (plen > 32) {
            out("%sIPv4 prefix: bad bit length %u", prefix, plen);
            return 0;
        }
        size = 5;
    } else {
        if (!rd_u8_at(&r, 5, &plen))
            return 0;
        if (plen > 128) {
            out("%sIPv6 prefix: bad bit length %u", prefix, plen);
            return 0;
        }
        size = 6;
    }
    uint8_t prefix_bytes[16];
    memset(prefix_bytes, 0, sizeof prefix_bytes);
    size_t n = (plen + 7u) / 8;
    if (!rd_copy_at(&r, size, prefix_bytes, n))
        return 0;
    size += n;
    if (size > room)
        return 0;
    bool down = (control & 0x80) != 0;
    bool sub;
    if (af == 2) {
        out("%sIPv4 prefix: %15s/%u", prefix, getname(ctx, prefix_bytes), plen);
        out(", Distribution: %s, Metric: %u", down ? "down" : "up", metric);
        sub = (control & 0x40) != 0;
        if (sub)
            out(", sub-TLVs present");
    } else {
        out("%sIPv6 prefix: %s/%u", prefix, getname6(ctx, prefix_bytes), plen);
        out(", Distribution: %s, Metric: %u", down ? "down" : "up", metric);
        sub = (control & 0x20) != 0;
        out(", %s%s", (control & 0x40) ? "External" : "Internal", sub ? ", sub-TLVs present" : "");
    }
    if (!sub)
        return (int)size;
    uint8_t sublen = 0;
    if (!rd_u8_at(&r, size, &sublen))
        return 0;
    out(" (%u)", sublen);
    size += 1;
    if (size + sublen > room)
        return 0;
    if (!walk_subtlvs(ctx, entry, size, sublen, prefix, isis_print_ip_reach_subtlv))
        return 0;
    return (int)(size + sublen);
}

int isis_print_tlv_ip_reach(print_context *ctx, const uint8_t *value, const char *prefix,
                            int length)
{
    printer_out out{ctx, "isis_print_tlv_ip_reach"};
    const uint8_t *p = value;
    while (length > 0) {
        if (length < 12) {
            out("short IPv4 Reachability (%d vs %lu)", length, 12ul);
            return 0;
        }
        packet_reader r = reader_of_captured(ctx, p);
        uint8_t m[4];
        uint32_t mask = 0;
        if (!rd_copy_at(&r, 0, m, 4) || !rd_be32_at(&r, 8, &mask))
            return 0;
        const uint8_t *addr = p + 4, *mask_bytes = p + 8;
        int plen = netmask_to_prefix_len(mask);
        if (plen != -1) {
            out("%sIPv4 prefix: %15s/%u", prefix, getname(ctx, addr), (unsigned)plen);
        } else {
            out("%sIPv4 prefix: %s", prefix, getname(ctx, addr));
            out(" mask %s", getname(ctx, mask_bytes));
        }
        out(", Distribution: %s, Metric: %u, %s", (m[0] & 0x80) ? "down" : "up", m[0] & 0x3f,
            ext_int(m[0]));
        const char *names[] = {"Delay", "Expense", "Error"};
        for (int i = 1; i < 4; i++)
            if (!(m[i] & 0x80))
                out("%s  %s Metric: %u, %s", prefix, names[i - 1], m[i] & 0x3f, ext_int(m[i]));
        p += 12;
        length -= 12;
    }
    return 1;
}

void isis_print_mcid(print_context *ctx, const uint8_t *bytes)
{
    printer_out out{ctx, "isis_print_mcid"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t id = 0;
    uint16_t level = 0;
    if (!rd_has(&r, 51) || !rd_u8_at(&r, 0, &id)) {
        out("%s", TRUNC);
        return;
    }
    out("ID: %d, Name: ", id);
    if (fn_printzp(ctx, bytes + 1, 32, ctx->snapend)) {
        out("%s", TRUNC);
        return;
    }
    rd_be16_at(&r, 33, &level);
    out("\n\t              Lvl: %d", level);
    out(", Digest: ");
    for (size_t i = 0; i < 16; i++) {
        uint8_t d = 0;
        rd_u8_at(&r, 35 + i, &d);
        out("%.2x ", d);
    }
}

int isis_print_mt_port_cap_subtlv(print_context *ctx, const uint8_t *bytes, int length)
{
    printer_out out{ctx, "isis_print_mt_port_cap_subtlv"};
    packet_reader r = reader_of_captured(ctx, bytes);
    size_t off = 0;
    while (length > 2) {
        uint8_t type = 0, len = 0;
        if (!rd_u8_at(&r, off, &type) || !rd_u8_at(&r, off + 1, &len))
            goto trunc;
        out("\n\t       %s subTLV #%u, length: %u",
            value_to_name(isis_mt_port_cap_subtlv_names, "unknown", type), type, len);
        length -= 2;
        off += 2;
        if (len > length || !rd_has_at(&r, off, len))
            goto trunc;
        packet_reader v = rd_sub(&r, off, len);
        switch (type) {
        case 4:
            if (len >= 102) {
                out("\n\t         MCID: ");
                isis_print_mcid(ctx, v.cur);
                out("\n\t         AUX-MCID: ");
                isis_print_mcid(ctx, v.cur + 51);
            }
            break;
        case 5:
            if (len >= 33) {
                uint8_t b = 0;
                rd_u8_at(&v, 0, &b);
                out("\n\t        RES: %d V: %d A: %d D: %d", b >> 5, (b >> 4) & 1, (b >> 2) & 3,
                    b & 3);
                out("\n\t         Digest: ");
                for (size_t i = 0; i < 8; i++) {
                    uint32_t w = 0;
                    rd_be32_at(&v, 1 + 4 * i, &w);
                    out("%08x ", w);
                    if (i == 3)
                        out("\n\t                 ");
                }
            }
            break;
        case 6:
            for (size_t i = 0; i + 6 <= len; i += 6) {
                uint32_t ect = 0;
                uint16_t w = 0;
                rd_be32_at(&v, i, &ect);
                rd_be16_at(&v, i + 4, &w);
                out("\n\t           ECT: %08x", ect);
                out(" BVID: %d, U:%01x M:%01x ", w >> 4, (w >> 3) & 1, (w >> 2) & 1);
            }
            break;
        default:
            break;
        }
        off += len;
        length -= len;
    }
    return 0;
trunc:
    out("\n\t\t");
    out("%s", TRUNC);
    return 1;
}

int isis_print_mt_capability_subtlv(print_context *ctx, const uint8_t *bytes, int length)
{
    printer_out out{ctx, "isis_print_mt_capability_subtlv"};
    if (length < 3)
        return 0;
    packet_reader r = reader_of_captured(ctx, bytes);
    size_t off = 0;
    while (length > 2) {
        uint8_t type = 0, len = 0;
        if (!rd_u8_at(&r, off, &type) || !rd_u8_at(&r, off + 1, &len))
            goto trunc;
        out("\n\t      %s subTLV #%u, length: %u",
            value_to_name(isis_mt_capability_subtlv_names, "unknown", type), type, len);
        length -= 2;
        off += 2;
        if (len > length || !rd_has_at(&r, off, len))
            goto trunc;
        packet_reader v = rd_sub(&r, off, len);
        if (type == 1) {
            if (len < 19)
                goto trunc;
            uint32_t a = 0, b = 0, cost = 0, word = 0;
            uint16_t prio = 0, res = 0;
            uint8_t trees = 0;
            rd_be32_at(&v, 0, &a);
            rd_be32_at(&v, 4, &b);
            rd_be32_at(&v, 8, &cost);
            rd_be16_at(&v, 12, &prio);
            rd_be16_at(&v, 14, &res);
            rd_be32_at(&v, 14, &word);
            rd_u8_at(&v, 18, &trees);
            out("\n\t        CIST Root-ID: %08x", a);
            out(" %08x", b);
            out(", Path Cost: %08x", cost);
            out(", Prio: %d", prio);
            out("\n\t        RES: %d", res >> 5);
            out(", V: %d", (res >> 4) & 1);
            out(", SPSource-ID: %d", word & 0x000fffff);
            out(", No of Trees: %x", trees);
            size_t t = 19;
            for (unsigned i = 0; i < trees; i++) {
                if (t + 8 > len)
                    goto trunc;
                uint8_t b0 = 0;
                uint32_t ect = 0, ids = 0;
                rd_u8_at(&v, t, &b0);
                rd_be32_at(&v, t + 1, &ect);
                rd_be24_at(&v, t + 5, &ids);
                out("\n\t         U:%d, M:%d, A:%d, RES:%d", b0 >> 7, (b0 >> 6) & 1, (b0 >> 5) & 1,
                    b0 & 0x1f);
                out(", ECT: %08x", ect);
                out(", BVID: %d, SPVID: %d", ids >> 12, ids & 0x0fff);
                t += 8;
            }
        } else if (type == 3) {
            if (len < 8)
                goto trunc;
            uint32_t mac_hi = 0;
            uint16_t mac_lo = 0, w = 0;
            rd_be32_at(&v, 0, &mac_hi);
            rd_be16_at(&v, 4, &mac_lo);
            rd_be16_at(&v, 6, &w);
            out("\n\t        BMAC: %08x", mac_hi);
            out("%04x", mac_lo);
            out(", RES: %d, VID: %d", w >> 12, w & 0x0fff);
            // Entries end with the sub-TLV, not with the capture.
            for (size_t i = 8; i + 4 <= len; i += 4) {
                uint32_t e = 0;
                rd_be32_at(&v, i, &e);
                out("\n\t        T: %d, R: %d, RES: %d, ISID: %d", e >> 31, (e >> 30) & 1,
                    (e >> 24) & 0x3f, e & 0x00ffffff);
            }
        }
        off += len;
        length -= len;
    }
    return 0;
trunc:
    out("\n\t\t");
    out("%s", TRUNC);
    return 1;
}
