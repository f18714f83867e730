// OSPF version 3: the 16-byte common header, the five bodies, the LSAs
// (TE and grace bodies through the version 2 walks), and what may follow
// the packet: an LLS block, whose length counts 32-bit words, and the
// authentication trailer.
#include <string.h>

#include "printers/routing/ospf6.h"
#include "engine/addrtoname.h"
#include "engine/reader.h"
#include "engine/snapend-limit.h"
#include "printers/routing/ospf.h"
#include "printers/routing/ospf-lsa.h"

namespace {

const char OSPF6_TRUNC[] = " [|ospf3]";
const uint32_t HEADER = 16;
const uint32_t LSA_HEADER = 20;

enum { HELLO = 1, DD = 2, LS_REQUEST = 3, LS_UPDATE = 4, LS_ACK = 5 };
const uint32_t OPTION_LLS = 0x200;

} // namespace

const value_name ospf6_packet_type_names[] = {
    {HELLO, "Hello"}, {DD, "Database Description"}, {LS_REQUEST, "LS-Request"},
    {LS_UPDATE, "LS-Update"}, {LS_ACK, "LS-Ack"}, {0, nullptr},
};

const value_name ospf6_option_names[] = {
    {0x01, "V6"}, {0x02, "External"}, {0x04, "Deprecated"}, {0x08, "NSSA"}, {0x10, "Router"},
    {0x20, "Demand Circuit"}, {0x100, "AFs Support"}, {0x200, "LLS"},
    {0x400, "Authentication Trailer"}, {0, nullptr},
};

const value_name ospf6_dd_flag_names[] = {
    {0x04, "Init"}, {0x02, "More"}, {0x01, "Master"}, {0x10, "IPv6 MTU"}, {0, nullptr},
};

const value_name ospf6_auth_type_names[] = {
    {1, "HMAC"}, {0, nullptr},
};

const value_name ospf6_lsa_type_names[] = {
    {1, "Router"}, {2, "Network"}, {3, "Inter-Area Prefix"}, {4, "Inter-Area Router"},
    {5, "External"}, {6, "Deprecated"}, {7, "NSSA"}, {8, "Link"}, {9, "Intra-Area Prefix"},
    {10, "Intra-Area TE"}, {11, "Grace"}, {12, "Router Information"}, {13, "Inter-AS-TE"},
    {14, "Layer 1 VPN"}, {0, nullptr},
};

const value_name ospf6_lsa_scope_names[] = {
    {0x0000, "Link Local"}, {0x2000, "Area Local"}, {0x4000, "Domain Wide"}, {0, nullptr},
};

const value_name ospf6_rla_flag_names[] = {
    {0x01, "ABR"}, {0x02, "External"}, {0x04, "Virtual-Link Endpoint"}, {0x08, "Wildcard Receiver"},
    {0x10, "NSSA Translator"}, {0, nullptr},
};

const value_name ospf6_asla_flag_names[] = {
    {0x80000000u, "External Type 2"}, {0x02000000, "Forwarding"}, {0x01000000, "Tag"}, {0, nullptr},
};

const value_name ospf6_prefix_option_names[] = {
    {0x01, "No Unicast"}, {0x02, "Local address"}, {0x04, "Deprecated"}, {0x08, "Propagate"},
    {0x10, "Down"}, {0, nullptr},
};

void ospf6_print_ls_type(print_context *ctx, uint16_t ls_type, const uint8_t *id)
{
    printer_out out{ctx, "ospf6_print_ls_type"};
    out("\n\t    %s LSA (%d), %s Scope%s, LSA-ID %s",
        value_to_name(ospf6_lsa_type_names, "Unknown", ls_type & 0x1fff), ls_type & 0x1fff,
        value_to_name(ospf6_lsa_scope_names, "Unknown", ls_type & 0x6000),
        (ls_type & 0x8000) ? ", transitive" : "", getname(ctx, id));
}

