// DNS and multicast DNS messages: the header line, the questions and
// records of the four sections, and the shared domain-name printer.
//
// Every read of a message stays inside the message (its length as the
// caller knows it, and for DNS over TCP the length prefix), not only inside
// the capture: padding, trailers and a second message in the same segment
// are never read as part of this one. The data of a record is read inside
// its data length; a field or name that does not fit it makes the record
// cut ("[|domain]").
#include "printers/app/dns.h"

#include <stdio.h>
#include <string.h>

#include "engine/addrtext.h"
#include "engine/addrtoname.h"
#include "engine/reader.h"
#include "engine/timestamp.h"

const char *const ns_opcode_texts[16] = {
    "",         " inv_q",    " stat",     " op3",       " notify",   " update",
    " op6",     " op7",      " op8",      " updateA",   " updateD",  " updateDA",
    " updateM", " updateMA", " zoneInit", " zoneRef",
};

const char *const ns_rcode_texts[16] = {
    "",         " FormErr",  " ServFail", " NXDomain", " NotImp", " Refused",
    " YXDomain", " YXRRSet", " NXRRSet",  " NotAuth",  " NotZone", " Resp11",
    " Resp12",  " Resp13",   " Resp14",   " NoChange",
};

const value_name ns_class_names[] = {
    {1, "IN"}, {3, "CHAOS"}, {4, "HS"}, {255, "ANY"}, {0, nullptr},
};

const value_name ns_type_names[] = {
    {1, "A"},         {2, "NS"},        {3, "MD"},       {4, "MF"},       {5, "CNAME"},
    {6, "SOA"},       {7, "MB"},        {8, "MG"},       {9, "MR"},       {10, "NULL"},
    {11, "WKS"},      {12, "PTR"},      {13, "HINFO"},   {14, "MINFO"},   {15, "MX"},
    {16, "TXT"},      {17, "RP"},       {18, "AFSDB"},   {19, "X25"},     {20, "ISDN"},
    {21, "RT"},       {22, "NSAP"},     {23, "NSAP_PTR"}, {24, "SIG"},    {25, "KEY"},
    {26, "PX"},       {27, "GPOS"},     {28, "AAAA"},    {29, "LOC"},     {30, "NXT"},
    {31, "EID"},      {32, "NIMLOC"},   {33, "SRV"},     {34, "ATMA"},    {35, "NAPTR"},
    {36, "KX"},       {37, "CERT"},     {38, "A6"},      {39, "DNAME"},   {40, "SINK"},
    {41, "OPT"},      {42, "APL"},      {43, "DS"},      {44, "SSHFP"},   {45, "IPSECKEY"},
    {46, "RRSIG"},    {47, "NSEC"},     {48, "DNSKEY"},  {99, "SPF"},     {100, "UINFO"},
    {101, "UID"},     {102, "GID"},     {103, "UNSPEC"}, {104, "UNSPECA"}, {249, "TKEY"},
    {250, "TSIG"},    {251, "IXFR"},    {252, "AXFR"},   {253, "MAILB"},  {254, "MAILA"},
    {255, "ANY"},     {0, nullptr},
};

