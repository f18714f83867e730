// Text for the BFD, MSDP and RPKI-RTR tests: a raw IPv4 packet's text, and
// the part of it from a marker on.
#ifndef TESTS_QUILLON_PRINTERS_ROUTING_BFD_MSDP_RPKI_RTR_SUPPORT_H
#define TESTS_QUILLON_PRINTERS_ROUTING_BFD_MSDP_RPKI_RTR_SUPPORT_H

#include <string>

#include "printer_support/builders.h"

namespace bmrt {

inline std::string text_of(const bytes_t &p, int verbose)
{
    return print_packet(RAW_IP, p, opts().v(verbose));
}

// What follows the transport header: from the text after the ports on.
inline std::string after(const std::string &out, const char *from)
{
    size_t at = out.find(from);
    return at == std::string::npos ? "(not found) " + out : out.substr(at);
}

} // namespace bmrt

#endif
