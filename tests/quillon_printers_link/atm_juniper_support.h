// Lines for the ATM and Juniper tests: a link type's run, its text without
// the closing newline and its truncation sweep, for a frame in hex.
#ifndef TESTS_QUILLON_PRINTERS_LINK_ATM_JUNIPER_SUPPORT_H
#define TESTS_QUILLON_PRINTERS_LINK_ATM_JUNIPER_SUPPORT_H

#include <string>

#include "printer_support/link.h"
#include "printer_support/options.h"
#include "printer_support/packet.h"

namespace atmjt {

inline link_result run_link(int link_type, const std::string &hex, int e = 0, int v = 0)
{
    return ::run_link(link_type, hex, opts().e(e).v(v));
}

inline std::string line(int link_type, const std::string &hex, int e = 0, int v = 0)
{
    std::string s = print_packet(link_type, hex_bytes(hex.c_str()), opts().e(e).v(v));
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

inline void sweep(int link_type, const std::string &hex, const packet_options &o)
{
    sweep_markers(link_type, hex, o);
}

} // namespace atmjt

#endif
