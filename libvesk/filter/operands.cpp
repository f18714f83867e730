/* Host, network, port and protocol operands: an operand after a qualifier
 * head (a name, a number, a dotted address or prefix, an IPv6 address, a
 * MAC or ARCnet address) resolved under its qualifiers into one test.
 *
 * input: operand texts and numbers with their qualifiers;
 * output: test blocks built with the host, port and protocol builders;
 * entry points: build_name_test, build_number_test, build_masked_net_test,
 *         build_ipv6_test, build_mac_test, build_arcnet_test. */
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "filter/gencode-builders.h"
#include "filter/gencode-prims.h"
#include "filter/nametoaddr.h"

namespace {

code_block *either(code_block *a, code_block *b)
{
    join_or(a, b);
    return b;
}

/* The MAC-address test for the current link type. */
code_block *link_host_test(compile_context *cx, const uint8_t *address, int dir)
{
    switch (cx->link_type) {
    case 1: case 240: case 241: {
        code_block *b = gen_ethernet_host_test(cx, address, dir);
        if (code_block *prev = gen_prev_link_header_check(cx)) {
            join_and(prev, b);
        }
        return b;
    }
    case 6:
        return gen_token_ring_host_test(cx, address, dir);
    case 10:
        return gen_fddi_host_test(cx, address, dir);
    case 105: case 119: case 127: case 163: case 192:
        return gen_wlan_host_test(cx, address, dir);
    case 122:
        return gen_ipfc_host_test(cx, address, dir);
    default:
        return nullptr;
    }
}

const char *unknown_link_host_message(int link_type)
{
    switch (link_type) {
    case 1: case 240: case 241: return "unknown ether host '%s'";
    case 6: return "unknown token ring host '%s'";
    case 10: return "unknown FDDI host '%s'";
    case 105: case 119: case 127: case 163: case 192: return "unknown 802.11 host '%s'";
    case 122: return "unknown Fibre Channel host '%s'";
    default: return nullptr;
    }
}

code_block *link_host_by_name(compile_context *cx, const char *name, int dir)
{
    const char *unknown = unknown_link_host_message(cx->link_type);
    if (unknown == nullptr)
        compile_error(cx, "only ethernet/FDDI/token ring/802.11/ATM LANE/Fibre Channel supports link-level host name");
    unsigned char *address = vesk_ether_hostton(name);
    if (address == nullptr)
        compile_error(cx, unknown, name);
    uint8_t copy[6];
    memcpy(copy, address, 6);
    free(address);
    return link_host_test(cx, copy, dir);
}

/* Shifts a network number and its mask left until the number's top byte
   is set. */
void left_justify(uint32_t *v, uint32_t *mask)
{
    while (*v != 0 && (*v & 0xff000000u) == 0) {
        *v <<= 8;
        *mask <<= 8;
    }
}

int port_proto_of(compile_context *cx, int proto, const char *what)
{
    switch (proto) {
    case PROTO_UDP: return 17;
    case PROTO_TCP: return 6;
    case PROTO_SCTP: return 132;
    case QUAL_DEFAULT: return -1;
    default: compile_error(cx, "illegal qualifier of '%s'", what);
    }
}

/* Reconciles a looked-up service protocol with the protocol qualifier. */
int reconcile(compile_context *cx, int proto, int found, const char *name, const char *prefix)
{
    switch (proto) {
    case PROTO_UDP:
        if (found == 6) compile_error(cx, "%s '%s' is tcp", prefix, name);
        if (found == 132) compile_error(cx, "%s '%s' is sctp", prefix, name);
        return 17;
    case PROTO_TCP:
        if (found == 17) compile_error(cx, "%s '%s' is udp", prefix, name);
        if (found == 132) compile_error(cx, "%s '%s' is sctp", prefix, name);
        return 6;
    case PROTO_SCTP:
        if (found == 17) compile_error(cx, "%s '%s' is udp", prefix, name);
        if (found == 6) compile_error(cx, "%s '%s' is tcp", prefix, name);
        return 132;
    default:
        return found;
    }
}

void check_port(compile_context *cx, int port)
{
    if (port < 0)
        compile_error(cx, "illegal port number %d < 0", port);
    if (port > 65535)
        compile_error(cx, "illegal port number %d > 65535", port);
}

code_block *ports_v4_v6(compile_context *cx, uint32_t port, int ip_proto, int dir)
{
    code_block *b6 = gen_port6_test(cx, port, ip_proto, dir);
    return either(b6, gen_port_test(cx, port, ip_proto, dir));
}

code_block *port_ranges_v4_v6(compile_context *cx, uint32_t low, uint32_t high, int ip_proto, int dir)
{
    code_block *b6 = gen_port6_range_test(cx, low, high, ip_proto, dir);
    return either(b6, gen_port_range_test(cx, low, high, ip_proto, dir));
}

/* The addresses of a host name, each as a host test, or'ed together. */
code_block *host_by_name(compile_context *cx, const char *name, qualifier q)
{
    struct addrinfo *list = vesk_nametoaddrinfo(name);
    if (list == nullptr)
        compile_error(cx, "unknown host '%s'", name);
    cx->pending_addrinfo = list;
    int p4 = q.proto, p6 = q.proto;
    if (cx->link_type_field.fixed_part == OFFSET_NONE && q.proto == QUAL_DEFAULT) {
        p4 = PROTO_IP;
        p6 = PROTO_IPV6;
    }
    uint8_t ones[16];
    memset(ones, 0xff, sizeof ones);
    code_block *b = nullptr;
    for (struct addrinfo *ai = list; ai != nullptr; ai = ai->ai_next) {
        code_block *t = nullptr;
        if (ai->ai_family == AF_INET) {
            if (p4 == PROTO_IPV6)
                continue;
            auto *sin = reinterpret_cast<struct sockaddr_in *>(ai->ai_addr);
            t = gen_host_test(cx, ntohl(sin->sin_addr.s_addr), 0xffffffffu, p4, q.dir, q.addr);
        } else if (ai->ai_family == AF_INET6) {
            if (p6 == PROTO_IP)
                continue;
            auto *sin6 = reinterpret_cast<struct sockaddr_in6 *>(ai->ai_addr);
            t = gen_host6_test(cx, sin6->sin6_addr.s6_addr, ones, p6, q.dir, q.addr);
        } else {
            continue;
        }
        b = b ? either(b, t) : t;
    }
    cx->pending_addrinfo = nullptr;
    freeaddrinfo(list);
    if (b == nullptr)
        compile_error(cx, "unknown host '%s'%s", name, q.proto != QUAL_DEFAULT ? " for specified address family" : "");
    return b;
}

} // namespace

