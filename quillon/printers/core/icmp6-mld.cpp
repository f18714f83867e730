// Bodies of ICMPv6 multicast listener (MLD and MLDv2), node information
// and router renumbering messages, after icmp6_print has printed the type.
#include <stdio.h>
#include <string.h>

#include "printers/core/icmp6-mld.h"
#include "engine/addrtext.h"
#include "engine/addrtoname.h"
#include "engine/names.h"
#include "engine/reader.h"
#include "printers/core/icmp6.h"

namespace {

const char TRUNC[] = "[|icmp6]";

// Room for one rendered prefix of a router renumbering message.
#define RR_ADDR_TEXT_SIZE 1025

const value_name mldv2_record_type_names[] = {
    {1, "is_in"}, {2, "is_ex"}, {3, "to_in"}, {4, "to_ex"}, {5, "allow"}, {6, "block"},
    {0, nullptr},
};

enum {
    NI_QTYPE_NOOP = 0,
    NI_QTYPE_SUPTYPES = 1,
    NI_QTYPE_FQDN = 2,
    NI_QTYPE_NODEADDR = 3,
};

enum {
    NI_SUBJ_IPV6 = 0,
    NI_SUBJ_FQDN = 1,
    NI_SUBJ_IPV4 = 2,
};

enum {
    NI_SUCCESS = 0,
    NI_REFUSED = 1,
    NI_UNKNOWN = 2,
};

enum {
    NI_NODEADDR_FLAG_TRUNCATE = 0x0001,
    NI_NODEADDR_FLAG_ALL = 0x0002,
    NI_NODEADDR_FLAG_COMPAT = 0x0004,
    NI_NODEADDR_FLAG_LINKLOCAL = 0x0008,
    NI_NODEADDR_FLAG_SITELOCAL = 0x0010,
    NI_NODEADDR_FLAG_GLOBAL = 0x0020,
    NI_NODEADDR_FLAG_ANYCAST = 0x0040,
    NI_SUPTYPE_FLAG_COMPRESS = 0x0001,
    NI_FQDN_FLAG_VALIDTTL = 0x0001,
};

// The flag note of a supported-query-types query or reply.
void suptypes_flags_print(const printer_out &out, uint16_t flags)
{
    if (flags != 0)
        out(" [%s]", (flags & NI_SUPTYPE_FLAG_COMPRESS) ? "C" : "");
}

// A length-prefixed string that fills the rest of the capture (the form
// of an early draft): the byte at `off` holds the count of the bytes after
// it up to the end.
bool draft_string_at(const packet_reader *r, size_t off)
{
    uint8_t count;
    return rd_u8_at(r, off, &count) && (size_t)count == rd_left(r) - off - 1;
}

// The bytes from `from` to the end as text.
void quoted_rest_print(print_context *ctx, const printer_out &out, const packet_reader *r,
                       size_t from)
{
    out(", \"");
    uint8_t c;
    for (size_t i = from; rd_u8_at(r, i, &c); i++)
        safeputchar(ctx, c);
    out("\"");
}

// The position `off` bytes into `r`; the caller knows it is inside.
const uint8_t *position_of(const packet_reader *r, size_t off)
{
    const uint8_t *p = nullptr;
    rd_bytes_at(r, off, 0, &p);
    return p;
}

void nodeinfo_query_print(print_context *ctx, const printer_out &out, const packet_reader *r,
                          uint8_t code)
{
    size_t size = rd_left(r);
    if (size == 12) {
        out(" who-are-you request");
        return;
    }
    out(" node information query");
    if (!rd_has(r, 16)) {
        out("%s", TRUNC);
        return;
    }
    out(" (");
    uint16_t qtype = 0, flags = 0;
    rd_be16_at(r, 4, &qtype);
    rd_be16_at(r, 6, &flags);
    switch (qtype) {
    case NI_QTYPE_NOOP:
        out("noop");
        break;
    case NI_QTYPE_SUPTYPES:
        out("supported qtypes");
        suptypes_flags_print(out, flags);
        break;
    case NI_QTYPE_FQDN:
        out("DNS name");
        break;
    case NI_QTYPE_NODEADDR:
        out("node addresses");
        if (flags != 0)
            out(" [%s%s%s%s%s%s]", (flags & NI_NODEADDR_FLAG_ANYCAST) ? "a" : "",
                (flags & NI_NODEADDR_FLAG_GLOBAL) ? "G" : "",
                (flags & NI_NODEADDR_FLAG_SITELOCAL) ? "S" : "",
                (flags & NI_NODEADDR_FLAG_LINKLOCAL) ? "L" : "",
                (flags & NI_NODEADDR_FLAG_COMPAT) ? "C" : "",
                (flags & NI_NODEADDR_FLAG_ALL) ? "A" : "");
        break;
    default:
        out("unknown");
        break;
    }
    if (qtype == NI_QTYPE_NOOP || qtype == NI_QTYPE_SUPTYPES) {
        if (ctx->verbose && size != 16)
            out(", invalid len");
        out(")");
        return;
    }
    if (size == 16) {
        out(", 03 draft");
        out(")");
        return;
    }
    switch (code) {
    case NI_SUBJ_IPV6: {
        const uint8_t *subject;
        if (rd_bytes_at(r, 16, 16, &subject)) {
            if (size != 32) {
                if (ctx->verbose)
                    out(", invalid subject len");
            } else {
                out(", subject=%s", getname6(ctx, subject));
            }
        }
        break;
    }
    case NI_SUBJ_FQDN:
        out(", subject=DNS name");
        if (draft_string_at(r, 16)) {
            if (ctx->verbose)
                out(", 03 draft");
            quoted_rest_print(ctx, out, r, 17);
        } else {
            dnsname_print(ctx, position_of(r, 16), r->end);
        }
        break;
    case NI_SUBJ_IPV4: {
        const uint8_t *subject;
        if (rd_bytes_at(r, 16, 4, &subject)) {
            if (size != 20) {
                if (ctx->verbose)
                    out(", invalid subject len");
            } else {
                out(", subject=%s", getname(ctx, subject));
            }
        }
        break;
    }
    default:
        out(", unknown subject");
        break;
    }
    out(")");
}

void nodeinfo_reply_print(print_context *ctx, const printer_out &out, const packet_reader *r,
                          uint32_t length, uint8_t code)
{
    size_t size = rd_left(r);
    if (length > size) {
        out("[|icmp6: node information reply]");
        return;
    }
    if (!rd_has(r, 16)) {
        out("%s", TRUNC);
        return;
    }
    out(" node information reply");
    out(" (");
    bool comma = false;
    switch (code) {
    case NI_SUCCESS:
        if (ctx->verbose) {
            out("success");
            comma = true;
        }
        break;
    case NI_REFUSED:
    case NI_UNKNOWN:
        out(code == NI_REFUSED ? "refused" : "unknown");
        comma = true;
        if (ctx->verbose && size != 16)
            out(", invalid length");
        break;
    }
    if (code != NI_SUCCESS) {
        out(")");
        return;
    }
    uint16_t qtype = 0, flags = 0;
    rd_be16_at(r, 4, &qtype);
    rd_be16_at(r, 6, &flags);
    if (comma)
        out(", ");
    switch (qtype) {
    case NI_QTYPE_NOOP:
        out("noop");
        if (ctx->verbose && size != 16)
            out(", invalid length");
        break;
    case NI_QTYPE_SUPTYPES:
        out("supported qtypes");
        suptypes_flags_print(out, flags);
        break;
    case NI_QTYPE_FQDN: {
        out("DNS name");
        if (!rd_has_at(r, 20, 1)) {
            out("%s", TRUNC);
            return;
        }
        if (draft_string_at(r, 20)) {
            if (ctx->verbose)
                out(", 03 draft");
            quoted_rest_print(ctx, out, r, 21);
        } else {
            dnsname_print(ctx, position_of(r, 20), r->end);
        }
        uint32_t ttl;
        if ((flags & NI_FQDN_FLAG_VALIDTTL) && rd_be32_at(r, 16, &ttl))
            out(" [TTL=%u]", ttl);
        break;
    }
    case NI_QTYPE_NODEADDR:
        out("node addresses");
        for (size_t i = 16; i + 20 <= size; i += 20) {
            const uint8_t *addr;
            int32_t ttl;
            if (!rd_bytes_at(r, i, 16, &addr) || !rd_be32s_at(r, i + 16, &ttl))
                break;
            out(" %s", getname6(ctx, addr));
            out("(%d)", ttl);
        }
        if (flags != 0)
            out(" [%s%s%s%s%s%s%s]", (flags & NI_NODEADDR_FLAG_ANYCAST) ? "a" : "",
                (flags & NI_NODEADDR_FLAG_GLOBAL) ? "G" : "",
                (flags & NI_NODEADDR_FLAG_SITELOCAL) ? "S" : "",
                (flags & NI_NODEADDR_FLAG_LINKLOCAL) ? "L" : "",
                (flags & NI_NODEADDR_FLAG_COMPAT) ? "C" : "",
                (flags & NI_NODEADDR_FLAG_ALL) ? "A" : "",
                (flags & NI_NODEADDR_FLAG_TRUNCATE) ? "T" : "");
        break;
    default:
        out("unknown");
        break;
    }
    out(")");
}

} // namespace

