/* Link-type and protocol tests: does the packet carry a given protocol at
 * the current link layer, and the protocol fields of the network layer.
 *
 * input: ethertypes / LLC SAPs and protocol numbers;
 * output: test blocks;
 * entry points: gen_link_type_test, gen_proto_test, gen_protochain,
 *         lookup_protocol_name, gen_first_fragment_test,
 *         gen_length_compare, gen_prev_link_header_check. */
#include <cstring>
#include <vector>

#include "filter/gencode-builders.h"
#include "filter/gencode-prims.h"

namespace {

constexpr uint32_t ETHERMTU = 1500;

code_block *or_tests(code_block *a, code_block *b)
{
    join_or(a, b);
    return b;
}

code_block *and_tests(code_block *a, code_block *b)
{
    join_and(a, b);
    return b;
}

code_block *type_field_is(compile_context *cx, uint32_t value)
{
    return gen_compare_eq(cx, BASE_LINK_TYPE, 0, SIZE_HALF, value);
}

/* The type/length field is a type (above 1500). */
code_block *not_8023(compile_context *cx)
{
    code_block *b = gen_compare_gt(cx, BASE_LINK_TYPE, 0, SIZE_HALF, ETHERMTU);
    invert_test(b);
    return b;
}

code_block *gen_snap_test(compile_context *cx, uint32_t code, uint32_t type)
{
    const uint8_t snap[8] = {0xaa, 0xaa, 0x03, uint8_t(code >> 16), uint8_t(code >> 8), uint8_t(code),
                             uint8_t(type >> 8), uint8_t(type)};
    return gen_compare_bytes(cx, BASE_LLC, 0, 8, snap);
}

code_block *gen_ethernet_type_test(compile_context *cx, uint32_t ll_proto)
{
    switch (ll_proto) {
    case 0x06: case 0xf0: case 0xfe: {
        code_block *b0 = not_8023(cx);
        code_block *b1 = gen_compare_eq(cx, BASE_LLC, 0, SIZE_HALF, ll_proto * 257);
        return and_tests(b0, b1);
    }
    case 0xe0: {
        code_block *b0 = gen_compare_eq(cx, BASE_LLC, 0, SIZE_BYTE, 0xe0);
        code_block *b1 = gen_compare_eq(cx, BASE_LLC, 0, SIZE_HALF, 0xffff);
        b1 = or_tests(b0, b1);
        code_block *b2 = gen_snap_test(cx, 0x000000, 0x8137);
        b2 = or_tests(b1, b2);
        code_block *n = not_8023(cx);
        b2 = and_tests(n, b2);
        return or_tests(b2, type_field_is(cx, 0x8137));
    }
    case 0x809b: case 0x80f3: {
        code_block *n = not_8023(cx);
        code_block *snap = ll_proto == 0x809b ? gen_snap_test(cx, 0x080007, 0x809b)
                                              : gen_snap_test(cx, 0x000000, 0x80f3);
        snap = and_tests(n, snap);
        return or_tests(snap, type_field_is(cx, ll_proto));
    }
    default:
        if (ll_proto > ETHERMTU)
            return type_field_is(cx, ll_proto);
        code_block *n = not_8023(cx);
        code_block *dsap = gen_compare_eq(cx, BASE_LINK_TYPE, 2, SIZE_BYTE, ll_proto);
        return and_tests(n, dsap);
    }
}

code_block *gen_cooked_type_test(compile_context *cx, uint32_t ll_proto)
{
    switch (ll_proto) {
    case 0x06: case 0xf0: case 0xfe: {
        code_block *b0 = type_field_is(cx, 4);
        code_block *b1 = gen_compare_eq(cx, BASE_LLC, 0, SIZE_HALF, ll_proto * 257);
        return and_tests(b0, b1);
    }
    case 0xe0: {
        code_block *b0 = gen_compare_eq(cx, BASE_LLC, 0, SIZE_BYTE, 0xe0);
        code_block *b1 = gen_snap_test(cx, 0x000000, 0x8137);
        b1 = or_tests(b0, b1);
        code_block *f4 = type_field_is(cx, 4);
        b1 = and_tests(f4, b1);
        b1 = or_tests(b1, type_field_is(cx, 1));
        return or_tests(b1, type_field_is(cx, 0x8137));
    }
    case 0x809b: case 0x80f3: {
        code_block *f4 = type_field_is(cx, 4);
        code_block *snap = ll_proto == 0x809b ? gen_snap_test(cx, 0x080007, 0x809b)
                                              : gen_snap_test(cx, 0x000000, 0x80f3);
        snap = and_tests(f4, snap);
        return or_tests(snap, type_field_is(cx, ll_proto));
    }
    default:
        if (ll_proto > ETHERMTU)
            return type_field_is(cx, ll_proto);
        code_block *f4 = type_field_is(cx, 4);
        code_block *dsap = gen_compare_eq(cx, BASE_LINK_HEADER, cx->link_payload.fixed_part, SIZE_BYTE, ll_proto);
        return and_tests(f4, dsap);
    }
}

code_block *gen_llc_type_test(compile_context *cx, uint32_t ll_proto)
{
    switch (ll_proto) {
    case 0x06: case 0xf0: case 0xfe:
        return gen_compare_eq(cx, BASE_LLC, 0, SIZE_HALF, ll_proto * 257);
    case 0xe0:
        return gen_compare_eq(cx, BASE_LLC, 0, SIZE_BYTE, 0xe0);
    case 0x809b:
        return gen_snap_test(cx, 0x080007, 0x809b);
    default:
        if (ll_proto <= ETHERMTU)
            return gen_compare_eq(cx, BASE_LLC, 0, SIZE_BYTE, ll_proto);
        return gen_compare_eq(cx, BASE_LLC, 6, SIZE_HALF, ll_proto);
    }
}

uint32_t bswap32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xff00) | ((v << 8) & 0xff0000) | (v << 24);
}

