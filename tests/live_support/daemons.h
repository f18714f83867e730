// Helpers of the tests that run real daemons inside a network namespace
// of their own: entering the namespace, a packet socket and the frames it
// reads, a daemon in the foreground of a child ended by the test, and a
// temporary folder.
#ifndef TESTS_LIVE_SUPPORT_DAEMONS_H
#define TESTS_LIVE_SUPPORT_DAEMONS_H

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "live_support/daemon-run.h"

extern char **environ;

namespace live_daemons {

typedef std::vector<uint8_t> frame_t;

// This process into a new network namespace (root only), with the
// daemons' fixed folders of its own (daemon_tree::private_folders); false
// and why.
inline bool new_namespace(std::string &why)
{
    if (geteuid() != 0) {
        why = "needs root";
        return false;
    }
    if (unshare(CLONE_NEWNET) != 0) {
        why = std::string("unshare: ") + strerror(errno);
        return false;
    }
    return daemon_tree::private_folders(why);
}

// A packet socket on one interface, or -1.
inline int packet_socket(const char *ifname)
{
    int fd = socket(AF_PACKET, SOCK_RAW, htons(0x0003));
    if (fd < 0)
        return -1;
    sockaddr_ll at{};
    at.sll_family = AF_PACKET;
    at.sll_protocol = htons(0x0003);
    at.sll_ifindex = (int)if_nametoindex(ifname);
    if (bind(fd, (sockaddr *)&at, sizeof at) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Frames read within `ms` milliseconds (only outgoing ones when asked: on
// the loopback each frame is seen twice).
inline std::vector<frame_t> read_frames(int fd, int ms, bool outgoing_only)
{
    std::vector<frame_t> frames;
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
        uint8_t buf[4096];
        sockaddr_ll from{};
        socklen_t fl = sizeof from;
        ssize_t n = recvfrom(fd, buf, sizeof buf, 0, (sockaddr *)&from, &fl);
        if (n > 0 && (!outgoing_only || from.sll_pkttype == PACKET_OUTGOING))
            frames.emplace_back(buf, buf + n);
    }
    return frames;
}

// A program run in the background with its output in `log`, ended by
// stop() or at the end of the scope with every process it started.
struct daemon_process {
    pid_t pid = -1;
    std::string tag;
    bool start(const std::vector<std::string> &args, const std::string &log)
    {
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        tag = daemon_tree::new_tag();
        std::string tag_entry = daemon_tree::tag_entry(tag);
        std::vector<char *> env;
        for (char **e = environ; *e != nullptr; e++)
            if (strncmp(*e, daemon_tree::tag_variable(), strlen(daemon_tree::tag_variable())) != 0)
                env.push_back(*e);
        env.push_back(const_cast<char *>(tag_entry.c_str()));
        env.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), env.data());
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0)
            pid = -1;
        return rc == 0;
    }
    void stop()
    {
        if (pid > 0) {
            daemon_tree::stop(pid, tag);
            pid = -1;
        }
    }
    ~daemon_process() { stop(); }
};

// Waits up to `ms` milliseconds for `text` to appear in a daemon's log.
inline bool wait_for_log(const std::string &log, const std::string &text, int ms)
{
    for (int waited = 0; waited <= ms; waited += 100) {
        FILE *f = fopen(log.c_str(), "r");
        if (f != nullptr) {
            std::string content;
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, f)) > 0)
                content.append(buf, n);
            fclose(f);
            if (content.find(text) != std::string::npos)
                return true;
        }
        usleep(100 * 1000);
    }
    return false;
}

// A new folder under the test's temporary directory ("" on failure).
inline std::string temp_dir()
{
    std::string t = std::string(testing::TempDir()) + "quillon-live-XXXXXX";
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back('\0');
    return mkdtemp(buf.data()) != nullptr ? std::string(buf.data()) : std::string();
}

} // namespace live_daemons

#endif