void mld6_print(print_context *ctx, const uint8_t *message)
{
    printer_out out{ctx, "mld6_print"};
    packet_reader r = reader_of_captured(ctx, message);
    const uint8_t *addr;
    uint16_t delay;
    if (!rd_has(&r, 24) || !rd_be16_at(&r, 4, &delay) || !rd_bytes_at(&r, 8, 16, &addr))
        return;
    out("max resp delay: %d ", delay);
    out("addr: %s", getname6(ctx, addr));
}

void mldv2_query_print(print_context *ctx, const uint8_t *message, uint32_t length)
{
    printer_out out{ctx, "mldv2_query_print"};
    packet_reader r = reader_of_captured(ctx, message);
    if (length < 28) {
        out(" [invalid len %d]", (int)length);
        return;
    }
    uint16_t code;
    if (!rd_be16_at(&r, 4, &code)) {
        out("%s", TRUNC);
        return;
    }
    uint32_t delay = code < 0x8000 ? code
                                   : ((uint32_t)(code & 0x0fff) | 0x1000) << (((code >> 12) & 7) + 3);
    if (ctx->verbose)
        out(" [max resp delay=%d]", (int)delay);
    const uint8_t *group;
    if (!rd_bytes_at(&r, 8, 16, &group)) {
        out("%s", TRUNC);
        return;
    }
    out(" [gaddr %s", getname6(ctx, group));
    if (ctx->verbose) {
        uint8_t flags, qqic;
        if (!rd_u8_at(&r, 24, &flags) || !rd_u8_at(&r, 25, &qqic)) {
            out("%s", TRUNC);
            return;
        }
        if (flags & 0x08)
            out(" sflag");
        if (flags & 0x07)
            out(" robustness=%d", flags & 0x07);
        uint32_t qqi = qqic < 128 ? qqic : ((uint32_t)(qqic & 0x0f) | 0x10) << (((qqic >> 4) & 7) + 3);
        out(" qqi=%d", (int)qqi);
    }
    uint16_t sources;
    if (!rd_be16_at(&r, 26, &sources)) {
        out("%s", TRUNC);
        return;
    }
    if (sources > 0) {
        if (length < 28 + 16 * (uint32_t)sources) {
            out(" [invalid number of sources]");
        } else if (ctx->verbose > 1) {
            out(" {");
            for (uint32_t i = 0; i < sources; i++) {
                const uint8_t *src;
                if (!rd_bytes_at(&r, 28 + 16 * (size_t)i, 16, &src)) {
                    out("%s", TRUNC);
                    return;
                }
                out(" %s", getname6(ctx, src));
            }
            out(" }");
        } else {
            out(", %d source(s)", sources);
        }
    }
    out("]");
}

