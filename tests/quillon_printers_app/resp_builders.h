// Cutting the RESP and ZMTP/1.0 text out of a printed TCP segment (built
// by printer_support/builders.h).
#ifndef TESTS_QUILLON_PRINTERS_APP_RESP_BUILDERS_H
#define TESTS_QUILLON_PRINTERS_APP_RESP_BUILDERS_H

#include <string>

#include "printer_support/builders.h"

// The text after the TCP line's "length N", without the final newline.
inline std::string after_length(const std::string &printed)
{
    size_t at = printed.find("win 512, length ");
    if (at == std::string::npos)
        return "(no length) " + printed;
    at = printed.find_first_not_of("0123456789", at + 16);
    std::string s = printed.substr(at);
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

inline std::string resp_text(const std::string &segment, size_t cut = 0)
{
    bytes_t f = tcp4(40000, 6379, text_bytes(segment));
    return after_length(print_packet(RAW_IP, f, opts().K(), f.size() - cut));
}

inline std::string zmtp_text(const bytes_t &segment, int verbose = 0, size_t cut = 0)
{
    bytes_t f = tcp4(5555, 5556, segment);
    return after_length(print_packet(RAW_IP, f, opts().T(PACKET_TYPE_ZMTP1).v(verbose).K(), f.size() - cut));
}

#endif
