// Messages for the ForCES tests: a ForCES message in an SCTP DATA chunk
// over IPv4, LFB selectors and TLVs in hex, and the text after the chunk.
#ifndef TESTS_QUILLON_PRINTERS_LINK_FORCES_SUPPORT_H
#define TESTS_QUILLON_PRINTERS_LINK_FORCES_SUPPORT_H

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "printer_support/packet.h"

namespace forcest {

// A selector of class 1 instance 1 holding `ops`.
inline std::string selector(const std::string &ops)
{
    size_t n = 4 + 8 + hex_bytes(ops.c_str()).size();
    char h[32];
    snprintf(h, sizeof h, "1000 %04zx 00000001 00000001 ", n);
    return h + ops;
}

// A TLV of `type` around `value` (padded to 4 bytes when `pad`).
inline std::string tlv(unsigned type, const std::string &value, bool pad = true)
{
    size_t n = 4 + hex_bytes(value.c_str()).size();
    char h[32];
    snprintf(h, sizeof h, "%04x %04zx ", type, n);
    std::string t = h + value;
    if (pad)
        for (size_t i = n; i % 4 != 0; i++)
            t += " 00";
    return t;
}

constexpr int RAW = 12;

// An SCTP DATA chunk to port 6704 holding `payload`, in IPv4.
inline std::vector<uint8_t> sctp(const std::vector<uint8_t> &payload)
{
    auto p = hex_bytes("45000000 0001 0000 4084 0000 0a000001 0a000002 "
                       "1a30 1a30 00000001 00000000 "
                       "00 03 0000 00000001 0000 0000 00000000");
    size_t chunk = 16 + payload.size();
    p[20 + 12 + 2] = (uint8_t)(chunk >> 8);
    p[20 + 12 + 3] = (uint8_t)chunk;
    p.insert(p.end(), payload.begin(), payload.end());
    while ((p.size() - 20) % 4 != 0)
        p.push_back(0);
    p[2] = (uint8_t)(p.size() >> 8);
    p[3] = (uint8_t)p.size();
    set_ipv4_checksum(p);
    return p;
}

// A ForCES message of `type` from CE 0x40000001 to FE 1, correlator 7,
// with `flags` and `body`; `words` overrides the length field.
inline std::vector<uint8_t> message(int type, const std::string &body, uint32_t flags = 0x40400000, int words = -1)
{
    auto b = hex_bytes(body.c_str());
    size_t len = 24 + b.size();
    char h[128];
    snprintf(h, sizeof h, "10 %02x %04x 40000001 00000001 0000000000000007 %08x", type,
             words >= 0 ? words : (int)(len / 4), flags);
    auto m = hex_bytes(h);
    m.insert(m.end(), b.begin(), b.end());
    return m;
}

// What ForCES printed: the text after the SCTP chunk items.
inline std::string forces(const std::vector<uint8_t> &payload, int verbose, size_t cut = 0)
{
    packet_options o;
    o.verbose = verbose;
    o.no_checksum_verify = 1;
    std::vector<uint8_t> f = sctp(payload);
    std::string s = print_packet(RAW, f, o, cut != 0 ? 52 + cut : f.size());
    size_t at = s.find("[PPID ");
    if (at == std::string::npos)
        return s;
    at = s.find("] ", at);
    return s.substr(at + 2);
}

} // namespace forcest

#endif