uint32_t host_to_net(uint32_t v)
{
    const uint16_t probe = 1;
    bool little = *reinterpret_cast<const uint8_t *>(&probe) == 1;
    return little ? bswap32(v) : v;
}

code_block *gen_loopback_family_test(compile_context *cx, uint32_t family)
{
    if (cx->link_type != 108) {
        /* The word is in the capturing host's byte order. */
        if (cx->handle->savefile != nullptr && cx->handle->swapped)
            family = bswap32(family);
        family = host_to_net(family);
    }
    return gen_compare_eq(cx, BASE_LINK_HEADER, 0, SIZE_WORD, family);
}

code_block *gen_ipnet_type_test(compile_context *cx, uint32_t ll_proto)
{
    if (ll_proto == 0x0800)
        return gen_compare_eq(cx, BASE_LINK_TYPE, 0, SIZE_BYTE, 2);
    if (ll_proto == 0x86dd)
        return gen_compare_eq(cx, BASE_LINK_TYPE, 0, SIZE_BYTE, 26);
    return gen_always_false(cx);
}

code_block *gen_mpls_payload_test(compile_context *cx, int version)
{
    code_block *bos = gen_compare_masked(cx, BASE_LINK_PAYLOAD, uint32_t(-2), SIZE_BYTE, 0x01, 0x01);
    code_block *ver = gen_compare_masked(cx, BASE_LINK_PAYLOAD, 0, SIZE_BYTE, version == PROTO_IP ? 0x40 : 0x60,
                                         0xf0);
    return and_tests(bos, ver);
}

code_block *gen_wlan_data_frame_test(compile_context *cx)
{
    code_block *b0 = gen_compare_general(cx, BASE_LINK_HEADER, 0, SIZE_BYTE, 0xffffffffu, JUMP_SET, 0, 0x04);
    invert_test(b0);
    code_block *b1 = gen_compare_general(cx, BASE_LINK_HEADER, 0, SIZE_BYTE, 0xffffffffu, JUMP_SET, 0, 0x08);
    return and_tests(b0, b1);
}

