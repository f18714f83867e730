// DCCP packets: address line with numeric ports, checksum, packet type
// and its fields, acknowledgement number, and at -vv the sequence number
// and the options.
#include "printers/core/dccp.h"

#include "engine/addrtoname.h"
#include "engine/checksum.h"
#include "engine/names.h"
#include "engine/reader.h"
#include "printers/core/ip.h"
#include "printers/core/ip6.h"

namespace {

const char TRUNC[] = "[|dccp]";
const uint8_t IPPROTO_DCCP = 33;

const value_name dccp_packet_type_names[] = {
    {0, "DCCP-Request"}, {1, "DCCP-Response"}, {2, "DCCP-Data"},  {3, "DCCP-Ack"},
    {4, "DCCP-DataAck"}, {5, "DCCP-CloseReq"}, {6, "DCCP-Close"}, {7, "DCCP-Reset"},
    {8, "DCCP-Sync"},    {9, "DCCP-SyncAck"},  {0, nullptr},
};

const char *const dccp_reset_code_names[] = {
    "unspecified",  "closed",         "aborted",          "no_connection",
    "packet_error", "option_error",   "mandatory_error",  "connection_refused",
    "bad_service_code", "too_busy",   "bad_init_cookie",  "aggression_penalty",
};

const value_name dccp_option_names[] = {
    {0, "nop"},           {1, "mandatory"},      {2, "slowreceiver"},   {32, "change_l"},
    {33, "confirm_l"},    {34, "change_r"},      {35, "confirm_r"},     {36, "initcookie"},
    {37, "ndp_count"},    {38, "ack_vector0"},   {39, "ack_vector1"},   {40, "data_dropped"},
    {41, "timestamp"},    {42, "timestamp_echo"}, {43, "elapsed_time"}, {44, "data_checksum"},
    {0, nullptr},
};

const char *const dccp_feature_names[] = {
    "reserved",       "ccid",           "allow_short_seqno",
    "sequence_window", "ecn_incapable", "ack_ratio",
    "send_ack_vector", "send_ndp_count", "minimum checksum coverage",
    "check data checksum",
};

enum {
    DCCP_PKT_REQUEST = 0,
    DCCP_PKT_RESPONSE = 1,
    DCCP_PKT_DATA = 2,
    DCCP_PKT_ACK = 3,
    DCCP_PKT_DATAACK = 4,
    DCCP_PKT_CLOSEREQ = 5,
    DCCP_PKT_CLOSE = 6,
    DCCP_PKT_RESET = 7,
    DCCP_PKT_SYNC = 8,
    DCCP_PKT_SYNCACK = 9,
};

struct dccp_header {
    uint16_t sport, dport;
    uint8_t doff;     // header length in 32-bit words
    uint8_t ccval, cscov;
    uint16_t checksum;
    uint8_t type;
    bool x;           // extended (48-bit) sequence numbers
};

uint32_t basic_hdr_len(const dccp_header &h) { return h.x ? 16 : 12; }

// The acknowledgement subheader: 8 bytes with X set, 4 without.
uint32_t ack_hdr_len(const dccp_header &h) { return h.x ? 8 : 4; }

uint64_t dccp_seqno(const packet_reader *r, const dccp_header &h)
{
    uint64_t v = 0;
    if (h.x)
        rd_be48_at(r, 10, &v);
    else {
        uint32_t s = 0;
        rd_be24_at(r, 9, &s);
        v = s;
    }
    return v;
}

void dccp_print_ack_no(print_context *ctx, const packet_reader *r, const dccp_header &h)
{
    printer_out out{ctx, "dccp_print_ack_no"};
    uint32_t at = basic_hdr_len(h);
    if (h.x) {
        uint64_t ack;
        if (!rd_has_at(r, at, 8) || !rd_be48_at(r, at + 2, &ack))
            return;
        out("(ack=%llu) ", (unsigned long long)ack);
    } else {
        uint32_t ack;
        if (!rd_be24_at(r, at + 1, &ack))
            return;
        out("(ack=%llu) ", (unsigned long long)ack);
    }
}

// One option at the reader's position with `left` header bytes from there;
// its length, or 0 to end the option list.
uint32_t dccp_print_option(print_context *ctx, const packet_reader *o, uint32_t left)
{
    printer_out out{ctx, "dccp_print_option"};
    uint8_t type;
    if (!rd_u8_at(o, 0, &type)) {
        out("%s", TRUNC);
        return 0;
    }
    uint32_t optlen = 1;
    if (type >= 32) {
        uint8_t l;
        if (!rd_u8_at(o, 1, &l)) {
            out("%s", TRUNC);
            return 0;
        }
        optlen = l;
        if (optlen < 2) {
            if (type >= 128)
                out("CCID option %u optlen too short", type);
            else
                out("%s optlen too short", value_to_name(dccp_option_names, "Option %u", type));
            return 0;
        }
    }
    if (optlen > left) {
        if (type >= 128)
            out("CCID option %u optlen goes past header length", type);
        else
            out("%s optlen goes past header length", value_to_name(dccp_option_names, "Option %u", type));
        return 0;
    }
    if (!rd_has(o, optlen)) {
        out("%s", TRUNC);
        return 0;
    }
    uint8_t b;
    uint16_t w;
    uint32_t d;
    if (type >= 128) {
        out("CCID option %d", type);
        if (optlen == 4 && rd_be16_at(o, 2, &w))
            out(" %u", w);
        else if (optlen == 6 && rd_be32_at(o, 2, &d))
            out(" %u", d);
        return optlen;
    }
    out("%s", value_to_name(dccp_option_names, "Option %u", type));
    switch (type) {
    case 32:
    case 33:
    case 34:
    case 35:
        if (optlen < 3) {
            out(" optlen too short");
            break;
        }
        if (rd_u8_at(o, 2, &b) && b < 10)
            out(" %s", dccp_feature_names[b]);
        for (uint32_t i = 3; i < optlen; i++)
            if (rd_u8_at(o, i, &b))
                out(" %d", b);
        break;
    case 36:
    case 38:
    case 39:
    case 40:
        if (optlen > 2) {
            out(" 0x");
            for (uint32_t i = 2; i < optlen; i++)
                if (rd_u8_at(o, i, &b))
                    out("%02x", b);
        }
        break;
    case 37:
        for (uint32_t i = 2; i < optlen; i++)
            if (rd_u8_at(o, i, &b))
                out(" %d", b);
        break;
    case 41:
    case 42:
        // Other lengths print the name alone.
        if (optlen == 6 && rd_be32_at(o, 2, &d))
            out(" %u", d);
        break;
    case 43:
        if (optlen == 6 && rd_be32_at(o, 2, &d))
            out(" %u", d);
        else if (optlen == 4 && rd_be16_at(o, 2, &w))
            out(" %u", w);
        else
            out(" optlen != 4 or 6");
        break;
    case 44:
        if (optlen > 2) {
            out(" ");
            for (uint32_t i = 2; i < optlen; i++)
                if (rd_u8_at(o, i, &b))
                    out("%02x", b);
        }
        break;
    default:
        break;
    }
    return optlen;
}

} // namespace

