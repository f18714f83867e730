// Real ICMP and ICMPv6 traffic from the kernel: in a network namespace of
// this test process, a veth pair ic0/ic1; ic1 has addresses and sends its
// own neighbour discovery and multicast listener reports when it comes up,
// and answers echo requests sent into ic0. The frames ic1 sends are read
// with a packet socket and printed with -v: the kernel's checksums must be
// found right. Skips without root; as root a failed set-up fails.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <errno.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <poll.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "printer_support/builders.h"
#include "live_support/gate.h"
#include "live_support/own-namespace.h"
#include "live_support/packet-socket.h"
#include "test_support/child.h"

namespace {

const bytes_t MAC0 = {0x02, 0, 0, 0, 0, 0x01}; // ic0
const bytes_t MAC1 = {0x02, 0, 0, 0, 0, 0x02}; // ic1
// ic1's link-local address from its MAC: fe80::ff:fe00:2.
const bytes_t LL1 = cat({be16(0xfe80), zeros(6), {0x00, 0x00, 0x00, 0xff, 0xfe, 0x00, 0x00, 0x02}});

bool namespace_ready(std::string &why)
{
    if (!live_gate::own_network_namespace(why))
        return false;
    if (run_shell("ip link add ic0 type veth peer name ic1 && "
                  "ip link set ic0 address 02:00:00:00:00:01 addrgenmode none && "
                  "ip link set ic1 address 02:00:00:00:00:02 && "
                  "ip addr add 10.9.0.2/24 dev ic1") != 0) {
        why = "cannot make the veth pair";
        return false;
    }
    return true;
}

void send_frame(int fd, const bytes_t &frame)
{
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_ifindex = (int)if_nametoindex("ic0");
    to.sll_halen = 6;
    memcpy(to.sll_addr, MAC1.data(), 6);
    sendto(fd, frame.data(), frame.size(), 0, (sockaddr *)&to, sizeof to);
}

// Frames ic1 sent (outgoing only) within `ms` milliseconds.
std::vector<bytes_t> sent_by_ic1(int fd, int ms)
{
    std::vector<bytes_t> frames;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(
                       end - std::chrono::steady_clock::now())
                       .count();
        if (left <= 0)
            break;
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, left) <= 0)
            continue;
        uint8_t buf[2048];
        sockaddr_ll from{};
        socklen_t fl = sizeof from;
        ssize_t n = recvfrom(fd, buf, sizeof buf, 0, (sockaddr *)&from, &fl);
        if (n > 0 && from.sll_pkttype == PACKET_OUTGOING)
            frames.emplace_back(buf, buf + n);
    }
    return frames;
}

bool has(const std::vector<std::string> &lines, const std::string &text)
{
    for (const auto &l : lines)
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(IcmpLive, KernelTrafficPrintsWithRightChecksums)
{
    std::string why;
    if (!namespace_ready(why))
        LIVE_SETUP_FAILED(why);
    int in = packet_socket("ic1");
    ASSERT_GE(in, 0) << strerror(errno);
    // Static neighbours, so that the answers go out without resolution.
    ASSERT_EQ(run_shell("ip link set ic0 up && ip link set ic1 up && "
                        "ip neigh add 10.9.0.1 lladdr 02:00:00:00:00:01 dev ic1 nud permanent && "
                        "ip -6 neigh add fe80::1 lladdr 02:00:00:00:00:01 dev ic1 nud permanent"),
              0);
    // Duplicate address detection, listener reports, router solicitation.
    std::vector<bytes_t> frames = sent_by_ic1(in, 2500);
    // Opened now that ic0 is up (a socket bound before keeps the link's
    // down event as an error for its next call).
    int out = packet_socket("ic0");
    ASSERT_GE(out, 0) << strerror(errno);

    bytes_t echo4 = ipv4(1, icmp(8, 0, 0x12340001, {'p', 'i', 'n', 'g'}), {10, 9, 0, 1},
                         {10, 9, 0, 2});
    bytes_t echo6 = icmp6(128, 0, {0x43, 0x21, 0, 7, 'p', 'i', 'n', 'g'}, ipv6_addr({1}), LL1);
    send_frame(out, cat({MAC1, MAC0, be16(0x0800), echo4}));
    send_frame(out, cat({MAC1, MAC0, be16(0x86dd), echo6}));
    for (bytes_t &f : sent_by_ic1(in, 1000))
        frames.push_back(f);
    close(in);
    close(out);

    std::vector<std::string> lines, plain;
    for (const bytes_t &f : frames) {
        lines.push_back(print_packet(1, f, opts().v()));
        plain.push_back(print_packet(1, f, opts()));
    }
    std::string all;
    for (const auto &l : lines)
        all += l;
    EXPECT_TRUE(has(plain, "IP 10.9.0.2 > 10.9.0.1: ICMP echo reply, id 4660, seq 1, length 12\n")) << all;
    EXPECT_TRUE(has(lines, "[icmp6 sum ok] ICMP6, echo reply, seq 7\n")) << all;
    // Duplicate address detection (with or without a nonce option).
    EXPECT_TRUE(has(lines, ":: > ff02::1:ff00:2: [icmp6 sum ok] ICMP6, neighbor solicitation, length "))
        << all;
    EXPECT_TRUE(has(plain, "ICMP6, neighbor solicitation, who has fe80::ff:fe00:2, length ")) << all;
    EXPECT_TRUE(has(lines, "[icmp6 sum ok] ICMP6, multicast listener report v2, ")) << all;
    EXPECT_FALSE(has(lines, "wrong icmp cksum")) << all;
    EXPECT_FALSE(has(lines, "bad icmp6 cksum")) << all;
    EXPECT_FALSE(has(lines, "[|")) << all;
}
