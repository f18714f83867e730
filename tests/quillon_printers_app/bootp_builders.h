// BOOTP messages and DHCPv6 options for the tests, the IPv6 UDP datagrams
// around DHCPv6 (IPv4 UDP from printer_support/builders.h), and cutting the
// printer's text out of a printed packet.
#ifndef TESTS_QUILLON_PRINTERS_APP_BOOTP_BUILDERS_H
#define TESTS_QUILLON_PRINTERS_APP_BOOTP_BUILDERS_H

#include <string>

#include "printer_support/builders.h"

// IPv6 + UDP (no checksum) from fe80::1 to ff02::1:2.
inline bytes_t udp6(uint16_t sport, uint16_t dport, const bytes_t &payload)
{
    bytes_t udp = cat({be16(sport), be16(dport), be16((uint16_t)(8 + payload.size())), be16(0)});
    return ipv6(17, cat({udp, payload}), ipv6_addr({1}), ipv6_addr({1, 0, 2}, 0xff02));
}

const bytes_t CLIENT_MAC = {0x02, 0, 0, 0, 0, 0x01};

// A BOOTP message: op, Ethernet hardware address, xid 1, then `vendor`.
inline bytes_t bootp(uint8_t op, const bytes_t &vendor, uint16_t flags = 0)
{
    bytes_t m = cat({{op, 1, 6, 0}, be32(1), be16(0), be16(flags), zeros(16), CLIENT_MAC,
                     zeros(10 + 64 + 128)});
    return cat({m, vendor});
}

inline bytes_t dhcp_options(const bytes_t &options)
{
    return cat({{99, 130, 83, 99}, options});
}

// A DHCPv6 option.
inline bytes_t opt6(uint16_t code, const bytes_t &data)
{
    return cat({be16(code), be16((uint16_t)data.size()), data});
}

// The text from the first `from` on, without the final newline.
inline std::string text_from(const std::string &printed, const char *from)
{
    size_t at = printed.find(from);
    if (at == std::string::npos)
        return "(no " + std::string(from) + ") " + printed;
    std::string s = printed.substr(at);
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

inline std::string bootp_text(const bytes_t &message, int verbose, const bytes_t &trailer = {})
{
    return text_from(print_packet(RAW_IP, udp4(68, 67, message, trailer), opts().v(verbose).K()),
                     "BOOTP/DHCP");
}

inline std::string dhcp6_text(const bytes_t &message, int verbose)
{
    return text_from(print_packet(RAW_IP, udp6(546, 547, message), opts().v(verbose).K()), "dhcp6");
}

// The vendor-area lines of a DHCP message with `options` at -v (after
// the magic cookie line).
inline std::string options_text(const bytes_t &options, int verbose = 1)
{
    std::string s = bootp_text(bootp(1, dhcp_options(options)), verbose);
    size_t at = s.find("Magic Cookie 0x63825363");
    return at == std::string::npos ? s : s.substr(at + 23);
}

#endif
