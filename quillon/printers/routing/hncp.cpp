// HNCP: TLVs of type (2), length (2) and a body padded to 4 bytes, nested
// inside some bodies. Each nesting level takes a guard, so a packet of
// nested TLVs cannot run the stack out. Compact walks print only the TLV
// names, in runs.
#include "printers/routing/hncp.h"

#include <stdio.h>
#include <string.h>

#include "engine/addrtoname.h"
#include "engine/nesting.h"
#include "engine/reader.h"
#include "engine/snapend-limit.h"
#include "printers/app/dns.h"
#include "printers/routing/bgp-nlri.h"

namespace {

const char HNCP_TRUNC[] = "[|hncp]";
const char INVALID[] = " (invalid)";
const char DNS_TRUNC[] = "[|DNS]";

enum : uint32_t { KEY_RESERVED = 0x10000, KEY_UNASSIGNED = 0x10001, KEY_PRIVATE = 0x10002, KEY_FUTURE = 0x10003 };

const uint8_t V4_MAPPED[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

uint32_t align4(uint32_t n) { return (n + 3) & ~3u; }

void indent(printer_out &out, unsigned depth)
{
    out("\n");
    for (unsigned i = 0; i < depth; i++)
        out("\t");
}

uint32_t type_key(uint16_t type)
{
    if (type == 0)
        return KEY_RESERVED;
    for (const value_name *v = hncp_tlv_type_names; v->name != nullptr; v++)
        if (v->value == type && v->value < KEY_RESERVED)
            return type;
    if (type >= 44 && type <= 511)
        return KEY_UNASSIGNED;
    if (type >= 768 && type <= 1023)
        return KEY_PRIVATE;
    return KEY_FUTURE;
}

// Rotating text buffers of the formatters.
template <size_t N> char *next_buf()
{
    static char bufs[4][N];
    static unsigned turn;
    return bufs[turn++ % 4];
}

const char *node_id_text(const packet_reader &r, size_t off)
{
    uint8_t b[4] = {0, 0, 0, 0};
    rd_copy_at(&r, off, b, 4);
    char *buf = next_buf<12>();
    snprintf(buf, 12, "%02x:%02x:%02x:%02x", b[0], b[1], b[2], b[3]);
    return buf;
}

const char *ms_text(uint32_t ms)
{
    char *buf = next_buf<13>();
    snprintf(buf, 13, "%u.%03us", ms / 1000, ms % 1000);
    return buf;
}

const char *hash256_text(const packet_reader &r, size_t off)
{
    uint64_t w[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; i++)
        rd_be64_at(&r, off + 8 * (size_t)i, &w[i]);
    char *buf = next_buf<65>();
    snprintf(buf, 65, "%016llx%016llx%016llx%016llx", (unsigned long long)w[0], (unsigned long long)w[1],
             (unsigned long long)w[2], (unsigned long long)w[3]);
    return buf;
}

const char *address_text(print_context *ctx, const packet_reader &r, size_t off)
{
    uint8_t a[16];
    memset(a, 0, sizeof a);
    rd_copy_at(&r, off, a, sizeof a);
    const uint8_t *p = r.cur + off;
    return memcmp(a, V4_MAPPED, sizeof V4_MAPPED) == 0 ? getname(ctx, p + 12) : getname6(ctx, p);
}

// Names of a DHCP option value, each through the DNS name printer: its
// compression pointers count from the value's start, and nothing past the
// value is read.
int search_list_print(print_context *ctx, printer_out &out, const uint8_t *value, uint32_t len)
{
    const uint8_t *end = value + len;
    snapend_limit limit(ctx, end);
    const uint8_t *p = value;
    int rc = 0;
    while (bytes_before(p, end) != 0) {
        out(" ");
        p = ns_nprint(ctx, p, value, end);
        if (p == nullptr) {
            rc = -1;
            break;
        }
    }
    return rc;
}

} // namespace

const value_name hncp_tlv_type_names[] = {
    {1, "Request network state"}, {2, "Request node state"}, {3, "Node endpoint"}, {4, "Network state"},
    {5, "Node state"}, {8, "Peer"}, {9, "Keep-alive interval"}, {10, "Trust-Verdict"}, {32, "HNCP-Version"},
    {33, "External-Connection"}, {34, "Delegated-Prefix"}, {35, "Assigned-Prefix"}, {36, "Node-Address"},
    {37, "DHCPv4-Data"}, {38, "DHCPv6-Data"}, {39, "DNS-Delegated-Zone"}, {40, "Domain-Name"}, {41, "Node-Name"},
    {42, "Managed-PSK"}, {43, "Prefix-Policy"}, {KEY_RESERVED, "Reserved"}, {KEY_UNASSIGNED, "Unassigned"},
    {KEY_PRIVATE, "Private use"}, {KEY_FUTURE, "Future use"}, {0, nullptr},
};

const value_name hncp_dhcpv4_option_names[] = {
    {6, "DNS-server"}, {42, "NTP-server"}, {119, "DNS-search"}, {0, nullptr},
};

const value_name hncp_dhcpv6_option_names[] = {
    {23, "DNS-server"}, {24, "DNS-search-list"}, {31, "SNTP-servers"}, {0, nullptr},
};

void print_type_in_line(print_context *ctx, uint32_t key, int count, unsigned depth, int *first)
{
    printer_out out{ctx, "print_type_in_line"};
    if (count < 1)
        return;
    if (*first) {
        *first = 0;
        if (depth > 1)
            indent(out, depth);
        else
            out(" ");
    } else {
        out(", ");
    }
    out("%s", value_to_name(hncp_tlv_type_names, "Unknown", key));
    if (count > 1)
        out(" (x%d)", count);
}

int print_prefix(print_context *ctx, const uint8_t *bp, uint32_t bound)
{
    printer_out out{ctx, "print_prefix"};
    packet_reader r = reader_of(ctx, bp, bound);
    uint8_t plen = 0;
    uint8_t head[12];
    char text[46];
    int used;
    if (!rd_u8_at(&r, 0, &plen))
        return NLRI_NOT_CAPTURED;
    if (plen >= 96 && bound >= 13 && rd_copy_at(&r, 1, head, sizeof head) &&
        memcmp(head, V4_MAPPED, sizeof V4_MAPPED) == 0) {
        unsigned v4len = plen - 96u;
        if (v4len > 32)
            return -1;
        unsigned n = (v4len + 7) / 8;
        if (n > bound - 13)
            return -3;
        uint8_t addr[4] = {0, 0, 0, 0};
        if (!rd_copy_at(&r, 13, addr, n))
            return NLRI_NOT_CAPTURED;
        if (v4len % 8 != 0)
            addr[n - 1] &= (uint8_t)(0xff << (8 - v4len % 8));
        snprintf(text, sizeof text, "%s/%d", getname(ctx, addr), (int)v4len);
        used = 13 + (int)n;
    } else {
        used = format_ipv6_prefix(ctx, bp, bound, text, sizeof text);
        if (used < 0)
            return used;
    }
    out("%s", text);
    return used;
}

int print_dns_label(print_context *ctx, const uint8_t *bp, uint32_t length, int print)
{
    printer_out out{ctx, "print_dns_label"};
    packet_reader r = reader_of(ctx, bp, length);
    if (length == 0) {
        if (print)
            out("%s", DNS_TRUNC);
        return -1;
    }
    uint32_t at = 0;
    bool first = true;
    while (at < length) {
        uint8_t lab = 0;
        rd_u8_at(&r, at, &lab);
        if (lab == 0)
            return (int)at + 1;
        if (print && !first)
            safeputchar(ctx, '.');
        first = false;
        at++;
        if (lab > length - at) {
            if (print) {
                safeputchar_n(ctx, bp + at, length - at);
                out("%s", DNS_TRUNC);
            }
            return -1;
        }
        if (print)
            safeputchar_n(ctx, bp + at, lab);
        at += lab;
    }
    if (print)
        out("%s", DNS_TRUNC);
    return -1;
}

int dhcpv4_print(print_context *ctx, const uint8_t *bp, uint32_t length, unsigned depth)
{
    printer_out out{ctx, "dhcpv4_print"};
    packet_reader r = reader_of(ctx, bp, length);
    uint32_t at = 0;
    while (at < length) {
        uint8_t type = 0, len = 0;
        if (length - at < 2)
            return -1;
        rd_u8_at(&r, at, &type);
        rd_u8_at(&r, at + 1, &len);
        indent(out, depth);
        out("%s", value_to_name(hncp_dhcpv4_option_names, "Unknown", type));
        out(" (%u)", len + 2u);
        if (length - at - 2 < len)
            return -1;
        const uint8_t *value = bp + at + 2;
        at += 2 + len;
        if (type == 6 || type == 42) {
            if (len < 4 || len % 4 != 0)
                return -1;
            for (uint32_t k = 0; k < len; k += 4)
                out(" %s", getname(ctx, value + k));
        } else if (type == 119) {
            if (search_list_print(ctx, out, value, len) != 0)
                return -1;
        }
    }
    return 0;
}

int dhcpv6_print(print_context *ctx, const uint8_t *bp, uint32_t length, unsigned depth)
{
    printer_out out{ctx, "dhcpv6_print"};
    packet_reader r = reader_of(ctx, bp, length);
    uint32_t at = 0;
    while (at < length) {
        uint16_t type = 0, len = 0;
        if (length - at < 4)
            return -1;
        rd_be16_at(&r, at, &type);
        rd_be16_at(&r, at + 2, &len);
        indent(out, depth);
        out("%s", value_to_name(hncp_dhcpv6_option_names, "Unknown", type));
        out(" (%u)", len + 4u);
        if (length - at - 4 < len)
            return -1;
        const uint8_t *value = bp + at + 4;
        at += 4 + len;
        if (type == 23 || type == 31) {
            if (len % 16 != 0) {
                out(" %s", INVALID);
                return -1;
            }
            for (uint32_t k = 0; k < len; k += 16)
                out(" %s", getname6(ctx, value + k));
        } else if (type == 24) {
            if (search_list_print(ctx, out, value, len) != 0)
                return -1;
        }
    }
    return 0;
}

void hncp_print_rec(print_context *ctx, const uint8_t *bp, uint32_t length, unsigned depth)
{
    printer_out out{ctx, "hncp_print_rec"};
    nesting_guard guard;
    if (!guard.ok()) {
        out("%s", nesting_marker);
        return;
    }
    const bool compact = (unsigned)ctx->verbose < depth && ctx->verbose < 3;
    uint32_t run_key = 0;
    int run_count = 0, first = 1;
    uint32_t at = 0;
    auto tlv_mark = [&out]() { out(" %s", INVALID); };
    while (at < length) {
        if (!compact)
            indent(out, depth);
        const uint8_t *tlv = bp + at;
        packet_reader h = reader_of_captured(ctx, tlv);
        uint16_t type, bodylen;
        if (!rd_be16_at(&h, 0, &type) || !rd_be16_at(&h, 2, &bodylen)) {
            out("%s", HNCP_TRUNC);
            return;
        }
        if (length - at < 4) {
            out("%s", INVALID);
            return;
        }
        if (!rd_has_at(&h, 4, bodylen)) {
            out("%s", HNCP_TRUNC);
            return;
        }
        if (length - at - 4 < bodylen) {
            out("%s", INVALID);
            return;
        }
        uint32_t key = type_key(type);
        at += 4 + align4(bodylen);
        if (compact) {
            if (run_count > 0 && key == run_key) {
                run_count++;
            } else {
                print_type_in_line(ctx, run_key, run_count, depth, &first);
                run_key = key;
                run_count = 1;
            }
            continue;
        }
        out("%s", value_to_name(hncp_tlv_type_names, "Unknown", key));
        if (key >= KEY_RESERVED)
            out(": type=%u", type);
        out(" (%u)", bodylen + 4u);
        const uint8_t *body = tlv + 4;
        packet_reader b = reader_of(ctx, body, bodylen);
        auto be32 = [&b](size_t off) {
            uint32_t v = 0;
            rd_be32_at(&b, off, &v);
            return v;
        };
        auto be64 = [&b](size_t off) {
            uint64_t v = 0;
            rd_be64_at(&b, off, &v);
            return v;
        };
        auto u8 = [&b](size_t off) {
            uint8_t v = 0;
            rd_u8_at(&b, off, &v);
            return v;
        };
        // The nested TLVs from `off` (aligned), when they start in the body.
        auto nested = [&](uint32_t off) {
            off = align4(off);
            if (off < bodylen)
                hncp_print_rec(ctx, body + off, bodylen - off, depth + 1);
        };
        switch (key) {
        case 1:
            if (bodylen != 0)
                tlv_mark();
            break;
        case 2:
            if (bodylen != 4) {
                tlv_mark();
                break;
            }
            out(" NID: %s", node_id_text(b, 0));
            break;
        case 3:
            if (bodylen != 8) {
                tlv_mark();
                break;
            }
            out(" NID: %s EPID: %08x", node_id_text(b, 0), be32(4));
            break;
        case 4:
            if (bodylen != 8) {
                tlv_mark();
                break;
            }
            out(" hash: %016llx", (unsigned long long)be64(0));
            break;
        case 5:
            if (bodylen < 20) {
                tlv_mark();
                break;
            }
            out(" NID: %s seqno: %u %s hash: %016llx", node_id_text(b, 0), be32(4), ms_text(be32(8)),
                (unsigned long long)be64(12));
            nested(20);
            break;
        case 8:
            if (bodylen != 12) {
                tlv_mark();
                break;
            }
            out(" Peer-NID: %s Peer-EPID: %08x Local-EPID: %08x", node_id_text(b, 0), be32(4), be32(8));
            break;
        case 9:
            if (bodylen < 8) {
                tlv_mark();
                break;
            }
            out(" EPID: %08x Interval: %s", be32(0), ms_text(be32(4)));
            break;
        case 10:
            if (bodylen <= 36) {
                tlv_mark();
                break;
            }
            out(" Verdict: %u Fingerprint: %s Common Name: ", u8(0), hash256_text(b, 4));
            safeputchar_n(ctx, body + 36, bodylen - 36u);
            break;
        case 32: {
            if (bodylen < 5) {
                tlv_mark();
                break;
            }
            uint32_t caps = be32(0) & 0xffff;
            out(" M: %u P: %u H: %u L: %u User-agent: ", caps >> 12, (caps >> 8) & 0xf, (caps >> 4) & 0xf, caps & 0xf);
            safeputchar_n(ctx, body + 4, bodylen - 4u);
            break;
        }
        case 33:
            hncp_print_rec(ctx, body, bodylen, depth + 1);
            break;
        case 34: {
            uint8_t plen = u8(8);
            if (bodylen < 9 || bodylen < 9u + (plen + 7u) / 8) {
                tlv_mark();
                break;
            }
            out(" VLSO: %s PLSO: %s Prefix: ", ms_text(be32(0)), ms_text(be32(4)));
            int used = print_prefix(ctx, body + 8, bodylen - 8u);
            if (used == -1) {
                out("(length is invalid)");
                break;
            }
            if (used < 0) {
                tlv_mark();
                break;
            }
            nested(8u + (uint32_t)used);
            break;
        }
        case 35: {
            uint8_t plen = u8(5);
            if (bodylen < 6 || bodylen < 6u + (plen + 7u) / 8) {
                tlv_mark();
                break;
            }
            out(" EPID: %08x Prty: %u", be32(0), u8(4) & 0x0f);
            out(" Prefix: ");
            int used = print_prefix(ctx, body + 5, bodylen - 5u);
            if (used < 0) {
                tlv_mark();
                break;
            }
            nested(5u + (uint32_t)used);
            break;
        }
        case 36:
            if (bodylen < 20) {
                tlv_mark();
                break;
            }
            out(" EPID: %08x IP Address: %s", be32(0), address_text(ctx, b, 4));
            nested(20);
            break;
        case 37:
            if (bodylen == 0) {
                tlv_mark();
                break;
            }
            if (dhcpv4_print(ctx, body, bodylen, depth + 1) == -1) {
                out("%s", INVALID);
                return;
            }
            break;
        case 38:
            if (bodylen == 0) {
                tlv_mark();
                break;
            }
            if (dhcpv6_print(ctx, body, bodylen, depth + 1) == -1)
                tlv_mark();
            break;
        case 39: {
            if (bodylen < 17) {
                tlv_mark();
                break;
            }
            uint8_t flags = u8(16);
            out(" IP-Address: %s %c%c%c ", address_text(ctx, b, 0), (flags & 0x04) ? 'l' : '-',
                (flags & 0x02) ? 'b' : '-', (flags & 0x01) ? 's' : '-');
            int used = print_dns_label(ctx, body + 17, bodylen - 17u, 1);
            if (used < 0)
                tlv_mark();
            else
                nested(17u + (uint32_t)used);
            break;
        }
        case 40:
            if (bodylen == 0) {
                tlv_mark();
                break;
            }
            out(" Domain: ");
            print_dns_label(ctx, body, bodylen, 1);
            break;
        case 41: {
            uint8_t nlen = u8(16);
            if (bodylen < 17 || bodylen < 17u + nlen) {
                tlv_mark();
                break;
            }
            out(" IP-Address: %s Name: ", address_text(ctx, b, 0));
            if (nlen >= 64) {
                out("%s", INVALID);
            } else {
                safeputchar(ctx, '"');
                safeputchar_n(ctx, body + 17, nlen);
                safeputchar(ctx, '"');
            }
            nested(17u + nlen);
            break;
        }
        case 42:
            if (bodylen < 32) {
                tlv_mark();
                break;
            }
            out(" PSK: %s", hash256_text(b, 0));
            nested(32);
            break;
        case 43: {
            if (bodylen < 1) {
                tlv_mark();
                break;
            }
            uint8_t policy = u8(0);
            out(" type: ");
            if (policy == 0) {
                if (bodylen == 1)
                    out("Internet connectivity");
                else
                    tlv_mark();
            } else if (policy <= 128) {
                out("Dest-Prefix: ");
                int used = print_prefix(ctx, body, bodylen);
                if (used == -1)
                    out("(length is invalid)");
                else if (used < 0)
                    tlv_mark();
            } else if (policy == 129) {
                out("DNS domain: ");
                print_dns_label(ctx, body + 1, bodylen - 1u, 1);
            } else if (policy == 130) {
                out("Opaque UTF-8: ");
                safeputchar_n(ctx, body + 1, bodylen - 1u);
            } else if (policy == 131) {
                if (bodylen == 1)
                    out("Restrictive assignment");
                else
                    tlv_mark();
            } else {
                out("Unknown (%u)", policy);
            }
            break;
        }
        default:
            break;
        }
    }
    print_type_in_line(ctx, run_key, run_count, depth, &first);
}

void hncp_print(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "hncp_print"};
    out("hncp (%d)", (int)length);
    hncp_print_rec(ctx, bp, length, 1);
}

void hncp_udp_print(print_context *ctx, const port_payload *p)
{
    hncp_print(ctx, p->bytes, p->length);
}
