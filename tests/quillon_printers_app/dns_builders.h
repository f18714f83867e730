// Building DNS messages for the tests (the UDP and TCP around them from
// printer_support/builders.h), and cutting the DNS text out of a printed
// line.
#ifndef TESTS_QUILLON_PRINTERS_APP_DNS_BUILDERS_H
#define TESTS_QUILLON_PRINTERS_APP_DNS_BUILDERS_H

#include <stdint.h>

#include <string>

#include "printer_support/builders.h"

// "www.example.com" in wire form with its zero byte ("" is the root).
inline bytes_t wire_name(const std::string &dotted)
{
    bytes_t v;
    size_t at = 0;
    while (at < dotted.size()) {
        size_t dot = dotted.find('.', at);
        if (dot == std::string::npos)
            dot = dotted.size();
        v.push_back((uint8_t)(dot - at));
        v.insert(v.end(), dotted.begin() + (long)at, dotted.begin() + (long)dot);
        at = dot + 1;
    }
    v.push_back(0);
    return v;
}

// The 12-byte header.
inline bytes_t dns_header(uint16_t id, uint16_t flags, uint16_t qd, uint16_t an, uint16_t ns,
                          uint16_t ar)
{
    return cat({be16(id), be16(flags), be16(qd), be16(an), be16(ns), be16(ar)});
}

// A record's fixed part and data after its owner name.
inline bytes_t rr_tail(uint16_t type, uint16_t klass, uint32_t ttl, const bytes_t &data)
{
    return cat({be16(type), be16(klass), be32(ttl), be16((uint16_t)data.size()), data});
}

// What follows "10.0.0.2.<port>: " in the printed text, without its
// newline.
inline std::string dns_part(const std::string &printed)
{
    size_t at = printed.find("10.0.0.2.");
    if (at == std::string::npos)
        return "(no address) " + printed;
    at = printed.find(": ", at);
    if (at == std::string::npos)
        return "(no colon) " + printed;
    std::string s = printed.substr(at + 2);
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

// The DNS text of a message sent from port 53 (a response) or to it.
inline std::string dns_text(const bytes_t &message, int verbose, uint16_t sport = 53,
                            uint16_t dport = 40000)
{
    return dns_part(print_packet(RAW_IP, udp4(sport, dport, message), opts().v(verbose).K()));
}

#endif