int ospf6_print_lshdr(print_context *ctx, const uint8_t *lsa, const uint8_t *end)
{
    printer_out out{ctx, "ospf6_print_lshdr"};
    if (bytes_before(lsa, end) < LSA_HEADER)
        return 1;
    packet_reader r = reader_of(ctx, lsa, LSA_HEADER);
    uint16_t age, type, length;
    uint32_t seq;
    if (!rd_be16_at(&r, 0, &age) || !rd_be16_at(&r, 2, &type) || !rd_be32_at(&r, 12, &seq) ||
        !rd_be16_at(&r, 18, &length))
        return 1;
    out("\n\t  Advertising Router %s, seq 0x%08x, age %us, length %u", getname(ctx, lsa + 8), seq, age,
        (unsigned)(length - LSA_HEADER));
    ospf6_print_ls_type(ctx, type, lsa + 4);
    return 0;
}

int ospf6_print_lsaprefix(print_context *ctx, const uint8_t *prefix, uint32_t left)
{
    printer_out out{ctx, "ospf6_print_lsaprefix"};
    packet_reader r = reader_of(ctx, prefix, left);
    uint8_t plen, options;
    uint16_t metric;
    if (left < 4 || !rd_u8_at(&r, 0, &plen) || !rd_u8_at(&r, 1, &options) || !rd_be16_at(&r, 2, &metric))
        return -1;
    if (plen > 128) {
        out(" bogus prefixlen /%d", plen);
        return -1;
    }
    uint32_t wlen = (plen + 31) / 32 * 4;
    uint8_t address[16];
    memset(address, 0, sizeof address);
    if (left - 4 < wlen || !rd_copy_at(&r, 4, address, wlen))
        return -1;
    out("\n\t\t%s/%d", getname6(ctx, address), plen);
    if (options != 0)
        out(", Options [%s]", bits_to_names(ospf6_prefix_option_names, "none", options));
    out(", metric %u", metric);
    return (int)(4 + wlen);
}