code_block *build_name_test(compile_context *cx, const char *name, qualifier q)
{
    switch (q.addr) {
    case QUAL_DEFAULT:
    case ADDR_HOST:
        if (q.proto == PROTO_LINK)
            return link_host_by_name(cx, name, q.dir);
        if (q.proto == PROTO_DECNET) {
            unsigned char address[2];
            if (!decnet_name_to_addr(name, address))
                compile_error(cx, "unknown decnet host name '%s'\n", name);
            uint32_t v = (uint32_t(address[1]) << 8) | address[0];
            return gen_host_test(cx, v, 0, PROTO_DECNET, q.dir, q.addr);
        }
        return host_by_name(cx, name, q);
    case ADDR_NET: {
        uint32_t v = vesk_nametonetaddr(name);
        if (v == 0)
            compile_error(cx, "unknown network '%s'", name);
        uint32_t mask = 0xffffffffu;
        left_justify(&v, &mask);
        return gen_host_test(cx, v, mask, q.proto, q.dir, q.addr);
    }
    case ADDR_PORT: {
        port_proto_of(cx, q.proto, "port");
        int port, found;
        if (!vesk_nametoport(name, &port, &found))
            compile_error(cx, "unknown port '%s'", name);
        int ip_proto = reconcile(cx, q.proto, found, name, "port");
        check_port(cx, port);
        return ports_v4_v6(cx, uint32_t(port), ip_proto, q.dir);
    }
    case ADDR_PORTRANGE: {
        port_proto_of(cx, q.proto, "portrange");
        int low, high, found;
        if (!vesk_nametoportrange(name, &low, &high, &found))
            compile_error(cx, "unknown port in range '%s'", name);
        int ip_proto = reconcile(cx, q.proto, found, name, "port in range");
        check_port(cx, low);
        check_port(cx, high);
        return port_ranges_v4_v6(cx, uint32_t(low), uint32_t(high), ip_proto, q.dir);
    }
    case ADDR_GATEWAY:
        compile_error(cx, "'gateway' not supported in this configuration");
    case ADDR_PROTO: {
        int n = lookup_protocol_name(cx, name, q.proto);
        if (n < 0)
            compile_error(cx, "unknown protocol: %s", name);
        return gen_proto_test(cx, uint32_t(n), q.proto, q.dir);
    }
    case ADDR_PROTOCHAIN: {
        int n = lookup_protocol_name(cx, name, q.proto);
        if (n < 0)
            compile_error(cx, "unknown protocol: %s", name);
        return gen_protochain(cx, uint32_t(n), q.proto, q.dir);
    }
    default:
        filter_syntax_error(cx);
    }
}