uint32_t dccp_csum_coverage(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t doff = 0, cc = 0;
    rd_u8_at(&r, 4, &doff);
    rd_u8_at(&r, 5, &cc);
    uint32_t cscov = cc & 0x0f;
    if (cscov == 0)
        return length;
    uint32_t cov = (doff + cscov - 1) * 4;
    return cov > length ? length : cov;
}

const char *dccp_reset_code(uint8_t code)
{
    if (code >= sizeof dccp_reset_code_names / sizeof dccp_reset_code_names[0])
        return "invalid";
    return dccp_reset_code_names[code];
}

void dccp_print(print_context *ctx, const uint8_t *bytes, const uint8_t *ip_header,
                uint32_t length, int fragmented)
{
    printer_out out{ctx, "dccp_print"};
    packet_reader ip = reader_of_captured(ctx, ip_header);
    uint8_t vhl = 0;
    rd_u8_at(&ip, 0, &vhl);
    bool v6 = (vhl >> 4) == 6;

    packet_reader r = reader_of_captured(ctx, bytes);
    dccp_header h;
    uint8_t b5, b8;
    if (!rd_has(&r, 12) || !rd_be16_at(&r, 0, &h.sport) || !rd_be16_at(&r, 2, &h.dport) ||
        !rd_u8_at(&r, 4, &h.doff) || !rd_u8_at(&r, 5, &b5) || !rd_be16_at(&r, 6, &h.checksum) ||
        !rd_u8_at(&r, 8, &b8)) {
        out("[Invalid packet|dccp]");
        return;
    }
    h.ccval = b5 >> 4;
    h.cscov = b5 & 0x0f;
    h.type = (b8 >> 1) & 0x0f;
    h.x = (b8 & 1) != 0;
    uint32_t basic = basic_hdr_len(h);
    if (length < 12) {
        out("truncated-dccp - %u bytes missing!", 12 - length);
        return;
    }
    if (length < basic) {
        out("truncated-dccp - %u bytes missing!", basic - length);
        return;
    }
    if (!rd_has(&r, basic)) {
        out("%s", TRUNC);
        return;
    }

    const uint8_t *src, *dst;
    bool have = v6 ? rd_bytes_at(&ip, 8, 16, &src) && rd_bytes_at(&ip, 24, 16, &dst)
                   : rd_bytes_at(&ip, 12, 4, &src) && rd_bytes_at(&ip, 16, 4, &dst);
    if (!have) {
        out("%s", TRUNC);
        return;
    }
    if (v6)
        out("%s.%d > %s.%d: ", getname6(ctx, src), h.sport, getname6(ctx, dst), h.dport);
    else
        out("%s.%d > %s.%d: ", getname(ctx, src), h.sport, getname(ctx, dst), h.dport);
    out("DCCP");

    uint32_t hlen = h.doff * 4u;
    if (ctx->quiet) {
        out(" %d", (int)(length - hlen));
        if (hlen > length)
            out(" [bad hdr length %u - too long, > %u]", hlen, length);
        return;
    }

    if (ctx->verbose) {
        out(" (CCVal %d, CsCov %d, ", h.ccval, h.cscov);
        // Like TCP and UDP: not under -K, and only over a whole datagram.
        if (!ctx->no_checksum_verify && !fragmented && rd_has(&r, length)) {
            uint32_t cov = dccp_csum_coverage(ctx, bytes, length);
            uint16_t sum = v6 ? ipv6_pseudo_header_checksum(ctx, ip_header, bytes, length, cov,
                                                            IPPROTO_DCCP)
                              : ipv4_pseudo_header_checksum(ctx, ip_header, bytes, length, cov,
                                                            IPPROTO_DCCP);
            out("cksum 0x%04x ", h.checksum);
            if (sum == 0)
                out("(correct)");
            else
                out("(incorrect -> 0x%04x)", checksum_should_be(h.checksum, sum));
        }
        out(")");
    }
    out(" ");

    const char *name = value_to_name(dccp_packet_type_names, "unknown-type-%u", h.type);
    uint32_t ack = ack_hdr_len(h);
    uint32_t extra;
    switch (h.type) {
    case DCCP_PKT_REQUEST:
        extra = 4;
        break;
    case DCCP_PKT_RESPONSE:
    case DCCP_PKT_RESET:
        extra = ack + 4;
        break;
    case DCCP_PKT_DATA:
        extra = 0;
        break;
    case DCCP_PKT_ACK:
    case DCCP_PKT_DATAACK:
    case DCCP_PKT_CLOSEREQ:
    case DCCP_PKT_CLOSE:
    case DCCP_PKT_SYNC:
    case DCCP_PKT_SYNCACK:
        extra = ack;
        break;
    default:
        extra = 0;
        break;
    }
    uint32_t need = basic + extra;
    if (length < need) {
        out("truncated-%s - %u bytes missing!", name, need - length);
        return;
    }
    switch (h.type) {
    case DCCP_PKT_REQUEST:
    case DCCP_PKT_RESPONSE: {
        uint32_t service;
        if (!rd_has(&r, need) || !rd_be32_at(&r, need - 4, &service)) {
            out("%s", TRUNC);
            return;
        }
        out("%s (service=%d) ", name, (int)service);
        break;
    }
    case DCCP_PKT_RESET: {
        uint8_t code;
        if (!rd_has(&r, need) || !rd_u8_at(&r, basic + ack, &code)) {
            out("%s", TRUNC);
            return;
        }
        out("%s (code=%s) ", name, dccp_reset_code(code));
        break;
    }
    default:
        out("%s ", name);
        break;
    }

    if (h.type != DCCP_PKT_REQUEST && h.type != DCCP_PKT_DATA)
        dccp_print_ack_no(ctx, &r, h);

    if (ctx->verbose < 2)
        return;
    out("seq %llu", (unsigned long long)dccp_seqno(&r, h));

    if (hlen > need) {
        out(" <");
        uint32_t left = hlen - need;
        // The options from `need` on, as far as they are captured (none
        // when the capture ends before them).
        packet_reader o = rd_sub(&r, need, left);
        for (;;) {
            uint32_t n = dccp_print_option(ctx, &o, left);
            if (n == 0 || n >= left)
                break;
            left -= n;
            rd_skip(&o, n);
            out(", ");
        }
        out(">");
    }
}

void dccp_protocol_print(print_context *ctx, const ip_payload *p)
{
    dccp_print(ctx, p->bytes, p->ip_header, p->length, p->fragmented != 0);
}
