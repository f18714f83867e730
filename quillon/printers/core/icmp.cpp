// ICMP messages: one text per type, the checksum and, with -v, the quoted
// datagram of an error and the extension objects (MPLS label stacks) that
// may follow it.
#include "printers/core/icmp.h"

#include <stdarg.h>
#include <stdio.h>

#include "engine/addrtoname.h"
#include "engine/checksum.h"
#include "engine/names.h"
#include "engine/nesting.h"
#include "engine/reader.h"
#include "engine/snapend-limit.h"
#include "printers/core/ip.h"

namespace {

const char TRUNC[] = "[|icmp]";

// Room for the message text, terminator included; longer text is cut.
#define ICMP_TEXT_SIZE 164

// Start of the extension structure: after the 8-byte header and 128 bytes
// of quoted datagram.
const uint32_t EXT_OFFSET = 136;

enum {
    ICMP_ECHOREPLY = 0,
    ICMP_UNREACH = 3,
    ICMP_SOURCEQUENCH = 4,
    ICMP_REDIRECT = 5,
    ICMP_ECHO = 8,
    ICMP_ROUTERADVERT = 9,
    ICMP_TIMXCEED = 11,
    ICMP_PARAMPROB = 12,
    ICMP_TSTAMP = 13,
    ICMP_TSTAMPREPLY = 14,
    ICMP_MASKREPLY = 18,
};

enum {
    UNREACH_PROTOCOL = 2,
    UNREACH_PORT = 3,
    UNREACH_NEEDFRAG = 4,
};

const value_name icmp_type_names[] = {
    {4, "source quench"},       {10, "router solicitation"}, {15, "information request"},
    {16, "information reply"},  {17, "address mask request"}, {0, nullptr},
};

const value_name icmp_unreach_formats[] = {
    {0, "net %s unreachable"},
    {1, "host %s unreachable"},
    {5, "%s unreachable - source route failed"},
    {6, "net %s unreachable - unknown"},
    {7, "host %s unreachable - unknown"},
    {8, "%s unreachable - source host isolated"},
    {9, "net %s unreachable - admin prohibited"},
    {10, "host %s unreachable - admin prohibited"},
    {11, "net %s unreachable - tos prohibited"},
    {12, "host %s unreachable - tos prohibited"},
    {13, "host %s unreachable - admin prohibited filter"},
    {14, "host %s unreachable - host precedence violation"},
    {15, "host %s unreachable - precedence cutoff"},
    {0, nullptr},
};

const value_name icmp_redirect_formats[] = {
    {0, "redirect %s to net %s"},
    {1, "redirect %s to host %s"},
    {2, "redirect-tos %s to net %s"},
    {3, "redirect-tos %s to host %s"},
    {0, nullptr},
};

const value_name icmp_ext_object_names[] = {
    {1, "MPLS Stack Entry"},
    {2, "Extended Payload"},
    {0, nullptr},
};

// The message text, cut silently at ICMP_TEXT_SIZE - 1 characters.
struct icmp_text {
    char buf[ICMP_TEXT_SIZE];
    size_t used = 0;

    icmp_text() { buf[0] = '\0'; }

