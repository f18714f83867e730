/* Protocol keywords standing alone ("tcp", "ip6", "arp", "l1"): the packet
 * is of that protocol.
 *
 * input: a protocol value; output: a test block;
 * entry point: build_proto_keyword. */
#include "filter/gencode-builders.h"
#include "filter/gencode-prims.h"

#include <initializer_list>

namespace {

code_block *either(code_block *a, code_block *b)
{
    join_or(a, b);
    return b;
}

code_block *over_ip(compile_context *cx, uint32_t n)
{
    return gen_proto_test(cx, n, PROTO_IP, QUAL_DEFAULT);
}

code_block *over_ip6_or_ip(compile_context *cx, uint32_t n)
{
    code_block *b6 = gen_proto_test(cx, n, PROTO_IPV6, QUAL_DEFAULT);
    return either(b6, over_ip(cx, n));
}

code_block *isis_types(compile_context *cx, std::initializer_list<uint32_t> types)
{
    code_block *b = nullptr;
    for (uint32_t t : types) {
        code_block *next = gen_proto_test(cx, t, PROTO_ISIS, QUAL_DEFAULT);
        b = b ? either(b, next) : next;
    }
    return b;
}

} // namespace

code_block *build_proto_keyword(compile_context *cx, int proto)
{
    switch (proto) {
    case PROTO_LINK: compile_error(cx, "link layer applied in wrong context");
    case PROTO_IP: return gen_link_type_test(cx, 0x0800);
    case PROTO_ARP: return gen_link_type_test(cx, 0x0806);
    case PROTO_RARP: return gen_link_type_test(cx, 0x8035);
    case PROTO_SCTP: return over_ip6_or_ip(cx, 132);
    case PROTO_TCP: return over_ip6_or_ip(cx, 6);
    case PROTO_UDP: return over_ip6_or_ip(cx, 17);
    case PROTO_ICMP: return over_ip(cx, 1);
    case PROTO_IGMP: return over_ip(cx, 2);
    case PROTO_IGRP: return over_ip(cx, 9);
    case PROTO_ATALK: return gen_link_type_test(cx, 0x809b);
    case PROTO_DECNET: return gen_link_type_test(cx, 0x6003);
    case PROTO_LAT: return gen_link_type_test(cx, 0x6004);
    case PROTO_SCA: return gen_link_type_test(cx, 0x6007);
    case PROTO_MOPRC: return gen_link_type_test(cx, 0x6002);
    case PROTO_MOPDL: return gen_link_type_test(cx, 0x6001);
    case PROTO_IPV6: return gen_link_type_test(cx, 0x86dd);
    case PROTO_ICMPV6: return gen_proto_test(cx, 58, PROTO_IPV6, QUAL_DEFAULT);
    case PROTO_AH: return over_ip6_or_ip(cx, 51);
    case PROTO_ESP: return over_ip6_or_ip(cx, 50);
    case PROTO_PIM: return over_ip6_or_ip(cx, 103);
    case PROTO_VRRP: return over_ip(cx, 112);
    case PROTO_AARP: return gen_link_type_test(cx, 0x80f3);
    case PROTO_ISO: return gen_link_type_test(cx, 0xfe);
    case PROTO_ESIS: return gen_proto_test(cx, 0x82, PROTO_ISO, QUAL_DEFAULT);
    case PROTO_ISIS: return gen_proto_test(cx, 0x83, PROTO_ISO, QUAL_DEFAULT);
    case PROTO_CLNP: return gen_proto_test(cx, 0x81, PROTO_ISO, QUAL_DEFAULT);
    case PROTO_STP: return gen_link_type_test(cx, 0x42);
    case PROTO_IPX: return gen_link_type_test(cx, 0xe0);
    case PROTO_NETBEUI: return gen_link_type_test(cx, 0xf0);
    case PROTO_L1: return isis_types(cx, {15, 17, 18, 24, 26});
    case PROTO_L2: return isis_types(cx, {16, 17, 20, 25, 27});
    case PROTO_IIH: return isis_types(cx, {15, 16, 17});
    case PROTO_SNP: return isis_types(cx, {24, 25, 26, 27});
    case PROTO_CSNP: return isis_types(cx, {24, 25});
    case PROTO_PSNP: return isis_types(cx, {26, 27});
    case PROTO_LSP: return isis_types(cx, {18, 20});
    case PROTO_RADIO: compile_error(cx, "'radio' is not a valid protocol type");
    case PROTO_CARP: return over_ip(cx, 112);
    default: compile_error(cx, "internal error: protocol %d", proto);
    }
}
