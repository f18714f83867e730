// Lines for the PPP tests: a frame's text without its closing newline,
// and a PPP frame's (link type 9) in hex.
#ifndef TESTS_QUILLON_PRINTERS_LINK_PPP_SUPPORT_H
#define TESTS_QUILLON_PRINTERS_LINK_PPP_SUPPORT_H

#include <stdint.h>

#include <string>
#include <vector>

#include "printer_support/options.h"
#include "printer_support/packet.h"

namespace pppt {

constexpr int PPP = 9;

// The printed text without the packet's closing newline.
inline std::string line(int link_type, const std::vector<uint8_t> &frame, const packet_options &o)
{
    std::string s = print_packet(link_type, frame, o);
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

inline std::string ppp(const char *hex, int e = 0, int v = 0)
{
    return line(PPP, hex_bytes(hex), opts().e(e).v(v));
}

} // namespace pppt

#endif
