// Real traffic across a veth pair: chronyd as NTP server and client,
// logger sending syslog over UDP, curl against python3's http.server. The
// test's namespace holds tx1 (10.64.0.2) and tx3 (10.64.1.2); chronyd runs
// in a child namespace holding tx0 (10.64.0.1), http.server in another
// holding tx2 (10.64.1.1). Skips without root; as root a set-up that fails
// (the programs missing included) fails the test.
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

TEST(TextLive, ChronyLoggerAndCurl)
{
    if (!live_gate::running_as_root())
        GTEST_SKIP() << "needs root";
    if (!have_program("chronyd") || !have_program("logger") || !have_program("curl") ||
        !have_program("/usr/bin/python3"))
        LIVE_SETUP_FAILED("needs chronyd (chrony), logger (bsdutils), curl and python3");
    char dir[] = "/tmp/quillon-text-XXXXXX";
    if (mkdtemp(dir) == nullptr)
        LIVE_SETUP_FAILED("mkdtemp");
    std::string d = dir;
    std::string conf = "local stratum 8\nallow 10.64.0.0/24\nport 123\ncmdport 0\nbindaddress 10.64.0.1\n"
                       "pidfile " + d + "/server.pid\ndriftfile " + d + "/drift\n";
    FILE *f = fopen((d + "/server.conf").c_str(), "w");
    if (f == nullptr || fputs(conf.c_str(), f) < 0 || fclose(f) != 0)
        LIVE_SETUP_FAILED("cannot write chronyd's configuration");
    if (unshare(CLONE_NEWNET) != 0)
        LIVE_SETUP_FAILED(std::string("unshare: ") + strerror(errno));
    if (run_shell("ip link set lo up && ip link add tx0 type veth peer name tx1 && "
                  "ip addr add 10.64.0.2/24 dev tx1 && ip link set tx1 up && "
                  "ip link add tx2 type veth peer name tx3 && "
                  "ip addr add 10.64.1.2/24 dev tx3 && ip link set tx3 up") != 0)
        LIVE_SETUP_FAILED("cannot make the veth pairs");
    peer_process ntp_server, web_server;
    std::string why;
    if (!ntp_server.start("tx0", "ip addr add 10.64.0.1/24 dev tx0 && ip link set tx0 up",
                          {"chronyd", "-d", "-x", "-u", "root", "-f", d + "/server.conf"}, why))
        LIVE_SETUP_FAILED(why);
    if (!web_server.start("tx2", "ip addr add 10.64.1.1/24 dev tx2 && ip link set tx2 up && cd " + d,
                          // Python's HTTP server without the reverse lookup
                          // of its address that HTTPServer makes when bound.
                          {"/usr/bin/python3", "-c",
                           "import http.server as h, socketserver as s\n"
                           "h.HTTPServer.server_bind = s.TCPServer.server_bind\n"
                           "h.HTTPServer(('10.64.1.1', 8080), h.SimpleHTTPRequestHandler).serve_forever()"},
                          why))
        LIVE_SETUP_FAILED(why);
    bool up = false;
    for (int i = 0; i < 50 && !up; i++) {
        up = run_shell("curl -s -o /dev/null http://10.64.1.1:8080/ 2>/dev/null") == 0;
        if (!up)
            usleep(100 * 1000);
    }
    if (!up)
        LIVE_SETUP_FAILED("http.server does not answer");
    int ntp_fd = packet_socket("tx1");
    int web_fd = packet_socket("tx3");
    if (ntp_fd < 0 || web_fd < 0)
        LIVE_SETUP_FAILED(std::string("packet socket: ") + strerror(errno));

    // chronyd as a client: one measurement against the server, the clock
    // left alone; retried while the server starts.
    std::string client = "timeout 10 chronyd -Q -u root -f /dev/null 'server 10.64.0.1 iburst maxsamples 1' "
                         "'pidfile " + d + "/client.pid' 'cmdport 0' >/dev/null 2>&1";
    bool measured = false;
    for (int i = 0; i < 3 && !measured; i++)
        measured = run_shell(client.c_str()) == 0;
    EXPECT_TRUE(measured);
    EXPECT_EQ(run_shell("logger --rfc3164 --udp -n 10.64.0.1 -P 514 -p local3.warning -t quillon 'hello from quillon'"), 0);
    EXPECT_EQ(run_shell("curl -s -o /dev/null http://10.64.1.1:8080/"), 0);

    std::vector<bytes_t> frames = read_frames(ntp_fd, 300);
    std::vector<bytes_t> web = read_frames(web_fd, 300);
    close(ntp_fd);
    close(web_fd);
    ntp_server.stop();
    web_server.stop();
    (void)!run_shell(("rm -rf " + d).c_str());
    frames.insert(frames.end(), web.begin(), web.end());

    std::vector<std::string> lines, verbose;
    for (const bytes_t &frame : frames) {
        packet_options o;
        lines.push_back(print_packet(1, frame, o));
        o.verbose = 1;
        verbose.push_back(print_packet(1, frame, o));
    }
    std::string all = joined(lines), all_verbose = joined(verbose);
    EXPECT_TRUE(has(lines, "10.64.0.2.123 > 10.64.0.1.123: NTPv4, Client, length 48") ||
                has(lines, " > 10.64.0.1.123: NTPv4, Client, length 48"))
        << all;
    EXPECT_TRUE(has(lines, "10.64.0.1.123 > 10.64.0.2.") && has(lines, "NTPv4, Server, length 48")) << all;
    EXPECT_TRUE(has(verbose, ", Stratum 8 (secondary reference), poll ")) << all_verbose;
    EXPECT_TRUE(has(verbose, "\n\t    Originator - Receive Timestamp:  ")) << all_verbose;
    EXPECT_TRUE(has(lines, ".514: SYSLOG local3.warning, length: ")) << all;
    EXPECT_TRUE(has(verbose, "\tFacility local3 (19), Severity warning (4)\n\tMsg: ") &&
                has(verbose, "quillon: hello from quillon"))
        << all_verbose;
    EXPECT_TRUE(has(lines, ": HTTP: GET / HTTP/1.1\n")) << all;
    EXPECT_TRUE(has(lines, ": HTTP: HTTP/1.0 200 OK\n")) << all;
    EXPECT_TRUE(has(verbose, ": HTTP, length: ") && has(verbose, "\n\tUser-Agent: curl/")) << all_verbose;
    EXPECT_FALSE(has(lines, "[|ntp]") || has(lines, "[|syslog]") || has(lines, "[!http]")) << all;
}
