// FRR routers for the live routing tests: a veth pair with one end in the
// test's own network namespace and the other in the namespace of a child
// process, a zebra and a routing daemon of FRR on each end (files in a
// test directory, no service of the package), and quillon capturing on
// the near end. Everything started here is stopped by its process id.
#ifndef TESTS_QUILLON_ROUTING_LIVE_FRR_H
#define TESTS_QUILLON_ROUTING_LIVE_FRR_H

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
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "live_support/daemon-run.h"
#include "live_support/gate.h"
#include "test_support/child.h"
#include "run_helpers.h"

namespace frr_test {

using namespace frontend_test;

const char FRR_DIR[] = "/usr/lib/frr";

inline int sh(const std::string &command) { return run_shell(command + " >/dev/null 2>&1"); }

// Why the test cannot run here, or empty.
inline std::string skip_reason(const char *daemon)
{
    if (geteuid() != 0)
        return "needs root";
    if (access((std::string(FRR_DIR) + "/" + daemon).c_str(), X_OK) != 0)
        return std::string("FRR's ") + daemon + " is not installed";
    return "";
}

// A process that only holds a network namespace of its own.
inline pid_t start_namespace_holder()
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

// Starts argv, in the namespace of `ns_pid` when above 0 (nsenter runs the
// command in its own place), output appended to `log`; its processes
// carry `tag`.
inline pid_t start(const std::vector<std::string> &argv, pid_t ns_pid, const std::string &log,
                   const std::string &tag)
{
    std::vector<std::string> full;
    if (ns_pid > 0)
        full = {"nsenter", "-t", std::to_string(ns_pid), "-n", "--"};
    full.insert(full.end(), argv.begin(), argv.end());
    pid_t pid = fork();
    if (pid == 0) {
        daemon_tree::tag_this_process(tag);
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

// Ends a process the test started: SIGTERM, SIGKILL after two seconds.
inline void stop(pid_t pid)
{
    if (pid > 0)
        daemon_tree::end_all({pid}, SIGTERM, 2000) || daemon_tree::end_all({pid}, SIGKILL, 2000);
}

// One FRR router: zebra and one routing daemon, their files under `dir`
// (a folder the frr user can reach), every process they start tagged.
struct router {
    std::string dir;
    pid_t ns = 0; // namespace holder, 0 for the test's own
    pid_t zebra = -1, daemon = -1;
    std::string tag = daemon_tree::new_tag();

    std::vector<std::string> args(const std::string &name) const
    {
        return {std::string(FRR_DIR) + "/" + name, "-u", "frr", "-g", "frr", "-P", "0",
                "-z", dir + "/zserv", "--vty_socket", dir, "-i", dir + "/" + name + ".pid",
                "-f", dir + "/" + name + ".conf", "--log", "file:" + dir + "/" + name + ".log"};
    }

    bool start_daemons(const std::string &name, const std::string &config)
    {
        passwd *frr = getpwnam("frr");
        if (frr == nullptr || mkdir(dir.c_str(), 0755) != 0 ||
            chown(dir.c_str(), frr->pw_uid, frr->pw_gid) != 0)
            return false;
        write_file(dir + "/zebra.conf", "");
        write_file(dir + "/" + name + ".conf", config);
        for (const std::string &f : {std::string("/zebra.conf"), "/" + name + ".conf"})
            if (chown((dir + f).c_str(), frr->pw_uid, frr->pw_gid) != 0)
                return false;
        zebra = start(args("zebra"), ns, dir + "/out.log", tag);
        // The daemon connects to zebra's socket once it is there.
        for (int i = 0; i < 100 && access((dir + "/zserv").c_str(), F_OK) != 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        daemon = start(args(name), ns, dir + "/out.log", tag);
        return zebra > 0 && daemon > 0;
    }

    // A vtysh command line on this router's daemons.
    int vtysh(const std::vector<std::string> &commands) const
    {
        // Its history file in the router's folder, not the user's home.
        std::string line = "HOME=" + dir + " " +
                           (ns > 0 ? "nsenter -t " + std::to_string(ns) + " -n -- " : std::string()) +
                           "vtysh --vty_socket " + dir;
        for (const auto &c : commands)
            line += " -c '" + c + "'";
        return sh(line);
    }

    void stop_daemons()
    {
        daemon_tree::stop(daemon, tag);
        daemon_tree::stop(zebra, tag);
        daemon = zebra = -1;
    }
};

// The veth pair: `near` in this namespace with 10.77.0.1/24, `far` in the
// holder's with 10.77.0.2/24 and `far_extra` added to its loopback.
inline bool make_link(const std::string &near, const std::string &far, pid_t holder,
                      const std::string &far_extra)
{
    std::string why;
    if (unshare(CLONE_NEWNET) != 0 || !daemon_tree::private_folders(why))
        return false;
    const std::string in_far = "nsenter -t " + std::to_string(holder) + " -n ";
    return sh("ip link set lo up") == 0 &&
           sh("ip link add " + near + " type veth peer name " + far) == 0 &&
           sh("ip link set " + far + " netns " + std::to_string(holder)) == 0 &&
           sh("ip link set " + near + " addrgenmode none && ip addr add 10.77.0.1/24 dev " + near +
              " && ip link set " + near + " up") == 0 &&
           sh(in_far + "sh -c 'ip link set lo up && " +
              (far_extra.empty() ? std::string() : "ip addr add " + far_extra + " dev lo && ") +
              "ip link set " + far + " addrgenmode none && ip addr add 10.77.0.2/24 dev " + far +
              " && ip link set " + far + " up'") == 0;
}

// quillon -l -n -v on `device` with `filter`, announced as listening.
inline bool start_capture(running &q, const std::string &device,
                          const std::vector<std::string> &filter, const std::string &dir)
{
    std::vector<std::string> args = {"-l", "-n", "-v", "-i", "\\Device\\NPF_" + device};
    args.insert(args.end(), filter.begin(), filter.end());
    q = start_quillon(args, dir);
    for (int i = 0; i < 300; i++) {
        if (read_file(q.err_path).find("listening on") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Waits up to `ms` for `done` to hold on what quillon printed so far.
inline bool wait_output(const running &q, int ms, const std::function<bool(const std::string &)> &done)
{
    for (int i = 0; i < ms / 50; i++) {
        if (done(read_file(q.out_path)))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done(read_file(q.out_path));
}

// Two routers of one daemon on the veth pair, quillon capturing on the
// near end: set up by begin, stopped (all by process id) by end.
struct router_pair {
    std::string near_end, far_end;
    pid_t holder = -1;
    temp_dir dir;                            // quillon's output
    daemon_tree::folder files{"quillon-frr"}; // the routers' files
    running capture;
    router near, far;
    bool listening = false;

    // Interfaces named from `prefix`; false when any step failed.
    bool begin(const std::string &prefix, const std::string &far_extra,
               const std::vector<std::string> &filter, const std::string &daemon,
               const std::string &near_config, const std::string &far_config)
    {
        near_end = prefix + std::to_string(getpid()) + "a";
        far_end = prefix + std::to_string(getpid()) + "b";
        holder = start_namespace_holder();
        if (holder <= 0 || files.path.empty() || !make_link(near_end, far_end, holder, far_extra))
            return false;
        listening = start_capture(capture, near_end, filter, dir.path);
        near = router{files.path + "/near"};
        far = router{files.path + "/far", holder};
        return listening && near.start_daemons(daemon, near_config) &&
               far.start_daemons(daemon, far_config);
    }

    // What quillon printed, once everything is stopped.
    run_result end()
    {
        run_result r;
        if (capture.pid > 0) {
            kill(capture.pid, SIGINT);
            r = wait_quillon(capture);
        }
        near.stop_daemons();
        far.stop_daemons();
        stop(holder);
        holder = -1;
        return r;
    }
    // A test that never reached end() leaves nothing running either.
    ~router_pair()
    {
        near.stop_daemons();
        far.stop_daemons();
        stop(holder);
    }
};

} // namespace frr_test

#endif
