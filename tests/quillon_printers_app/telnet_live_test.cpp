// Real Telnet and TFTP traffic across veth pairs: tftp-hpa's client
// against in.tftpd (a file that is there, one that is not), and the telnet
// client negotiating with a small listener that asks for the terminal
// type. The test's namespace holds tx5 (10.64.2.2) and tx7 (10.64.3.2); the
// servers run in child namespaces holding tx4 (10.64.2.1) and tx6
// (10.64.3.1). Skips without root; as root a set-up that fails (the
// programs missing included) fails the test.
#include <gtest/gtest.h>

#include <errno.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "quillon_printers_app/textproto_builders.h"
#include "live_support/gate.h"
#include "live_support/lines.h"
#include "live_support/packet-socket.h"
#include "live_support/peer-process.h"
#include "test_support/child.h"

namespace {

// Sends DO TERMINAL-TYPE and WILL ECHO, then SB TERMINAL-TYPE SEND, to
// every client; reads what comes back and closes.
const char TELNET_LISTENER[] =
    "import socket, time\n"
    "s = socket.socket()\n"
    "s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)\n"
    "s.bind(('10.64.3.1', 23))\n"
    "s.listen(4)\n"
    "while True:\n"
    "    c, _ = s.accept()\n"
    "    c.sendall(bytes([255, 253, 24, 255, 251, 1]))\n"
    "    time.sleep(0.3)\n"
    "    c.sendall(bytes([255, 250, 24, 1, 255, 240]))\n"
    "    time.sleep(0.5)\n"
    "    c.close()\n";

} // namespace

TEST(TextLive, TftpAndTelnet)
{
    if (!live_gate::running_as_root())
        GTEST_SKIP() << "needs root";
    if (!have_program("in.tftpd") || !have_program("tftp") || !have_program("telnet") ||
        !have_program("/usr/bin/python3"))
        LIVE_SETUP_FAILED("needs in.tftpd (tftpd-hpa), tftp (tftp-hpa), telnet and python3");
    char dir[] = "/tmp/quillon-tftp-XXXXXX";
    if (mkdtemp(dir) == nullptr)
        LIVE_SETUP_FAILED("mkdtemp");
    std::string d = dir;
    FILE *f = fopen((d + "/hello.txt").c_str(), "w");
    if (f == nullptr || fputs("hello over tftp\n", f) < 0 || fclose(f) != 0)
        LIVE_SETUP_FAILED("cannot write the file to serve");
    if (unshare(CLONE_NEWNET) != 0)
        LIVE_SETUP_FAILED(std::string("unshare: ") + strerror(errno));
    if (run_shell("ip link set lo up && ip link add tx4 type veth peer name tx5 && "
                  "ip addr add 10.64.2.2/24 dev tx5 && ip link set tx5 up && "
                  "ip link add tx6 type veth peer name tx7 && "
                  "ip addr add 10.64.3.2/24 dev tx7 && ip link set tx7 up") != 0)
        LIVE_SETUP_FAILED("cannot make the veth pairs");
    peer_process tftp_server, telnet_server;
    std::string why;
    if (!tftp_server.start("tx4", "ip addr add 10.64.2.1/24 dev tx4 && ip link set tx4 up",
                           {"in.tftpd", "-L", "-u", "root", "--address", "10.64.2.1:69", "-s", d}, why))
        LIVE_SETUP_FAILED(why);
    if (!telnet_server.start("tx6", "ip addr add 10.64.3.1/24 dev tx6 && ip link set tx6 up",
                             {"/usr/bin/python3", "-c", TELNET_LISTENER}, why))
        LIVE_SETUP_FAILED(why);
    int tftp_fd = packet_socket("tx5");
    int telnet_fd = packet_socket("tx7");
    if (tftp_fd < 0 || telnet_fd < 0)
        LIVE_SETUP_FAILED(std::string("packet socket: ") + strerror(errno));

    // Both servers may still be starting: each client is retried.
    std::string get = "cd " + d + " && timeout 5 tftp -m octet 10.64.2.1 -c get hello.txt copy.txt "
                      ">/dev/null 2>&1 && cmp -s hello.txt copy.txt";
    bool fetched = false;
    for (int i = 0; i < 20 && !fetched; i++) {
        fetched = run_shell(get.c_str()) == 0;
        if (!fetched)
            usleep(100 * 1000);
    }
    EXPECT_TRUE(fetched);
    // The client makes its local file before it asks: not in the served
    // folder.
    (void)!run_shell("timeout 5 tftp -m octet 10.64.2.1 -c get missing.txt /dev/null >/dev/null 2>&1");
    bool connected = false;
    for (int i = 0; i < 20 && !connected; i++) {
        connected = run_shell("(sleep 1.2) | TERM=vt100 timeout 3 telnet 10.64.3.1 23 2>/dev/null | "
                              "grep -q Connected") == 0;
        if (!connected)
            usleep(100 * 1000);
    }
    EXPECT_TRUE(connected);

    std::vector<bytes_t> frames = read_frames(tftp_fd, 300);
    std::vector<bytes_t> telnet = read_frames(telnet_fd, 300);
    close(tftp_fd);
    close(telnet_fd);
    tftp_server.stop();
    telnet_server.stop();
    (void)!run_shell(("rm -rf " + d).c_str());

    // The transfer runs between two ephemeral ports: only the request goes
    // to port 69, the rest is printed with -T tftp.
    std::vector<std::string> lines;
    for (const bytes_t &frame : frames) {
        packet_options o;
        lines.push_back(print_packet(1, frame, o));
        o.packet_type = PACKET_TYPE_TFTP;
        lines.push_back(print_packet(1, frame, o));
    }
    for (const bytes_t &frame : telnet)
        lines.push_back(print_packet(1, frame, packet_options()));
    std::string all = joined(lines);
    EXPECT_TRUE(has(lines, ".69:  18 RRQ \"hello.txt\" octet\n")) << all;
    EXPECT_TRUE(has(lines, " 20 DATA block 1\n")) << all;
    EXPECT_TRUE(has(lines, " 4 ACK block 1\n")) << all;
    EXPECT_TRUE(has(lines, " RRQ \"missing.txt\" octet\n")) << all;
    EXPECT_TRUE(has(lines, " ERROR ENOTFOUND \"File not found\"\n")) << all;
    EXPECT_TRUE(has(lines, ": Flags [P.], seq 1:7, ack 1, win ")
                && has(lines, " [telnet DO TERMINAL TYPE, WILL ECHO]\n"))
        << all;
    EXPECT_TRUE(has(lines, " [telnet SB TERMINAL TYPE SEND SE]\n")) << all;
    EXPECT_TRUE(has(lines, " [telnet WILL TERMINAL TYPE, DO ECHO]\n")) << all;
    EXPECT_TRUE(has(lines, "SB TERMINAL TYPE IS 0x56 0x54 0x31 0x30 0x30 SE")) << all; // "VT100"
    EXPECT_FALSE(has(lines, "[|tftp]") || has(lines, "[|telnet]")) << all;
}
