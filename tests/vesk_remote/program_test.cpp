// The test server as a program of its own, driven over loopback.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string.h>

#include <string>
#include <vector>

#include "vesk.h"

namespace {

struct child {
    pid_t pid = -1;
    int to = -1, from = -1;
    ~child()
    {
        if (to >= 0)
            close(to); // the server ends when its input closes
        if (from >= 0)
            close(from);
        if (pid > 0) {
            int status;
            waitpid(pid, &status, 0);
        }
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

std::string read_line(int fd)
{
    std::string line;
    char ch;
    while (read(fd, &ch, 1) == 1 && ch != '\n')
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
}

} // namespace
