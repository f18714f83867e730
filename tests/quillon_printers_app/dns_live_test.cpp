// Real DNS traffic: dig against dnsmasq across a veth pair. The test runs
// in a network namespace of its own holding dn1 (10.53.0.2); dnsmasq runs
// in a child namespace holding dn0 (10.53.0.1), so the queries cross the
// pair. The frames on dn1 are read with a packet socket and printed.
// Skips without root; as root a set-up that fails (the two programs
// missing included) fails the test.
#include <gtest/gtest.h>

#include <errno.h>
#include <sched.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "quillon_printers_app/dns_builders.h"
#include "live_support/gate.h"
#include "live_support/lines.h"
#include "live_support/packet-socket.h"
#include "live_support/peer-process.h"
#include "test_support/child.h"

TEST(DnsLive, DigAgainstDnsmasqOverUdpAndTcp)
{
    if (!live_gate::running_as_root())
        GTEST_SKIP() << "needs root";
    if (!have_program("dig") || !have_program("dnsmasq"))
        LIVE_SETUP_FAILED("needs dig (bind9-dnsutils) and dnsmasq (dnsmasq-base)");
    if (unshare(CLONE_NEWNET) != 0)
        LIVE_SETUP_FAILED(std::string("unshare: ") + strerror(errno));
    if (run_shell("ip link set lo up && ip link add dn0 type veth peer name dn1 && "
                  "ip addr add 10.53.0.2/24 dev dn1 && ip link set dn1 up") != 0)
        LIVE_SETUP_FAILED("cannot make the veth pair");
    peer_process server;
    std::string why;
    if (!server.start("dn0", "ip addr add 10.53.0.1/24 dev dn0 && ip link set dn0 up",
                      {"dnsmasq", "--keep-in-foreground", "--conf-file=/dev/null", "--no-resolv",
                       "--no-hosts", "--user=root", "--group=root",
                       // No pid file: dnsmasq replaces the file it is given and
                       // removes it at exit (given /dev/null, the machine's).
                       "--pid-file",
                       "--listen-address=10.53.0.1", "--bind-interfaces",
                       "--address=/a.test/10.53.0.7", "--mx-host=mx.test,mail.test,10",
                       "--txt-record=t.test,hello,world",
                       "--srv-host=_sip._udp.s.test,sip.s.test,5060,1,2",
                       "--host-record=h.test,10.53.0.8,2001:db8::8"},
                      why))
        LIVE_SETUP_FAILED(why);
    // Until the server answers (a query before it listens is refused).
    bool up = false;
    for (int i = 0; i < 50 && !up; i++) {
        up = run_shell("dig @10.53.0.1 -b 10.53.0.2 +tries=1 +time=1 a.test A >/dev/null 2>&1") == 0;
        if (!up)
            usleep(100 * 1000);
    }
    if (!up)
        LIVE_SETUP_FAILED("dnsmasq does not answer");
    int fd = packet_socket("dn1");
    if (fd < 0)
        LIVE_SETUP_FAILED(std::string("packet socket: ") + strerror(errno));

    const char *queries[] = {
        "a.test A", "mx.test MX", "t.test TXT", "_sip._udp.s.test SRV", "h.test AAAA",
        "nothere.test A", "a.test A +tcp", "mx.test MX +tcp",
    };
    for (const char *q : queries) {
        std::string cmd = std::string("dig @10.53.0.1 -b 10.53.0.2 +tries=5 +time=1 ") + q +
                          " >/dev/null 2>&1";
        EXPECT_EQ(run_shell(cmd.c_str()), 0) << q;
    }
    std::vector<bytes_t> frames = read_frames(fd, 300);
    close(fd);

    std::vector<std::string> v0, v1, v2, v3;
    for (const bytes_t &f : frames) {
        // (The veth pair leaves the checksums of sent frames to offload.)
        packet_options o = opts().K();
        v0.push_back(print_packet(1, f, o));
        o.verbose = 1;
        v1.push_back(print_packet(1, f, o));
        o.verbose = 2;
        v2.push_back(print_packet(1, f, o));
        o.verbose = 3;
        v3.push_back(print_packet(1, f, o));
    }
    std::string all = joined(v0);
    // Queries over UDP (dig adds an OPT record: one additional record).
    EXPECT_TRUE(has(v0, "> 10.53.0.1.53: ")) << all;
    EXPECT_TRUE(has(v0, "+ [1au] A? a.test. (")) << all;
    EXPECT_TRUE(has(v0, "+ [1au] MX? mx.test. (")) << all;
    // Answers.
    EXPECT_TRUE(has(v0, " 1/0/1 A 10.53.0.7 (")) << all;
    EXPECT_TRUE(has(v0, " 1/0/1 MX mail.test. 10 (")) << all;
    EXPECT_TRUE(has(v0, " 1/0/1 TXT \"hello\" \"world\" (")) << all;
    EXPECT_TRUE(has(v0, " 1/0/1 SRV sip.s.test.:5060 1 2 (")) << all;
    EXPECT_TRUE(has(v0, " 1/0/1 AAAA 2001:db8::8 (")) << all;
    // A name it does not know, with no upstream: refused.
    EXPECT_TRUE(has(v0, " Refused 0/0/1 (")) << all;
    // The same over TCP, after the segment's length.
    bool tcp_query = false, tcp_answer = false;
    for (const auto &l : v0) {
        if (l.find("Flags [P") == std::string::npos)
            continue;
        tcp_query |= l.find("+ [1au] A? a.test. (") != std::string::npos;
        tcp_answer |= l.find(" 1/0/1 MX mail.test. 10 (") != std::string::npos;
    }
    EXPECT_TRUE(tcp_query) << all;
    EXPECT_TRUE(tcp_answer) << all;
    // -v: owner names; -vv: the questions of responses and the OPT
    // records; -vvv: TTLs.
    EXPECT_TRUE(has(v1, " a.test. A 10.53.0.7 (")) << joined(v1);
    EXPECT_TRUE(has(v2, " q: A? a.test. 1/0/1 a.test. A 10.53.0.7 ar: . OPT UDPsize=")) << joined(v2);
    EXPECT_TRUE(has(v3, " a.test. [0s] A 10.53.0.7 ar: . OPT UDPsize=")) << joined(v3);
    EXPECT_FALSE(has(v3, "[|domain]")) << joined(v3);
    EXPECT_FALSE(has(v3, "BAD PTR")) << joined(v3);
}