namespace {

const char TRUNC[] = "[|domain]";

const uint32_t HEADER_SIZE = 12;
const uint16_t CLASS_IN = 1;
const uint16_t MDNS_CLASS_FLAG = 0x8000; // QU in a question, cache flush in a record

// Record types with data printed.
enum {
    T_A = 1, T_NS = 2, T_CNAME = 5, T_SOA = 6, T_PTR = 12, T_MX = 15, T_TXT = 16,
    T_AAAA = 28, T_SRV = 33, T_A6 = 38, T_DNAME = 39, T_OPT = 41, T_UNSPECA = 104,
    T_TSIG = 250,
};

// Label kinds by the top two bits of the first byte.
const uint8_t LABEL_KIND = 0xc0;
const uint8_t LABEL_POINTER = 0xc0;
const uint8_t LABEL_EXTENDED = 0x40;
const uint8_t ELT_BITSTRING = 1;

bool before(const uint8_t *p, const uint8_t *end)
{
    return p != nullptr && end != nullptr && (uintptr_t)p < (uintptr_t)end;
}

// The end of what may be read: the area end, lowered to the capture end.
const uint8_t *read_limit(const print_context *ctx, const uint8_t *end)
{
    return before(end, ctx->snapend) ? end : ctx->snapend;
}

// A reader from p up to the area end (empty when p is outside).
packet_reader area(const print_context *ctx, const uint8_t *p, const uint8_t *end)
{
    packet_reader r;
    r.cur = p;
    const uint8_t *lim = read_limit(ctx, end);
    r.end = before(p, lim) ? lim : p;
    return r;
}

bool byte_at(const print_context *ctx, const uint8_t *p, const uint8_t *end, uint8_t *out)
{
    packet_reader r = area(ctx, p, end);
    return rd_u8_at(&r, 0, out);
}

// Bits of a bitstring label from its count byte (0 means 256).
int bitstring_bits(uint8_t count) { return count == 0 ? 256 : count; }

// A bitstring label from its count byte: "\[x", the bits in hex, "/bits]".
const uint8_t *blabel_print(print_context *ctx, const uint8_t *cp, const uint8_t *end)
{
    printer_out out{ctx, "blabel_print"};
    packet_reader r = area(ctx, cp, end);
    uint8_t count, v;
    if (!rd_u8(&r, &count))
        return nullptr;
    int bits = bitstring_bits(count);
    out("\\[x");
    int b = bits;
    for (; b > 7; b -= 8) {
        if (!rd_u8(&r, &v)) {
            out(".../%d]", bits);
            return nullptr;
        }
        out("%02x", v);
    }
    if (b > 0) {
        if (!rd_u8(&r, &v)) {
            out(".../%d]", bits);
            return nullptr;
        }
        if (b > 4)
            out("%02x", v & (0xff << (8 - b)) & 0xff);
        else
            out("%1x", (v >> 4) & (0x0f << (4 - b)) & 0x0f);
    }
    out("/%d]", bits);
    return r.cur;
}

// The name at cp: its labels in place up to in_end, the labels reached
// through pointers up to area_end; pointers land inside [base, area_end).
const uint8_t *name_print(print_context *ctx, const uint8_t *cp, const uint8_t *base,
                          const uint8_t *in_end, const uint8_t *area_end)
{
    printer_out out{ctx, "ns_nprint"};
    const uint8_t *end = in_end;
    int l = labellen(ctx, cp, end);
    uint8_t i;
    if (l < 0 || !byte_at(ctx, cp, end, &i))
        return nullptr;
    // Offsets count from base; each pointer must land before the place the
    // last one (or the name itself) started. cp before base wraps to a
    // large limit: the area test below still refuses such a jump.
    uintptr_t limit = (uintptr_t)cp - (uintptr_t)base;
    uintptr_t span = before(base, area_end) ? (uintptr_t)area_end - (uintptr_t)base : 0;
    cp++;
    bool jumped = false; // a pointer was followed: rp stays where it is
    const uint8_t *rp = (i & LABEL_KIND) == LABEL_POINTER ? nullptr : cp + l;
    if (i == 0) {
        out(".");
        return rp;
    }
    while (i != 0 && before(cp, read_limit(ctx, end))) {
        if ((i & LABEL_KIND) == LABEL_POINTER) {
            if (!jumped) {
                rp = cp + 1;
                jumped = true;
            }
            uint8_t low;
            if (!byte_at(ctx, cp, end, &low))
                return nullptr;
            uintptr_t offset = (uintptr_t)((i & 0x3f) << 8 | low);
            if (offset >= limit || offset >= span) {
                out("<BAD PTR>");
                return nullptr;
            }
            limit = offset;
            cp = base + offset;
            end = area_end;
            l = labellen(ctx, cp, end);
            if (l < 0 || !byte_at(ctx, cp, end, &i))
                return nullptr;
            cp++;
            continue;
        }
        if ((i & LABEL_KIND) == LABEL_EXTENDED) {
            if ((i & 0x3f) != ELT_BITSTRING) {
                printer_out{ctx, "labellen"}("<ELT %d>", i & 0x3f);
                return nullptr;
            }
            if (blabel_print(ctx, cp, end) == nullptr)
                return nullptr;
        } else if (fn_printn(ctx, cp, (uint32_t)l, read_limit(ctx, end))) {
            return nullptr;
        }
        cp += l;
        out(".");
        l = labellen(ctx, cp, end);
        if (l < 0 || !byte_at(ctx, cp, end, &i))
            return nullptr;
        cp++;
        if (!jumped)
            rp += l + 1;
    }
    // Labels left when the capture ends: the name ends quietly. When the
    // message or record ends first, the name does not fit it.
    if (i != 0 && read_limit(ctx, end) != ctx->snapend)
        return nullptr;
    return rp;
}

// One question: type, class, QU/QM, then "? " and the name.
const uint8_t *ns_qprint(print_context *ctx, const uint8_t *cp, const uint8_t *base,
                         const uint8_t *end, int is_mdns)
{
    printer_out out{ctx, "ns_qprint"};
    const uint8_t *np = cp;
    cp = ns_skip_name(ctx, cp, end);
    packet_reader r = area(ctx, cp, end);
    uint16_t type, klass_field;
    if (cp == nullptr || !rd_be16_at(&r, 0, &type) || !rd_be16_at(&r, 2, &klass_field))
        return nullptr;
    out(" %s", value_to_name(ns_type_names, "Type%d", type));
    uint32_t klass = is_mdns ? klass_field & ~MDNS_CLASS_FLAG : klass_field;
    if (klass != CLASS_IN)
        out(" %s", value_to_name(ns_class_names, "(Class %d)", klass));
    if (is_mdns)
        out((klass_field & MDNS_CLASS_FLAG) ? " (QU)" : " (QM)");
    out("? ");
    cp = ns_nprint(ctx, np, base, end);
    return cp != nullptr ? cp + 4 : nullptr;
}

// The data of one record, inside [data, rp); false when cut.
bool rdata_print(print_context *ctx, const printer_out &out, uint16_t type, uint32_t klass,
                 uint16_t opt_flags, const uint8_t *data, const uint8_t *rp,
                 const uint8_t *base, const uint8_t *end)
{
    packet_reader d = area(ctx, data, rp);
    auto name = [&](const uint8_t *at) { return name_print(ctx, at, base, rp, end); };
    switch (type) {
    case T_A: {
        uint32_t addr;
        if (!rd_copy_at(&d, 0, &addr, 4))
            return false;
        out(" %s", intoa(addr));
        return true;
    }
    case T_NS:
    case T_CNAME:
    case T_PTR:
    case T_DNAME:
        out(" ");
        return name(data) != nullptr;
    case T_SOA: {
        if (!ctx->verbose)
            return true;
        out(" ");
        const uint8_t *p = name(data);
        if (p == nullptr)
            return false;
        out(" ");
        p = name(p);
        if (p == nullptr)
            return false;
        packet_reader s = area(ctx, p, rp);
        uint32_t v[5];
        for (uint32_t &x : v)
            if (!rd_be32(&s, &x))
                return false;
        for (uint32_t x : v)
            out(" %u", x);
        return true;
    }
    case T_MX: {
        out(" ");
        uint16_t pref;
        if (!rd_be16_at(&d, 0, &pref) || name(data + 2) == nullptr)
            return false;
        out(" %d", pref);
        return true;
    }
    case T_TXT: {
        const uint8_t *p = data;
        while (before(p, rp)) {
            out(" \"");
            packet_reader t = area(ctx, p, rp);
            uint8_t n;
            if (!rd_u8(&t, &n) || fn_printn(ctx, t.cur, n, t.end))
                return false;
            p = t.cur + n;
            out("\"");
        }
        return true;
    }
    case T_AAAA: {
        const uint8_t *a;
        char text[64];
        if (!rd_bytes_at(&d, 0, 16, &a))
            return false;
        out(" %s", ip6addr_to_text(a, text, sizeof text));
        return true;
    }
    case T_SRV: {
        out(" ");
        uint16_t priority, weight, port;
        if (!rd_be16_at(&d, 0, &priority) || !rd_be16_at(&d, 2, &weight) ||
            !rd_be16_at(&d, 4, &port) || name(data + 6) == nullptr)
            return false;
        out(":%d %d %d", port, priority, weight);
        return true;
    }
    case T_A6: {
        uint8_t plen;
        if (!rd_u8_at(&d, 0, &plen))
            return false;
        if (plen > 128) {
            out(" %u(bad plen)", plen);
            return true;
        }
        size_t pbyte = plen / 8;
        if (plen < 128) {
            uint8_t a[16];
            char text[64];
            memset(a, 0, sizeof a);
            if (!rd_copy_at(&d, 1, a + pbyte, 16 - pbyte))
                return false;
            out(" %u %s", plen, ip6addr_to_text(a, text, sizeof text));
        }
        if (plen > 0) {
            out(" ");
            if (name(data + 1 + 16 - pbyte) == nullptr)
                return false;
        }
        return true;
    }
    case T_OPT:
        out(" UDPsize=%u", klass);
        if (opt_flags & 0x8000)
            out(" DO");
        return true;
    case T_UNSPECA:
        return fn_printn(ctx, data, (uint32_t)rd_left(&d), d.end) == 0;
    case T_TSIG: {
        if (!ctx->verbose)
            return true;
        out(" ");
        const uint8_t *p = name(data);
        if (p == nullptr)
            return false;
        packet_reader t = area(ctx, p, rp);
        uint16_t fudge, maclen, origid, error, otherlen;
        if (!rd_skip(&t, 6) || !rd_be16(&t, &fudge))
            return false;
        out(" fudge=%u", fudge);
        if (!rd_be16(&t, &maclen))
            return false;
        out(" maclen=%u", maclen);
        if (!rd_skip(&t, maclen) || !rd_be16(&t, &origid))
            return false;
        out(" origid=%u", origid);
        if (!rd_be16(&t, &error))
            return false;
        out(" error=%u", error);
        if (!rd_be16(&t, &otherlen))
            return false;
        out(" otherlen=%u", otherlen);
        return true;
    }
    default:
        return true;
    }
}

// One record. Null when its data or a name in it is cut; the end of what
// may be read when its owner name or fixed part is (with *unprinted set),
// so that the section stops there with the record left unprinted.
const uint8_t *ns_rprint(print_context *ctx, const uint8_t *cp, const uint8_t *base,
                         const uint8_t *end, int is_mdns, bool *unprinted)
{
    *unprinted = false;
    printer_out out{ctx, "ns_rprint"};
    if (ctx->verbose) {
        out(" ");
        cp = ns_nprint(ctx, cp, base, end);
        if (cp == nullptr)
            return nullptr;
    } else {
        cp = ns_skip_name(ctx, cp, end);
    }
    packet_reader f = area(ctx, cp, end);
    uint16_t type, klass_field, opt_flags, len;
    uint32_t ttl;
    if (cp == nullptr || !rd_be16_at(&f, 0, &type) || !rd_be16_at(&f, 2, &klass_field) ||
        !rd_be32_at(&f, 4, &ttl) || !rd_be16_at(&f, 6, &opt_flags) || !rd_be16_at(&f, 8, &len)) {
        *unprinted = true;
        return read_limit(ctx, end);
    }
    uint32_t klass = is_mdns ? klass_field & ~MDNS_CLASS_FLAG : klass_field;
    if (klass != CLASS_IN && type != T_OPT)
        out(" %s", value_to_name(ns_class_names, "(Class %d)", klass));
    if (is_mdns && (klass_field & MDNS_CLASS_FLAG))
        out(" (Cache flush)");
    if (type != T_OPT && ctx->verbose > 2) {
        out(" [");
        unsigned_relts_print(ctx, ttl);
        out("]");
    }
    out(" %s", value_to_name(ns_type_names, "Type%d", type));
    const uint8_t *data = cp + 10;
    packet_reader d = area(ctx, data, end);
    if (!rd_has(&d, len))
        return nullptr;
    const uint8_t *rp = data + len;
    if (!rdata_print(ctx, out, type, klass, opt_flags, data, rp, base, end))
        return nullptr;
    return rp;
}

// One section after its first entry is due: the label, then the records
// while the position is inside the message and entries remain. False when
// the message ends cut.
bool section_print(print_context *ctx, const uint8_t **cp, const uint8_t *base,
                   const uint8_t *end, uint32_t count, const char *label, int is_mdns)
{
    printer_out out{ctx, "domain_print"};
    if (label != nullptr)
        out("%s", label);
    const uint8_t *lim = read_limit(ctx, end);
    bool unprinted;
    *cp = ns_rprint(ctx, *cp, base, end, is_mdns, &unprinted);
    if (*cp == nullptr || unprinted)
        return false;
    count--;
    while (before(*cp, lim) && count != 0) {
        out(",");
        *cp = ns_rprint(ctx, *cp, base, end, is_mdns, &unprinted);
        if (*cp == nullptr || unprinted)
            return false;
        count--;
    }
    return count == 0;
}

// The message at bytes, read inside its first `area_length` bytes;
// `length` is what the caller knows of it (printed at the end).
void domain_print_area(print_context *ctx, const uint8_t *bytes, uint32_t length,
                       uint32_t area_length, int is_mdns)
{
    printer_out out{ctx, "domain_print"};
    packet_reader h = reader_of(ctx, bytes, area_length);
    uint16_t id, flags, qdcount, ancount, nscount, arcount;
    if (!rd_has(&h, HEADER_SIZE) || !rd_be16_at(&h, 0, &id) || !rd_be16_at(&h, 2, &flags) ||
        !rd_be16_at(&h, 4, &qdcount) || !rd_be16_at(&h, 6, &ancount) ||
        !rd_be16_at(&h, 8, &nscount) || !rd_be16_at(&h, 10, &arcount)) {
        out("%s", TRUNC);
        return;
    }
    const uint8_t *end = h.end; // the message, as far as it is captured
    const uint8_t *base = bytes;
    const uint8_t *cp = bytes + HEADER_SIZE;
    unsigned opcode = (flags >> 11) & 0x0f;

    if (flags & 0x8000) {
        out("%d%s%s%s%s%s%s", id, ns_opcode_texts[opcode], ns_rcode_texts[flags & 0x0f],
            (flags & 0x0400) ? "*" : "", (flags & 0x0080) ? "" : "-", (flags & 0x0200) ? "|" : "",
            (flags & 0x0020) ? "$" : "");
        if (qdcount != 1)
            out(" [%dq]", qdcount);
        for (uint32_t i = 0; i < qdcount; i++) {
            if (i != 0)
                out(",");
            if (ctx->verbose > 1) {
                out(" q:");
                cp = ns_qprint(ctx, cp, base, end, is_mdns);
            } else {
                cp = ns_skip_name(ctx, cp, end);
                if (cp != nullptr)
                    cp += 4;
            }
            if (cp == nullptr) {
                out("%s", TRUNC);
                return;
            }
        }
        out(" %d/%d/%d", ancount, nscount, arcount);
        if (ancount != 0 && !section_print(ctx, &cp, base, end, ancount, nullptr, is_mdns)) {
            out("%s", TRUNC);
            return;
        }
    } else {
        out("%d%s%s%s", id, ns_opcode_texts[opcode], (flags & 0x0100) ? "+" : "",
            (flags & 0x0010) ? "%" : "");
        if (flags & 0x06cf)
            out(" [b2&3=0x%x]", flags);
        if (opcode == 1) {
            if (qdcount != 0)
                out(" [%dq]", qdcount);
            if (ancount != 1)
                out(" [%da]", ancount);
        } else {
            if (ancount != 0)
                out(" [%da]", ancount);
            if (qdcount != 1)
                out(" [%dq]", qdcount);
        }
        if (nscount != 0)
            out(" [%dn]", nscount);
        if (arcount != 0)
            out(" [%dau]", arcount);
        if (qdcount != 0) {
            uint32_t left = qdcount;
            cp = ns_qprint(ctx, cp, base, end, is_mdns);
            if (cp != nullptr)
                left--;
            while (cp != nullptr && before(cp, end) && left != 0) {
                cp = ns_qprint(ctx, cp, base, end, is_mdns);
                if (cp != nullptr)
                    left--;
            }
            if (cp == nullptr || left != 0) {
                out("%s", TRUNC);
                return;
            }
        }
        if (ctx->verbose > 1 && ancount != 0 &&
            !section_print(ctx, &cp, base, end, ancount, nullptr, is_mdns)) {
            out("%s", TRUNC);
            return;
        }
    }
    if (ctx->verbose > 1) {
        // Entered only while the position is inside the message; a count
        // left unprinted cuts the message.
        if (nscount != 0 && (!before(cp, end) ||
                             !section_print(ctx, &cp, base, end, nscount, " ns:", is_mdns))) {
            out("%s", TRUNC);
            return;
        }
        if (arcount != 0 && (!before(cp, end) ||
                             !section_print(ctx, &cp, base, end, arcount, " ar:", is_mdns))) {
            out("%s", TRUNC);
            return;
        }
    }
    out(" (%d)", (int)length);
}

} // namespace

