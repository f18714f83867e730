// A program run in a network namespace of its own, given one end of a
// veth pair: the test's namespace keeps the other end, so the traffic
// between the two crosses the pair; its fixed folders (/run ...) are its
// own (daemon_tree::private_folders). The program is ended (SIGTERM, then
// SIGKILL) when the object goes, with every process it started.
//
//     peer_process server;
//     std::string why;
//     if (!server.start("dn0", "ip addr add 10.53.0.1/24 dev dn0 && ip link set dn0 up",
//                       {"dnsmasq", "--keep-in-foreground", ...}, why))
//         LIVE_SETUP_FAILED(why);
#ifndef TESTS_LIVE_SUPPORT_PEER_PROCESS_H
#define TESTS_LIVE_SUPPORT_PEER_PROCESS_H

#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "live_support/daemon-run.h"

class peer_process {
  public:
    peer_process() = default;
    peer_process(const peer_process &) = delete;
    peer_process &operator=(const peer_process &) = delete;
    ~peer_process() { stop(); }

    // Moves `ifname` into a new namespace, runs `setup` there (a shell
    // command; lo is up), then executes argv. False with the reason.
    bool start(const char *ifname, const std::string &setup, const std::vector<std::string> &argv,
               std::string &why)
    {
        int go[2], ready[2];
        if (pipe(go) != 0 || pipe(ready) != 0) {
            why = "pipe";
            return false;
        }
        tag_ = daemon_tree::new_tag();
        pid_ = fork();
        if (pid_ < 0) {
            why = "fork";
            return false;
        }
        if (pid_ == 0) {
            daemon_tree::tag_this_process(tag_);
            std::string private_why;
            char c = unshare(CLONE_NEWNET) == 0 && daemon_tree::private_folders(private_why) ? 'y' : 'n';
            (void)!write(ready[1], &c, 1);
            if (read(go[0], &c, 1) != 1 || c != 'y')
                _exit(2);
            std::string cmd = "ip link set lo up && " + setup;
            if (system(cmd.c_str()) != 0)
                _exit(3);
            std::vector<char *> args;
            for (const std::string &a : argv)
                args.push_back(const_cast<char *>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        char c = 0;
        bool ok = read(ready[0], &c, 1) == 1 && c == 'y';
        if (ok) {
            std::string move = std::string("ip link set ") + ifname + " netns " + std::to_string(pid_);
            ok = system(move.c_str()) == 0;
        }
        c = ok ? 'y' : 'n';
        (void)!write(go[1], &c, 1);
        close(go[0]);
        close(go[1]);
        close(ready[0]);
        close(ready[1]);
        if (!ok)
            why = std::string("cannot give ") + ifname + " to the peer's namespace";
        return ok;
    }

    void stop()
    {
        if (pid_ > 0) {
            daemon_tree::stop(pid_, tag_);
            pid_ = -1;
        }
    }

  private:
    pid_t pid_ = -1;
    std::string tag_;
};

#endif
