// Frames for the AFS Rx tests: the Rx header around a call or its reply
// over UDP, XDR words, strings and concatenation, and the text after the
// address line.
#ifndef TESTS_QUILLON_PRINTERS_SECURITY_RX_SUPPORT_H
#define TESTS_QUILLON_PRINTERS_SECURITY_RX_SUPPORT_H

#include <stdint.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "quillon_printers_security/frames.h"

namespace rxt {

using smbt::bytes_t;

constexpr int EN10MB = 1;

inline bytes_t words(std::initializer_list<uint32_t> ws)
{
    bytes_t b;
    for (uint32_t w : ws) {
        smbt::put16be(b, w >> 16);
        smbt::put16be(b, w & 0xffff);
    }
    return b;
}

inline bytes_t cat(std::initializer_list<bytes_t> parts)
{
    bytes_t b;
    for (const bytes_t &p : parts)
        smbt::append(b, p);
    return b;
}

inline bytes_t str(const std::string &s)
{
    bytes_t b = words({(uint32_t)s.size()});
    smbt::append(b, s);
    while (b.size() % 4)
        b.push_back(0);
    return b;
}

struct rx_header {
    uint8_t type = 1;
    uint8_t flags = 1;
    uint32_t seq = 1;
    uint32_t call = 1;
    uint16_t service = 1;
};

inline bytes_t rx(const rx_header &h, const bytes_t &body)
{
    bytes_t b = words({0x5f000000, 0x1234, h.call, h.seq, 1});
    b.push_back(h.type);
    b.push_back(h.flags);
    b.push_back(0);
    b.push_back(2); // security index
    smbt::put16be(b, 0);
    smbt::put16be(b, h.service);
    smbt::append(b, body);
    return b;
}

// A call from 10.0.0.1.7100 to the service port; its answer back.
inline bytes_t call_frame(uint16_t port, uint32_t call, const bytes_t &body,
                          uint16_t service = 1)
{
    rx_header h;
    h.call = call;
    h.service = service;
    return smbt::udp_frame(7100, port, rx(h, body));
}

inline bytes_t reply_frame(uint16_t port, uint32_t call, const bytes_t &body, uint8_t type = 1,
                           uint16_t service = 1)
{
    rx_header h;
    h.call = call;
    h.service = service;
    h.type = type;
    h.flags = 4;
    bytes_t f = smbt::udp_frame(port, 7100, rx(h, body));
    std::swap_ranges(f.begin() + 26, f.begin() + 30, f.begin() + 30);
    return f;
}

// What follows the address line's ": ".
inline std::string rx_text(const bytes_t &frame, int v = 0, size_t caplen = 0)
{
    std::string out = caplen ? print_packet(EN10MB, frame, opts().v(v).K().utc(), caplen)
                             : print_packet(EN10MB, frame, opts().v(v).K().utc());
    size_t at = out.find(": ");
    return at == std::string::npos ? out : out.substr(at + 2);
}

// A call, then its reply: the reply's text.
inline std::string pair(uint16_t port, uint32_t call, const bytes_t &call_body,
                        const bytes_t &reply_body,
                        uint8_t type = 1, uint16_t service = 1)
{
    rx_text(call_frame(port, call, call_body, service));
    return rx_text(reply_frame(port, call, reply_body, type, service));
}

} // namespace rxt

#endif
