// OSPF version 2 packets: the 24-byte common header, the five bodies and
// the link-local signalling block after the packet. With cryptographic
// authentication the digest sits at the packet length and the LLS block
// follows it, up to the end of the IP payload.
#include "printers/routing/ospf.h"
#include "printers/routing/ospf-lsa.h"
#include "printers/routing/ospf6.h"

#include "engine/addrtoname.h"
#include "engine/reader.h"
#include "engine/snapend-limit.h"

namespace {

const char OSPF_TRUNC[] = " [|ospf2]";
const uint32_t HEADER = 24;

enum { HELLO = 1, DD = 2, LS_REQUEST = 3, LS_UPDATE = 4, LS_ACK = 5 };
enum { AUTH_NONE = 0, AUTH_SIMPLE = 1, AUTH_CRYPTO = 2 };
const uint8_t OPTION_LLS = 0x10;

} // namespace

const value_name ospf_packet_type_names[] = {
    {HELLO, "Hello"}, {DD, "Database Description"}, {LS_REQUEST, "LS-Request"},
    {LS_UPDATE, "LS-Update"}, {LS_ACK, "LS-Ack"}, {0, nullptr},
};

const value_name ospf_auth_type_names[] = {
    {AUTH_NONE, "none"}, {AUTH_SIMPLE, "simple"}, {AUTH_CRYPTO, "MD5"}, {0, nullptr},
};

const value_name ospf_option_names[] = {
    {0x01, "MultiTopology"}, {0x02, "External"}, {0x04, "Multicast"}, {0x08, "NSSA"},
    {0x10, "LLS"}, {0x20, "Demand Circuit"}, {0x40, "Opaque"}, {0x80, "Up/Down"},
    {0, nullptr},
};

const value_name ospf_dd_flag_names[] = {
    {0x04, "Init"}, {0x02, "More"}, {0x01, "Master"}, {0x08, "OOBResync"}, {0, nullptr},
};

const value_name ospf_lsa_type_names[] = {
    {1, "Router"}, {2, "Network"}, {3, "Summary"}, {4, "ASBR Summary"}, {5, "External"},
    {6, "Multicast Group"}, {7, "NSSA"}, {9, "Link Local Opaque"}, {10, "Area Local Opaque"},
    {11, "Domain Wide Opaque"}, {0, nullptr},
};

const value_name ospf_opaque_type_names[] = {
    {1, "Traffic Engineering"}, {3, "Graceful restart"}, {4, "Router Information"}, {0, nullptr},
};

const value_name ospf_lls_tlv_names[] = {
    {1, "Extended Options"}, {2, "MD5 Authentication"}, {0, nullptr},
};

const value_name ospf_lls_eo_option_names[] = {
    {0x01, "LSDB resync"}, {0x02, "Restart"}, {0, nullptr},
};

