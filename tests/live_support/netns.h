// Real traffic for the printer tests: the test process moves into a
// network namespace of its own, makes a veth pair (client end qc0 with
// 10.77.0.1, server end qs0 with 10.77.0.2 in a second, named namespace),
// runs a daemon in the server's namespace and clients in its own, and
// reads every frame on qc0 with a packet socket. Nothing leaves the
// machine. Needs root; a failed set-up as root fails the test.
//
//     live_net net;
//     ASSERT_TRUE(net.up()) << net.why;
//     net.server("smbd --foreground ...");        // started, stopped at the end
//                                                 // with every process it started
//     net.client("smbclient -L 10.77.0.2 -N");    // run to its end
//     for (const auto &f : net.frames()) ...
#ifndef TESTS_LIVE_SUPPORT_NETNS_H
#define TESTS_LIVE_SUPPORT_NETNS_H

#include <arpa/inet.h>
#include <errno.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "live_support/daemon-run.h"
#include "test_support/child.h"

// A temporary folder, removed with what is in it. Declare it before the
// live_net whose daemons write there, so that they are stopped first.
struct temp_dir {
    std::string path;

    explicit temp_dir(const char *prefix)
    {
        std::string t = std::string("/tmp/") + prefix + "-XXXXXX";
        std::vector<char> buf(t.begin(), t.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) != nullptr)
            path = buf.data();
    }
    ~temp_dir()
    {
        if (!path.empty())
            (void)!system(("rm -rf " + path).c_str());
    }
};

class live_net {
  public:
    std::string why; // what failed

    live_net() : ns_("quillon-live-" + std::to_string(getpid())) {}
    ~live_net()
    {
        // Each daemon with every process it started (workers that left
        // its process group too).
        for (size_t i = 0; i < servers_.size(); i++)
            daemon_tree::stop(ended_[i] ? -1 : servers_[i], tags_[i]);
        if (fd_ >= 0)
            close(fd_);
        if (made_ns_)
            run("ip netns del " + ns_);
    }

    // The namespaces, the pair and the capture socket.
    bool up()
    {
        if (unshare(CLONE_NEWNET) != 0)
            return fail(std::string("unshare: ") + strerror(errno));
        std::string private_why;
        if (!daemon_tree::private_folders(private_why))
            return fail(private_why);
        if (!run("ip link set lo up && ip link add qc0 type veth peer name qs0"))
            return fail("cannot make the veth pair");
        if (!run("ip netns add " + ns_))
            return fail("cannot make the server namespace");
        made_ns_ = true;
        if (!run("ip link set qs0 netns " + ns_ + " && ip addr add 10.77.0.1/24 dev qc0 && "
                 "ip link set qc0 address 02:00:00:00:77:01 up && " +
                 in_server("ip link set lo up && ip link set qs0 address 02:00:00:00:77:02 && "
                           "ip addr add 10.77.0.2/24 dev qs0 && ip link set qs0 up")))
            return fail("cannot set the addresses");
        fd_ = socket(AF_PACKET, SOCK_RAW, htons(0x0003));
        if (fd_ < 0)
            return fail(std::string("packet socket: ") + strerror(errno));
        int size = 8 << 20;
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size);
        sockaddr_ll at{};
        at.sll_family = AF_PACKET;
        at.sll_protocol = htons(0x0003);
        at.sll_ifindex = (int)if_nametoindex("qc0");
        if (bind(fd_, (sockaddr *)&at, sizeof at) != 0)
            return fail(std::string("bind: ") + strerror(errno));
        return true;
    }

    // A command prefixed to run in the server's namespace.
    std::string in_server(const std::string &cmd) const
    {
        return "ip netns exec " + ns_ + " sh -c '" + cmd + "'";
    }

    // Starts a daemon in the server's namespace (its own process group).
    bool server(const std::string &cmd)
    {
        std::string tag = daemon_tree::new_tag();
        pid_t p = fork();
        if (p < 0)
            return fail("fork");
        if (p == 0) {
            daemon_tree::tag_this_process(tag);
            setpgid(0, 0);
            execl("/bin/sh", "sh", "-c", in_server("exec " + cmd).c_str(), (char *)nullptr);
            _exit(127);
        }
        setpgid(p, p);
        servers_.push_back(p);
        tags_.push_back(tag);
        commands_.push_back(cmd);
        ended_.push_back(false);
        return true;
    }

    // Runs a command in the client's namespace; true when it exits 0.
    bool client(const std::string &cmd) { return run(cmd); }

    // Waits until `cmd` succeeds, up to `ms` milliseconds in all: each try
    // is ended when the time is up, and the wait ends at once when a
    // daemon has failed (it ended with a status other than 0: one that
    // could not start). False and why, also written to stderr.
    bool wait_for(const std::string &cmd, int ms)
    {
        long long end = child_wait::now_ms() + ms;
        for (;;) {
            long long left = end - child_wait::now_ms();
            if (left <= 0)
                return fail_loudly("\"" + cmd + "\" has not succeeded within " + std::to_string(ms) + " ms");
            if (run(cmd, (int)((left + 999) / 1000)))
                return true;
            if (server_failed())
                return false;
            usleep(100000);
        }
    }

    // Every frame read so far on qc0, both directions.
    std::vector<std::vector<uint8_t>> frames(int quiet_ms = 300)
    {
        std::vector<std::vector<uint8_t>> out;
        for (;;) {
            pollfd p = {fd_, POLLIN, 0};
            if (poll(&p, 1, quiet_ms) <= 0)
                break;
            uint8_t buf[65536];
            ssize_t n = recv(fd_, buf, sizeof buf, 0);
            if (n > 0)
                out.emplace_back(buf, buf + n);
        }
        return out;
    }

  private:
    std::string ns_;
    bool made_ns_ = false;
    int fd_ = -1;
    std::vector<pid_t> servers_;
    std::vector<std::string> tags_;     // of each server
    std::vector<std::string> commands_; // of each server
    std::vector<bool> ended_;           // each server that has ended (reaped)

    bool fail(const std::string &w)
    {
        why = w;
        return false;
    }

    bool fail_loudly(const std::string &w)
    {
        fprintf(stderr, "live_net: %s\n", w.c_str());
        return fail(w);
    }

    // Whether a server has ended with a status other than 0; a daemon
    // that went into the background (its first process ended with 0) is
    // still taken as running.
    bool server_failed()
    {
        for (size_t i = 0; i < servers_.size(); i++) {
            int status = 0;
            if (ended_[i] || waitpid(servers_[i], &status, WNOHANG) != servers_[i])
                continue;
            ended_[i] = true;
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                continue;
            std::string how = WIFEXITED(status) ? "with status " + std::to_string(WEXITSTATUS(status))
                                                : "by signal " + std::to_string(WTERMSIG(status));
            return !fail_loudly("the daemon \"" + commands_[i] + "\" has ended " + how);
        }
        return false;
    }

    static bool run(const std::string &cmd, int seconds = 60)
    {
        std::string quiet = "( " + cmd + " ) >/dev/null 2>&1";
        return run_shell(quiet, seconds) == 0;
    }
};

#endif
