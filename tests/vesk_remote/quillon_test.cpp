// quillon against the test server: listing a server's interfaces and
// capturing from one of them.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "rvesk_server.h"

namespace {

struct run_result {
    int status = -1;
    std::string out, err;
};

run_result run_quillon(const std::string &args)
{
    std::string err_file = std::string(BUILD_DIR) + "/quillon-remote-" + std::to_string(getpid()) + ".err";
    // Under the leak checker the MIB library's own start-up block is not
    // ours to report.
    std::string cmd = std::string("LSAN_OPTIONS=suppressions=") + TEST_SOURCE_DIR +
                      "/lsan.supp:print_suppressions=0 timeout 20 " + QUILLON_BIN + " " + args + " 2>" + err_file +
                      " </dev/null";
    run_result r;
    FILE *f = popen(cmd.c_str(), "r");
    if (f == nullptr)
        return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        r.out.append(buf, n);
    int status = pclose(f);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream e(err_file);
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    unlink(err_file.c_str());
    return r;
}

rvesk_test::config served_file()
{
    rvesk_test::config c;
    rvesk_test::interface eth;
    eth.name = "eth0";
    eth.description = "sample";
    eth.flags = 6;
    std::string error;
    EXPECT_TRUE(rvesk_test::load_capture(TEST_DATA_DIR "/sample.vesk", &eth, &error)) << error;
    c.interfaces.push_back(eth);
    return c;
}

TEST(QuillonRemote, ListsTheServersInterfaces)
{
    rvesk_test::server srv(served_file());
    uint16_t port = srv.start_passive();
    std::string base = "rvesk://127.0.0.1:" + std::to_string(port) + "/";
    run_result r = run_quillon("--list-remote-interfaces " + base);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1." + base + "eth0 (Network adapter 'sample' on remote node 127.0.0.1) [Up, Running]\n");
}

TEST(QuillonRemote, CapturesFromTheServer)
{
    rvesk_test::config c = served_file();
    size_t total = c.interfaces[0].packets.size();
    ASSERT_GE(total, 3u);
    rvesk_test::server srv(c);
    uint16_t port = srv.start_passive();
    std::string src = "rvesk://127.0.0.1:" + std::to_string(port) + "/eth0";
    run_result r = run_quillon("-n -i " + src + " -c 3");
    EXPECT_EQ(r.status, 0) << r.err;
    int lines = 0;
    for (char ch : r.out)
        lines += ch == '\n';
    EXPECT_EQ(lines, 3) << r.out;
    EXPECT_NE(r.err.find("Opening " + src + "\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("3 packets captured"), std::string::npos) << r.err;
}

TEST(QuillonRemote, UnknownInterfaceEndsWithTheServersText)
{
    rvesk_test::server srv(served_file());
    uint16_t port = srv.start_passive();
    run_result r = run_quillon("-i rvesk://127.0.0.1:" + std::to_string(port) + "/wlan7 -c 1");
    // A clean refusal, not an abort.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("No such interface: wlan7"), std::string::npos) << r.err;
}

} // namespace