uint32_t ethertype_to_ppp_type(uint32_t ll_proto)
{
    switch (ll_proto) {
    case 0x0800: return 0x0021;
    case 0x86dd: return 0x0057;
    case 0x0600: return 0x0025;
    case 0x6003: return 0x0027;
    case 0x809b: return 0x0029;
    case 0xfe: return 0x0023;
    case 0xe0: return 0x002b;
    case 0x42: return 0x0031;
    default: return ll_proto;
    }
}

bool is_juniper(int dlt)
{
    switch (dlt) {
    case 130: case 131: case 132: case 133: case 134: case 135: case 136: case 137:
    case 164: case 167: case 168: case 178: case 179: case 180: case 181: case 183:
    case 194: case 200: case 232: case 233: case 234: case 238:
        return true;
    default:
        return false;
    }
}

const char *unfilterable_name(int dlt)
{
    switch (dlt) {
    case 139: case 140: return "MTP2";
    case 143: return "DOCSIS";
    case 144: return "IrDA";
    case 177: return "LAPD";
    case 182: return "Multi-link Frame Relay";
    case 186: case 189: case 220: case 249: return "USB";
    case 187: case 201: return "Bluetooth";
    case 190: case 227: return "CAN";
    case 191: case 195: case 215: case 230: return "IEEE 802.15.4";
    case 193: return "IEEE 802.16";
    case 196: return "SITA";
    case 197: return "ERF";
    case 198: return "RAIF1";
    case 199: return "IPMB";
    case 202: return "AX.25";
    case 239: return "NFLOG";
    case 246: return "PFSYNC";
    default: return nullptr;
    }
}

} // namespace

/* Inside Geneve: the payload carries a link-layer header exactly when the
   inner link header and payload offsets differ. */
static code_block *gen_geneve_link_check(compile_context *cx)
{
    statement *a = make_statement(cx, 0x60); /* ld M[link] */
    a->k = uint32_t(cx->link_header.scratch_index);
    statement *x = make_statement(cx, 0x61); /* ldx M[payload] */
    x->k = uint32_t(cx->link_payload.scratch_index);
    a->next = x;
    code_block *b = make_block(cx, 0x1d); /* jeq x */
    b->stmts = a;
    invert_test(b);
    return b;
}

code_block *gen_prev_link_header_check(compile_context *cx)
{
    if (cx->is_geneve)
        return gen_geneve_link_check(cx);
    if (cx->prev_link_type == 123) {
        code_block *b = gen_compare_eq(cx, BASE_PREV_LINK_HEADER, 4, SIZE_HALF, 0xff00);
        invert_test(b);
        return b;
    }
    return nullptr;
}

