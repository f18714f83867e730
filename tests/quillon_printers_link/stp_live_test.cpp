// Real spanning-tree traffic: in a network namespace of this test process,
// a kernel bridge with STP on and one veth port; the configuration BPDUs
// it sends through the port are read from the port's peer with a packet
// socket and printed. Skips without root; as root a failed set-up fails.
#include <gtest/gtest.h>

#include <errno.h>
#include <poll.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <string>
#include <vector>

#include "live_support/gate.h"
#include "live_support/own-namespace.h"
#include "live_support/packet-socket.h"
#include "quillon_printers_link/vectors/switch_vectors.h"
#include "test_support/child.h"

namespace {

bool bridge_ready(std::string &why)
{
    if (!live_gate::own_network_namespace(why))
        return false;
    // Hello time 1 s (in hundredths), so a BPDU comes soon.
    if (run_shell("ip link add br0 address 02:00:00:00:00:10 type bridge stp_state 1 hello_time 100 "
                  "forward_delay 400 && "
                  "ip link add sp0 address 02:00:00:00:00:01 type veth peer name sp1 && "
                  "ip link set sp1 address 02:00:00:00:00:02 && ip link set sp0 master br0") != 0) {
        why = "cannot make the bridge and its port";
        return false;
    }
    return true;
}

// The first frame to the bridge group address within `ms` milliseconds.
std::vector<uint8_t> first_bpdu(int fd, int ms)
{
    static const uint8_t group[6] = {0x01, 0x80, 0xc2, 0x00, 0x00, 0x00};
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(
                       end - std::chrono::steady_clock::now())
                       .count();
        if (left <= 0)
            return {};
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, left) <= 0)
            continue;
        uint8_t buf[2048];
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n >= 6 && memcmp(buf, group, 6) == 0)
            return std::vector<uint8_t>(buf, buf + n);
    }
}

} // namespace

TEST(StpLive, KernelBridgeConfigBpdu)
{
    std::string why;
    if (!bridge_ready(why))
        LIVE_SETUP_FAILED(why);
    ASSERT_EQ(run_shell("ip link set sp1 up && ip link set sp0 up && ip link set br0 up"), 0);
    int fd = packet_socket("sp1");
    ASSERT_GE(fd, 0) << strerror(errno);
    std::vector<uint8_t> f = first_bpdu(fd, 5000);
    close(fd);
    run_shell("ip link del br0; ip link del sp0");
    ASSERT_FALSE(f.empty()) << "no BPDU from the bridge";
    // The bridge is its own root; flags depend on the port's state.
    std::string line = print_packet(DLT_EN10MB, f, opts().v());
    EXPECT_EQ(line.rfind("STP 802.1d, Config, Flags [", 0), 0u) << line;
    EXPECT_NE(line.find("], bridge-id 8000.02:00:00:00:00:10.8001, length 35\n"
                        "\tmessage-age 0.00s, max-age 20.00s, hello-time 1.00s, forwarding-delay 4.00s\n"
                        "\troot-id 8000.02:00:00:00:00:10, root-pathcost 0\n"),
              std::string::npos)
        << line;
}