void mldv2_report_print(print_context *ctx, const uint8_t *message, uint32_t length)
{
    printer_out out{ctx, "mldv2_report_print"};
    packet_reader r = reader_of_captured(ctx, message);
    if (length < 8) {
        out(" [invalid len %d]", (int)length);
        return;
    }
    uint16_t groups;
    if (!rd_be16_at(&r, 6, &groups)) {
        out("%s", TRUNC);
        return;
    }
    out(", %d group record(s)", groups);
    if (!ctx->verbose)
        return;
    size_t off = 8;
    for (uint32_t g = 0; g < groups; g++) {
        if (length < off + 20) {
            out(" [invalid number of groups]");
            return;
        }
        const uint8_t *group;
        if (!rd_bytes_at(&r, off + 4, 16, &group)) {
            out("%s", TRUNC);
            return;
        }
        uint8_t record_type = 0;
        uint16_t sources = 0;
        rd_u8_at(&r, off, &record_type);
        rd_be16_at(&r, off + 2, &sources);
        out(" [gaddr %s", getname6(ctx, group));
        out(" %s", value_to_name(mldv2_record_type_names, " [v2-report-#%d]", record_type));
        if (length < off + 20 + 16 * (size_t)sources) {
            out(" [invalid number of sources %d]", sources);
            return;
        }
        if (ctx->verbose == 1) {
            out(", %d source(s)", sources);
        } else {
            out(" {");
            for (uint32_t i = 0; i < sources; i++) {
                const uint8_t *src;
                if (!rd_bytes_at(&r, off + 20 + 16 * (size_t)i, 16, &src)) {
                    out("%s", TRUNC);
                    return;
                }
                out(" %s", getname6(ctx, src));
            }
            out(" }");
        }
        off += 20 + 16 * (size_t)sources;
        out("]");
    }
}

