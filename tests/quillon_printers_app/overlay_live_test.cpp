// Real VXLAN traffic from the kernel: in a network namespace of this test
// process, a veth pair ov0/ov1 and a VXLAN device over ov1 towards a peer
// with a fixed neighbour entry. A frame sent into the VXLAN device leaves
// ov1 encapsulated; it is read with a packet socket and printed. Skips
// without root; as root a failed set-up fails.
#include <gtest/gtest.h>

#include <errno.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <poll.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <vector>

#include "live_support/gate.h"
#include "live_support/own-namespace.h"
#include "live_support/packet-socket.h"
#include "printer_support/packet.h"
#include "test_support/child.h"

namespace {

bool vxlan_ready(std::string &why)
{
    if (!live_gate::own_network_namespace(why))
        return false;
    if (run_shell("ip link add ov0 address 02:00:00:00:00:01 type veth peer name ov1 && "
                  "ip link set ov1 address 02:00:00:00:00:02 && ip addr add 10.9.1.2/24 dev ov1 && "
                  "ip link add vx0 address 02:00:00:00:00:22 type vxlan id 42 remote 10.9.1.1 local 10.9.1.2 "
                  "dstport 4789 dev ov1 && "
                  "ip link set ov0 up && ip link set ov1 up && ip link set vx0 up && "
                  "ip neigh replace 10.9.1.1 lladdr 02:00:00:00:00:01 dev ov1 nud permanent") != 0) {
        why = "cannot make the veth pair and the VXLAN device";
        return false;
    }
    return true;
}

// The first UDP frame ov1 sends within `ms` milliseconds that carries the
// test's own inner frame (ethertype 0x88b5 after the outer 50 bytes and the
// inner addresses): the VXLAN device also sends its own IPv6 neighbour and
// listener messages through the tunnel, at times before ours.
std::vector<uint8_t> first_udp(int fd, int ms)
{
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
        sockaddr_ll from{};
        socklen_t fl = sizeof from;
        ssize_t n = recvfrom(fd, buf, sizeof buf, 0, (sockaddr *)&from, &fl);
        // IPv4 (ethertype at 12) carrying UDP (protocol at 23).
        if (n > 64 && from.sll_pkttype == PACKET_OUTGOING && buf[12] == 0x08 && buf[13] == 0x00 &&
            buf[23] == 17 && buf[62] == 0x88 && buf[63] == 0xb5)
            return std::vector<uint8_t>(buf, buf + n);
    }
}

} // namespace

TEST(VxlanLive, KernelEncapsulation)
{
    std::string why;
    if (!vxlan_ready(why))
        LIVE_SETUP_FAILED(why);
    int in = packet_socket("ov1");
    ASSERT_GE(in, 0) << strerror(errno);
    int out = packet_socket("vx0");
    ASSERT_GE(out, 0) << strerror(errno);
    // An experimental-ethertype frame into the overlay.
    std::vector<uint8_t> inner = hex_bytes("020000000033 020000000022 88b5 68656c6c6f");
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_ifindex = (int)if_nametoindex("vx0");
    to.sll_halen = 6;
    memcpy(to.sll_addr, inner.data(), 6);
    ASSERT_EQ(sendto(out, inner.data(), inner.size(), 0, (sockaddr *)&to, sizeof to), (ssize_t)inner.size())
        << strerror(errno);
    std::vector<uint8_t> f = first_udp(in, 3000);
    close(in);
    close(out);
    ASSERT_FALSE(f.empty()) << "no VXLAN frame from the kernel";
    packet_options o;
    o.print_link_header = 1;
    std::string line = print_packet(1, f, o);
    EXPECT_NE(line.find("10.9.1.2."), std::string::npos) << line;
    EXPECT_NE(line.find(" > 10.9.1.1.4789: VXLAN, flags [I] (0x08), vni 42\n"
                        "02:00:00:00:00:22 > 02:00:00:00:00:33, ethertype Unknown (0x88b5), length 19: "),
              std::string::npos)
        << line;
}
