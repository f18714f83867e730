// A network namespace of the test process with a veth pair: the "sender"
// end, where test frames are sent, has an IPv4 address; the "capture" end,
// where handles capture, has only an IPv6 address. Interface names carry
// the process id.
#ifndef TESTS_VESK_NPF_FIXTURE_H
#define TESTS_VESK_NPF_FIXTURE_H

#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "live_support/gate.h"

namespace npf_test {

bool namespace_ready(std::string &why);

#define REQUIRE_NAMESPACE()                                      \
    do {                                                         \
        std::string why_;                                        \
        if (!npf_test::namespace_ready(why_))                    \
            LIVE_SETUP_FAILED(why_);                             \
    } while (0)

const std::string &sender_if();
const std::string &capture_if();
inline std::string adapter_of(const std::string &ifname) { return "\\Device\\NPF_" + ifname; }

// Sends frames of ethertype `type` (sequence numbers first..first+n-1 in
// byte 14) from the sender end; `length` bytes each.
void send_frames(uint16_t type, int first, int n, size_t length = 64);

constexpr uint16_t kTestType = 0x88b5;
constexpr uint16_t kOtherType = 0x88b6;

} // namespace npf_test

#endif
