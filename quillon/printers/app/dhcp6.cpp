// DHCPv6 messages: the message type; with -v the transaction id or the
// relay addresses and every option, nested options and relayed messages
// included.
//
// Relayed messages and options inside options take a nesting guard: one
// datagram can nest them thousands of levels deep. The header of a
// message, relayed ones included, must lie inside its length.
#include "printers/app/dhcp6.h"

#include "engine/addrtoname.h"
#include "engine/nesting.h"
#include "engine/reader.h"
#include "printers/app/dns.h"

const value_name dhcp6_msg_type_names[] = {
    {1, "solicit"},       {2, "advertise"},         {3, "request"},    {4, "confirm"},
    {5, "renew"},         {6, "rebind"},            {7, "reply"},      {8, "release"},
    {9, "decline"},       {10, "reconfigure"},      {11, "inf-req"},   {12, "relay-fwd"},
    {13, "relay-reply"},  {14, "leasequery"},       {15, "leasequery-reply"}, {0, nullptr},
};

const value_name dhcp6_option_names[] = {
    {1, "client-ID"},
    {2, "server-ID"},
    {3, "IA_NA"},
    {4, "IA_TA"},
    {5, "IA_ADDR"},
    {6, "option-request"},
    {7, "preference"},
    {8, "elapsed-time"},
    {9, "relay-message"},
    {11, "authentication"},
    {12, "server-unicast"},
    {13, "status-code"},
    {14, "rapid-commit"},
    {15, "user-class"},
    {16, "vendor-class"},
    {17, "vendor-specific-info"},
    {18, "interface-ID"},
    {19, "reconfigure-message"},
    {20, "reconfigure-accept"},
    {21, "SIP-servers-domain"},
    {22, "SIP-servers-address"},
    {23, "DNS-server"},
    {24, "DNS-search-list"},
    {25, "IA_PD"},
    {26, "IA_PD-prefix"},
    {27, "NIS-server"},
    {28, "NIS+-server"},
    {29, "NIS-domain-name"},
    {30, "NIS+-domain-name"},
    {31, "SNTP-servers"},
    {32, "lifetime"},
    {33, "BCMCS-domain-name"},
    {34, "BCMCS-server"},
    {36, "Geoconf-Civic"},
    {37, "Remote-ID"},
    {38, "Subscriber-ID"},
    {39, "Client-FQDN"},
    {40, "PANA-agent"},
    {41, "POSIX-timezone"},
    {42, "POSIX-tz-database"},
    {43, "Echo-request-option"},
    {44, "Lease-query"},
    {45, "LQ-client-data"},
    {46, "Clt-time"},
    {47, "LQ-relay-data"},
    {48, "LQ-client-link"},
    {56, "NTP-server"},
    {64, "AFTR-Name"},
    {112, "MUD-URL"},
    {0, nullptr},
};

const value_name dhcp6_status_names[] = {
    {0, "Success"},      {1, "UnspecFail"},    {2, "NoAddrsAvail"},     {3, "NoBinding"},
    {4, "NotOnLink"},    {5, "UseMulticast"},  {6, "NoPrefixAvail"},    {7, "UnknownQueryType"},
    {8, "MalformedQuery"}, {9, "NotConfigured"}, {10, "NotAllowed"},    {0, nullptr},
};

