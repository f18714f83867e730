/* Host and port tests: IPv4, IPv6 and DECnet address compares, Ethernet
 * addresses, and transport ports behind IPv4 and IPv6.
 *
 * input: addresses (host order for IPv4/DECnet, network-order bytes for
 *         IPv6 and MAC), ports, direction qualifiers;
 * output: test blocks;
 * entry points: gen_host_test, gen_host6_test, gen_port_test,
 *         gen_port6_test, gen_port_range_test, gen_port6_range_test,
 *         gen_ethernet_host_test, gen_fddi_host_test,
 *         gen_token_ring_host_test, gen_ipfc_host_test, gen_arcnet_host_test,
 *         gen_wlan_host_test. */
#include "filter/gencode-builders.h"

namespace {

code_block *either(code_block *a, code_block *b)
{
    join_or(a, b);
    return b;
}

code_block *both(code_block *a, code_block *b)
{
    join_and(a, b);
    return b;
}

const char *kind_name(int kind) { return kind == ADDR_NET ? "net" : "host"; }

/* The source test, the destination test, or both as the direction asks. */
template <typename Build>
code_block *by_direction(compile_context *cx, int dir, Build build, const char *what)
{
    switch (dir) {
    case DIR_SRC: return build(true);
    case DIR_DST: return build(false);
    case DIR_SRC_AND_DST: {
        code_block *s = build(true);
        return both(s, build(false));
    }
    case QUAL_DEFAULT:
    case DIR_SRC_OR_DST: {
        code_block *s = build(true);
        return either(s, build(false));
    }
    default:
        compile_error(cx, "802.11 address qualifiers are not valid for %s", what);
    }
}

code_block *gen_ipv4_host_test(compile_context *cx, uint32_t addr, uint32_t mask, int dir, uint32_t ethertype,
                               uint32_t src_off, uint32_t dst_off, const char *what)
{
    return by_direction(cx, dir, [&](bool src) {
        code_block *link = gen_link_type_test(cx, ethertype);
        code_block *cmp = gen_compare_masked(cx, BASE_LINK_PAYLOAD, src ? src_off : dst_off, SIZE_WORD, addr, mask);
        return both(link, cmp);
    }, what);
}

[[noreturn]] void modifier_error(compile_context *cx, int proto, int kind, bool ip6)
{
    const char *k = kind_name(kind);
    switch (proto) {
    case PROTO_TCP: compile_error(cx, "'tcp' modifier applied to %s", k);
    case PROTO_SCTP: compile_error(cx, "'sctp' modifier applied to %s", k);
    case PROTO_UDP: compile_error(cx, "'udp' modifier applied to %s", k);
    case PROTO_ICMP: compile_error(cx, "'icmp' modifier applied to %s", k);
    case PROTO_IGMP: compile_error(cx, "'igmp' modifier applied to %s", k);
    case PROTO_IGRP: compile_error(cx, "'igrp' modifier applied to %s", k);
    case PROTO_PIM: compile_error(cx, "'pim' modifier applied to %s", k);
    case PROTO_VRRP: compile_error(cx, "'vrrp' modifier applied to %s", k);
    case PROTO_CARP: compile_error(cx, "'carp' modifier applied to %s", k);
    case PROTO_ICMPV6: compile_error(cx, "'icmp6' modifier applied to %s", k);
    case PROTO_AH: compile_error(cx, "'ah' modifier applied to %s", k);
    case PROTO_ESP: compile_error(cx, "'esp' modifier applied to %s", k);
    case PROTO_ESIS: compile_error(cx, "'esis' modifier applied to %s", k);
    case PROTO_ISIS: compile_error(cx, "'isis' modifier applied to %s", k);
    case PROTO_CLNP: compile_error(cx, "'clnp' modifier applied to %s", k);
    case PROTO_STP: compile_error(cx, "'stp' modifier applied to %s", k);
    case PROTO_NETBEUI: compile_error(cx, "'netbeui' modifier applied to %s", k);
    case PROTO_RADIO: compile_error(cx, "'radio' modifier applied to %s", k);
    case PROTO_ATALK: compile_error(cx, "ATALK host filtering not implemented");
    case PROTO_AARP: compile_error(cx, "AARP host filtering not implemented");
    case PROTO_SCA: compile_error(cx, "SCA host filtering not implemented");
    case PROTO_LAT: compile_error(cx, "LAT host filtering not implemented");
    case PROTO_MOPDL: compile_error(cx, "MOPDL host filtering not implemented");
    case PROTO_MOPRC: compile_error(cx, "MOPRC host filtering not implemented");
    case PROTO_ISO: compile_error(cx, "ISO host filtering not implemented");
    case PROTO_IPX: compile_error(cx, "IPX host filtering not implemented");
    default:
        if (ip6)
            compile_error(cx, "this protocol qualifier is not valid for an ip6 %s", k);
        compile_error(cx, "this protocol qualifier is not valid for an ip %s", k);
    }
}

code_block *gen_decnet_host_test(compile_context *cx, uint32_t addr, int dir)
{
    return by_direction(cx, dir, [&](bool src) {
        uint32_t short_off = src ? 3 : 1, long_off = src ? 15 : 7;
        uint32_t s = ((addr & 0xff) << 8) | ((addr >> 8) & 0xff);
        code_block *t1 = gen_compare_masked(cx, BASE_LINK_PAYLOAD, 2, SIZE_HALF, 0x8106, 0xff07);
        t1 = both(t1, gen_compare_eq(cx, BASE_LINK_PAYLOAD, 3 + long_off, SIZE_HALF, s));
        code_block *t2 = gen_compare_masked(cx, BASE_LINK_PAYLOAD, 2, SIZE_BYTE, 0x06, 0x07);
        t2 = both(t2, gen_compare_eq(cx, BASE_LINK_PAYLOAD, 2 + long_off, SIZE_HALF, s));
        code_block *r = either(t1, t2);
        code_block *t3 = gen_compare_masked(cx, BASE_LINK_PAYLOAD, 2, SIZE_HALF, 0x8102, 0xff07);
        t3 = both(t3, gen_compare_eq(cx, BASE_LINK_PAYLOAD, 3 + short_off, SIZE_HALF, s));
        r = either(r, t3);
        code_block *t4 = gen_compare_masked(cx, BASE_LINK_PAYLOAD, 2, SIZE_BYTE, 0x02, 0x07);
        t4 = both(t4, gen_compare_eq(cx, BASE_LINK_PAYLOAD, 2 + short_off, SIZE_HALF, s));
        r = either(r, t4);
        code_block *link = gen_link_type_test(cx, 0x6003);
        return both(link, r);
    }, "DECnet addresses");
}

uint32_t word_at(const uint8_t *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

code_block *gen_ipv6_host_test(compile_context *cx, const uint8_t *addr, const uint8_t *mask, int dir)
{
    return by_direction(cx, dir, [&](bool src) {
        uint32_t o = src ? 8 : 24;
        code_block *b = nullptr;
        for (int i = 3; i >= 0; --i) {
            code_block *w = gen_compare_masked(cx, BASE_LINK_PAYLOAD, o + uint32_t(i) * 4, SIZE_WORD,
                                               word_at(addr + i * 4), word_at(mask + i * 4));
            if (b != nullptr)
                join_and(w, b);
            else
                b = w;
        }
        code_block *link = gen_link_type_test(cx, 0x86dd);
        join_and(link, b);
        return b;
    }, "IPv6 addresses");
}

/* ---- ports ---- */

code_block *port_compare(compile_context *cx, int base, uint32_t offset, uint32_t port)
{
    return gen_compare_eq(cx, base, offset, SIZE_HALF, port);
}

code_block *port_range_compare(compile_context *cx, int base, uint32_t offset, uint32_t a, uint32_t b)
{
    uint32_t low = a < b ? a : b, high = a < b ? b : a;
    code_block *ge = gen_compare_ge(cx, base, offset, SIZE_HALF, low);
    code_block *le = gen_compare_le(cx, base, offset, SIZE_HALF, high);
    return both(ge, le);
}

template <typename Compare>
code_block *ports_by_proto(compile_context *cx, bool v6, int ip_proto, int dir, Compare compare)
{
    code_block *proto = gen_compare_eq(cx, BASE_LINK_PAYLOAD, v6 ? 6 : 9, SIZE_BYTE, uint32_t(ip_proto));
    if (!v6)
        proto = both(proto, gen_first_fragment_test(cx));
    int base = v6 ? BASE_TRANSPORT_V6 : BASE_TRANSPORT_V4;
    code_block *ports = by_direction(cx, dir, [&](bool src) { return compare(base, src ? 0u : 2u); }, "ports");
    return both(proto, ports);
}

template <typename Compare>
code_block *port_test(compile_context *cx, bool v6, int ip_proto, int dir, Compare compare)
{
    code_block *b;
    if (ip_proto == -1) {
        b = ports_by_proto(cx, v6, 6, dir, compare);
        b = either(b, ports_by_proto(cx, v6, 17, dir, compare));
        b = either(b, ports_by_proto(cx, v6, 132, dir, compare));
    } else {
        b = ports_by_proto(cx, v6, ip_proto, dir, compare);
    }
    code_block *link = gen_link_type_test(cx, v6 ? 0x86dd : 0x0800);
    return both(link, b);
}

} // namespace

code_block *gen_host_test(compile_context *cx, uint32_t address, uint32_t mask, int proto, int dir, int kind)
{
    switch (proto) {
    case QUAL_DEFAULT: {
        code_block *b = gen_host_test(cx, address, mask, PROTO_IP, dir, kind);
        if (cx->mpls_depth > 0)
            return b;
        b = either(b, gen_host_test(cx, address, mask, PROTO_ARP, dir, kind));
        return either(b, gen_host_test(cx, address, mask, PROTO_RARP, dir, kind));
    }
    case PROTO_IP: return gen_ipv4_host_test(cx, address, mask, dir, 0x0800, 12, 16, "IPv4 addresses");
    case PROTO_ARP: return gen_ipv4_host_test(cx, address, mask, dir, 0x0806, 14, 24, "ARP addresses");
    case PROTO_RARP: return gen_ipv4_host_test(cx, address, mask, dir, 0x8035, 14, 24, "RARP addresses");
    case PROTO_DECNET: return gen_decnet_host_test(cx, address, dir);
    case PROTO_IPV6: compile_error(cx, "'ip6' modifier applied to ip host");
    default: modifier_error(cx, proto, kind, false);
    }
}

code_block *gen_host6_test(compile_context *cx, const uint8_t *address, const uint8_t *mask, int proto, int dir,
                           int kind)
{
    const char *k = kind_name(kind);
    switch (proto) {
    case QUAL_DEFAULT:
    case PROTO_IPV6: return gen_ipv6_host_test(cx, address, mask, dir);
    case PROTO_LINK: compile_error(cx, "link-layer modifier applied to ip6 %s", k);
    case PROTO_IP: compile_error(cx, "'ip' modifier applied to ip6 %s", k);
    case PROTO_RARP: compile_error(cx, "'rarp' modifier applied to ip6 %s", k);
    case PROTO_ARP: compile_error(cx, "'arp' modifier applied to ip6 %s", k);
    case PROTO_DECNET: compile_error(cx, "'decnet' modifier applied to ip6 %s", k);
    default: modifier_error(cx, proto, kind, true);
    }
}

code_block *gen_port_test(compile_context *cx, uint32_t port, int ip_proto, int dir)
{
    return port_test(cx, false, ip_proto, dir,
                     [&](int base, uint32_t off) { return port_compare(cx, base, off, port); });
}

code_block *gen_port6_test(compile_context *cx, uint32_t port, int ip_proto, int dir)
{
    return port_test(cx, true, ip_proto, dir,
                     [&](int base, uint32_t off) { return port_compare(cx, base, off, port); });
}

code_block *gen_port_range_test(compile_context *cx, uint32_t low, uint32_t high, int ip_proto, int dir)
{
    return port_test(cx, false, ip_proto, dir,
                     [&](int base, uint32_t off) { return port_range_compare(cx, base, off, low, high); });
}

code_block *gen_port6_range_test(compile_context *cx, uint32_t low, uint32_t high, int ip_proto, int dir)
{
    return port_test(cx, true, ip_proto, dir,
                     [&](int base, uint32_t off) { return port_range_compare(cx, base, off, low, high); });
}

code_block *gen_ethernet_host_test(compile_context *cx, const uint8_t *address, int dir)
{
    switch (dir) {
    case DIR_ADDR1: compile_error(cx, "'addr1' is only supported on 802.11 with 802.11 headers");
    case DIR_ADDR2: compile_error(cx, "'addr2' is only supported on 802.11 with 802.11 headers");
    case DIR_ADDR3: compile_error(cx, "'addr3' is only supported on 802.11 with 802.11 headers");
    case DIR_ADDR4: compile_error(cx, "'addr4' is only supported on 802.11 with 802.11 headers");
    case DIR_RA: compile_error(cx, "'ra' is only supported on 802.11 with 802.11 headers");
    case DIR_TA: compile_error(cx, "'ta' is only supported on 802.11 with 802.11 headers");
    default: break;
    }
    return by_direction(cx, dir, [&](bool src) {
        return gen_compare_bytes(cx, BASE_LINK_HEADER, src ? 6 : 0, 6, address);
    }, "Ethernet addresses");
}

namespace {

[[noreturn]] void only_on_80211(compile_context *cx, int dir)
{
    static const char *const names[] = {"addr1", "addr2", "addr3", "addr4", "ra", "ta"};
    compile_error(cx, "'%s' is only supported on 802.11", names[dir - DIR_ADDR1]);
}

code_block *mac_host_test(compile_context *cx, const uint8_t *address, uint32_t length, int dir,
                          uint32_t src_off, uint32_t dst_off, const char *what)
{
    if (dir >= DIR_ADDR1 && dir <= DIR_TA)
        only_on_80211(cx, dir);
    return by_direction(cx, dir, [&](bool src) {
        return gen_compare_bytes(cx, BASE_LINK_HEADER, src ? src_off : dst_off, length, address);
    }, what);
}

/* Frame-control bit tests on the 802.11 header. */
code_block *fc_bit(compile_context *cx, uint32_t byte, uint32_t bit, bool set)
{
    code_block *b = gen_compare_general(cx, BASE_LINK_HEADER, byte, SIZE_BYTE, 0xffffffffu, JUMP_SET, 0, bit);
    if (!set)
        invert_test(b);
    return b;
}

code_block *addr_at(compile_context *cx, const uint8_t *address, uint32_t offset)
{
    return gen_compare_bytes(cx, BASE_LINK_HEADER, offset, 6, address);
}

code_block *not_masked(compile_context *cx, uint32_t value, uint32_t mask)
{
    code_block *b = gen_compare_masked(cx, BASE_LINK_HEADER, 0, SIZE_BYTE, value, mask);
    invert_test(b);
    return b;
}

/* Address 2 is present: not a control frame, or a control frame other than
   CTS and ACK. */
code_block *has_addr2(compile_context *cx)
{
    code_block *not_ctl = not_masked(cx, 0x04, 0x0c);
    code_block *not_cts = not_masked(cx, 0xc0, 0xf0);
    code_block *not_ack = not_masked(cx, 0xd0, 0xf0);
    join_and(not_cts, not_ack);
    join_or(not_ctl, not_ack);
    return not_ack;
}

code_block *wlan_src(compile_context *cx, const uint8_t *a)
{
    code_block *to_ds = both(fc_bit(cx, 1, 0x01, true), addr_at(cx, a, 24));
    code_block *no_to_ds = both(fc_bit(cx, 1, 0x01, false), addr_at(cx, a, 16));
    code_block *inner = either(to_ds, no_to_ds);
    code_block *from_ds = both(fc_bit(cx, 1, 0x02, true), inner);
    code_block *no_from_ds = both(fc_bit(cx, 1, 0x02, false), addr_at(cx, a, 10));
    code_block *ds = either(from_ds, no_from_ds);
    code_block *data = both(fc_bit(cx, 0, 0x08, true), ds);
    code_block *not_data = both(fc_bit(cx, 0, 0x08, false), addr_at(cx, a, 10));
    code_block *any = either(data, not_data);
    return both(fc_bit(cx, 0, 0x04, false), any);
}

code_block *wlan_dst(compile_context *cx, const uint8_t *a)
{
    code_block *to_ds = both(fc_bit(cx, 1, 0x01, true), addr_at(cx, a, 16));
    code_block *no_to_ds = both(fc_bit(cx, 1, 0x01, false), addr_at(cx, a, 4));
    code_block *inner = either(to_ds, no_to_ds);
    code_block *data = both(fc_bit(cx, 0, 0x08, true), inner);
    code_block *not_data = both(fc_bit(cx, 0, 0x08, false), addr_at(cx, a, 4));
    code_block *any = either(data, not_data);
    return both(fc_bit(cx, 0, 0x04, false), any);
}

} // namespace

code_block *gen_fddi_host_test(compile_context *cx, const uint8_t *address, int dir)
{
    return mac_host_test(cx, address, 6, dir, 7 + cx->fddi_pad, 1 + cx->fddi_pad, "FDDI addresses");
}

code_block *gen_token_ring_host_test(compile_context *cx, const uint8_t *address, int dir)
{
    return mac_host_test(cx, address, 6, dir, 8, 2, "Token Ring addresses");
}

code_block *gen_ipfc_host_test(compile_context *cx, const uint8_t *address, int dir)
{
    return mac_host_test(cx, address, 6, dir, 10, 2, "Fibre Channel addresses");
}

code_block *gen_arcnet_host_test(compile_context *cx, const uint8_t *address, int dir)
{
    return mac_host_test(cx, address, 1, dir, 0, 1, "ARCnet addresses");
}

code_block *gen_wlan_host_test(compile_context *cx, const uint8_t *a, int dir)
{
    cx->no_optimize = 1;
    switch (dir) {
    case DIR_SRC: return wlan_src(cx, a);
    case DIR_DST: return wlan_dst(cx, a);
    case DIR_ADDR1: return addr_at(cx, a, 4);
    case DIR_ADDR2: return both(has_addr2(cx), addr_at(cx, a, 10));
    case DIR_ADDR3: return both(not_masked(cx, 0x04, 0x0c), addr_at(cx, a, 16));
    case DIR_ADDR4:
        return both(gen_compare_masked(cx, BASE_LINK_HEADER, 1, SIZE_BYTE, 0x03, 0x03), addr_at(cx, a, 24));
    case DIR_RA: return both(fc_bit(cx, 0, 0x08, true), addr_at(cx, a, 4));
    case DIR_TA: {
        code_block *data = fc_bit(cx, 0, 0x08, true);
        code_block *cond = both(data, has_addr2(cx));
        return both(cond, addr_at(cx, a, 10));
    }
    case DIR_SRC_AND_DST: {
        code_block *s = wlan_src(cx, a);
        return both(s, wlan_dst(cx, a));
    }
    default: {
        code_block *s = wlan_src(cx, a);
        return either(s, wlan_dst(cx, a));
    }
    }
}
