// The IPv4 and IPv6 pseudo-header checksums over datagrams whose transport
// checksums the packet builder computed.
#include <gtest/gtest.h>

#include "printer_support/capture.h"
#include "printer_support/packet.h"
#include "printers/core/ip.h"
#include "printers/core/ip6.h"

namespace {

// UDP 1 -> 2, "xyz", from 10.0.0.1 to 10.0.0.2 ...
const char *const UDP4 = "4500001f 0007 0000 4011 66c5 0a000001 0a000002 0001 0002 000b f958 78797a";
// ... and with a loose source route through 1.1.1.1 to 9.9.9.9: the sum
// covers the route's final hop, not the header's destination.
const char *const UDP4_LSRR = "48 00 002b 0007 0000 4011 c899 0a000001 0a000002"
                              " 830b04 01010101 09090909 00"
                              " 0001 0002 000b f148 78797a";
const char *const UDP6 = "60000000 000b 11 40 20010db8000000000000000000000001 20010db8000000000000000000000002"
                         " 0001 0002 000b b1e6 78797a";
// Behind a type-0 routing header whose last address is 2001:db8::4.
const char *const UDP6_RT0 = "60000000 0033 2b 40 20010db8000000000000000000000001 20010db8000000000000000000000002"
                             " 11 04 00 02 00000000 20010db8000000000000000000000003 20010db8000000000000000000000004"
                             " 0001 0002 000b b1e4 78797a";

uint16_t sum4(const std::vector<uint8_t> &d, size_t hlen)
{
    captured_context c;
    c.packet(d.data(), d.size());
    uint32_t n = (uint32_t)(d.size() - hlen);
    return ipv4_pseudo_header_checksum(&c.ctx, d.data(), d.data() + hlen, n, n, 17);
}

uint16_t sum6(const std::vector<uint8_t> &d, size_t off)
{
    captured_context c;
    c.packet(d.data(), d.size());
    uint32_t n = (uint32_t)(d.size() - off);
    return ipv6_pseudo_header_checksum(&c.ctx, d.data(), d.data() + off, n, n, 17);
}

} // namespace

TEST(PseudoHeaderChecksum, Ipv4)
{
    auto plain = hex_bytes(UDP4);
    EXPECT_EQ(sum4(plain, 20), 0);
    auto routed = hex_bytes(UDP4_LSRR);
    EXPECT_EQ(sum4(routed, 32), 0);
    // A changed payload byte or a route that is not a source route no
    // longer sums to 0.
    plain.back() ^= 1;
    EXPECT_NE(sum4(plain, 20), 0);
    routed[20] = 7; // record route: the header's destination counts
    EXPECT_NE(sum4(routed, 32), 0);
}

TEST(PseudoHeaderChecksum, Ipv4ShortOptionsKeepHeaderDestination)
{
    // The source-route option runs past the header: the header's
    // destination stays, and nothing past the capture is read.
    auto d = hex_bytes(UDP4_LSRR);
    d[21] = 0x30;
    guarded_buffer g(d.size());
    const uint8_t *p = g.place(d.data(), 24);
    captured_context c;
    c.packet(p, 24);
    uint16_t cut = ipv4_pseudo_header_checksum(&c.ctx, p, p + 24, 0, 0, 17);
    // The sum of the same addresses without options, and the one the
    // route's final hop (9.9.9.9) would give.
    auto plain = hex_bytes(UDP4);
    captured_context q;
    q.packet(plain.data(), plain.size());
    EXPECT_EQ(cut, ipv4_pseudo_header_checksum(&q.ctx, plain.data(), plain.data() + 20, 0, 0, 17));
    auto routed = hex_bytes(UDP4_LSRR);
    captured_context r;
    r.packet(routed.data(), routed.size());
    EXPECT_NE(cut, ipv4_pseudo_header_checksum(&r.ctx, routed.data(), routed.data() + 32, 0, 0, 17));
}

TEST(PseudoHeaderChecksum, Ipv6)
{
    auto plain = hex_bytes(UDP6);
    EXPECT_EQ(sum6(plain, 40), 0);
    auto routed = hex_bytes(UDP6_RT0);
    EXPECT_EQ(sum6(routed, 80), 0);
    // Only the captured addresses of the routing header count: cut after
    // the first one, ::3 is the destination.
    guarded_buffer g(routed.size());
    const uint8_t *p = g.place(routed.data(), 64);
    captured_context c;
    c.packet(p, 64);
    uint16_t cut = ipv6_pseudo_header_checksum(&c.ctx, p, p, 0, 0, 17);
    std::vector<uint8_t> one = routed;
    captured_context d;
    d.packet(one.data(), one.size());
    EXPECT_NE(cut, ipv6_pseudo_header_checksum(&d.ctx, one.data(), one.data(), 0, 0, 17));
}