int ospf6_print_lsa(print_context *ctx, const uint8_t *lsa, const uint8_t *end)
{
    printer_out out{ctx, "ospf6_print_lsa"};
    if (ospf6_print_lshdr(ctx, lsa, end) != 0)
        return 1;
    packet_reader hr = reader_of(ctx, lsa, LSA_HEADER);
    uint16_t type = 0, length = 0;
    rd_be16_at(&hr, 2, &type);
    rd_be16_at(&hr, 18, &length);
    if (length < LSA_HEADER || length > bytes_before(lsa, end))
        return 1;
    uint32_t left = length - LSA_HEADER;
    const uint8_t *body = lsa + LSA_HEADER;
    // The body bytes still to take, all of them captured.
    packet_reader r = reader_of(ctx, body, left);
    const uint8_t *at = body;
    auto take = [&](uint32_t n) {
        if (left < n || !ctx_readable(ctx, at, n))
            return false;
        at += n;
        left -= n;
        return true;
    };
    auto prefix = [&]() {
        int used = ospf6_print_lsaprefix(ctx, at, left);
        if (used < 0)
            return false;
        at += used;
        left -= (uint32_t)used;
        return true;
    };
    auto be32 = [&](const uint8_t *p) {
        packet_reader w = reader_of(ctx, p, 4);
        uint32_t v = 0;
        rd_be32_at(&w, 0, &v);
        return v;
    };

    switch (type) {
    case 0x2001: {
        const uint8_t *word = at;
        if (!take(4))
            return 1;
        uint32_t options = be32(word);
        out("\n\t      Options [%s]", bits_to_names(ospf6_option_names, "none", options));
        out(", RLA-Flags [%s]", bits_to_names(ospf6_rla_flag_names, "none", options >> 24));
        while (left != 0) {
            const uint8_t *link = at;
            if (!take(16))
                return 1;
            packet_reader l = reader_of(ctx, link, 16);
            uint8_t link_type = 0;
            uint16_t metric = 0;
            rd_u8_at(&l, 0, &link_type);
            rd_be16_at(&l, 2, &metric);
            const char *format;
            switch (link_type) {
            case 1:
                format = "\n\t      Neighbor Router-ID %s\n\t      Neighbor Interface-ID %s, Interface %s";
                break;
            case 2:
                format = "\n\t      Neighbor Network-ID %s\n\t      Neighbor Interface-ID %s, Interface %s";
                break;
            case 4:
                format = "\n\t      Virtual Link: Neighbor Router-ID %s\n\t      Neighbor Interface-ID %s, "
                         "Interface %s";
                break;
            default:
                out("\n\t      Unknown Router Links Type 0x%02x", link_type);
                return 0;
            }
            out(format, getname(ctx, link + 12), getname(ctx, link + 8), getname(ctx, link + 4));
            out(", metric %d", metric);
        }
        break;
    }
    case 0x2002: {
        const uint8_t *word = at;
        if (!take(4))
            return 1;
        out("\n\t      Options [%s]", bits_to_names(ospf6_option_names, "none", be32(word)));
        out("\n\t      Connected Routers:");
        while (left != 0) {
            const uint8_t *router = at;
            if (!take(4))
                return 1;
            out("\n\t\t%s", getname(ctx, router));
        }
        break;
    }
    case 0x2003: {
        const uint8_t *word = at;
        if (!take(4))
            return 1;
        out(", metric %u", be32(word) & 0xffffff);
        while (left != 0)
            if (!prefix())
                return 1;
        break;
    }
    case 0x4005: {
        const uint8_t *word = at;
        if (!take(4))
            return 1;
        uint32_t w = be32(word);
        out("\n\t     Flags [%s]", bits_to_names(ospf6_asla_flag_names, "none", w));
        out(" metric %u", w & 0xffffff);
        packet_reader pr = reader_of(ctx, at, left);
        uint16_t ref_type = 0;
        rd_be16_at(&pr, 2, &ref_type);
        if (!prefix())
            return 1;
        if (w & 0x02000000) {
            const uint8_t *forward = at;
            if (!take(16))
                return 1;
            out(" forward %s", getname6(ctx, forward));
        }
        if (w & 0x01000000) {
            const uint8_t *tag = at;
            if (!take(4))
                return 1;
            out(" tag %s", getname(ctx, tag));
        }
        if (ref_type != 0) {
            if (left < 4 || !ctx_readable(ctx, at, 4))
                return 1;
            out(" RefLSID: %s", getname(ctx, at));
        }
        break;
    }
    case 0x0008: {
        const uint8_t *word = at;
        if (!take(4))
            return 1;
        out("\n\t      Options [%s]", bits_to_names(ospf6_option_names, "none", be32(word)));
        const uint8_t *fixed = at;
        if (!take(20))
            return 1;
        uint8_t priority = 0;
        rd_u8_at(&r, 0, &priority);
        uint32_t count = be32(fixed + 16);
        out("\n\t      Priority %d, Link-local address %s, Prefixes %d:", priority, getname6(ctx, fixed),
            (int)count);
        for (uint32_t i = 0; i < count; i++)
            if (!prefix())
                return 1;
        break;
    }
    case 0x2009: {
        if (!take(4) || !ctx_readable(ctx, body, 12))
            return 1;
        uint16_t count = 0, ref_type = 0;
        rd_be16_at(&r, 0, &count);
        rd_be16_at(&r, 2, &ref_type);
        ospf6_print_ls_type(ctx, ref_type, body + 4);
        if (!take(2))
            return 1;
        out("\n\t      Prefixes %d:", count);
        if (!take(6))
            return 1;
        for (uint32_t i = 0; i < count; i++)
            if (!prefix())
                return 1;
        break;
    }
    case 0x000a:
        if (ospf_print_te_lsa(ctx, body, left) == -1)
            return 1;
        break;
    case 0x000b:
        if (ospf_print_grace_lsa(ctx, body, left) == -1)
            return 1;
        break;
    default:
        if (print_unknown_data(ctx, body, "\n\t      ", (int)left) == 0)
            return 1;
        break;
    }
    return 0;
}