int ospf_decode_v2(print_context *ctx, const uint8_t *bp, const uint8_t *end)
{
    printer_out out{ctx, "ospf_decode_v2"};
    // Every field lies inside the packet as well as the capture.
    packet_reader r = reader_of(ctx, bp, bytes_before(bp, end));
    uint8_t type = 0;
    if (!rd_u8_at(&r, 1, &type))
        return 1;
    size_t decode_len = bytes_before(bp, end);
    switch (type) {
    case HELLO: {
        uint8_t options, priority;
        uint16_t hello;
        uint32_t dead, mask_word, dr, bdr;
        const uint8_t *mask, *dr_p, *bdr_p;
        if (!rd_u8_at(&r, 30, &options))
            return 1;
        out("\n\tOptions [%s]", bits_to_names(ospf_option_names, "none", options));
        if (!rd_be16_at(&r, 28, &hello) || !rd_be32_at(&r, 32, &dead) ||
            !rd_be32_at(&r, 24, &mask_word) || !rd_bytes_at(&r, 24, 4, &mask) ||
            !rd_u8_at(&r, 31, &priority))
            return 1;
        out("\n\t  Hello Timer %us, Dead Timer %us, Mask %s, Priority %u", hello, dead,
            getname(ctx, mask), priority);
        if (!rd_be32_at(&r, 36, &dr) || !rd_bytes_at(&r, 36, 4, &dr_p))
            return 1;
        if (dr != 0)
            out("\n\t  Designated Router %s", getname(ctx, dr_p));
        if (!rd_be32_at(&r, 40, &bdr) || !rd_bytes_at(&r, 40, 4, &bdr_p))
            return 1;
        if (bdr != 0)
            out(", Backup Designated Router %s", getname(ctx, bdr_p));
        if (decode_len > 44) {
            out("\n\t  Neighbor List:");
            for (size_t at = 44; at < decode_len; at += 4) {
                const uint8_t *n;
                if (!rd_bytes_at(&r, at, 4, &n))
                    return 1;
                out("\n\t    %s", getname(ctx, n));
            }
        }
        return 0;
    }
    case DD: {
        uint8_t options, flags;
        uint16_t mtu;
        uint32_t seq;
        if (!rd_u8_at(&r, 26, &options))
            return 1;
        out("\n\tOptions [%s]", bits_to_names(ospf_option_names, "none", options));
        if (!rd_u8_at(&r, 27, &flags))
            return 1;
        out(", DD Flags [%s]", bits_to_names(ospf_dd_flag_names, "none", flags));
        if (!rd_be16_at(&r, 24, &mtu))
            return 1;
        if (mtu != 0)
            out(", MTU: %u", mtu);
        if (!rd_be32_at(&r, 28, &seq))
            return 1;
        out(", Sequence: 0x%08x", seq);
        snapend_limit limit(ctx, end);
        for (size_t at = 32; at < decode_len; at += 20)
            if (ospf_print_lshdr(ctx, bp + at) == -1)
                break;
        return 0;
    }
    case LS_REQUEST:
        for (size_t at = HEADER; at < decode_len; at += 12) {
            uint32_t ls_type;
            uint8_t opaque_type;
            uint32_t opaque_id;
            const uint8_t *id, *adv;
            if (!rd_be32_at(&r, at, &ls_type) || !rd_bytes_at(&r, at + 4, 4, &id) ||
                !rd_bytes_at(&r, at + 8, 4, &adv) || !rd_u8_at(&r, at + 4, &opaque_type) ||
                !rd_be24_at(&r, at + 5, &opaque_id))
                return 1;
            out("\n\t  Advertising Router: %s, %s LSA (%u)", getname(ctx, adv),
                value_to_name(ospf_lsa_type_names, "unknown", ls_type), ls_type);
            if (ls_type >= 9 && ls_type <= 11)
                out(", Opaque-Type: %s LSA (%u), Opaque-ID: %u",
                    value_to_name(ospf_opaque_type_names, "unknown", opaque_type), opaque_type,
                    opaque_id);
            else
                out(", LSA-ID: %s", getname(ctx, id));
        }
        return 0;
    case LS_UPDATE: {
        uint32_t count;
        if (!rd_be32_at(&r, 24, &count))
            return 1;
        out(", %d LSA%s", (int)count, count == 1 ? "" : "s");
        snapend_limit limit(ctx, end);
        const uint8_t *lsa = bp + 28;
        for (uint32_t i = 1; i <= count && i != 0; i++) {
            out("\n\t  LSA #%u", i);
            lsa = ospf_print_lsa(ctx, lsa);
            if (lsa == nullptr)
                return 1;
        }
        return 0;
    }
    case LS_ACK: {
        snapend_limit limit(ctx, end);
        for (size_t at = HEADER; at < decode_len; at += 20)
            if (ospf_print_lshdr(ctx, bp + at) == -1)
                break;
        return 0;
    }
    default:
        return 0;
    }
}

int ospf_decode_lls(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "ospf_decode_lls"};
    packet_reader r = reader_of(ctx, bp, length);
    uint8_t type = 0, options = 0;
    if (!rd_u8_at(&r, 1, &type))
        return 1;
    if (type == HELLO) {
        if (!rd_u8_at(&r, 30, &options))
            return 1;
    } else if (type == DD) {
        if (!rd_u8_at(&r, 26, &options))
            return 1;
    }
    if ((type != HELLO && type != DD) || (options & OPTION_LLS) == 0)
        return 0;
    uint16_t packet_length = 0, auth_type = 0;
    if (!rd_be16_at(&r, 2, &packet_length) || !rd_be16_at(&r, 14, &auth_type))
        return 1;
    size_t start = packet_length;
    if (auth_type == AUTH_CRYPTO) {
        uint8_t digest_len = 0;
        if (!rd_u8_at(&r, 19, &digest_len))
            return 1;
        start += digest_len;
    }
    if (start >= length) {
        out("\n\t[LLS truncated]");
        return 1;
    }
    packet_reader lls = rd_sub(&r, start, length - start);
    uint16_t checksum, lls_length;
    if (!rd_be16(&lls, &checksum))
        return 1;
    out("\n\t  LLS: checksum: 0x%04x", checksum);
    if (!rd_be16(&lls, &lls_length))
        return 1;
    out(", length: %u", lls_length);
    if (!rd_has(&lls, 1))
        return 1;
    const uint8_t *stop = bp + length;
    while (bytes_before(lls.cur, stop) != 0) {
        uint16_t tlv_type, tlv_len;
        if (!rd_be16(&lls, &tlv_type))
            return 1;
        out("\n\t    %s (%u)", value_to_name(ospf_lls_tlv_names, "Unknown TLV", tlv_type), tlv_type);
        if (!rd_be16(&lls, &tlv_len))
            return 1;
        out(", length: %u", tlv_len);
        if (tlv_type == 1) {
            if (tlv_len != 4) {
                out(" [should be 4]");
                tlv_len = 4;
            }
            uint32_t value;
            if (!rd_be32_at(&lls, 0, &value))
                return 1;
            out("\n\t      Options: 0x%08x [%s]", value,
                bits_to_names(ospf_lls_eo_option_names, "?", value));
        } else if (tlv_type == 2) {
            if (tlv_len != 20) {
                out(" [should be 20]");
                tlv_len = 20;
            }
            uint32_t seq;
            if (!rd_be32_at(&lls, 0, &seq))
                return 1;
            out("\n\t      Sequence number: 0x%08x", seq);
        }
        if (!rd_skip(&lls, tlv_len))
            return 1;
    }
    return 0;
}

