// Hand-made frames for the SMB and NetBIOS tests: Ethernet and IPv4
// around a TCP or UDP payload, 802.3 with LLC around NetBIOS Frames, and
// SMB headers and command blocks.
#ifndef TESTS_QUILLON_PRINTERS_SECURITY_FRAMES_H
#define TESTS_QUILLON_PRINTERS_SECURITY_FRAMES_H

#include <stdint.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "printer_support/packet.h"

namespace smbt {

typedef std::vector<uint8_t> bytes_t;

inline void put16le(bytes_t &b, uint32_t v)
{
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}
inline void put16be(bytes_t &b, uint32_t v)
{
    b.push_back((uint8_t)(v >> 8));
    b.push_back((uint8_t)v);
}
inline void put32le(bytes_t &b, uint32_t v)
{
    put16le(b, v & 0xffff);
    put16le(b, v >> 16);
}
inline void append(bytes_t &b, const bytes_t &more)
{
    b.insert(b.end(), more.begin(), more.end());
}
inline void append(bytes_t &b, const std::string &text)
{
    b.insert(b.end(), text.begin(), text.end());
}

const uint8_t MACS[12] = {2, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 1};

// Ethernet, IPv4 10.0.0.1 > 10.0.0.2, then `proto` and its bytes.
inline bytes_t ip_frame(uint8_t proto, const bytes_t &l4)
{
    bytes_t f(MACS, MACS + 12);
    put16be(f, 0x0800);
    const uint32_t total = 20 + (uint32_t)l4.size();
    bytes_t ip = {0x45, 0, (uint8_t)(total >> 8), (uint8_t)total, 0, 1, 0, 0, 64, proto, 0, 0,
                  10, 0, 0, 1, 10, 0, 0, 2};
    append(f, ip);
    append(f, l4);
    return f;
}

inline bytes_t tcp_frame(uint16_t sport, uint16_t dport, const bytes_t &payload)
{
    bytes_t t;
    put16be(t, sport);
    put16be(t, dport);
    bytes_t rest = {0, 0, 3, 0xe8, 0, 0, 7, 0xd0, 0x50, 0x18, 2, 0, 0, 0, 0, 0};
    append(t, rest);
    append(t, payload);
    return ip_frame(6, t);
}

inline bytes_t udp_frame(uint16_t sport, uint16_t dport, const bytes_t &payload)
{
    bytes_t u;
    put16be(u, sport);
    put16be(u, dport);
    put16be(u, 8 + (uint32_t)payload.size());
    put16be(u, 0);
    append(u, payload);
    return ip_frame(17, u);
}

// 802.3 frame with LLC F0 F0 and the control bytes, then the data.
inline bytes_t llc_frame(const bytes_t &control, const bytes_t &data)
{
    bytes_t f(MACS, MACS + 12);
    put16be(f, 2 + (uint32_t)control.size() + (uint32_t)data.size());
    f.push_back(0xf0);
    f.push_back(0xf0);
    append(f, control);
    append(f, data);
    return f;
}

// An SMB header: command, status (NT status, or class and code), flags,
// flags2; tree 1, process 2, user 3, multiplex 4.
inline bytes_t smb_header(uint8_t command, uint8_t flags, uint16_t flags2, uint32_t status = 0)
{
    bytes_t h = {0xff, 'S', 'M', 'B', command};
    put32le(h, status);
    h.push_back(flags);
    put16le(h, flags2);
    for (int i = 0; i < 12; i++)
        h.push_back(0);
    put16le(h, 1);
    put16le(h, 2);
    put16le(h, 3);
    put16le(h, 4);
    return h;
}

// A command block: the word count and words, the byte count and bytes.
inline bytes_t block(std::initializer_list<uint16_t> words, const bytes_t &data)
{
    bytes_t b = {(uint8_t)words.size()};
    for (uint16_t w : words)
        put16le(b, w);
    put16le(b, (uint32_t)data.size());
    append(b, data);
    return b;
}

// An encoded NetBIOS name: the 15 characters padded with blanks, the type.
inline bytes_t encoded_name(const std::string &name, uint8_t type)
{
    std::string n = name;
    n.resize(15, ' ');
    n.push_back((char)type);
    bytes_t b = {32};
    for (unsigned char c : n) {
        b.push_back((uint8_t)('A' + (c >> 4)));
        b.push_back((uint8_t)('A' + (c & 15)));
    }
    b.push_back(0);
    return b;
}

// A session-message header around a message.
inline bytes_t nbt_session(const bytes_t &message, int32_t length = -1)
{
    uint32_t n = length < 0 ? (uint32_t)message.size() : (uint32_t)length;
    bytes_t b = {0, 0, (uint8_t)(n >> 8), (uint8_t)n};
    append(b, message);
    return b;
}

// The printed text from the first `start`, or a note that it is missing.
inline std::string from(const std::string &text, const std::string &start)
{
    size_t at = text.find(start);
    return at == std::string::npos ? "(missing " + start + ") " + text : text.substr(at);
}

} // namespace smbt

#endif