code_block *gen_link_type_test(compile_context *cx, uint32_t ll_proto)
{
    if (cx->mpls_depth > 0) {
        if (ll_proto == 0x0800 || ll_proto == 0x0021)
            return gen_mpls_payload_test(cx, PROTO_IP);
        if (ll_proto == 0x86dd || ll_proto == 0x0057)
            return gen_mpls_payload_test(cx, PROTO_IPV6);
        compile_error(cx, "unsupported protocol over mpls");
    }
    int dlt = cx->link_type;
    switch (dlt) {
    case 0: case 108: case 109:
        if (ll_proto == 0x0800)
            return gen_loopback_family_test(cx, 2);
        if (ll_proto == 0x86dd) {
            code_block *b = gen_loopback_family_test(cx, 24);
            if (cx->handle->savefile != nullptr) {
                b = or_tests(b, gen_loopback_family_test(cx, 28));
                b = or_tests(b, gen_loopback_family_test(cx, 30));
            }
            return b;
        }
        return gen_always_false(cx);
    case 1: case 240: case 241: {
        code_block *b = gen_ethernet_type_test(cx, ll_proto);
        if (!cx->is_geneve) {
            if (code_block *prev = gen_prev_link_header_check(cx))
                b = and_tests(prev, b);
        }
        return b;
    }
    case 6: case 10: case 11: case 19: case 122:
        return gen_llc_type_test(cx, ll_proto);
    case 7: case 129:
        switch (ll_proto) {
        case 0x86dd: return gen_compare_eq(cx, BASE_LINK_TYPE, 0, SIZE_BYTE, 0xc4);
        case 0x0800:
            return or_tests(gen_compare_eq(cx, BASE_LINK_TYPE, 0, SIZE_BYTE, 0xd4),
                            gen_compare_eq(cx, BASE_LINK_TYPE, 0, SIZE_BYTE, 0xf0));
        case 0x0806:
            return or_tests(gen_compare_eq(cx, BASE_LINK_TYPE, 0, SIZE_BYTE, 0xd5),
                            gen_compare_eq(cx, BASE_LINK_TYPE, 0, SIZE_BYTE, 0xf1));
        case 0x8035: return gen_compare_eq(cx, BASE_LINK_TYPE, 0, SIZE_BYTE, 0xd6);
        case 0x809b: return gen_compare_eq(cx, BASE_LINK_TYPE, 0, SIZE_BYTE, 0xdd);
        default: return gen_always_false(cx);
        }
    case 8: case 12: case 15:
        if (ll_proto == 0x0800)
            return gen_compare_masked(cx, BASE_LINK_HEADER, 0, SIZE_BYTE, 0x40, 0xf0);
        if (ll_proto == 0x86dd)
            return gen_compare_masked(cx, BASE_LINK_HEADER, 0, SIZE_BYTE, 0x60, 0xf0);
        return gen_always_false(cx);
    case 9: case 50: case 51: case 166:
        return type_field_is(cx, ethertype_to_ppp_type(ll_proto));
    case 16:
        if (ll_proto == 0x0800) {
            code_block *b = or_tests(type_field_is(cx, 0x0021), type_field_is(cx, 0x002d));
            return or_tests(b, type_field_is(cx, 0x002f));
        }
        return type_field_is(cx, ethertype_to_ppp_type(ll_proto));
    case 104:
        return type_field_is(cx, ll_proto == 0xfe ? 0xfefe : ll_proto);
    case 105: case 119: case 127: case 163: case 192:
        return and_tests(gen_wlan_data_frame_test(cx), gen_llc_type_test(cx, ll_proto));
    case 107:
        if (ll_proto == 0xfe) {
            code_block *b = or_tests(gen_compare_eq(cx, BASE_LINK_HEADER, 2, SIZE_HALF, 0x0381),
                                     gen_compare_eq(cx, BASE_LINK_HEADER, 2, SIZE_HALF, 0x0382));
            return or_tests(b, gen_compare_eq(cx, BASE_LINK_HEADER, 2, SIZE_HALF, 0x0383));
        }
        if (ll_proto == 0x0800)
            return gen_compare_eq(cx, BASE_LINK_HEADER, 2, SIZE_HALF, 0x03cc);
        if (ll_proto == 0x86dd)
            return gen_compare_eq(cx, BASE_LINK_HEADER, 2, SIZE_HALF, 0x038e);
        return gen_always_false(cx);
    case 113:
        return gen_cooked_type_test(cx, ll_proto);
    case 114:
        return ll_proto == 0x809b ? gen_always_true(cx) : gen_always_false(cx);
    case 123: {
        code_block *llc = build_atm_field_test(cx, 53 /* protocol type */, 2, JUMP_EQ, 0);
        return and_tests(llc, gen_llc_type_test(cx, ll_proto));
    }
    case 165:
        return gen_compare_masked(cx, BASE_LINK_HEADER, 0, SIZE_WORD, 0x55ff0000, 0xffff0000);
    case 226:
        return gen_ipnet_type_test(cx, ll_proto);
    case 228:
        return ll_proto == 0x0800 ? gen_always_true(cx) : gen_always_false(cx);
    case 229:
        return ll_proto == 0x86dd ? gen_always_true(cx) : gen_always_false(cx);
    default:
        break;
    }
    if (is_juniper(dlt))
        return gen_compare_masked(cx, BASE_LINK_HEADER, 0, SIZE_WORD, 0x4d474300, 0xffffff00);
    if (const char *name = unfilterable_name(dlt))
        compile_error(cx, "%s link-layer type filtering not implemented", name);
    if (cx->link_type_field.fixed_part == OFFSET_NONE) {
        const char *description = vesk_datalink_val_to_description(dlt);
        if (description != nullptr)
            compile_error(cx, "%s link-layer type filtering not implemented", description);
        compile_error(cx, "DLT %u link-layer type filtering not implemented", unsigned(dlt));
    }
    return type_field_is(cx, ll_proto);
}

