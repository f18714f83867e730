// Waits on a test's child processes, each with an end: a child that has
// not ended in time (a loop in the code it runs) is killed, reaped, and
// fails the test, rather than holding the test until ctest's time-out.
//
//     pid_t pid = fork();
//     if (pid == 0) { ...; _exit(0); }
//     int status = wait_child(pid);          // as waitpid would give it
//     std::string out = read_until_end(fd);  // a pipe the child writes
//     int rc = run_shell("dig @10.53.0.1 a.test"); // system() with an end
#ifndef TESTS_TEST_SUPPORT_CHILD_H
#define TESTS_TEST_SUPPORT_CHILD_H

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace child_wait {

inline long long now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

} // namespace child_wait

// The child's wait status; -1 when it is not a child. A child still
// running after `ms` milliseconds is killed and the test fails.
inline int wait_child(pid_t pid, int ms = 10000)
{
    long long end = child_wait::now_ms() + ms;
    int status = 0;
    for (;;) {
        pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid)
            return status;
        if (got < 0 && errno != EINTR)
            return -1;
        if (child_wait::now_ms() >= end)
            break;
        usleep(2000);
    }
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ADD_FAILURE() << "child process " << pid << " still running after " << ms << " ms: killed";
    return status;
}

// What arrives on `fd` until its writers close it, for up to `ms`
// milliseconds in all (then the test fails with what came so far).
inline std::string read_until_end(int fd, int ms = 10000)
{
    long long end = child_wait::now_ms() + ms;
    std::string out;
    char buf[4096];
    for (;;) {
        long long left = end - child_wait::now_ms();
        pollfd p = {fd, POLLIN, 0};
        int ready = left > 0 ? poll(&p, 1, (int)left) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            ADD_FAILURE() << "no end of the output after " << ms << " ms; so far: " << out;
            return out;
        }
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return out;
        out.append(buf, (size_t)n);
    }
}

// system(command) with an end: the shell and what it starts get SIGTERM
// after `seconds` (timeout(1), which also ends their process group) and
// SIGKILL five seconds later. The status as system() gives it.
inline int run_shell(const std::string &command, int seconds = 60)
{
    const std::string limit = std::to_string(seconds);
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        execlp("timeout", "timeout", "-k", "5", limit.c_str(), "/bin/sh", "-c", command.c_str(),
               (char *)nullptr);
        _exit(127);
    }
    return wait_child(pid, (seconds + 10) * 1000);
}

#endif
