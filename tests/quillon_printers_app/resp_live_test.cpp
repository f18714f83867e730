// Real RESP traffic: redis-cli against redis-server across a veth pair.
// The test's namespace holds rd1 (10.63.0.2); redis-server runs in a
// child namespace holding rd0 (10.63.0.1). Skips without root; as root a
// set-up that fails (the programs missing included) fails the test.
#include <gtest/gtest.h>

#include <errno.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "quillon_printers_app/resp_builders.h"
#include "live_support/gate.h"
#include "live_support/lines.h"
#include "live_support/packet-socket.h"
#include "live_support/peer-process.h"
#include "test_support/child.h"

TEST(RespLive, RedisCliAgainstRedisServer)
{
    if (!live_gate::running_as_root())
        GTEST_SKIP() << "needs root";
    if (!have_program("redis-server") || !have_program("redis-cli"))
        LIVE_SETUP_FAILED("needs redis-server and redis-cli (redis-server, redis-tools)");
    char dir[] = "/tmp/quillon-resp-XXXXXX";
    if (mkdtemp(dir) == nullptr)
        LIVE_SETUP_FAILED("mkdtemp");
    if (unshare(CLONE_NEWNET) != 0)
        LIVE_SETUP_FAILED(std::string("unshare: ") + strerror(errno));
    if (run_shell("ip link set lo up && ip link add rd0 type veth peer name rd1 && "
                  "ip addr add 10.63.0.2/24 dev rd1 && ip link set rd1 up") != 0)
        LIVE_SETUP_FAILED("cannot make the veth pair");
    peer_process server;
    std::string why;
    if (!server.start("rd0", "ip addr add 10.63.0.1/24 dev rd0 && ip link set rd0 up",
                      {"redis-server", "--bind", "10.63.0.1", "--port", "6379", "--save", "",
                       "--appendonly", "no", "--protected-mode", "no", "--daemonize", "no",
                       "--dir", dir, "--logfile", ""},
                      why))
        LIVE_SETUP_FAILED(why);
    bool up = false;
    for (int i = 0; i < 50 && !up; i++) {
        up = run_shell("redis-cli -h 10.63.0.1 PING >/dev/null 2>&1") == 0;
        if (!up)
            usleep(100 * 1000);
    }
    if (!up)
        LIVE_SETUP_FAILED("redis-server does not answer");
    int fd = packet_socket("rd1");
    if (fd < 0)
        LIVE_SETUP_FAILED(std::string("packet socket: ") + strerror(errno));
    const char *commands[] = {"SET greeting hello", "GET greeting", "GET missing", "INCR counter",
                              "RPUSH list a b", "LRANGE list 0 -1", "NOSUCHCOMMAND", "DEL list"};
    for (const char *c : commands) {
        std::string cmd = std::string("redis-cli -h 10.63.0.1 ") + c + " >/dev/null 2>&1";
        EXPECT_EQ(run_shell(cmd.c_str()), 0) << c;
    }
    std::vector<bytes_t> frames = read_frames(fd, 300);
    close(fd);
    server.stop();
    std::string rm = std::string("rm -rf ") + dir;
    (void)!run_shell(rm.c_str());

    std::vector<std::string> lines;
    for (const bytes_t &f : frames) {
        packet_options o;
        lines.push_back(print_packet(1, f, o));
    }
    std::string all = joined(lines);
    EXPECT_TRUE(has(lines, ": RESP \"SET\" \"greeting\" \"hello\"")) << all;
    EXPECT_TRUE(has(lines, ": RESP \"OK\"")) << all;
    EXPECT_TRUE(has(lines, ": RESP \"GET\" \"greeting\"")) << all;
    EXPECT_TRUE(has(lines, ": RESP \"hello\"")) << all;
    EXPECT_TRUE(has(lines, ": RESP null")) << all;
    EXPECT_TRUE(has(lines, ": RESP \"1\"")) << all;
    EXPECT_TRUE(has(lines, ": RESP \"a\" \"b\"")) << all;
    EXPECT_TRUE(has(lines, ": RESP \"ERR unknown command")) << all;
    EXPECT_FALSE(has(lines, "[|RESP]")) << all;
}
