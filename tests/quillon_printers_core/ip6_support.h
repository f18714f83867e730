// Packets for the IPv6 tests: an IPv6 header from 2001:db8::1 to
// 2001:db8::2 around a body in hex, printed as raw IP.
#ifndef TESTS_QUILLON_PRINTERS_CORE_IP6_SUPPORT_H
#define TESTS_QUILLON_PRINTERS_CORE_IP6_SUPPORT_H

#include <stdint.h>

#include <string>
#include <vector>

#include "printer_support/packet.h"

namespace ip6t {

constexpr int RAW = 12;
inline const std::string ADDRS = "2001:db8::1 > 2001:db8::2: ";

// An IPv6 packet from 2001:db8::1 to 2001:db8::2, hop limit 64, with the
// given first word, next header and body (hex); the payload length is the
// body's size unless given.
inline std::vector<uint8_t> ip6(uint8_t nh, const std::string &body, int plen = -1,
                                const char *first = "60000000")
{
    std::vector<uint8_t> b = hex_bytes(body.c_str());
    std::vector<uint8_t> p = hex_bytes(first);
    uint16_t n = plen >= 0 ? (uint16_t)plen : (uint16_t)b.size();
    p.push_back((uint8_t)(n >> 8));
    p.push_back((uint8_t)n);
    p.push_back(nh);
    p.push_back(64);
    auto a = hex_bytes("20010db8000000000000000000000001 20010db8000000000000000000000002");
    p.insert(p.end(), a.begin(), a.end());
    p.insert(p.end(), b.begin(), b.end());
    return p;
}

} // namespace ip6t

#endif
