// Small helpers of the core printer tests: an IPv4 header around a body
// given as hex, and the printed line without the -v IP header line.
#ifndef TESTS_CORE2_WRAP_H
#define TESTS_CORE2_WRAP_H

#include <stdint.h>

#include <string>
#include <vector>

#include "printer_support/packet.h"

// IPv4 (id 1, ttl 64, the given protocol, 10.0.0.1 > 10.0.0.2 unless
// given) around `body`, with a correct header checksum.
inline std::vector<uint8_t> ip4_around(uint8_t protocol, const std::vector<uint8_t> &body,
                                       const char *addresses = "0a000001 0a000002")
{
    std::vector<uint8_t> v = hex_bytes("45000000 00010000 40000000");
    v[9] = protocol;
    std::vector<uint8_t> a = hex_bytes(addresses);
    v.insert(v.end(), a.begin(), a.end());
    uint16_t total = (uint16_t)(20 + body.size());
    v[2] = (uint8_t)(total >> 8);
    v[3] = (uint8_t)total;
    uint32_t sum = 0;
    for (size_t i = 0; i < 20; i += 2)
        sum += (uint32_t)(v[i] << 8 | v[i + 1]);
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    v[10] = (uint8_t)(~sum >> 8);
    v[11] = (uint8_t)~sum;
    v.insert(v.end(), body.begin(), body.end());
    return v;
}

inline std::vector<uint8_t> ip4_around(uint8_t protocol, const char *body_hex,
                                       const char *addresses = "0a000001 0a000002")
{
    return ip4_around(protocol, hex_bytes(body_hex), addresses);
}

// "IP (tos ...)\n    a > b: ..." becomes "IP a > b: ...".
inline std::string flat(const std::string &line)
{
    size_t nl = line.find("\n    ");
    return nl == std::string::npos ? line : "IP " + line.substr(nl + 5);
}

#endif
