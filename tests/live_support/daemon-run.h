// Running daemons in the live tests: every process a daemon starts carries
// a tag in its environment, so that stopping the daemon stops them all
// (workers that left its process group or session too), each by its id;
// and the daemon's own files go to a folder under /tmp that the daemon's
// user can reach wherever the checkout is. The folders where daemons keep
// fixed files of their own (sockets, pid and lock files, logs: /run,
// /var/tmp, /var/log ...) are replaced, for the test and what it starts,
// by empty ones of a mount namespace of its own: a test touches none of
// the machine's.
//
//     std::string tag = daemon_tree::new_tag();
//     pid_t pid = fork();
//     if (pid == 0) { daemon_tree::tag_this_process(tag); execvp(...); }
//     ...
//     daemon_tree::stop(pid, tag); // SIGTERM, then SIGKILL; all reaped
#ifndef TESTS_LIVE_SUPPORT_DAEMON_RUN_H
#define TESTS_LIVE_SUPPORT_DAEMON_RUN_H

#include <dirent.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace daemon_tree {

// The environment variable that holds a daemon's tag.
inline const char *tag_variable() { return "QUILLON_TEST_DAEMON"; }

// A tag of its own for each daemon this test program starts. The test
// process also becomes the reaper of the processes its daemons orphan, so
// that a stopped worker does not stay behind as a zombie of init.
inline std::string new_tag()
{
    static std::atomic<int> count{0};
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    return std::to_string(getpid()) + "." + std::to_string(++count);
}

// In the child, before it executes the daemon.
inline void tag_this_process(const std::string &tag) { setenv(tag_variable(), tag.c_str(), 1); }

// "NAME=tag" for an environment built by hand.
inline std::string tag_entry(const std::string &tag) { return std::string(tag_variable()) + "=" + tag; }

// Whether the process is gone or a zombie (reaped here when it is ours).
inline bool gone(pid_t pid)
{
    if (waitpid(pid, nullptr, WNOHANG) == pid)
        return true;
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE *f = fopen(path, "r");
    if (f == nullptr)
        return true;
    char line[512] = "";
    bool zombie = false;
    if (fgets(line, sizeof line, f) != nullptr) {
        const char *end = strrchr(line, ')'); // the name may hold spaces
        zombie = end != nullptr && end[1] == ' ' && end[2] == 'Z';
    }
    fclose(f);
    return zombie;
}

// The running processes whose environment holds `tag`.
inline std::vector<pid_t> tagged(const std::string &tag)
{
    std::vector<pid_t> found;
    const std::string entry = tag_entry(tag);
    DIR *d = opendir("/proc");
    if (d == nullptr)
        return found;
    while (dirent *e = readdir(d)) {
        char *end;
        long pid = strtol(e->d_name, &end, 10);
        if (*end != '\0' || pid <= 0 || pid == getpid())
            continue;
        std::string path = std::string("/proc/") + e->d_name + "/environ";
        FILE *f = fopen(path.c_str(), "r");
        if (f == nullptr)
            continue;
        std::string env;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            env.append(buf, n);
        fclose(f);
        for (size_t at = 0; at < env.size();) {
            size_t stop = env.find('\0', at);
            if (stop == std::string::npos)
                stop = env.size();
            if (env.compare(at, stop - at, entry) == 0) {
                if (!gone((pid_t)pid))
                    found.push_back((pid_t)pid);
                break;
            }
            at = stop + 1;
        }
    }
    closedir(d);
    return found;
}

// Sends `sig` to each process and waits up to `ms` for all to end; true
// when they did.
inline bool end_all(const std::vector<pid_t> &pids, int sig, int ms)
{
    for (pid_t p : pids)
        kill(p, sig);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        bool all = true;
        for (pid_t p : pids)
            all = gone(p) && all;
        if (all)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Stops a daemon: `leader` (the process the test started, -1 when none)
// first, so that it can end its workers itself, then every other process
// with the tag; each gets SIGTERM and, after `grace_ms`, SIGKILL.
inline void stop(pid_t leader, const std::string &tag, int grace_ms = 2000)
{
    if (leader > 0 && !end_all({leader}, SIGTERM, grace_ms))
        end_all({leader}, SIGKILL, grace_ms);
    // Workers may still be starting others: go on until none is left.
    for (int round = 0; round < 5; round++) {
        std::vector<pid_t> rest = tagged(tag);
        if (rest.empty())
            return;
        if (!end_all(rest, SIGTERM, grace_ms))
            end_all(rest, SIGKILL, grace_ms);
    }
}

// This process, and what it starts from now on, into a mount namespace of
// its own where each of `dirs` that exists is an empty tmpfs with the
// folder's owner and mode, holding empty folders (and the links) of the
// first level of the folder it hides, with their owners and modes (the
// run-time folders the daemons' users own). False and why.
inline bool private_folders(std::string &why,
                            const std::vector<std::string> &dirs = {"/run", "/var/tmp", "/var/log",
                                                                    "/var/lib/openafs/local"})
{
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = std::string("private mounts: ") + strerror(errno);
        return false;
    }
    for (const std::string &dir : dirs) {
        struct stat top;
        if (lstat(dir.c_str(), &top) != 0 || !S_ISDIR(top.st_mode))
            continue;
        struct entry {
            std::string name, link;
            struct stat st;
        };
        std::vector<entry> first;
        if (DIR *d = opendir(dir.c_str())) {
            while (dirent *e = readdir(d)) {
                entry x{e->d_name, "", {}};
                if (x.name == "." || x.name == ".." || lstat((dir + "/" + x.name).c_str(), &x.st) != 0)
                    continue;
                if (S_ISLNK(x.st.st_mode)) {
                    char target[4096];
                    ssize_t n = readlink((dir + "/" + x.name).c_str(), target, sizeof target - 1);
                    if (n <= 0)
                        continue;
                    x.link.assign(target, (size_t)n);
                } else if (!S_ISDIR(x.st.st_mode)) {
                    continue;
                }
                first.push_back(x);
            }
            closedir(d);
        }
        if (mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0 ||
            chown(dir.c_str(), top.st_uid, top.st_gid) != 0 || chmod(dir.c_str(), top.st_mode & 07777) != 0) {
            why = "tmpfs over " + dir + ": " + strerror(errno);
            return false;
        }
        for (const entry &x : first) {
            std::string path = dir + "/" + x.name;
            bool made = !x.link.empty() ? symlink(x.link.c_str(), path.c_str()) == 0
                                        : mkdir(path.c_str(), 0700) == 0 &&
                                              chown(path.c_str(), x.st.st_uid, x.st.st_gid) == 0 &&
                                              chmod(path.c_str(), x.st.st_mode & 07777) == 0;
            if (!made) {
                why = "folder " + path + ": " + strerror(errno);
                return false;
            }
        }
    }
    return true;
}

// A folder for a daemon's files under /tmp (reachable by every user,
// wherever the checkout is), removed with its contents at the end.
struct folder {
    std::string path;
    explicit folder(const char *prefix)
    {
        std::string t = std::string("/tmp/") + prefix + "-XXXXXX";
        std::vector<char> buf(t.begin(), t.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) != nullptr && chmod(buf.data(), 0755) == 0)
            path = buf.data();
    }
    ~folder()
    {
        if (!path.empty())
            (void)!system(("rm -rf '" + path + "'").c_str());
    }
    folder(const folder &) = delete;
    folder &operator=(const folder &) = delete;
};

} // namespace daemon_tree

#endif
