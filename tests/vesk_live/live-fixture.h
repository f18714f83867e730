// A private network namespace with a veth pair for the live-capture tests:
// vl0 (where test frames are injected) and vl1 (where the adapter layer
// reads). The namespace is the test process's own (made with unshare), so
// parallel test processes never meet and nothing is left behind.
#ifndef TESTS_VESK_LIVE_FIXTURE_H
#define TESTS_VESK_LIVE_FIXTURE_H

#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "live_support/gate.h"

#include "vesk/packet.h"

namespace live {

// Makes the namespace and the pair once per process. False (with the
// reason) when that is not possible; REQUIRE_NAMESPACE skips then without
// root and fails as root.
bool namespace_ready(std::string &why);

#define REQUIRE_NAMESPACE()                                      \
    do {                                                         \
        std::string why_;                                        \
        if (!live::namespace_ready(why_))                        \
            LIVE_SETUP_FAILED(why_);                             \
    } while (0)

// Runs a shell command inside the namespace; its exit status.
int run(const std::string &command);
// Its standard output.
std::string output_of(const std::string &command);

// A raw socket on an interface for injecting and receiving frames.
struct raw_port {
    int fd = -1;
    explicit raw_port(const char *ifname);
    ~raw_port();
    bool send(const std::vector<uint8_t> &frame) const;
    // Frames of our test ethertypes received within `ms` milliseconds.
    std::vector<std::vector<uint8_t>> receive(int ms, size_t want) const;
};

// A test frame: broadcast destination, ethertype, then a sequence number
// and filler up to `length` bytes.
std::vector<uint8_t> test_frame(uint16_t ethertype, uint8_t sequence, size_t length = 64);
// The same frame with an 802.1Q tag after the addresses.
std::vector<uint8_t> tagged_frame(uint16_t vlan_tci, uint16_t ethertype, uint8_t sequence, size_t length = 68);

constexpr uint16_t kTestType = 0x88b5;  // local experimental
constexpr uint16_t kOtherType = 0x88b6; // local experimental

struct record {
    vesk_packet_header header;
    uint16_t header_length;
    std::vector<uint8_t> bytes;
};

// Reads blocks until `want` records whose ethertype (or, for tagged frames,
// inner ethertype) is one of ours arrived or `ms` passed.
std::vector<record> read_records(PacketAdapter *adapter, size_t want, int ms);

// The adapter name of an interface.
inline std::string adapter_name(const char *ifname) { return std::string("\\Device\\NPF_") + ifname; }

// Opens vl1 for reading with a driver buffer of 1000000 bytes, immediate
// delivery and a short read time-out.
PacketAdapter *open_reader();

} // namespace live

#endif
