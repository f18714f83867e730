#include "npf-fixture.h"

#include <arpa/inet.h>
#include <errno.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "test_support/child.h"

namespace npf_test {

namespace {

std::string sender_name = "vn" + std::to_string(getpid()) + "s";
std::string capture_name = "vn" + std::to_string(getpid()) + "c";

int run(const std::string &command) { return run_shell(command + " >/dev/null 2>&1"); }

} // namespace

const std::string &sender_if() { return sender_name; }
const std::string &capture_if() { return capture_name; }

bool namespace_ready(std::string &why)
{
    static int state = 0;
    static std::string reason;
    if (state == 0) {
        state = -1;
        const std::string &s = sender_name, &c = capture_name;
        if (geteuid() != 0) {
            reason = "needs root for a network namespace";
        } else if (unshare(CLONE_NEWNET) != 0) {
            reason = std::string("unshare(CLONE_NEWNET): ") + strerror(errno);
        } else if (run("ip link set lo up") != 0 || run("ip link add " + s + " type veth peer name " + c) != 0 ||
                   run("ip link set " + s + " addrgenmode none") != 0 ||
                   run("ip link set " + c + " addrgenmode none") != 0 ||
                   // The capture side's IPv6 address makes the kernel send
                   // multicast-listener reports, repeated at random within
                   // the report interval: repeat them at once, so that none
                   // lands in a test's capture later.
                   run("echo 1 > /proc/sys/net/ipv6/conf/" + c + "/mldv1_unsolicited_report_interval") != 0 ||
                   run("echo 1 > /proc/sys/net/ipv6/conf/" + c + "/mldv2_unsolicited_report_interval") != 0 ||
                   run("ip addr add 10.77.5.1/24 dev " + s) != 0 ||
                   run("ip addr add fc00:77::2/64 dev " + c + " nodad") != 0 || run("ip link set " + s + " up") != 0 ||
                   run("ip link set " + c + " up") != 0) {
            reason = "cannot set up the veth pair with ip(8)";
        } else {
            usleep(100 * 1000); // let those reports go by
            state = 1;
        }
    }
    why = reason;
    return state == 1;
}

void send_frames(uint16_t type, int first, int n, size_t length)
{
    int fd = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_ifindex = static_cast<int>(if_nametoindex(sender_name.c_str()));
    to.sll_halen = 6;
    memset(to.sll_addr, 0xff, 6);
    for (int i = 0; i < n; i++) {
        std::vector<uint8_t> frame(length, 0);
        memset(frame.data(), 0xff, 6);
        frame[6] = 2;
        frame[11] = 1;
        frame[12] = static_cast<uint8_t>(type >> 8);
        frame[13] = static_cast<uint8_t>(type);
        frame[14] = static_cast<uint8_t>(first + i);
        sendto(fd, frame.data(), frame.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    }
    close(fd);
}

} // namespace npf_test
