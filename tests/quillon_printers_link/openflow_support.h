// Segments for the OpenFlow tests: OpenFlow 1.0 messages in a TCP segment
// from 10.0.0.1.40000 to port 6633, and the text from ": OpenFlow" on.
#ifndef TESTS_QUILLON_PRINTERS_LINK_OPENFLOW_SUPPORT_H
#define TESTS_QUILLON_PRINTERS_LINK_OPENFLOW_SUPPORT_H

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "printer_support/packet.h"

namespace oft {

constexpr int RAW = 12;

// A TCP segment 10.0.0.1.40000 > 10.0.0.2.6633 holding `messages`.
inline std::vector<uint8_t> segment(const std::string &messages, uint16_t dport = 6633)
{
    auto b = hex_bytes(messages.c_str());
    auto p = hex_bytes("45000000 0001 0000 4006 0000 0a000001 0a000002 9c40 19e9 00000001 00000001 5018 2000 0000 0000");
    p[22] = (uint8_t)(dport >> 8);
    p[23] = (uint8_t)dport;
    size_t total = p.size() + b.size();
    p[2] = (uint8_t)(total >> 8);
    p[3] = (uint8_t)total;
    set_ipv4_checksum(p);
    p.insert(p.end(), b.begin(), b.end());
    return p;
}

// The OpenFlow text: from ": OpenFlow" on.
inline std::string of(const std::vector<uint8_t> &f, int verbose, size_t caplen = 0)
{
    packet_options o;
    o.verbose = verbose;
    o.no_checksum_verify = 1;
    std::string s = print_packet(RAW, f, o, caplen != 0 ? caplen : f.size());
    size_t at = s.find(": OpenFlow");
    return at == std::string::npos ? s : s.substr(at);
}

inline std::string of(const std::string &messages, int verbose) { return of(segment(messages), verbose); }

inline const std::string OF = ": OpenFlow";

// A 1.0 header of `type` and `length`, xid 1, before `body`.
inline std::string msg(int type, const std::string &body)
{
    size_t n = 8 + hex_bytes(body.c_str()).size();
    char h[32];
    snprintf(h, sizeof h, "01 %02x %04zx 00000001 ", type, n);
    return h + body;
}

} // namespace oft

#endif