namespace {

const char TRUNC[] = "[|dhcp6]";
const char EXT_TRUNC[] = "[|dhcp6ext]";
const uint8_t RELAY_FORW = 12, RELAY_REPLY = 13;
const size_t RELAY_HEADER = 34, HEADER = 4;

void hex_bytes_print(const printer_out &out, const packet_reader &d, size_t from, size_t to)
{
    uint8_t b;
    for (size_t i = from; i < to && rd_u8_at(&d, i, &b); i++)
        out("%02x", b);
}

void ip6_print_at(print_context *ctx, const printer_out &out, const packet_reader &d, size_t off,
                  const char *format)
{
    const uint8_t *a;
    if (rd_bytes_at(&d, off, 16, &a))
        out(format, getname6(ctx, a));
}

// The authentication option's information after its 11 fixed bytes.
void auth_print(const printer_out &out, const packet_reader &d, uint8_t proto)
{
    size_t info = rd_left(&d) - 11;
    uint32_t w;
    uint8_t type;
    if (proto == 2) {
        if (info == 0)
            return;
        if (info < 20) {
            out(" ??");
            return;
        }
        size_t realm = info - 20;
        if (realm != 0) {
            out(", realm: ");
            hex_bytes_print(out, d, 11, 11 + realm);
        }
        rd_be32_at(&d, 11 + realm, &w);
        out(", key ID: %08x", w);
        out(", HMAC-MD5:");
        for (size_t i = 0; i < 4; i++) {
            rd_be32_at(&d, 15 + realm + 4 * i, &w);
            out(" %08x", w);
        }
    } else if (proto == 3 && info == 17) {
        rd_u8_at(&d, 11, &type);
        out("%s", type == 1 ? " reconfig-key" : type == 2 ? " type: HMAC-MD5" : " type: ??");
        out(" value:");
        for (size_t i = 0; i < 4; i++) {
            rd_be32_at(&d, 12 + 4 * i, &w);
            out(" %08x", w);
        }
    } else {
        out(" ??");
    }
}

// Domain names up to the option's (or sub-option's) end, never compressed:
// that end is the base and the area, so a pointer prints "<BAD PTR>".
bool names_print(print_context *ctx, const printer_out &out, const uint8_t *p, const uint8_t *end)
{
    while ((uintptr_t)p < (uintptr_t)end) {
        out(" ");
        p = ns_nprint(ctx, p, end, end);
        if (p == nullptr) {
            out("%s", EXT_TRUNC);
            return false;
        }
    }
    return true;
}

// The NTP-server sub-options; false when the list must stop.
bool ntp_server_print(print_context *ctx, const printer_out &out, const packet_reader &d)
{
    size_t pos = 0, len = rd_left(&d);
    while (pos + 4 < len) {
        uint16_t code = 0, sublen = 0;
        rd_be16_at(&d, pos, &code);
        rd_be16_at(&d, pos + 2, &sublen);
        if (pos + 4 + sublen > len) {
            out("%s", EXT_TRUNC);
            return false;
        }
        out(" subopt:%d", code);
        packet_reader s = rd_sub(&d, pos + 4, sublen);
        if ((code == 1 || code == 2) && sublen == 16) {
            ip6_print_at(ctx, out, s, 0, " %s");
        } else if (code == 3) {
            out(" ");
            const uint8_t *sub_end = s.end;
            if (ns_nprint(ctx, s.cur, sub_end, sub_end) == nullptr) {
                out("%s", EXT_TRUNC);
                return false;
            }
        } else {
            out(" ?");
        }
        pos += 4 + sublen;
    }
    return true;
}

// The AFTR name: labels counted against the bytes left in the option.
void aftr_name_print(print_context *ctx, const printer_out &out, const packet_reader &d)
{
    size_t pos = 0, remain = rd_left(&d);
    uint8_t label;
    while (remain != 0 && rd_u8_at(&d, pos, &label) && label != 0) {
        pos++;
        if (label >= remain - 1) {
            out(" ?");
            return;
        }
        fn_printn(ctx, d.cur + pos, label, d.end);
        pos += label;
        remain -= label + 1u;
        uint8_t next;
        if (rd_u8_at(&d, pos, &next) && next != 0)
            out(".");
    }
}

// One option's data; false when the whole list must stop.
bool option_body_print(print_context *ctx, const printer_out &out, uint16_t code,
                       const packet_reader &d)
{
    size_t len = rd_left(&d);
    const uint8_t *tp = d.cur;
    uint8_t b;
    uint16_t v16;
    uint32_t v32, w2, w3;
    auto bad = [&]() { out(" ?)"); };
    switch (code) {
    case 1:
    case 2: {
        if (len < 2) {
            bad();
            break;
        }
        rd_be16_at(&d, 0, &v16);
        if (v16 == 1 && len >= 8) {
            uint16_t hw;
            rd_be16_at(&d, 2, &hw);
            rd_be32_at(&d, 4, &v32);
            out(" hwaddr/time type %u time %u ", hw, v32);
            hex_bytes_print(out, d, 8, len);
            out(")");
        } else if (v16 == 2 && len >= 10) {
            out(" vid ");
            hex_bytes_print(out, d, 2, 10);
            out(")");
        } else if (v16 == 3 && len >= 4) {
            uint16_t hw;
            rd_be16_at(&d, 2, &hw);
            out(" hwaddr type %u ", hw);
            hex_bytes_print(out, d, 4, len);
            out(")");
        } else if (v16 == 1 || v16 == 2 || v16 == 3) {
            bad();
        } else {
            out(" type %d)", v16);
        }
        break;
    }
    case 3:
    case 25:
        if (len < 12) {
            bad();
            break;
        }
        rd_be32_at(&d, 0, &v32);
        rd_be32_at(&d, 4, &w2);
        rd_be32_at(&d, 8, &w3);
        out(" IAID:%u T1:%u T2:%u", v32, w2, w3);
        if (len > 12)
            dhcp6opt_print(ctx, tp + 12, d.end);
        out(")");
        break;
    case 4:
        if (len < 4) {
            bad();
            break;
        }
        rd_be32_at(&d, 0, &v32);
        out(" IAID:%u", v32);
        if (len > 4)
            dhcp6opt_print(ctx, tp + 4, d.end);
        out(")");
        break;
    case 5:
        if (len < 24) {
            bad();
            break;
        }
        ip6_print_at(ctx, out, d, 0, " %s");
        rd_be32_at(&d, 16, &v32);
        rd_be32_at(&d, 20, &w2);
        out(" pltime:%u vltime:%u", v32, w2);
        if (len > 24)
            dhcp6opt_print(ctx, tp + 24, d.end);
        out(")");
        break;
    case 6:
    case 43:
        if (len % 2 != 0) {
            bad();
            break;
        }
        for (size_t i = 0; rd_be16_at(&d, i, &v16); i += 2)
            out(" %s", value_to_name(dhcp6_option_names, "opt_%u", v16));
        out(")");
        break;
    case 7:
        if (len != 1) {
            bad();
            break;
        }
        rd_u8_at(&d, 0, &b);
        out(" %d)", b);
        break;
    case 8:
        if (len != 2) {
            bad();
            break;
        }
        rd_be16_at(&d, 0, &v16);
        out(" %d)", v16);
        break;
    case 9:
        out(" (");
        dhcp6_print(ctx, tp, (uint32_t)len);
        out(")");
        break;
    case 11: {
        if (len < 11) {
            bad();
            break;
        }
        uint8_t proto, alg, rdm;
        rd_u8_at(&d, 0, &proto);
        rd_u8_at(&d, 1, &alg);
        rd_u8_at(&d, 2, &rdm);
        if (proto == 2)
            out(" proto: delayed");
        else if (proto == 3)
            out(" proto: reconfigure");
        else
            out(" proto: %d", proto);
        if (alg == 1)
            out(", alg: HMAC-MD5");
        else
            out(", alg: %d", alg);
        if (rdm == 0)
            out(", RDM: mono");
        else
            out(", RDM: %d", rdm);
        out(", RD:");
        for (size_t i = 0; i < 4; i++) {
            rd_be16_at(&d, 3 + 2 * i, &v16);
            out(" %04x", v16);
        }
        auth_print(out, d, proto);
        out(")");
        break;
    }
    case 13:
        if (len < 2) {
            bad();
            break;
        }
        rd_be16_at(&d, 0, &v16);
        out(" %s)", v16 > 255 ? "INVALID code" : value_to_name(dhcp6_status_names, "code%u", v16));
        break;
    case 18:
    case 38:
        out(" ");
        hex_bytes_print(out, d, 0, len < 10 ? len : 10);
        out("...)");
        break;
    case 19:
        if (len != 1) {
            bad();
            break;
        }
        rd_u8_at(&d, 0, &b);
        if (b == 5)
            out(" for renew)");
        else if (b == 11)
            out(" for inf-req)");
        else
            out(" for ??" "?(%02x))", b);
        break;
    case 21:
    case 24:
        if (!names_print(ctx, out, tp, d.end))
            return false;
        out(")");
        break;
    case 22:
    case 23:
    case 27:
    case 28:
    case 31:
    case 34:
    case 40:
    case 48:
        if (len % 16 != 0) {
            bad();
            break;
        }
        for (size_t i = 0; i < len; i += 16)
            ip6_print_at(ctx, out, d, i, " %s");
        out(")");
        break;
    case 26:
        if (len < 25) {
            bad();
            break;
        }
        rd_u8_at(&d, 8, &b);
        {
            const uint8_t *a;
            rd_bytes_at(&d, 9, 16, &a);
            out(" %s/%d", getname6(ctx, a), b);
        }
        rd_be32_at(&d, 0, &v32);
        rd_be32_at(&d, 4, &w2);
        out(" pltime:%u vltime:%u", v32, w2);
        if (len > 25)
            dhcp6opt_print(ctx, tp + 25, d.end);
        out(")");
        break;
    case 32:
    case 46:
        if (len != 4) {
            bad();
            break;
        }
        rd_be32_at(&d, 0, &v32);
        out(" %d)", (int32_t)v32);
        break;
    case 37:
        if (len < 4) {
            bad();
            break;
        }
        rd_be32_at(&d, 0, &v32);
        out(" %d ", (int32_t)v32);
        hex_bytes_print(out, d, 4, len < 14 ? len : 14);
        out("...)");
        break;
    case 41:
    case 42:
    case 112:
        if (len < 5) {
            bad();
            break;
        }
        out("=");
        fn_printn(ctx, tp, (uint32_t)len, d.end);
        out(")");
        break;
    case 44:
        if (len < 17) {
            bad();
            break;
        }
        rd_u8_at(&d, 0, &b);
        if (b == 1)
            out(" by-address");
        else if (b == 2)
            out(" by-clientID");
        else
            out(" type_%d", b);
        ip6_print_at(ctx, out, d, 1, " %s");
        if (len > 17)
            dhcp6opt_print(ctx, tp + 17, d.end);
        out(")");
        break;
    case 45:
        if (len > 0)
            dhcp6opt_print(ctx, tp, d.end);
        out(")");
        break;
    case 47:
        if (len < 16) {
            bad();
            break;
        }
        ip6_print_at(ctx, out, d, 0, " %s ");
        hex_bytes_print(out, d, 16, len < 26 ? len : 26);
        out("...)");
        break;
    case 56:
        if (len < 4) {
            bad();
            break;
        }
        if (!ntp_server_print(ctx, out, d))
            return false;
        out(")");
        break;
    case 64:
        if (len < 3) {
            bad();
            break;
        }
        out(" ");
        aftr_name_print(ctx, out, d);
        out(")");
        break;
    default:
        out(")");
        break;
    }
    return true;
}

} // namespace