void dnsname_print(print_context *ctx, const uint8_t *position, const uint8_t *end)
{
    printer_out out{ctx, "dnsname_print"};
    packet_reader r = reader_of(ctx, position, bytes_before(position, end));
    out(", \"");
    uint8_t label;
    while (rd_u8(&r, &label)) {
        if (label != 0) {
            if (label > rd_left(&r)) {
                out("???");
                break;
            }
            uint8_t c;
            for (unsigned i = 0; i < label && rd_u8(&r, &c); i++)
                safeputchar(ctx, c);
            uint8_t next;
            if (rd_left(&r) >= 2 && rd_u8_at(&r, 0, &next) && next != 0)
                out(".");
            continue;
        }
        uint8_t last;
        if (rd_left(&r) == 0)
            out(".");
        else if (!(rd_left(&r) == 1 && rd_u8_at(&r, 0, &last) && last == 0))
            out("???");
        break;
    }
    out("\"");
}

void icmp6_nodeinfo_print(print_context *ctx, uint32_t length, const uint8_t *message,
                          const uint8_t *end)
{
    printer_out out{ctx, "icmp6_nodeinfo_print"};
    if ((uintptr_t)end < (uintptr_t)message)
        return;
    packet_reader r = reader_of(ctx, message, bytes_before(message, end));
    uint8_t type = 0, code = 0;
    rd_u8_at(&r, 0, &type);
    rd_u8_at(&r, 1, &code);
    if (type == 139)
        nodeinfo_query_print(ctx, out, &r, code);
    else if (type == 140)
        nodeinfo_reply_print(ctx, out, &r, length, code);
}

