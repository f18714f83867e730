// Building IPv4 and IPv6 packets for the printer tests: IP headers with
// right lengths and checksums, ICMP and ICMPv6 messages with theirs (computed
// here, independently of the printers' own checksum code), UDP datagrams and
// TCP segments without.
#ifndef TESTS_PRINTER_SUPPORT_BUILDERS_H
#define TESTS_PRINTER_SUPPORT_BUILDERS_H

#include <stdint.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "printer_support/options.h"
#include "printer_support/packet.h"

typedef std::vector<uint8_t> bytes_t;

// Link type of raw IP: the fixtures start with the IP header.
const int RAW_IP = 12;

inline bytes_t cat(std::initializer_list<bytes_t> parts)
{
    bytes_t v;
    for (const bytes_t &p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

inline bytes_t be16(uint16_t v) { return {(uint8_t)(v >> 8), (uint8_t)v}; }
inline bytes_t be32(uint32_t v)
{
    return {(uint8_t)(v >> 24), (uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v};
}
inline bytes_t zeros(size_t n) { return bytes_t(n, 0); }

// One's-complement sum, folded and complemented (RFC 1071).
inline uint16_t ones_sum(const bytes_t &v)
{
    uint32_t s = 0;
    for (size_t i = 0; i < v.size(); i += 2)
        s += (uint32_t)v[i] << 8 | (i + 1 < v.size() ? v[i + 1] : 0);
    while (s >> 16)
        s = (s & 0xffff) + (s >> 16);
    return (uint16_t)~s;
}

inline void put16(bytes_t &v, size_t at, uint16_t x)
{
    v[at] = (uint8_t)(x >> 8);
    v[at + 1] = (uint8_t)x;
}

// IPv4 header (no options) from 10.0.0.1 to 10.0.0.2 unless given.
inline bytes_t ipv4(uint8_t proto, const bytes_t &payload, bytes_t src = {10, 0, 0, 1},
                    bytes_t dst = {10, 0, 0, 2}, uint16_t frag = 0, uint8_t ttl = 64)
{
    bytes_t h = cat({{0x45, 0}, be16((uint16_t)(20 + payload.size())), be16(1), be16(frag),
                     {ttl, proto}, be16(0), src, dst});
    put16(h, 10, ones_sum(h));
    return cat({h, payload});
}

// ICMP message with its checksum; `word` is bytes 4-7.
inline bytes_t icmp(uint8_t type, uint8_t code, uint32_t word, const bytes_t &body = {})
{
    bytes_t m = cat({{type, code, 0, 0}, be32(word), body});
    put16(m, 2, ones_sum(m));
    return m;
}

// IPv4 + UDP (no checksum) from 10.0.0.1 to 10.0.0.2; `trailer` follows
// the datagram inside the IP packet's captured bytes but outside its
// length.
inline bytes_t udp4(uint16_t sport, uint16_t dport, const bytes_t &payload,
                    const bytes_t &trailer = {})
{
    bytes_t udp = cat({be16(sport), be16(dport), be16((uint16_t)(8 + payload.size())), be16(0)});
    return cat({ipv4(17, cat({udp, payload})), trailer});
}

// IPv4 + TCP (ACK+PSH, window 512, no checksum) from 10.0.0.1 to 10.0.0.2.
inline bytes_t tcp4(uint16_t sport, uint16_t dport, const bytes_t &payload)
{
    return ipv4(6, cat({be16(sport), be16(dport), be32(1), be32(1), {0x50, 0x18}, be16(512),
                        be16(0), be16(0), payload}));
}

// The bytes of a text.
inline bytes_t text_bytes(const std::string &s) { return bytes_t(s.begin(), s.end()); }

// IPv6 header from fe80::1 to ff02::1 unless given.
inline bytes_t ipv6_addr(std::initializer_list<uint8_t> tail, uint16_t prefix = 0xfe80)
{
    bytes_t a = cat({be16(prefix), zeros(14)});
    size_t i = 16 - tail.size();
    for (uint8_t b : tail)
        a[i++] = b;
    return a;
}

inline bytes_t ipv6(uint8_t nh, const bytes_t &payload, bytes_t src = ipv6_addr({1}),
                    bytes_t dst = ipv6_addr({1}, 0xff02), uint8_t hlim = 255)
{
    return cat({{0x60, 0, 0, 0}, be16((uint16_t)payload.size()), {nh, hlim}, src, dst, payload});
}

// ICMPv6 message inside an IPv6 header, checksum over the pseudo-header.
inline bytes_t icmp6(uint8_t type, uint8_t code, const bytes_t &rest,
                     bytes_t src = ipv6_addr({1}), bytes_t dst = ipv6_addr({1}, 0xff02))
{
    bytes_t m = cat({{type, code, 0, 0}, rest});
    bytes_t ph = cat({src, dst, be32((uint32_t)m.size()), {0, 0, 0, 58}, m});
    put16(m, 2, ones_sum(ph));
    return ipv6(58, m, src, dst);
}

#endif
