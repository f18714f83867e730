// VRRP versions 2 and 3, CARP and HSRP version 0.
#include "printers/routing/vrrp.h"

#include "engine/addrtoname.h"
#include "engine/checksum.h"
#include "engine/reader.h"
#include "engine/timestamp.h"
#include "printers/core/ip.h"

namespace {

const uint8_t IPPROTO_VRRP_NUMBER = 112;
const uint8_t VRRP_ADVERTISEMENT = 1;
const uint8_t VRRP_AUTH_SIMPLE = 1;

// Whether a message checksum is to be verified: not with -K, and not for
// a fragment, which holds only part of what was summed.
bool verify_checksums(const print_context *ctx, bool fragmented) { return !ctx->no_checksum_verify && !fragmented; }

} // namespace

const value_name vrrp_type_names[] = {{1, "Advertisement"}, {0, nullptr}};
const value_name vrrp_auth_type_names[] = {{0, "none"}, {1, "simple"}, {2, "ah"}, {0, nullptr}};
const char *const hsrp_opcode_names[3] = {"hello", "coup", "resign"};
const value_name hsrp_state_names[] = {
    {0, "initial"}, {1, "learn"}, {2, "listen"}, {4, "speak"}, {8, "standby"}, {16, "active"}, {0, nullptr},
};