int ospf6_decode_v3(print_context *ctx, const uint8_t *bp, const uint8_t *end)
{
    printer_out out{ctx, "ospf6_decode_v3"};
    // Every field lies inside the packet as well as the capture.
    snapend_limit limit(ctx, end);
    packet_reader r = reader_of(ctx, bp, bytes_before(bp, end));
    size_t decode_len = bytes_before(bp, end);
    uint8_t type = 0;
    if (!rd_u8_at(&r, 1, &type))
        return 1;
    switch (type) {
    case HELLO: {
        uint32_t options;
        uint16_t hello, dead;
        uint8_t priority;
        uint32_t dr, bdr;
        if (!rd_be32_at(&r, 20, &options))
            return 1;
        out("\n\tOptions [%s]", bits_to_names(ospf6_option_names, "none", options & 0xffffff));
        if (!rd_be16_at(&r, 24, &hello) || !rd_be16_at(&r, 26, &dead) || !rd_has_at(&r, 16, 4) ||
            !rd_u8_at(&r, 20, &priority))
            return 1;
        out("\n\t  Hello Timer %us, Dead Timer %us, Interface-ID %s, Priority %u", hello, dead,
            getname(ctx, bp + 16), priority);
        if (!rd_be32_at(&r, 28, &dr))
            return 1;
        if (dr != 0)
            out("\n\t  Designated Router %s", getname(ctx, bp + 28));
        if (!rd_be32_at(&r, 32, &bdr))
            return 1;
        if (bdr != 0)
            out(", Backup Designated Router %s", getname(ctx, bp + 32));
        if (ctx->verbose > 1) {
            out("\n\t  Neighbor List:");
            for (size_t at = 36; at < decode_len; at += 4) {
                if (!rd_has_at(&r, at, 4))
                    return 1;
                out("\n\t    %s", getname(ctx, bp + at));
            }
        }
        return 0;
    }
    case DD: {
        uint32_t options, seq;
        uint8_t flags;
        uint16_t mtu;
        if (!rd_be32_at(&r, 16, &options))
            return 1;
        out("\n\tOptions [%s]", bits_to_names(ospf6_option_names, "none", options & 0xffffff));
        if (!rd_u8_at(&r, 23, &flags))
            return 1;
        out(", DD Flags [%s]", bits_to_names(ospf6_dd_flag_names, "none", flags));
        if (!rd_be16_at(&r, 20, &mtu) || !rd_be32_at(&r, 24, &seq))
            return 1;
        out(", MTU %u, DD-Sequence 0x%08x", mtu, seq);
        if (ctx->verbose > 1)
            for (size_t at = 28; at < decode_len; at += LSA_HEADER)
                if (ospf6_print_lshdr(ctx, bp + at, end) != 0)
                    return 1;
        return 0;
    }
    case LS_REQUEST:
        if (ctx->verbose > 1)
            for (size_t at = HEADER; at < decode_len; at += 12) {
                uint16_t ls_type;
                if (!rd_has_at(&r, at, 12) || !rd_be16_at(&r, at + 2, &ls_type))
                    return 1;
                out("\n\t  Advertising Router %s", getname(ctx, bp + at + 8));
                ospf6_print_ls_type(ctx, ls_type, bp + at + 4);
            }
        return 0;
    case LS_UPDATE:
        if (ctx->verbose > 1) {
            uint32_t count;
            if (!rd_be32_at(&r, 16, &count))
                return 1;
            size_t at = 20;
            while (at < decode_len && count != 0) {
                uint16_t length;
                if (ospf6_print_lsa(ctx, bp + at, end) != 0 || !rd_be16_at(&r, at + 18, &length))
                    return 1;
                at += length;
                count--;
            }
        }
        return 0;
    case LS_ACK:
        if (ctx->verbose > 1)
            for (size_t at = HEADER; at < decode_len; at += LSA_HEADER)
                if (ospf6_print_lshdr(ctx, bp + at, end) != 0)
                    return 1;
        return 0;
    default:
        return 0;
    }
}

