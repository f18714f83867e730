// Hand-built IPv4 TCP segments and UDP datagrams for the transport tests:
// fixed headers from fields, options and payload as hex.
#ifndef TESTS_TCPUDP_SEGMENTS_H
#define TESTS_TCPUDP_SEGMENTS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "printer_support/packet.h"

const int RAW = 12;

struct tcp_fields {
    uint8_t src = 1, dst = 2; // last byte of 10.9.<net>.x
    uint8_t net = 0;
    uint16_t sport = 1025, dport = 2000;
    uint32_t seq = 0, ack = 0;
    uint8_t flags = 0x10;
    uint16_t win = 512, urp = 0;
    const char *options = ""; // hex, a multiple of 4 bytes
    std::string payload;
    int data_offset = -1;     // -1: from the options
};

inline void put16(std::vector<uint8_t> &v, uint16_t x)
{
    v.push_back((uint8_t)(x >> 8));
    v.push_back((uint8_t)x);
}
inline void put32(std::vector<uint8_t> &v, uint32_t x)
{
    put16(v, (uint16_t)(x >> 16));
    put16(v, (uint16_t)x);
}

inline std::vector<uint8_t> ipv4(uint8_t proto, uint8_t net, uint8_t src, uint8_t dst,
                                 const std::vector<uint8_t> &body)
{
    std::vector<uint8_t> v = {0x45, 0};
    put16(v, (uint16_t)(20 + body.size()));
    put32(v, 0x00010000);
    v.push_back(64);
    v.push_back(proto);
    put16(v, 0);
    for (uint8_t a : {src, dst}) {
        v.push_back(10);
        v.push_back(9);
        v.push_back(net);
        v.push_back(a);
    }
    v.insert(v.end(), body.begin(), body.end());
    return v;
}

// IPv6 from 2001:db8:9::<src> to 2001:db8:9::<dst>.
inline std::vector<uint8_t> ipv6(uint8_t next_header, uint8_t src, uint8_t dst,
                                 const std::vector<uint8_t> &body)
{
    std::vector<uint8_t> v = {0x60, 0, 0, 0};
    put16(v, (uint16_t)body.size());
    v.push_back(next_header);
    v.push_back(64);
    for (uint8_t a : {src, dst}) {
        const uint8_t prefix[6] = {0x20, 0x01, 0x0d, 0xb8, 0, 9};
        v.insert(v.end(), prefix, prefix + 6);
        v.insert(v.end(), 9, 0);
        v.push_back(a);
    }
    v.insert(v.end(), body.begin(), body.end());
    return v;
}

// The TCP header and payload of f, without a network header.
inline std::vector<uint8_t> tcp_segment(const tcp_fields &f);

inline std::vector<uint8_t> tcp4(const tcp_fields &f)
{
    return ipv4(6, f.net, f.src, f.dst, tcp_segment(f));
}

inline std::vector<uint8_t> tcp6(const tcp_fields &f)
{
    return ipv6(6, f.src, f.dst, tcp_segment(f));
}

inline std::vector<uint8_t> tcp_segment(const tcp_fields &f)
{
    std::vector<uint8_t> opts = hex_bytes(f.options);
    std::vector<uint8_t> t;
    put16(t, f.sport);
    put16(t, f.dport);
    put32(t, f.seq);
    put32(t, f.ack);
    int off = f.data_offset >= 0 ? f.data_offset : (int)(20 + opts.size()) / 4;
    t.push_back((uint8_t)(off << 4));
    t.push_back(f.flags);
    put16(t, f.win);
    put16(t, 0);
    put16(t, f.urp);
    t.insert(t.end(), opts.begin(), opts.end());
    t.insert(t.end(), f.payload.begin(), f.payload.end());
    return t;
}

inline std::vector<uint8_t> udp4(uint16_t sport, uint16_t dport, const std::vector<uint8_t> &payload,
                                 int length_field = -1)
{
    std::vector<uint8_t> u;
    put16(u, sport);
    put16(u, dport);
    put16(u, (uint16_t)(length_field >= 0 ? length_field : 8 + (int)payload.size()));
    put16(u, 0);
    u.insert(u.end(), payload.begin(), payload.end());
    return ipv4(17, 0, 1, 2, u);
}

#endif
