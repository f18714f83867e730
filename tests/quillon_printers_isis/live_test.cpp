// Real IS-IS from FRR: two level-1 routers (zebra and isisd each) on the
// ends of a veth pair, with HMAC-MD5 on hellos and LSPs. One router runs
// in this test's network namespace on is1, the other in a child namespace
// on is0. The frames on is1 are read with a packet socket and printed with
// the key: the signed hellos and LSPs of both routers must check "valid".
// Skips without root; as root a set-up that fails (FRR missing included)
// fails the test.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "live_support/gate.h"
#include "live_support/lines.h"
#include "live_support/packet-socket.h"
#include "live_support/peer-process.h"
#include "printer_support/packet.h"

namespace {

const std::string FRR = "/usr/lib/frr/";

std::string config(const std::string &ifname, const std::string &host, const std::string &net)
{
    return "hostname " + host + "\n"
           "interface " + ifname + "\n"
           " ip router isis 1\n"
           " isis circuit-type level-1\n"
           " isis hello-interval 1\n"
           " isis password md5 secret\n"
           "router isis 1\n"
           " net " + net + "\n"
           " is-type level-1\n"
           " area-password md5 secret\n"
           " lsp-gen-interval 1\n";
}

// The daemons of one router, started in the background with their files
// under `dir` (owned by frr, as the daemons drop to that user).
std::string daemons(const std::string &dir)
{
    std::string common = " -u frr -g frr -P 0 -z " + dir + "/zserv --vty_socket " + dir;
    std::string start;
    for (const char *d : {"zebra", "isisd"})
        start += FRR + d + common + " -d -i " + dir + "/" + d + ".pid -f " + dir + "/" + d +
                 ".conf --log file:" + dir + "/" + d + ".log && sleep 0.5 && ";
    return start;
}

// Ends the daemons whose pid files lie under `dir`.
void stop_daemons(const std::string &dir)
{
    for (const char *d : {"isisd", "zebra"}) {
        std::ifstream f(dir + "/" + d + ".pid");
        long pid = 0;
        if (f >> pid && pid > 1)
            kill((pid_t)pid, SIGTERM);
    }
}

bool prepare(const std::string &dir, const std::string &conf)
{
    passwd *frr = getpwnam("frr");
    if (frr == nullptr || mkdir(dir.c_str(), 0755) != 0 || chown(dir.c_str(), frr->pw_uid, frr->pw_gid) != 0)
        return false;
    for (const char *d : {"zebra", "isisd"}) {
        std::string path = dir + "/" + d + ".conf";
        std::ofstream(path) << (std::string(d) == "isisd" ? conf : "");
        if (chown(path.c_str(), frr->pw_uid, frr->pw_gid) != 0)
            return false;
    }
    return true;
}

} // namespace

TEST(IsisLive, SignedHellosAndLspsFromFrr)
{
    if (!live_gate::running_as_root())
        GTEST_SKIP() << "needs root";
    if (access((FRR + "isisd").c_str(), X_OK) != 0 || access((FRR + "zebra").c_str(), X_OK) != 0)
        LIVE_SETUP_FAILED("needs FRR's zebra and isisd (frr)");
    if (unshare(CLONE_NEWNET) != 0)
        LIVE_SETUP_FAILED(std::string("unshare: ") + strerror(errno));
    char tmpl[] = "/tmp/isis-live-XXXXXX";
    if (mkdtemp(tmpl) == nullptr || chmod(tmpl, 0755) != 0)
        LIVE_SETUP_FAILED("no temporary folder");
    const std::string dir = tmpl, near = dir + "/near", far = dir + "/far";
    if (!prepare(near, config("is1", "b", "49.0001.1921.6800.1002.00")) ||
        !prepare(far, config("is0", "a", "49.0001.1921.6800.1001.00")))
        LIVE_SETUP_FAILED("cannot write the router files");
    if (system("ip link set lo up && ip link add is0 type veth peer name is1 && "
               "ip link set is1 addrgenmode none && ip addr add 10.79.0.2/24 dev is1 && "
               "ip link set is1 up") != 0)
        LIVE_SETUP_FAILED("cannot make the veth pair");
    int fd = packet_socket("is1");
    if (fd < 0)
        LIVE_SETUP_FAILED(std::string("packet socket: ") + strerror(errno));

    // The far router: its daemons, stopped by the shell when it is ended.
    peer_process far_router;
    std::string why;
    std::string script = "trap 'kill $(cat " + far + "/isisd.pid) $(cat " + far + "/zebra.pid); exit 0' TERM; " +
                         daemons(far) + "while :; do sleep 0.2; done";
    if (!far_router.start("is0", "ip link set is0 addrgenmode none && ip addr add 10.79.0.1/24 dev is0 && "
                                 "ip link set is0 up",
                          {"sh", "-c", script}, why))
        LIVE_SETUP_FAILED(why);
    bool near_started = system((daemons(near) + "true").c_str()) == 0;

    // Frames until both routers' signed LSPs and hellos have been seen.
    std::vector<std::string> lines;
    auto verdicts = [&](const char *kind, const char *who) {
        for (const std::string &l : lines)
            if (l.find(kind) != std::string::npos && l.find(who) != std::string::npos &&
                l.find("HMAC-MD5 password: ") != std::string::npos)
                return l.find(" (valid)") != std::string::npos;
        return false;
    };
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (near_started && std::chrono::steady_clock::now() < deadline &&
           !(verdicts("L1 LSP", "lsp-id: 1921.6800.1001.00-00") &&
             verdicts("L1 LSP", "lsp-id: 1921.6800.1002.00-00") &&
             verdicts("L1 Lan IIH", "source-id: 1921.6800.1001") &&
             verdicts("L1 Lan IIH", "source-id: 1921.6800.1002"))) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 500) <= 0)
            continue;
        uint8_t buf[4096];
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            continue;
        packet_options o;
        o.verbose = 1;
        o.sig_secret = "secret";
        lines.push_back(print_packet(1, std::vector<uint8_t>(buf, buf + n), o));
    }
    close(fd);
    stop_daemons(near);
    far_router.stop();
    (void)!system(("rm -rf " + dir).c_str());
    ASSERT_TRUE(near_started);

    EXPECT_TRUE(verdicts("L1 Lan IIH", "source-id: 1921.6800.1001")) << joined(lines);
    EXPECT_TRUE(verdicts("L1 Lan IIH", "source-id: 1921.6800.1002")) << joined(lines);
    EXPECT_TRUE(verdicts("L1 LSP", "lsp-id: 1921.6800.1001.00-00")) << joined(lines);
    EXPECT_TRUE(verdicts("L1 LSP", "lsp-id: 1921.6800.1002.00-00")) << joined(lines);
    EXPECT_TRUE(has(lines, "Hostname: a")) << joined(lines);
    EXPECT_TRUE(has(lines, "Hostname: b")) << joined(lines);
    EXPECT_TRUE(has(lines, "chksum: 0x")) << joined(lines);
    EXPECT_FALSE(has(lines, "(incorrect")) << joined(lines);
    EXPECT_FALSE(has(lines, "[|isis]")) << joined(lines);
    EXPECT_FALSE(has(lines, "(invalid)")) << joined(lines);
}