code_block *build_number_test(compile_context *cx, const char *text, uint32_t v, qualifier q)
{
    int length = 32;
    if (text != nullptr) {
        if (q.proto == PROTO_DECNET) {
            length = decnet_text_to_addr(text, &v);
            if (length == 0)
                compile_error(cx, "malformed decnet address '%s'", text);
        } else {
            length = dotted_text_to_net(text, &v);
            if (length < 0)
                compile_error(cx, "invalid address '%s'", text);
        }
    }
    switch (q.addr) {
    case QUAL_DEFAULT:
    case ADDR_HOST:
    case ADDR_NET: {
        if (q.proto == PROTO_DECNET)
            return gen_host_test(cx, v, 0, PROTO_DECNET, q.dir, q.addr);
        if (q.proto == PROTO_LINK)
            compile_error(cx, "illegal link layer address");
        uint32_t mask = 0xffffffffu;
        if (text == nullptr && q.addr == ADDR_NET) {
            left_justify(&v, &mask);
        } else if (length < 32) {
            v <<= 32 - length;
            mask <<= 32 - length;
        }
        return gen_host_test(cx, v, mask, q.proto, q.dir, q.addr);
    }
    case ADDR_PORT: {
        int ip_proto = port_proto_of(cx, q.proto, "port");
        if (v > 65535)
            compile_error(cx, "illegal port number %u > 65535", v);
        return ports_v4_v6(cx, v, ip_proto, q.dir);
    }
    case ADDR_PORTRANGE: {
        int ip_proto = port_proto_of(cx, q.proto, "portrange");
        if (v > 65535)
            compile_error(cx, "illegal port number %u > 65535", v);
        return port_ranges_v4_v6(cx, v, v, ip_proto, q.dir);
    }
    case ADDR_GATEWAY:
        compile_error(cx, "'gateway' requires a name");
    case ADDR_PROTO:
        return gen_proto_test(cx, v, q.proto, q.dir);
    case ADDR_PROTOCHAIN:
        return gen_protochain(cx, v, q.proto, q.dir);
    default:
        filter_syntax_error(cx);
    }
}