int lookup_protocol_name(compile_context *cx, const char *name, int proto)
{
    switch (proto) {
    case QUAL_DEFAULT:
    case PROTO_IP:
    case PROTO_IPV6: {
        int v = vesk_nametoproto(name);
        if (v == -1)
            compile_error(cx, "unknown ip proto '%s'", name);
        return v;
    }
    case PROTO_LINK: {
        int v = vesk_nametoeproto(name);
        if (v == -1)
            v = vesk_nametollc(name);
        if (v == -1)
            compile_error(cx, "unknown ether proto '%s'", name);
        return v;
    }
    case PROTO_ISO:
        if (strcmp(name, "esis") == 0)
            return 0x82;
        if (strcmp(name, "isis") == 0)
            return 0x83;
        if (strcmp(name, "clnp") == 0)
            return 0x81;
        compile_error(cx, "unknown osi proto '%s'", name);
    default:
        return -1;
    }
}

code_block *gen_proto_test(compile_context *cx, uint32_t v, int proto, int dir)
{
    if (dir != QUAL_DEFAULT)
        compile_error(cx, "direction applied to 'proto'");
    switch (proto) {
    case QUAL_DEFAULT: {
        code_block *b0 = gen_proto_test(cx, v, PROTO_IP, dir);
        code_block *b1 = gen_proto_test(cx, v, PROTO_IPV6, dir);
        return or_tests(b0, b1);
    }
    case PROTO_IP: {
        code_block *b0 = gen_link_type_test(cx, 0x0800);
        code_block *b1 = gen_compare_eq(cx, BASE_LINK_PAYLOAD, 9, SIZE_BYTE, v);
        return and_tests(b0, b1);
    }
    case PROTO_IPV6: {
        code_block *b0 = gen_link_type_test(cx, 0x86dd);
        code_block *next = gen_compare_eq(cx, BASE_LINK_PAYLOAD, 6, SIZE_BYTE, v);
        code_block *frag = gen_compare_eq(cx, BASE_LINK_PAYLOAD, 6, SIZE_BYTE, 44);
        code_block *inner = gen_compare_eq(cx, BASE_LINK_PAYLOAD, 40, SIZE_BYTE, v);
        frag = and_tests(frag, inner);
        next = or_tests(next, frag);
        return and_tests(b0, next);
    }
    case PROTO_LINK:
        return gen_link_type_test(cx, v);
    case PROTO_ISO:
        if (cx->link_type == 104) {
            code_block *b0 = gen_link_type_test(cx, 0xfefe);
            return and_tests(b0, gen_compare_eq(cx, BASE_LINK_PAYLOAD_NOSNAP, 1, SIZE_BYTE, v));
        }
        if (cx->link_type == 107)
            return gen_compare_eq(cx, BASE_LINK_HEADER, 2, SIZE_HALF, 0x0300 | v);
        return and_tests(gen_link_type_test(cx, 0xfe), gen_compare_eq(cx, BASE_LINK_PAYLOAD_NOSNAP, 0, SIZE_BYTE, v));
    case PROTO_ISIS: {
        code_block *b0 = gen_proto_test(cx, 0x83, PROTO_ISO, QUAL_DEFAULT);
        return and_tests(b0, gen_compare_eq(cx, BASE_LINK_PAYLOAD_NOSNAP, 4, SIZE_BYTE, v));
    }
    case PROTO_ARP: compile_error(cx, "arp does not encapsulate another protocol");
    case PROTO_RARP: compile_error(cx, "rarp does not encapsulate another protocol");
    case PROTO_ATALK: compile_error(cx, "atalk encapsulation is not specifiable");
    case PROTO_DECNET: compile_error(cx, "decnet encapsulation is not specifiable");
    case PROTO_SCA: compile_error(cx, "sca does not encapsulate another protocol");
    case PROTO_LAT: compile_error(cx, "lat does not encapsulate another protocol");
    case PROTO_MOPRC: compile_error(cx, "moprc does not encapsulate another protocol");
    case PROTO_MOPDL: compile_error(cx, "mopdl does not encapsulate another protocol");
    case PROTO_SCTP: compile_error(cx, "'sctp proto' is bogus");
    case PROTO_TCP: compile_error(cx, "'tcp proto' is bogus");
    case PROTO_UDP: compile_error(cx, "'udp proto' is bogus");
    case PROTO_ICMP: compile_error(cx, "'icmp proto' is bogus");
    case PROTO_IGMP: compile_error(cx, "'igmp proto' is bogus");
    case PROTO_IGRP: compile_error(cx, "'igrp proto' is bogus");
    case PROTO_PIM: compile_error(cx, "'pim proto' is bogus");
    case PROTO_VRRP: compile_error(cx, "'vrrp proto' is bogus");
    case PROTO_CARP: compile_error(cx, "'carp proto' is bogus");
    case PROTO_ICMPV6: compile_error(cx, "'icmp6 proto' is bogus");
    case PROTO_AH: compile_error(cx, "'ah proto' is bogus");
    case PROTO_ESP: compile_error(cx, "'esp proto' is bogus");
    case PROTO_STP: compile_error(cx, "'stp proto' is bogus");
    case PROTO_IPX: compile_error(cx, "'ipx proto' is bogus");
    case PROTO_NETBEUI: compile_error(cx, "'netbeui proto' is bogus");
    case PROTO_RADIO: compile_error(cx, "'radio proto' is bogus");
    default: compile_error(cx, "'proto' is not valid under this protocol qualifier");
    }
}