void ospf_print(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "ospf_print"};
    packet_reader r = reader_of(ctx, bp, length);
    uint16_t auth_type;
    if (!rd_be16_at(&r, 14, &auth_type)) {
        out("%s", OSPF_TRUNC);
        return;
    }
    // The summary counts the packet without the digest that follows it.
    const uint32_t payload_length = length;
    if (auth_type == AUTH_CRYPTO)
        length = length >= 16 ? length - 16 : 0;
    uint8_t version, type;
    if (!rd_u8_at(&r, 0, &version) || !rd_u8_at(&r, 1, &type)) {
        out("%s", OSPF_TRUNC);
        return;
    }
    const char *type_name = value_to_name(ospf_packet_type_names, "unknown LS-type %u", type);
    out("OSPFv%u, %s, length %u", version, type_name, length);
    if (type_name[0] == 'u' || ctx->verbose == 0)
        return;

    uint16_t packet_length;
    if (!rd_be16_at(&r, 2, &packet_length)) {
        out("%s", OSPF_TRUNC);
        return;
    }
    if (packet_length != length)
        out(" [len %d]", packet_length);
    const uint8_t *end = bp + (packet_length < length ? packet_length : length);

    const uint8_t *router_id, *area_id;
    uint32_t area;
    if (!rd_bytes_at(&r, 4, 4, &router_id)) {
        out("%s", OSPF_TRUNC);
        return;
    }
    out("\n\tRouter-ID %s", getname(ctx, router_id));
    if (!rd_bytes_at(&r, 8, 4, &area_id) || !rd_be32_at(&r, 8, &area)) {
        out("%s", OSPF_TRUNC);
        return;
    }
    if (area != 0)
        out(", Area %s", getname(ctx, area_id));
    else
        out(", Backbone Area");

    const uint8_t *auth_data;
    if (!rd_bytes_at(&r, 16, 8, &auth_data)) {
        out("%s", OSPF_TRUNC);
        return;
    }
    out(", Authentication Type: %s (%u)", value_to_name(ospf_auth_type_names, "unknown", auth_type),
        auth_type);
    switch (auth_type) {
    case AUTH_NONE:
        break;
    case AUTH_SIMPLE:
        out("\n\tSimple text password: ");
        safeputchar_n(ctx, auth_data, 8);
        break;
    case AUTH_CRYPTO: {
        uint8_t key_id = 0, auth_len = 0;
        uint32_t seq = 0;
        rd_u8_at(&r, 18, &key_id);
        rd_u8_at(&r, 19, &auth_len);
        rd_be32_at(&r, 20, &seq);
        out("\n\tKey-ID: %u, Auth-Length: %u, Crypto Sequence Number: 0x%08x", key_id, auth_len, seq);
        break;
    }
    default:
        return;
    }

    if (version != 2) {
        out(" ospf [version %d]", version);
        return;
    }
    // A packet length inside the common header leaves no body, and nothing
    // after the packet can be placed.
    if (packet_length < HEADER)
        return;
    if (ospf_decode_v2(ctx, bp, end) != 0) {
        out("%s", OSPF_TRUNC);
        return;
    }
    if (packet_length < length && ospf_decode_lls(ctx, bp, payload_length) != 0)
        out("%s", OSPF_TRUNC);
}

void ospf_protocol_print(print_context *ctx, const ip_payload *p)
{
    if (p->ip_version == 6)
        ospf6_print(ctx, p->bytes, p->length);
    else
        ospf_print(ctx, p->bytes, p->length);
}