int ospf6_decode_at(print_context *ctx, const uint8_t *trailer, uint32_t length)
{
    printer_out out{ctx, "ospf6_decode_at"};
    if (length == 0)
        return 0;
    if (length < 16)
        return 1;
    packet_reader r = reader_of(ctx, trailer, length);
    uint16_t type, auth_len, said;
    uint32_t csn_high, csn_low;
    if (!rd_be16_at(&r, 0, &type))
        return 1;
    out("\n\tAuthentication Type %s", value_to_name(ospf6_auth_type_names, "unknown (0x%04x)", type));
    if (!rd_be16_at(&r, 2, &auth_len))
        return 1;
    out(", Length %u", auth_len);
    if (auth_len < 16 || auth_len > length)
        return 1;
    if (!rd_be16_at(&r, 6, &said))
        return 1;
    out(", SAID %u", said);
    if (!rd_be32_at(&r, 8, &csn_high) || !rd_be32_at(&r, 12, &csn_low))
        return 1;
    out(", CSN 0x%08x", csn_high);
    out(":%08x", csn_low);
    if (!rd_has_at(&r, 16, auth_len - 16u))
        return 1;
    if (ctx->verbose > 1)
        print_unknown_data(ctx, trailer + 16, "\n\tAuthentication Data ", auth_len - 16);
    return 0;
}

int ospf6_trailer_print(print_context *ctx, const uint8_t *bp, const uint8_t *trailer,
                        uint32_t trailer_length)
{
    printer_out out{ctx, "ospf6_print_lls"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t type = 0;
    if (!rd_u8_at(&r, 1, &type))
        return 1;
    uint32_t options = 0;
    if (type == HELLO || type == DD) {
        if (!rd_be32_at(&r, type == HELLO ? 20 : 16, &options))
            return 1;
    }
    uint32_t lls_bytes = 0;
    if ((type == HELLO || type == DD) && (options & OPTION_LLS) && trailer_length != 0) {
        packet_reader lls = reader_of(ctx, trailer, trailer_length);
        uint16_t checksum, data_words;
        if (trailer_length < 4 || !rd_be16_at(&lls, 0, &checksum) || !rd_be16_at(&lls, 2, &data_words))
            return 1;
        out("\n\tLLS Checksum 0x%04x", checksum);
        out(", Data Length %u", data_words);
        // The length counts 32-bit words, the 4-byte head included.
        lls_bytes = (uint32_t)data_words * 4;
        if (lls_bytes < 4 || lls_bytes > trailer_length || !rd_has(&lls, lls_bytes))
            return 1;
    }
    return ospf6_decode_at(ctx, trailer + lls_bytes, trailer_length - lls_bytes);
}

void ospf6_print(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "ospf6_print"};
    packet_reader r = reader_of(ctx, bp, length);
    uint8_t version, type;
    if (!rd_u8_at(&r, 0, &version) || !rd_u8_at(&r, 1, &type)) {
        out("%s", OSPF6_TRUNC);
        return;
    }
    const char *type_name = value_to_name(ospf6_packet_type_names, "unknown packet type (%u)", type);
    out("OSPFv%u, %s, length %d", version, type_name, (int)length);
    if (type_name[0] == 'u' || ctx->verbose == 0)
        return;
    uint16_t packet_length;
    if (!rd_be16_at(&r, 2, &packet_length)) {
        out("%s", OSPF6_TRUNC);
        return;
    }
    if (packet_length > length) {
        out(" [len %d]", packet_length);
        return;
    }
    uint32_t area;
    uint8_t instance;
    if (!rd_has_at(&r, 4, 4)) {
        out("%s", OSPF6_TRUNC);
        return;
    }
    out("\n\tRouter-ID %s", getname(ctx, bp + 4));
    if (!rd_be32_at(&r, 8, &area)) {
        out("%s", OSPF6_TRUNC);
        return;
    }
    if (area != 0)
        out(", Area %s", getname(ctx, bp + 8));
    else
        out(", Backbone Area");
    if (!rd_u8_at(&r, 14, &instance)) {
        out("%s", OSPF6_TRUNC);
        return;
    }
    if (instance != 0)
        out(", Instance %u", instance);
    if (version != 3)
        return;
    // A packet length inside the common header leaves no body, and nothing
    // after the packet can be placed.
    if (packet_length < HEADER)
        return;
    const uint8_t *end = bp + packet_length;
    if (ospf6_decode_v3(ctx, bp, end) != 0 ||
        ospf6_trailer_print(ctx, bp, end, length - packet_length) != 0)
        out("%s", OSPF6_TRUNC);
}