namespace {

/* A statement list with positions, for in-list jumps and the backward ja
   of the protochain loop. */
struct chain_list {
    compile_context *cx;
    std::vector<statement *> items;

    statement *add(int code, uint32_t k = 0)
    {
        statement *s = make_statement(cx, code);
        s->k = k;
        if (!items.empty())
            items.back()->next = s;
        items.push_back(s);
        return s;
    }
    size_t index_of(const statement *s) const
    {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == s)
                return i;
        return 0;
    }
    /* ja from `from` back to `to`: the distance counts from the next
       instruction, modulo 2^32. */
    void jump_back(statement *from, statement *to)
    {
        from->k = uint32_t(index_of(to)) - uint32_t(index_of(from) + 1);
    }
};

code_block *protochain_one(compile_context *cx, uint32_t v, int proto)
{
    if (cx->link_payload.is_variable)
        compile_error(cx, "'protochain' not supported with variable length headers");
    if (cx->link_payload.fixed_part == OFFSET_NONE || cx->network_offset == OFFSET_NONE)
        compile_error(cx, "the link-layer type of this capture has no such header");
    cx->no_optimize = 1;
    int r = alloc_scratch_register(cx);
    uint32_t h = cx->link_payload.fixed_part + cx->network_offset;
    bool v6 = proto == PROTO_IPV6;
    code_block *link = gen_link_type_test(cx, v6 ? 0x86dd : 0x0800);

    chain_list l{cx, {}};
    if (v6) {
        l.add(0x30, h + 6);  /* ldb [h + 6]: next header */
        l.add(0x01, 40);     /* ldx #40 */
    } else {
        l.add(0x30, h + 9);  /* ldb [h + 9]: protocol */
        l.add(0xb1, h);      /* ldxb 4*([h]&0xf) */
    }
    statement *head = l.add(0x15, v);   /* jeq #v */
    statement *none = l.add(0x15, 59);  /* jeq #59: no next header */
    head->jf = none;
    std::vector<statement *> to_end = {head, none};
    statement *ext_first = nullptr;
    statement *ext_jumps[4] = {};
    if (v6) {
        static const uint32_t extension[4] = {0, 60, 43, 44};
        for (int i = 0; i < 4; ++i)
            ext_jumps[i] = l.add(0x15, extension[i]);
        none->jf = ext_jumps[0];
        for (int i = 0; i < 3; ++i)
            ext_jumps[i]->jf = ext_jumps[i + 1];
        ext_first = l.add(0x50, h);     /* ldb [x + h]: its next header */
        l.add(0x02, uint32_t(r));       /* st M[r] */
        l.add(0x50, h + 1);             /* ldb [x + h + 1]: its length */
        l.add(0x04, 1);                 /* add #1 */
        l.add(0x24, 8);                 /* mul #8 */
        l.add(0x0c);                    /* add x */
        l.add(0x07);                    /* tax */
        l.add(0x60, uint32_t(r));       /* ld M[r] */
        statement *back = l.add(0x05);  /* ja head */
        l.jump_back(back, head);
        for (statement *j : ext_jumps)
            j->jt = ext_first;
    }
    statement *ah_landing = l.add(0x04, 0); /* add #0 */
    if (v6)
        ext_jumps[3]->jf = ah_landing;
    else
        none->jf = ah_landing;
    statement *ah = l.add(0x15, 51);    /* jeq #51: AH */
    statement *ah_first = l.add(0x50, h);
    ah->jt = ah_first;
    l.add(0x02, uint32_t(r));
    l.add(0x50, h + 1);
    l.add(0x04, 2);                     /* add #2 */
    l.add(0x24, 4);                     /* mul #4 */
    l.add(0x0c);                        /* add x */
    l.add(0x07);                        /* tax */
    l.add(0x60, uint32_t(r));
    statement *back = l.add(0x05);
    l.jump_back(back, head);
    statement *end = l.add(0x04, 0);    /* add #0: the end */
    ah->jf = end;
    for (statement *j : to_end)
        j->jt = end;

    code_block *b = make_block(cx, 0x15); /* jeq #v */
    b->branch.k = v;
    b->stmts = l.items.front();
    free_scratch_register(cx, r);
    join_and(link, b);
    return b;
}

} // namespace

code_block *gen_protochain(compile_context *cx, uint32_t v, int proto, int dir)
{
    switch (proto) {
    case QUAL_DEFAULT: {
        code_block *b0 = gen_protochain(cx, v, PROTO_IP, dir);
        code_block *b1 = gen_protochain(cx, v, PROTO_IPV6, dir);
        return or_tests(b0, b1);
    }
    case PROTO_IP:
    case PROTO_IPV6:
        return protochain_one(cx, v, proto);
    default:
        compile_error(cx, "bad protocol applied for 'protochain'");
    }
}

code_block *gen_first_fragment_test(compile_context *cx)
{
    code_block *b = gen_compare_general(cx, BASE_LINK_PAYLOAD, 6, SIZE_HALF, 0xffffffffu, JUMP_SET, 0, 0x1fff);
    invert_test(b);
    return b;
}

code_block *gen_length_compare(compile_context *cx, int jump, uint32_t value)
{
    statement *s = make_statement(cx, 0x80); /* ld #pktlen */
    code_block *b = make_block(cx, 0x05 | jump);
    b->stmts = s;
    b->branch.k = value;
    return b;
}