int labellen(print_context *ctx, const uint8_t *cp, const uint8_t *end)
{
    printer_out out{ctx, "labellen"};
    packet_reader r = area(ctx, cp, end);
    uint8_t i, count;
    if (!rd_u8_at(&r, 0, &i))
        return -1;
    if ((i & LABEL_KIND) == LABEL_EXTENDED) {
        if ((i & 0x3f) != ELT_BITSTRING) {
            out("<ELT %d>", i & 0x3f);
            return -1;
        }
        if (!rd_u8_at(&r, 1, &count))
            return -1;
        return 1 + (bitstring_bits(count) + 7) / 8;
    }
    return i;
}

const uint8_t *ns_skip_name(print_context *ctx, const uint8_t *cp, const uint8_t *end)
{
    packet_reader r = area(ctx, cp, end);
    uint8_t i, count;
    if (!rd_u8(&r, &i))
        return nullptr;
    while (i != 0) {
        if ((i & LABEL_KIND) == LABEL_POINTER)
            return r.cur + 1;
        if ((i & LABEL_KIND) == LABEL_EXTENDED) {
            if ((i & 0x3f) != ELT_BITSTRING || !rd_u8(&r, &count) ||
                !rd_skip(&r, (size_t)(bitstring_bits(count) + 7) / 8))
                return nullptr;
        } else if (!rd_skip(&r, i)) {
            return nullptr;
        }
        if (!rd_u8(&r, &i))
            return nullptr;
    }
    return r.cur;
}

const uint8_t *ns_nprint(print_context *ctx, const uint8_t *cp, const uint8_t *base,
                         const uint8_t *end)
{
    return name_print(ctx, cp, base, end, end);
}

void domain_print(print_context *ctx, const uint8_t *bytes, uint32_t length, int is_mdns)
{
    domain_print_area(ctx, bytes, length, length, is_mdns);
}

void dns_udp_print(print_context *ctx, const port_payload *p)
{
    domain_print(ctx, p->bytes, p->length, 0);
}

void mdns_udp_print(print_context *ctx, const port_payload *p)
{
    domain_print(ctx, p->bytes, p->length, 1);
}

void dns_tcp_print(print_context *ctx, const port_payload *p)
{
    // The message is as long as its prefix says (the segment may hold
    // more); the length printed is the segment's. The blank keeps the
    // identifier apart from the TCP line's length.
    packet_reader prefix = reader_of(ctx, p->bytes - 2, 2);
    uint16_t message_length;
    uint32_t area_length = p->length;
    if (rd_be16_at(&prefix, 0, &message_length) && message_length < area_length)
        area_length = message_length;
    printer_out{ctx, "domain_print"}(" ");
    domain_print_area(ctx, p->bytes, p->length, area_length, 0);
}
