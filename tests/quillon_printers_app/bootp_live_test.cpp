// Real DHCPv4 and DHCPv6: dhclient against dnsmasq across a veth pair. The
// test's network namespace holds dh1 (the client's side); dnsmasq runs in
// a child namespace holding dh0. The frames on dh1 are read with a packet
// socket and printed. Skips without root; as root a set-up that fails
// (the programs missing included) fails the test.
#include <gtest/gtest.h>

#include <errno.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "quillon_printers_app/bootp_builders.h"
#include "live_support/daemon-run.h"
#include "live_support/gate.h"
#include "live_support/lines.h"
#include "live_support/packet-socket.h"
#include "live_support/peer-process.h"
#include "test_support/child.h"

namespace {

// Runs dhclient in the foreground for `family` ("-4" or "-6") until it
// writes a lease (at most 15 s), then ends it: true when it got one. The
// process is this test's own child, so it never outlives the test.
bool dhclient_once(const std::string &dir, const char *family)
{
    std::string lease = dir + "/lease" + family, pid = dir + "/pid" + family;
    std::string tag = daemon_tree::new_tag();
    pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        daemon_tree::tag_this_process(tag);
        execlp("dhclient", "dhclient", "-d", "-q", family, "-1", "-cf", "/dev/null", "-sf", "/bin/true",
               "-lf", lease.c_str(), "-pf", pid.c_str(), "dh1", (char *)nullptr);
        _exit(127);
    }
    bool got = false;
    for (int i = 0; i < 150 && !got; i++) {
        usleep(100 * 1000);
        std::ifstream in(lease);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        got = text.find("lease") != std::string::npos;
        if (waitpid(child, nullptr, WNOHANG) == child) {
            child = -1;
            break;
        }
    }
    daemon_tree::stop(child, tag);
    return got;
}

} // namespace

TEST(DhcpLive, DhclientAgainstDnsmasqForBothFamilies)
{
    if (!live_gate::running_as_root())
        GTEST_SKIP() << "needs root";
    if (!have_program("dhclient") || !have_program("dnsmasq"))
        LIVE_SETUP_FAILED("needs dhclient (isc-dhcp-client) and dnsmasq (dnsmasq-base)");
    char dir[] = "/tmp/quillon-dhcp-XXXXXX";
    if (mkdtemp(dir) == nullptr)
        LIVE_SETUP_FAILED("mkdtemp");
    if (unshare(CLONE_NEWNET) != 0)
        LIVE_SETUP_FAILED(std::string("unshare: ") + strerror(errno));
    if (run_shell("ip link set lo up && ip link add dh0 type veth peer name dh1 && "
                  "sysctl -qw net.ipv6.conf.dh1.accept_dad=0") != 0)
        LIVE_SETUP_FAILED("cannot make the veth pair");
    peer_process server;
    std::string why;
    if (!server.start("dh0",
                      "ip addr add 10.67.0.1/24 dev dh0 && "
                      "ip -6 addr add 2001:db8:67::1/64 dev dh0 nodad && ip link set dh0 up",
                      {"dnsmasq", "--keep-in-foreground", "--conf-file=/dev/null", "--no-resolv",
                       "--no-hosts", "--user=root", "--group=root",
                       // No pid file: dnsmasq replaces the file it is given and
                       // removes it at exit (given /dev/null, the machine's).
                       "--pid-file",
                       "--port=0", "--interface=dh0", "--bind-interfaces",
                       "--dhcp-range=10.67.0.50,10.67.0.60,1h",
                       "--dhcp-range=2001:db8:67::50,2001:db8:67::60,64,1h",
                       "--dhcp-option=option:domain-name,example.test",
                       "--dhcp-option=option6:domain-search,example.test",
                       std::string("--dhcp-leasefile=") + dir + "/leases"},
                      why))
        LIVE_SETUP_FAILED(why);
    if (run_shell("ip link set dh1 up") != 0)
        LIVE_SETUP_FAILED("cannot bring dh1 up");
    int fd = packet_socket("dh1");
    if (fd < 0)
        LIVE_SETUP_FAILED(std::string("packet socket: ") + strerror(errno));
    usleep(300 * 1000); // dnsmasq binds its sockets

    EXPECT_TRUE(dhclient_once(dir, "-4"));
    EXPECT_TRUE(dhclient_once(dir, "-6"));
    std::vector<bytes_t> frames = read_frames(fd, 300);
    close(fd);
    server.stop();
    std::string rm = std::string("rm -rf ") + dir;
    (void)!run_shell(rm.c_str());

    std::vector<std::string> v0, v1, v3;
    for (const bytes_t &f : frames) {
        v0.push_back(print_packet(1, f, opts().K()));
        v1.push_back(print_packet(1, f, opts().v().K()));
        v3.push_back(print_packet(1, f, opts().v(3).K()));
    }
    std::string all = joined(v1);
    EXPECT_TRUE(has(v0, ".68 > 255.255.255.255.67: BOOTP/DHCP, Request from ")) << joined(v0);
    EXPECT_TRUE(has(v0, "10.67.0.1.67 > ")) << joined(v0);
    EXPECT_TRUE(has(v0, ": BOOTP/DHCP, Reply, length ")) << joined(v0);
    for (const char *t : {"Discover", "Offer", "Request", "ACK"})
        EXPECT_TRUE(has(v1, std::string("DHCP-Message Option 53, length 1: ") + t)) << t << all;
    EXPECT_TRUE(has(v1, "Server-ID Option 54, length 4: 10.67.0.1")) << all;
    EXPECT_TRUE(has(v1, "Lease-Time Option 51, length 4: 3600")) << all;
    EXPECT_TRUE(has(v1, "Domain-Name Option 15, length 12: \"example.test\"")) << all;
    // dnsmasq picks the address of the range (.50 to .60) from the client's
    // MAC address, which is new at every run.
    EXPECT_TRUE(has(v1, "Your-IP 10.67.0.5") || has(v1, "Your-IP 10.67.0.60")) << all;
    EXPECT_TRUE(has(v3, "END Option 255, length 0")) << joined(v3);

    for (const char *t : {"solicit", "advertise", "request", "reply"})
        EXPECT_TRUE(has(v0, std::string(": dhcp6 ") + t + "\n")) << t << joined(v0);
    EXPECT_TRUE(has(v1, "dhcp6 solicit (xid=")) << all;
    EXPECT_TRUE(has(v1, "(client-ID ")) << all;
    EXPECT_TRUE(has(v1, "(IA_NA IAID:")) << all;
    EXPECT_TRUE(has(v1, "(IA_ADDR 2001:db8:67::")) << all;
    EXPECT_TRUE(has(v1, "(DNS-search-list example.test.)")) << all;
    EXPECT_FALSE(has(v3, "[|")) << joined(v3);
}