void dhcp6opt_print(print_context *ctx, const uint8_t *start, const uint8_t *end)
{
    printer_out out{ctx, "dhcp6opt_print"};
    nesting_guard depth;
    if (!depth.ok()) {
        out("%s", nesting_marker);
        return;
    }
    // end lies inside the captured data; the reader also keeps to it.
    packet_reader r = reader_of(ctx, start, bytes_before(start, end));
    while (rd_left(&r) != 0) {
        uint16_t code, len;
        if (!rd_be16_at(&r, 0, &code) || !rd_be16_at(&r, 2, &len) || !rd_has(&r, 4 + (size_t)len)) {
            out("%s", EXT_TRUNC);
            return;
        }
        out(" (%s", value_to_name(dhcp6_option_names, "opt_%u", code));
        packet_reader d = rd_sub(&r, 4, len);
        if (!option_body_print(ctx, out, code, d))
            return;
        rd_skip(&r, 4 + (size_t)len);
    }
}

void dhcp6_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "dhcp6_print"};
    nesting_guard depth;
    if (!depth.ok()) {
        out("%s", nesting_marker);
        return;
    }
    out("dhcp6");
    packet_reader r = reader_of(ctx, bytes, length);
    uint8_t type;
    uint32_t word;
    if (!rd_be32_at(&r, 0, &word)) {
        out("%s", TRUNC);
        return;
    }
    type = (uint8_t)(word >> 24);
    const char *name = value_to_name(dhcp6_msg_type_names, "msgtype-%u", type);
    if (!ctx->verbose) {
        out(" %s", name);
        return;
    }
    out(" %s (", name);
    if (type == RELAY_FORW || type == RELAY_REPLY) {
        const uint8_t *link, *peer;
        if (!rd_bytes_at(&r, 2, 16, &link) || !rd_bytes_at(&r, 18, 16, &peer)) {
            out("%s", TRUNC);
            return;
        }
        out("linkaddr=%s", getname6(ctx, link));
        out(" peeraddr=%s", getname6(ctx, peer));
        dhcp6opt_print(ctx, r.cur + RELAY_HEADER, r.end);
    } else {
        out("xid=%x", word & 0xffffff);
        dhcp6opt_print(ctx, r.cur + HEADER, r.end);
    }
    out(")");
}

void dhcp6_udp_print(print_context *ctx, const port_payload *p)
{
    dhcp6_print(ctx, p->bytes, p->length);
}