code_block *build_masked_net_test(compile_context *cx, const char *address, const char *mask_text, int prefix,
                                  qualifier q)
{
    uint32_t v = 0;
    int length = dotted_text_to_net(address, &v);
    if (length < 0)
        compile_error(cx, "invalid address '%s'", address);
    if (length < 32)
        v <<= 32 - length;
    uint32_t mask;
    if (mask_text != nullptr) {
        int mlen = dotted_text_to_net(mask_text, &mask);
        if (mlen < 0)
            compile_error(cx, "invalid address '%s'", mask_text);
        if (mlen < 32)
            mask <<= 32 - mlen;
        if ((v & ~mask) != 0)
            compile_error(cx, "non-network bits set in \"%s mask %s\"", address, mask_text);
    } else {
        if (prefix > 32 || prefix < 0)
            compile_error(cx, "mask length must be <= 32");
        mask = prefix == 0 ? 0 : 0xffffffffu << (32 - prefix);
        if ((v & ~mask) != 0)
            compile_error(cx, "non-network bits set in \"%s/%d\"", address, prefix);
    }
    if (q.addr != ADDR_NET)
        compile_error(cx, "Mask syntax for networks only");
    return gen_host_test(cx, v, mask, q.proto, q.dir, ADDR_NET);
}

code_block *build_ipv6_test(compile_context *cx, const char *address, const char *mask_text, int prefix,
                            qualifier q)
{
    if (mask_text != nullptr)
        compile_error(cx, "no mask %s supported", mask_text);
    struct addrinfo *list = vesk_nametoaddrinfo(address);
    if (list == nullptr)
        compile_error(cx, "invalid ip6 address %s", address);
    cx->pending_addrinfo = list;
    if (list->ai_next != nullptr)
        compile_error(cx, "%s resolved to multiple address", address);
    if (list->ai_family != AF_INET6)
        compile_error(cx, "invalid ip6 address %s", address);
    if (prefix > 128 || prefix < 0)
        compile_error(cx, "mask length must be <= %u", 128u);
    uint8_t addr[16], mask[16];
    memcpy(addr, reinterpret_cast<struct sockaddr_in6 *>(list->ai_addr)->sin6_addr.s6_addr, 16);
    memset(mask, 0, sizeof mask);
    for (int i = 0; i < prefix / 8; ++i)
        mask[i] = 0xff;
    if (prefix % 8)
        mask[prefix / 8] = uint8_t(0xff << (8 - prefix % 8));
    for (int i = 0; i < 16; ++i)
        if (addr[i] & ~mask[i])
            compile_error(cx, "non-network bits set in \"%s/%d\"", address, prefix);
    switch (q.addr) {
    case QUAL_DEFAULT:
    case ADDR_HOST:
        if (prefix != 128)
            compile_error(cx, "Mask syntax for networks only");
        break;
    case ADDR_NET:
        break;
    default:
        compile_error(cx, "invalid qualifier against IPv6 address");
    }
    code_block *b = gen_host6_test(cx, addr, mask, q.proto, q.dir, q.addr);
    cx->pending_addrinfo = nullptr;
    freeaddrinfo(list);
    return b;
}

code_block *build_mac_test(compile_context *cx, const uint8_t *address, qualifier q)
{
    if ((q.addr != QUAL_DEFAULT && q.addr != ADDR_HOST) || q.proto != PROTO_LINK)
        compile_error(cx, "ethernet address used in non-ether expression");
    code_block *b = link_host_test(cx, address, q.dir);
    if (b == nullptr)
        compile_error(cx, "ethernet addresses supported only on ethernet/FDDI/token ring/802.11/ATM LANE/Fibre Channel");
    return b;
}

code_block *build_arcnet_test(compile_context *cx, const uint8_t *address, qualifier q)
{
    if (cx->link_type != 7 && cx->link_type != 129)
        compile_error(cx, "aid supported only on ARCnet");
    if ((q.addr != QUAL_DEFAULT && q.addr != ADDR_HOST) || q.proto != PROTO_LINK)
        compile_error(cx, "ARCnet address used in non-arc expression");
    return gen_arcnet_host_test(cx, address, q.dir);
}
