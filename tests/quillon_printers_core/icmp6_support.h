// Text for the ICMPv6 tests: what follows the addresses of the IPv6 line,
// without the checksum's "[icmp6 sum ok] ".
#ifndef TESTS_QUILLON_PRINTERS_CORE_ICMP6_SUPPORT_H
#define TESTS_QUILLON_PRINTERS_CORE_ICMP6_SUPPORT_H

#include <stdint.h>

#include <string>

#include "printer_support/builders.h"

namespace icmp6t {

// What follows the addresses of the IPv6 line.
inline std::string body6(const bytes_t &pkt, const packet_options &o = opts(), size_t caplen = 0)
{
    packet_options p = o;
    p.wire_length = (int64_t)pkt.size();
    std::string s = print_packet(RAW_IP, pkt, p, caplen ? caplen : pkt.size());
    size_t at = s.find(" > ");
    at = at == std::string::npos ? at : s.find(": ", at);
    std::string b = at == std::string::npos ? "(no addresses) " + s : s.substr(at + 2);
    if (b.rfind("[icmp6 sum ok] ", 0) == 0)
        b.erase(0, 15);
    return b;
}

} // namespace icmp6t

#endif
