// Frames for the switch and Ethernet control tests: Ethernet frames from
// 00:11:22:33:44:55 to the slow-protocols address, SNAP frames to Cisco's
// group address, and a table of frames with the text each prints.
#ifndef TESTS_QUILLON_PRINTERS_LINK_SWITCH_SUPPORT_H
#define TESTS_QUILLON_PRINTERS_LINK_SWITCH_SUPPORT_H

#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "quillon_printers_link/vectors/switch_vectors.h"

namespace switcht {

// An Ethernet frame of the given type from 00:11:22:33:44:55.
inline std::vector<uint8_t> ether(const char *type, const std::string &body)
{
    return hex_bytes(("0180c2000002 001122334455 " + std::string(type) + body).c_str());
}

// A frame to Cisco's group address in SNAP with the given protocol id.
inline std::vector<uint8_t> cisco(const char *pid, const std::string &body)
{
    std::vector<uint8_t> b = hex_bytes(body.c_str());
    char len[8];
    snprintf(len, sizeof len, "%04x", (unsigned)(b.size() + 8));
    return hex_bytes(("01000ccccccc 001122334455 " + std::string(len) + "aaaa03 00000c " + pid + body).c_str());
}

struct text_case {
    std::vector<uint8_t> f;
    int v;
    std::string expect;
};

inline void check(const std::vector<text_case> &cases)
{
    int n = 0;
    for (const auto &c : cases)
        EXPECT_EQ(print_packet(DLT_EN10MB, c.f, opts().v(c.v)), c.expect + "\n") << "case " << n++;
}

} // namespace switcht

#endif