void icmp6_rrenum_print(print_context *ctx, const uint8_t *message, const uint8_t *end)
{
    printer_out out{ctx, "icmp6_rrenum_print"};
    if ((uintptr_t)end < (uintptr_t)message)
        return;
    packet_reader r = reader_of(ctx, message, bytes_before(message, end));
    uint32_t reserved;
    if (!rd_be32_at(&r, 12, &reserved)) {
        out("%s", TRUNC);
        return;
    }
    uint8_t code = 0, segment = 0, flags = 0;
    uint32_t seq = 0;
    uint16_t max_delay = 0;
    rd_u8_at(&r, 1, &code);
    rd_be32_at(&r, 4, &seq);
    rd_u8_at(&r, 8, &segment);
    rd_u8_at(&r, 9, &flags);
    rd_be16_at(&r, 10, &max_delay);
    switch (code) {
    case 0: out("router renum: command"); break;
    case 1: out("router renum: result"); break;
    case 255: out("router renum: sequence number reset"); break;
    default: out("router renum: code-#%d", code); break;
    }
    out(", seq=%u", seq);
    if (ctx->verbose) {
        out("[");
        if (flags != 0)
            out("%s%s%s%s%s,", (flags & 0x80) ? "T" : "", (flags & 0x40) ? "R" : "",
                (flags & 0x20) ? "A" : "", (flags & 0x10) ? "S" : "", (flags & 0x08) ? "P" : "");
        out("seg=%u,", segment);
        out("maxdelay=%u", max_delay);
        if (reserved != 0)
            out("rsvd=0x%x", reserved);
        out("]");
    }
    if (code != 0)
        return;

    uint8_t match_prefix[16];
    if (!rd_copy_at(&r, 24, match_prefix, 16)) {
        out("%s", TRUNC);
        return;
    }
    uint8_t opcode = 0, oplen = 0, ordinal = 0, match_len = 0, min_len = 0, max_len = 0;
    rd_u8_at(&r, 16, &opcode);
    rd_u8_at(&r, 17, &oplen);
    rd_u8_at(&r, 18, &ordinal);
    rd_u8_at(&r, 19, &match_len);
    rd_u8_at(&r, 20, &min_len);
    rd_u8_at(&r, 21, &max_len);
    out(ctx->verbose > 1 ? "\n\t" : " ");
    out("match(");
    switch (opcode) {
    case 1: out("add"); break;
    case 2: out("change"); break;
    case 3: out("setglobal"); break;
    default: out("#%u", opcode); break;
    }
    if (ctx->verbose) {
        out(",ord=%u", ordinal);
        out(",min=%u", min_len);
        out(",max=%u", max_len);
    }
    char text[RR_ADDR_TEXT_SIZE];
    if (ip6addr_to_text(match_prefix, text, sizeof text) != nullptr)
        out(",%s/%u", text, match_len);
    else
        out(",?/%u", match_len);
    out(")");

    int use_words = (int)oplen - 3;
    if (use_words < 0 || use_words % 4 != 0) {
        out("%s", TRUNC);
        return;
    }
    for (int i = 0; i < use_words / 4; i++) {
        size_t part = 40 + 32 * (size_t)i;
        uint8_t use_prefix[16];
        if (!rd_copy_at(&r, part + 16, use_prefix, 16)) {
            out("%s", TRUNC);
            return;
        }
        uint8_t use_len = 0, keep_len = 0, mask = 0, ra_flags = 0;
        uint32_t vltime = 0, pltime = 0, use_flags = 0;
        rd_u8_at(&r, part, &use_len);
        rd_u8_at(&r, part + 1, &keep_len);
        rd_u8_at(&r, part + 2, &mask);
        rd_u8_at(&r, part + 3, &ra_flags);
        rd_be32_at(&r, part + 4, &vltime);
        rd_be32_at(&r, part + 8, &pltime);
        rd_be32_at(&r, part + 12, &use_flags);
        out(ctx->verbose > 1 ? "\n\t" : " ");
        out("use(");
        if (use_flags != 0)
            out("%s%s,", (use_flags & 0x80000000) ? "V" : "", (use_flags & 0x40000000) ? "P" : "");
        if (ctx->verbose) {
            out("mask=0x%x,", mask);
            out("raflags=0x%x,", ra_flags);
            if (vltime == 0xffffffff)
                out("vltime=infty,");
            else
                out("vltime=%u,", vltime);
            if (pltime == 0xffffffff)
                out("pltime=infty,");
            else
                out("pltime=%u,", pltime);
        }
        if (ip6addr_to_text(use_prefix, text, sizeof text) != nullptr)
            out("%s/%u/%u", text, use_len, keep_len);
        else
            out("?/%u/%u", use_len, keep_len);
        out(")");
    }
}
