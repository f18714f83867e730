// sFlow datagrams for the tests (the UDP around them from
// printer_support/builders.h), and cutting their text out of a printed line.
#ifndef TESTS_QUILLON_PRINTERS_APP_SFLOW_BUILDERS_H
#define TESTS_QUILLON_PRINTERS_APP_SFLOW_BUILDERS_H

#include <string>

#include "printer_support/builders.h"

// sFlow v5 header from agent 10.0.0.9 (or an IPv6 agent address).
inline bytes_t sflow_header(uint32_t samples, const bytes_t &agent = {10, 0, 0, 9},
                            uint32_t version = 5)
{
    return cat({be32(version), be32(agent.size() == 16 ? 2 : 1), agent, be32(1), be32(100),
                be32(5000), be32(samples)});
}

inline bytes_t sflow_sample(uint32_t type, const bytes_t &body)
{
    return cat({be32(type), be32((uint32_t)body.size()), body});
}

inline bytes_t sflow_record(uint32_t format, const bytes_t &data)
{
    return cat({be32(format), be32((uint32_t)data.size()), data});
}

inline bytes_t words32(std::initializer_list<uint32_t> ws)
{
    bytes_t v;
    for (uint32_t w : ws) {
        bytes_t b = be32(w);
        v.insert(v.end(), b.begin(), b.end());
    }
    return v;
}

// The text after "10.0.0.2.<port>: " without the final newline.
inline std::string udp_text(const bytes_t &payload, packet_options o, uint16_t port = 6343,
                            const bytes_t &trailer = {})
{
    std::string s = print_packet(RAW_IP, udp4(port, port, payload, trailer), o);
    size_t at = s.find("10.0.0.2.");
    at = at == std::string::npos ? at : s.find(": ", at);
    if (at == std::string::npos)
        return "(no address) " + s;
    s = s.substr(at + 2);
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

#endif