    void add(const char *format, ...) QUILLON_PRINTF(2, 3)
    {
        if (used + 1 >= sizeof buf)
            return;
        va_list ap;
        va_start(ap, format);
        int n = vsnprintf(buf + used, sizeof buf - used, format, ap);
        va_end(ap);
        if (n > 0)
            used += (size_t)n < sizeof buf - used ? (size_t)n : sizeof buf - used - 1;
    }
};

// Messages that quote the datagram they are about.
bool quotes_datagram(uint8_t type)
{
    switch (type) {
    case ICMP_UNREACH:
    case ICMP_SOURCEQUENCH:
    case ICMP_REDIRECT:
    case ICMP_TIMXCEED:
    case ICMP_PARAMPROB:
        return true;
    default:
        return false;
    }
}

// Messages that may carry extension objects after the quoted datagram.
bool may_carry_extensions(uint8_t type)
{
    return type == ICMP_UNREACH || type == ICMP_TIMXCEED || type == ICMP_PARAMPROB;
}

// The message text of `r` (the whole message as captured) into t; false
// when a field it needs is not captured.
bool icmp_message_text(print_context *ctx, const packet_reader *r, uint8_t type, uint8_t code,
                       icmp_text *t, const char **text)
{
    *text = t->buf;
    switch (type) {
    case ICMP_ECHO:
    case ICMP_ECHOREPLY: {
        uint16_t id, seq;
        if (!rd_be16_at(r, 4, &id) || !rd_be16_at(r, 6, &seq))
            return false;
        t->add("echo %s, id %u, seq %u", type == ICMP_ECHO ? "request" : "reply", id, seq);
        return true;
    }
    case ICMP_UNREACH: {
        const uint8_t *dst;
        if (!rd_bytes_at(r, 24, 4, &dst))
            return false;
        switch (code) {
        case UNREACH_PROTOCOL: {
            uint8_t proto;
            if (!rd_u8_at(r, 17, &proto))
                return false;
            t->add("%s protocol %d unreachable", getname(ctx, dst), proto);
            return true;
        }
        case UNREACH_PORT: {
            uint8_t proto, vhl;
            uint16_t port;
            if (!rd_u8_at(r, 17, &proto) || !rd_u8_at(r, 8, &vhl) ||
                !rd_be16_at(r, 8 + 4 * (size_t)(vhl & 0x0f) + 2, &port))
                return false;
            if (proto == 6)
                t->add("%s tcp port %s unreachable", getname(ctx, dst), tcpport_string(ctx, port));
            else if (proto == 17)
                t->add("%s udp port %s unreachable", getname(ctx, dst), udpport_string(ctx, port));
            else
                t->add("%s protocol %u port %u unreachable", getname(ctx, dst), proto, port);
            return true;
        }
        case UNREACH_NEEDFRAG: {
            uint16_t mtu = 0;
            rd_be16_at(r, 6, &mtu);
            if (mtu != 0)
                t->add("%s unreachable - need to frag (mtu %d)", getname(ctx, dst), mtu);
            else
                t->add("%s unreachable - need to frag", getname(ctx, dst));
            return true;
        }
        default: {
            // The format comes from the table (or its fallback with the code
            // filled in), never from the packet.
            const char *format = value_to_name(icmp_unreach_formats, "#%d %%s unreachable", code);
            t->add(format, getname(ctx, dst));
            return true;
        }
        }
    }
    case ICMP_REDIRECT: {
        const uint8_t *dst, *gateway;
        if (!rd_bytes_at(r, 24, 4, &dst) || !rd_bytes_at(r, 4, 4, &gateway))
            return false;
        const char *format =
            value_to_name(icmp_redirect_formats, "redirect-#%d %%s to net %%s", code);
        const char *dst_name = getname(ctx, dst);
        t->add(format, dst_name, getname(ctx, gateway));
        return true;
    }
    case ICMP_ROUTERADVERT: {
        t->add("router advertisement");
        uint8_t count, size;
        uint16_t life;
        if (!rd_u8_at(r, 4, &count) || !rd_u8_at(r, 5, &size) || !rd_be16_at(r, 6, &life))
            return false;
        t->add(" lifetime ");
        if (life < 60)
            t->add("%u", life);
        else if (life < 3600)
            t->add("%u:%02u", life / 60, life % 60);
        else
            t->add("%u:%02u:%02u", life / 3600, (life % 3600) / 60, life % 60);
        t->add(" %d:", count);
        if (size != 2) {
            t->add(" [size %d]", size);
            return true;
        }
        for (size_t i = 0; i < count; i++) {
            const uint8_t *router;
            uint32_t preference;
            size_t at = 8 + 8 * i;
            if (!rd_bytes_at(r, at, 4, &router) || !rd_be32_at(r, at + 4, &preference))
                return false;
            t->add(" {%s %u}", getname(ctx, router), preference);
        }
        return true;
    }
    case ICMP_TIMXCEED:
        if (!rd_has_at(r, 24, 4))
            return false;
        if (code == 0)
            *text = "time exceeded in-transit";
        else if (code == 1)
            *text = "ip reassembly time exceeded";
        else
            t->add("time exceeded-#%u", code);
        return true;
    case ICMP_PARAMPROB:
        if (code != 0) {
            t->add("parameter problem - code %u", code);
        } else {
            uint8_t pointer;
            if (!rd_u8_at(r, 4, &pointer))
                return false;
            t->add("parameter problem - octet %u", pointer);
        }
        return true;
    case ICMP_TSTAMP: {
        uint16_t id, seq;
        if (!rd_be16_at(r, 4, &id) || !rd_be16_at(r, 6, &seq))
            return false;
        t->add("time stamp query id %u seq %u", id, seq);
        return true;
    }
    case ICMP_TSTAMPREPLY: {
        uint16_t id, seq;
        uint32_t org, recv, xmit;
        if (!rd_be16_at(r, 4, &id) || !rd_be16_at(r, 6, &seq) || !rd_be32_at(r, 8, &org) ||
            !rd_be32_at(r, 12, &recv) || !rd_be32_at(r, 16, &xmit))
            return false;
        t->add("time stamp reply id %u seq %u: org %s", id, seq, icmp_timestamp_string(org));
        t->add(", recv %s", icmp_timestamp_string(recv));
        t->add(", xmit %s", icmp_timestamp_string(xmit));
        return true;
    }
    case ICMP_MASKREPLY: {
        uint32_t mask;
        if (!rd_be32_at(r, 8, &mask))
            return false;
        t->add("address mask is 0x%08x", mask);
        return true;
    }
    default:
        *text = value_to_name(icmp_type_names, "type-#%d", type);
        return true;
    }
}

// The extension structure at EXT_OFFSET of a message of `length` bytes.
void icmp_extensions_print(print_context *ctx, const printer_out &out, const uint8_t *bp,
                           const packet_reader *r, uint32_t length)
{
    if (!rd_has(r, EXT_OFFSET + 5)) {
        out("%s", TRUNC);
        return;
    }
    uint32_t ext_len = length - EXT_OFFSET;
    const uint8_t *ext = nullptr;
    bool whole = rd_bytes_at(r, EXT_OFFSET, ext_len, &ext);
    uint16_t sum = 0;
    if (whole) {
        checksum_span span = {ext, ext_len};
        sum = internet_checksum(&span, 1);
    }
    // A sender that sets no quoted length may still append objects; taken
    // as there only when their checksum holds.
    uint8_t quoted_words = 0;
    rd_u8_at(r, 5, &quoted_words);
    if (quoted_words == 0 && whole && sum != 0)
        return;

    uint8_t version_byte;
    uint16_t field = 0;
    rd_u8_at(r, EXT_OFFSET, &version_byte);
    rd_be16_at(r, EXT_OFFSET + 2, &field);
    out("\n\tMPLS extension v%u", version_byte >> 4);
    if ((version_byte >> 4) != 2) {
        out(" packet not supported");
        return;
    }
    if (whole)
        out(", checksum 0x%04x (%scorrect), length %u", field, sum != 0 ? "in" : "", ext_len);

    int64_t left = (int64_t)ext_len - 4;
    size_t pos = EXT_OFFSET + 4;
    while (left > 4) {
        uint16_t obj_len;
        uint8_t obj_class, obj_ctype;
        if (!rd_be16_at(r, pos, &obj_len) || !rd_u8_at(r, pos + 2, &obj_class) ||
            !rd_u8_at(r, pos + 3, &obj_ctype)) {
            out("%s", TRUNC);
            return;
        }
        out("\n\t  %s Object (%u), Class-Type: %u, length %u",
            value_to_name(icmp_ext_object_names, "unknown", obj_class), obj_class, obj_ctype,
            obj_len);
        left -= 4;
        pos += 4;
        if (obj_class == 0 || obj_len < 4)
            break;
        uint32_t payload = obj_len - 4u;
        if (obj_class == 1 && obj_ctype == 1) {
            uint32_t entry;
            if (!rd_be32_at(r, pos, &entry)) {
                out("%s", TRUNC);
                return;
            }
            out("\n\t    label %u, exp %u", entry >> 12, (entry >> 9) & 0x7);
            if (entry & 0x100)
                out(", [S]");
            out(", ttl %u", entry & 0xff);
        } else {
            // pos lies inside the capture: the object header before it was read.
            print_unknown_data(ctx, bp + pos, "\n\t    ", (int)payload);
        }
        if (left < payload)
            break;
        left -= payload;
        pos += payload;
    }
}

} // namespace