void vrrp_print(print_context *ctx, const uint8_t *bp, uint32_t length, const uint8_t *ip_header, uint8_t ttl,
                bool fragmented)
{
    printer_out out{ctx, "vrrp_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t b0;
    if (!rd_u8_at(&r, 0, &b0)) {
        out("[|vrrp]");
        return;
    }
    unsigned version = b0 >> 4, type = b0 & 0x0f;
    out("VRRPv%u, %s", version, value_to_name(vrrp_type_names, "unknown type (%u)", type));
    if (ttl != 255)
        out(", (ttl %u)", ttl);
    if ((version != 2 && version != 3) || type != VRRP_ADVERTISEMENT)
        return;
    uint8_t vrid, prio, naddrs, b4, b5;
    uint16_t sum_field;
    if (!rd_u8_at(&r, 1, &vrid) || !rd_u8_at(&r, 2, &prio)) {
        out("[|vrrp]");
        return;
    }
    out(", vrid %u, prio %u", vrid, prio);
    if (!rd_u8_at(&r, 4, &b4) || !rd_u8_at(&r, 5, &b5)) {
        out("[|vrrp]");
        return;
    }
    if (version == 2)
        out(", authtype %s, intvl %us, length %u", value_to_name(vrrp_auth_type_names, nullptr, b4), b5, length);
    else
        out(", intvl %ucs, length %u", (unsigned)(b4 & 0x0f) << 8 | b5, length);
    if (!ctx->verbose)
        return;
    if (verify_checksums(ctx, fragmented) && rd_has(&r, length) && rd_be16_at(&r, 6, &sum_field)) {
        uint16_t sum;
        if (version == 2) {
            checksum_span span = {bp, length};
            sum = internet_checksum(&span, 1);
        } else {
            sum = ipv4_pseudo_header_checksum(ctx, ip_header, bp, length, length, IPPROTO_VRRP_NUMBER);
        }
        if (sum != 0)
            out(", (bad vrrp cksum %x)", sum_field);
    }
    if (!rd_u8_at(&r, 3, &naddrs)) {
        out("[|vrrp]");
        return;
    }
    out(", addrs");
    if (naddrs > 1)
        out("(%d)", naddrs);
    out(":");
    char sep = ' ';
    for (size_t i = 0; i < naddrs; i++, sep = ',') {
        const uint8_t *a;
        if (!rd_bytes_at(&r, 8 + 4 * i, 4, &a)) {
            out("[|vrrp]");
            return;
        }
        out("%c%s", sep, getname(ctx, a));
    }
    if (version == 2 && b4 == VRRP_AUTH_SIMPLE) {
        size_t at = 8 + 4 * (size_t)naddrs;
        const uint8_t *text;
        if (!rd_bytes_at(&r, at, 8, &text)) {
            out("[|vrrp]");
            return;
        }
        out(" auth \"");
        int cut = fn_printn(ctx, text, 8, ctx->snapend);
        out("\"");
        if (cut)
            out("[|vrrp]");
    }
}

void carp_print(print_context *ctx, const uint8_t *bp, uint32_t length, uint8_t ttl, bool fragmented)
{
    printer_out out{ctx, "carp_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t b0;
    if (!rd_u8_at(&r, 0, &b0)) {
        out("[|carp]");
        return;
    }
    unsigned version = b0 >> 4, type = b0 & 0x0f;
    out("CARPv%d-%s %d: ", version, type == 1 ? "advertise" : "unknown", length);
    if (ttl != 255)
        out("[ttl=%d!] ", ttl);
    if (version != 2 || type != 1)
        return;
    uint8_t vhid, skew, authlen, base;
    if (!rd_has(&r, 6) || !rd_u8_at(&r, 1, &vhid) || !rd_u8_at(&r, 2, &skew) || !rd_u8_at(&r, 3, &authlen) ||
        !rd_u8_at(&r, 5, &base)) {
        out("[|carp]");
        return;
    }
    out("vhid=%d advbase=%d advskew=%d authlen=%d ", vhid, base, skew, authlen);
    uint16_t sum_field;
    if (ctx->verbose && verify_checksums(ctx, fragmented) && rd_has(&r, length) && rd_be16_at(&r, 6, &sum_field)) {
        checksum_span span = {bp, length};
        if (internet_checksum(&span, 1) != 0)
            out(" (bad carp cksum %x!)", sum_field);
    }
    uint64_t counter;
    if (!rd_be64_at(&r, 8, &counter)) {
        out("[|carp]");
        return;
    }
    out("counter=%llu", (unsigned long long)counter);
}

void hsrp_print(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "hsrp_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    uint8_t version, opcode, state, hello, hold, priority, group, reserved;
    const uint8_t *address;
    if (!rd_u8_at(&r, 0, &version)) {
        out("[|hsrp]");
        return;
    }
    out("HSRPv%d", version);
    if (version != 0)
        return;
    if (!rd_u8_at(&r, 1, &opcode)) {
        out("[|hsrp]");
        return;
    }
    out("-");
    out("%s ", index_to_name(hsrp_opcode_names, 3, "unknown (%d)", opcode));
    out("%d: ", length);
    if (!rd_u8_at(&r, 2, &state)) {
        out("[|hsrp]");
        return;
    }
    out("state=%s ", value_to_name(hsrp_state_names, "Unknown (%d)", state));
    if (!rd_u8_at(&r, 6, &group)) {
        out("[|hsrp]");
        return;
    }
    out("group=%d ", group);
    if (!rd_u8_at(&r, 7, &reserved)) {
        out("[|hsrp]");
        return;
    }
    if (reserved != 0)
        out("[reserved=%d!] ", reserved);
    if (!rd_bytes_at(&r, 16, 4, &address)) {
        out("[|hsrp]");
        return;
    }
    out("addr=%s", getname(ctx, address));
    if (!ctx->verbose)
        return;
    if (!rd_u8_at(&r, 3, &hello) || !rd_u8_at(&r, 4, &hold) || !rd_u8_at(&r, 5, &priority)) {
        out("[|hsrp]");
        return;
    }
    out(" hellotime=");
    unsigned_relts_print(ctx, hello);
    out(" holdtime=");
    unsigned_relts_print(ctx, hold);
    out(" priority=%d", priority);
    const uint8_t *auth;
    if (!rd_bytes_at(&r, 8, 8, &auth)) {
        out("[|hsrp]");
        return;
    }
    out(" auth=\"");
    int cut = fn_printn(ctx, auth, 8, ctx->snapend);
    out("\"");
    if (cut)
        out("[|hsrp]");
}

void vrrp_carp_protocol_print(print_context *ctx, const ip_payload *p)
{
    if (ctx->packet_type == PACKET_TYPE_CARP)
        carp_print(ctx, p->bytes, p->length, p->ttl, p->fragmented != 0);
    else
        vrrp_print(ctx, p->bytes, p->length, p->ip_header, p->ttl, p->fragmented != 0);
}

void hsrp_udp_print(print_context *ctx, const port_payload *p) { hsrp_print(ctx, p->bytes, p->length); }
