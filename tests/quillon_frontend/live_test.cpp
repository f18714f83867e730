// Live capture as a user runs it, on a veth pair in a network namespace of
// this test process: the banner, the packets, and the statistics after
// Ctrl-C. Skips without root; as root a failed set-up fails.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <errno.h>
#include <net/if.h>
#include <netpacket/packet.h>
#include <sched.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "live_support/gate.h"
#include "run_helpers.h"
#include "test_support/child.h"

using namespace frontend_test;

namespace {

bool namespace_ready(std::string &why)
{
    static int state = 0; // 0 not tried, 1 ready, -1 failed
    static std::string reason;
    if (state == 0) {
        if (geteuid() != 0) {
            reason = "needs root";
        } else if (unshare(CLONE_NEWNET) != 0) {
            reason = std::string("unshare: ") + strerror(errno);
        } else if (run_shell("ip link add qf0 type veth peer name qf1 && "
                             "ip link set qf0 addrgenmode none && ip link set qf1 addrgenmode none && "
                             "ip link set qf0 up && ip link set qf1 up") != 0) {
            reason = "cannot make the veth pair";
        }
        state = reason.empty() ? 1 : -1;
    }
    why = reason;
    return state == 1;
}

// Sends `count` frames of a local experimental ethertype on qf0.
void send_frames(int count)
{
    int fd = socket(AF_PACKET, SOCK_RAW, htons(0x88b5));
    if (fd < 0)
        return;
    sockaddr_ll to{};
    to.sll_family = AF_PACKET;
    to.sll_ifindex = static_cast<int>(if_nametoindex("qf0"));
    to.sll_halen = 6;
    memset(to.sll_addr, 0xff, 6);
    for (int i = 0; i < count; i++) {
        unsigned char frame[60] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 2, 0, 0, 0, 0, 1, 0x88, 0xb5};
        frame[14] = static_cast<unsigned char>(i);
        sendto(fd, frame, sizeof frame, 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    close(fd);
}

TEST(FrontendLive, CtrlCPrintsTheStatistics)
{
    std::string why;
    if (!namespace_ready(why))
        LIVE_SETUP_FAILED(why);
    temp_dir dir;
    const std::string device = "\\Device\\NPF_qf1";
    running q = start_quillon({"-n", "-i", device, "ether", "proto", "0x88b5"}, dir.path);
    // Wait for the banner (or for a refusal).
    std::string err;
    for (int i = 0; i < 300 && err.find("listening on") == std::string::npos; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        err = read_file(q.err_path);
    }
    if (err.find("listening on") == std::string::npos) {
        kill(q.pid, SIGKILL);
        run_result gone = wait_quillon(q);
        FAIL() << "no banner within 6 s; quillon printed: " << gone.err;
    }
    ASSERT_NE(err.find("quillon: verbose output suppressed, use -v or -vv for full protocol "
                       "decode\nlistening on " +
                       device + ", link-type EN10MB (Ethernet), capture size "),
              std::string::npos)
        << err;
    send_frames(4);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(q.pid, SIGINT);
    run_result r = wait_quillon(q);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(packet_lines(r.out).size(), 4u) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "\n\n");
    size_t stats = r.err.find("\n4 packets captured\n");
    ASSERT_NE(stats, std::string::npos) << r.err;
    std::vector<std::string> lines = lines_of(r.err.substr(stats + 1));
    ASSERT_GE(lines.size(), 3u) << r.err;
    EXPECT_NE(lines[1].find(" received by filter"), std::string::npos) << r.err;
    EXPECT_NE(lines[2].find(" dropped by kernel"), std::string::npos) << r.err;
}

TEST(FrontendLive, RefusalsAfterTheDeviceIsOpen)
{
    std::string why;
    if (!namespace_ready(why))
        LIVE_SETUP_FAILED(why);
    const std::string device = "\\Device\\NPF_qf1";
    struct refusal {
        std::vector<std::string> args;
        std::string message;
    };
    const refusal cases[] = {
        {{"-i", device, "-Q", "in"}, "quillon: " + device + ": vesk_setdirection() failed: "},
        {{"-i", device, "-I"}, "quillon: " + device + ": "},
    };
    for (const refusal &c : cases) {
        run_result r = run_quillon(c.args);
        // A clean exit with the message, not an abort.
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    }
}

TEST(FrontendLive, DeviceByNumberAndCount)
{
    std::string why;
    if (!namespace_ready(why))
        LIVE_SETUP_FAILED(why);
    run_result list = run_quillon({"-D"});
    ASSERT_EQ(list.status, 0) << list.err;
    int number = 0;
    for (const std::string &line : lines_of(list.out)) {
        size_t dot = line.find(". ");
        if (dot != std::string::npos && line.find("NPF_qf1") != std::string::npos)
            number = std::stoi(line.substr(0, dot));
    }
    ASSERT_NE(number, 0) << "the device list does not show the test adapter: " << list.out;

    run_result beyond = run_quillon({"-i", "99"});
    EXPECT_EQ(beyond.status, 1);
    EXPECT_EQ(beyond.err, "quillon: Invalid adapter index\n");

    // A name that is no device but a number picks that entry of the list
    // (written with a leading zero: the number is read in base 10).
    temp_dir dir;
    running q = start_quillon({"-n", "-c", "2", "-i", "0" + std::to_string(number), "ether",
                               "proto", "0x88b5"},
                              dir.path);
    std::string err;
    for (int i = 0; i < 300 && err.find("listening on") == std::string::npos; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        err = read_file(q.err_path);
    }
    EXPECT_NE(err.find("listening on \\Device\\NPF_qf1, "), std::string::npos) << err;
    send_frames(3);
    for (int i = 0; i < 100 && kill(q.pid, 0) == 0; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (read_file(q.err_path).find("packets captured") != std::string::npos)
            break;
    }
    kill(q.pid, SIGINT); // in case the count was not reached
    run_result r = wait_quillon(q);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(packet_lines(r.out).size(), 2u) << r.out;
    EXPECT_NE(r.err.find("\n2 packets captured\n"), std::string::npos) << r.err;
}

} // namespace
