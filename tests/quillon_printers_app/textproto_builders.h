// UDP datagrams carrying the text, syslog and time protocols for the tests
// (TCP segments from the RESP tests' helpers), and cutting the printers' text
// out of a printed packet.
#ifndef TESTS_QUILLON_PRINTERS_APP_TEXTPROTO_BUILDERS_H
#define TESTS_QUILLON_PRINTERS_APP_TEXTPROTO_BUILDERS_H

#include <string>

#include "quillon_printers_app/resp_builders.h" // text_bytes, tcp4, after_length

// IPv4 + UDP (no checksum) between the given ports.
inline bytes_t udp4(uint16_t sport, uint16_t dport, const bytes_t &payload)
{
    return ipv4(17, cat({be16(sport), be16(dport), be16((uint16_t)(8 + payload.size())), be16(0),
                         payload}));
}

// The text after the UDP addresses ("a.p > b.q: "), without the final
// newline.
inline std::string after_udp_ports(const std::string &printed)
{
    size_t at = printed.find(": ");
    if (at == std::string::npos)
        return "(no ports) " + printed;
    std::string s = printed.substr(at + 2);
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

// A segment to `port` printed with `o`, `cut` bytes short of its end.
inline std::string tcp_text(uint16_t port, const bytes_t &payload, const packet_options &o,
                            size_t cut = 0)
{
    bytes_t f = tcp4(40000, port, payload);
    return after_length(print_packet(RAW_IP, f, o, f.size() - cut));
}

inline std::string udp_text(uint16_t port, const bytes_t &payload, const packet_options &o,
                            size_t cut = 0)
{
    bytes_t f = udp4(40000, port, payload);
    return after_udp_ports(print_packet(RAW_IP, f, o, f.size() - cut));
}

#endif
