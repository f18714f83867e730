// Real EIGRP from FRR: two routers (zebra and eigrpd each) on the ends of
// a veth pair, one end in this test's network namespace and the other in
// a namespace of a child process. quillon captures on this end with -v
// and must decode the hellos, the initial updates and the update that
// carries the peer's connected network. Skips without root or without
// FRR installed; as root with FRR, a failed set-up fails.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "run_helpers.h"

using namespace frontend_test;

namespace {

const char FRR_DIR[] = "/usr/lib/frr";
const std::string near_end = "eg" + std::to_string(getpid()) + "a";
const std::string far_end = "eg" + std::to_string(getpid()) + "b";

int sh(const std::string &command) { return system((command + " >/dev/null 2>&1").c_str()); }

// A process that only holds a network namespace of its own.
pid_t start_namespace_holder()
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(ready[0]);
        char ok = unshare(CLONE_NEWNET) == 0 ? 1 : 0;
        if (write(ready[1], &ok, 1) != 1)
            _exit(1);
        close(ready[1]);
        for (;;)
            pause();
    }
    close(ready[1]);
    char ok = 0;
    if (pid < 0 || read(ready[0], &ok, 1) != 1 || ok != 1) {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
    close(ready[0]);
    return pid;
}

// Starts argv; in the namespace of `ns_pid` when above 0 (through nsenter,
// which runs the command in place of itself). Output to `log`.
pid_t start(const std::vector<std::string> &argv, pid_t ns_pid, const std::string &log)
{
    std::vector<std::string> full;
    if (ns_pid > 0)
        full = {"nsenter", "-t", std::to_string(ns_pid), "-n", "--"};
    full.insert(full.end(), argv.begin(), argv.end());
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        std::vector<char *> args;
        for (auto &a : full)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; i++) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// One FRR router: zebra and eigrpd with their files under `dir`.
struct router {
    std::string dir;
    pid_t zebra = -1, eigrpd = -1;
};

std::vector<std::string> daemon_args(const router &r, const std::string &name)
{
    return {std::string(FRR_DIR) + "/" + name, "-u", "frr", "-g", "frr", "-P", "0",
            "-z", r.dir + "/zserv", "--vty_socket", r.dir, "-i", r.dir + "/" + name + ".pid",
            "-f", r.dir + "/" + name + ".conf", "--log", "file:" + r.dir + "/" + name + ".log"};
}

bool start_router(router &r, pid_t ns_pid, const std::string &networks)
{
    passwd *frr = getpwnam("frr");
    if (frr == nullptr || mkdir(r.dir.c_str(), 0755) != 0 ||
        chown(r.dir.c_str(), frr->pw_uid, frr->pw_gid) != 0)
        return false;
    write_file(r.dir + "/zebra.conf", "");
    write_file(r.dir + "/eigrpd.conf", "router eigrp 100\n" + networks);
    for (const char *f : {"/zebra.conf", "/eigrpd.conf"})
        if (chown((r.dir + f).c_str(), frr->pw_uid, frr->pw_gid) != 0)
            return false;
    r.zebra = start(daemon_args(r, "zebra"), ns_pid, r.dir + "/out.log");
    // eigrpd connects to zebra's socket once it is there.
    for (int i = 0; i < 100 && access((r.dir + "/zserv").c_str(), F_OK) != 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    r.eigrpd = start(daemon_args(r, "eigrpd"), ns_pid, r.dir + "/out.log");
    return r.zebra > 0 && r.eigrpd > 0;
}

void stop_router(router &r)
{
    stop(r.eigrpd);
    stop(r.zebra);
}

} // namespace

TEST(EigrpLive, HellosAndUpdatesFromFrr)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root";
    if (access((std::string(FRR_DIR) + "/eigrpd").c_str(), X_OK) != 0)
        GTEST_SKIP() << "FRR's eigrpd is not installed";
    ASSERT_EQ(unshare(CLONE_NEWNET), 0) << strerror(errno);
    pid_t far = start_namespace_holder();
    ASSERT_GT(far, 0);
    const std::string in_far = "nsenter -t " + std::to_string(far) + " -n ";
    ASSERT_EQ(sh("ip link set lo up"), 0);
    ASSERT_EQ(sh("ip link add " + near_end + " type veth peer name " + far_end), 0);
    ASSERT_EQ(sh("ip link set " + far_end + " netns " + std::to_string(far)), 0);
    ASSERT_EQ(sh("ip link set " + near_end + " addrgenmode none && ip addr add 10.77.0.1/24 dev " +
                 near_end + " && ip link set " + near_end + " up"),
              0);
    ASSERT_EQ(sh(in_far + "sh -c 'ip link set lo up && ip addr add 10.88.0.1/24 dev lo && "
                          "ip link set " + far_end + " addrgenmode none && ip addr add 10.77.0.2/24 dev " +
                 far_end + " && ip link set " + far_end + " up'"),
              0);

    temp_dir dir;
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    running q = start_quillon({"-l", "-n", "-v", "-i", "\\Device\\NPF_" + near_end, "ip", "proto", "88"},
                              dir.path);
    bool listening = false;
    for (int i = 0; i < 300 && !listening; i++) {
        listening = read_file(q.err_path).find("listening on") != std::string::npos;
        if (!listening)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    router near{dir.path + "/near"}, far_router{dir.path + "/far"};
    bool started = listening && start_router(near, 0, " network 10.77.0.0/24\n") &&
                   start_router(far_router, far, " network 10.77.0.0/24\n network 10.88.0.0/24\n");
    // The peer's update with its route follows the adjacency within seconds.
    const std::string route = "IP Internal routes TLV (0x0102)";
    for (int i = 0; started && i < 200; i++) {
        std::string out = read_file(q.out_path);
        if (out.find("10.88.0.0/24") != std::string::npos &&
            out.find("opcode: Hello (5)") != std::string::npos)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(q.pid, SIGINT);
    run_result r = wait_quillon(q);
    stop_router(near);
    stop_router(far_router);
    kill(far, SIGKILL);
    waitpid(far, nullptr, 0);
    ASSERT_TRUE(listening) << r.err;
    ASSERT_TRUE(started);

    const std::string &out = r.out;
    EXPECT_NE(out.find("proto EIGRP (88)"), std::string::npos) << out;
    EXPECT_NE(out.find("\tEIGRP v2, opcode: Hello (5), chksum: 0x"), std::string::npos) << out;
    EXPECT_NE(out.find("\t  General Parameters TLV (0x0001), length: 12\n"
                       "\t    holdtime: 15s, k1 1, k2 0, k3 1, k4 0, k5 0\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\t  Software Version TLV (0x0004), length: 8\n\t    IOS version: "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("opcode: Update (1), chksum: 0x"), std::string::npos) << out;
    EXPECT_NE(out.find("Flags: [Init]"), std::string::npos) << out;
    size_t at = out.find(route);
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_NE(out.find("\n\t    IPv4 prefix:       10.88.0.0/24, nexthop: self\n\t      delay ", at),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("exceeded snapshot"), std::string::npos) << out;
    EXPECT_EQ(out.find("too short"), std::string::npos) << out;
}