const char *icmp_timestamp_string(uint32_t milliseconds)
{
    static char buf[64];
    snprintf(buf, sizeof buf, "%02u:%02u:%02u.%03u", milliseconds / 3600000,
             (milliseconds / 60000) % 60, (milliseconds / 1000) % 60, milliseconds % 1000);
    return buf;
}

void icmp_print(print_context *ctx, const uint8_t *bp, uint32_t length, const uint8_t *ip_header,
                int fragmented)
{
    (void)ip_header;
    printer_out out{ctx, "icmp_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t type, code;
    if (!rd_u8_at(&r, 0, &type) || !rd_u8_at(&r, 1, &code)) {
        out("%s", TRUNC);
        return;
    }
    icmp_text t;
    const char *text;
    if (!icmp_message_text(ctx, &r, type, code, &t, &text)) {
        out("%s", TRUNC);
        return;
    }
    out("ICMP %s, length %u", text, length);

    if (!ctx->verbose)
        return;
    uint16_t field;
    if (!fragmented && !ctx->no_checksum_verify && rd_has(&r, length) &&
        rd_be16_at(&r, 2, &field)) {
        checksum_span span = {bp, length};
        uint16_t sum = internet_checksum(&span, 1);
        if (sum != 0)
            out(" (wrong icmp cksum %x (->%x)!)", field, checksum_should_be(field, sum));
    }

    if (quotes_datagram(type)) {
        out("\n\t");
        uint16_t quoted_len;
        if (!rd_be16_at(&r, 10, &quoted_len)) {
            out("%s", TRUNC);
            return;
        }
        // A quoted datagram may be ICMP quoting another, and so on.
        nesting_guard depth;
        if (!depth.ok()) {
            out("%s", nesting_marker);
            return;
        }
        snapend_limit keep(ctx); // the quoted datagram's end is its own
        ip_print(ctx, bp + 8, quoted_len);
    }

    if (length > EXT_OFFSET && may_carry_extensions(type))
        icmp_extensions_print(ctx, out, bp, &r, length);
}

void icmp_protocol_print(print_context *ctx, const ip_payload *p)
{
    icmp_print(ctx, p->bytes, p->length, p->ip_header, p->fragmented != 0);
}
