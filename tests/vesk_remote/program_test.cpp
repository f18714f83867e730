// The test server as a program of its own, driven over loopback.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string.h>

#include <string>
#include <vector>

#include "vesk.h"

namespace {

// The server program with its input and output on pipes and its standard
// error (where a sanitizer reports) in a file.
struct child {
    pid_t pid = -1;
    int to = -1, from = -1;
    std::string err_path = std::string(BUILD_DIR) + "/rvesk-server-" + std::to_string(getpid()) + ".err";

    // Closes its input, which ends it, and waits up to 10 s (then kills
    // it); its exit status, or 128 + the signal.
    int finish()
    {
        if (to >= 0)
            close(to);
        to = -1;
        if (from >= 0)
            close(from);
        from = -1;
        if (pid <= 0)
            return -1;
        int status = 0;
        pid_t got = 0;
        for (int i = 0; i < 1000 && (got = waitpid(pid, &status, WNOHANG)) == 0; i++)
            usleep(10 * 1000);
        if (got == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string errors() const
    {
        std::string text;
        if (FILE *f = fopen(err_path.c_str(), "r")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, f)) > 0)
                text.append(buf, n);
            fclose(f);
        }
        return text;
    }
    ~child()
    {
        finish();
        unlink(err_path.c_str());
    }
};

bool spawn(child *c, const std::vector<std::string> &args)
{
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        return false;
    c->pid = fork();
    if (c->pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        int err = open(c->err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0)
            dup2(err, 2);
        close(in[1]);
        close(out[0]);
        std::vector<char *> argv;
        for (const auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    c->to = in[1];
    c->from = out[0];
    return c->pid > 0;
}

// One line, waiting up to 10 s for it.
std::string read_line(int fd)
{
    std::string line;
    char ch;
    pollfd p = {fd, POLLIN, 0};
    while (poll(&p, 1, 10000) == 1 && read(fd, &ch, 1) == 1 && ch != '\n')
        line += ch;
    return line;
}

TEST(ServerProgram, ServesACaptureFile)
{
    child srv;
    ASSERT_TRUE(spawn(&srv, {RVESK_TEST_SERVER, "eth0=" TEST_DATA_DIR "/sample.vesk"}));
    std::string line = read_line(srv.from);
    ASSERT_EQ(line.rfind("listening on 127.0.0.1:", 0), 0u) << line;
    std::string port = line.substr(strlen("listening on 127.0.0.1:"));

    char err[VESK_ERRBUF_SIZE];
    vesk_device *list = nullptr;
    std::string base = "rvesk://127.0.0.1:" + port + "/";
    ASSERT_EQ(vesk_findalldevs_ex(base.c_str(), nullptr, &list, err), 0) << err;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::string(list->name), base + "eth0");
    vesk_freealldevs(list);

    vesk_t *p = vesk_open((base + "eth0").c_str(), 0, 0, 200, nullptr, err);
    ASSERT_NE(p, nullptr) << err;
    vesk_packet_header *h;
    const unsigned char *data;
    int rc = 0;
    for (int i = 0; i < 20 && rc == 0; i++)
        rc = vesk_next_ex(p, &h, &data);
    EXPECT_EQ(rc, 1) << vesk_geterr(p);
    vesk_close(p);
    // The server ends cleanly when its input closes, with no sanitizer
    // report.
    EXPECT_EQ(srv.finish(), 0) << srv.errors();
    EXPECT_EQ(srv.errors(), "");
}

} // namespace
