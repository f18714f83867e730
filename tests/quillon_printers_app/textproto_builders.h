// Cutting the text, syslog and time protocols' text out of a printed UDP
// datagram or TCP segment (built by printer_support/builders.h).
#ifndef TESTS_QUILLON_PRINTERS_APP_TEXTPROTO_BUILDERS_H
#define TESTS_QUILLON_PRINTERS_APP_TEXTPROTO_BUILDERS_H

#include <string>

#include "quillon_printers_app/resp_builders.h" // after_length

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
