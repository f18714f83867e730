// Active mode: the server connects to us; the connection is listed and
// reused by opening and listing, and closed on request.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <memory>
#include <string>

#include "remote/remote-int.h"
#include "remote/rvesk-msg.h"
#include "rvesk_server.h"
#include "vesk-int.h"

namespace {

using rvesk_test::config;
using rvesk_test::server;

uint16_t free_port()
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, (sockaddr *)&a, sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, (sockaddr *)&a, &len);
    close(s);
    return ntohs(a.sin_port);
}

config one_interface(int packets)
{
    config c;
    rvesk_test::interface eth;
    eth.name = "eth0";
    eth.description = "card";
    for (int i = 0; i < packets; i++) {
        rvesk_test::packet pk;
        pk.sec = uint32_t(i);
        pk.bytes = std::string(40, char('0' + i));
        eth.packets.push_back(pk);
    }
    c.interfaces.push_back(eth);
    return c;
}

struct accepted {
    int rc;
    std::string host, err;
};

std::future<accepted> accept_async(uint16_t port, const char *hostlist, vesk_remote_auth *auth = nullptr,
                                   bool with_errbuf = true)
{
    return std::async(std::launch::async, [=] {
        char host[VESK_BUF_SIZE] = "junk", err[VESK_ERRBUF_SIZE] = "";
        std::string p = std::to_string(port);
        int rc = vesk_remoteact_accept("127.0.0.1", p.c_str(), hostlist, host, auth, with_errbuf ? err : nullptr);
        return accepted{rc, host, err};
    });
}

struct Active : ::testing::Test {
    char err[VESK_ERRBUF_SIZE] = "";
    void TearDown() override
    {
        // Leave no active connection behind for the next test.
        while (active_connections != nullptr)
            vesk_remoteact_close("127.0.0.1", err);
    }
};

TEST_F(Active, AcceptListCaptureAndClose)
{
    server srv(one_interface(3));
    uint16_t port = free_port();
    auto waiting = accept_async(port, "127.0.0.1, ::1");
    srv.start_active(port);
    accepted a = waiting.get();
    ASSERT_GE(a.rc, 0) << a.err;
    EXPECT_EQ(a.host, "127.0.0.1");

    char list[64];
    ASSERT_EQ(vesk_remoteact_list(list, ',', sizeof list, err), 0) << err;
    EXPECT_STREQ(list, "127.0.0.1,");
    EXPECT_EQ(vesk_remoteact_list(list, ',', 10, err), -1);
    EXPECT_STREQ(err, "The string you provided is not able to keep the hostnames for all the active connections");

    // Opening the host reuses the connection; the server connects back for
    // the data.
    vesk_t *p = vesk_open("rvesk://127.0.0.1/eth0", 0, 0, 200, nullptr, err);
    ASSERT_NE(p, nullptr) << err;
    int n = 0;
    auto count = [](unsigned char *u, const vesk_packet_header *, const unsigned char *) { ++*(int *)u; };
    for (int i = 0; i < 50 && n < 3; i++)
        ASSERT_GE(vesk_dispatch(p, 3 - n, count, (unsigned char *)&n), 0) << vesk_geterr(p);
    EXPECT_EQ(n, 3);
    auto log = srv.log_copy();
    EXPECT_EQ(log.sessions, 1);
    EXPECT_EQ(log.startcap_flags & RVESK_STARTCAP_CLIENT_LISTENS, RVESK_STARTCAP_CLIENT_LISTENS);
    EXPECT_NE(log.data_port, 0);
    vesk_close(p);
    EXPECT_TRUE(srv.wait_for([](const rvesk_test::log &l) { return l.saw_endcap; }));
    EXPECT_FALSE(srv.log_copy().saw_close);

    // The listing goes over the same connection.
    vesk_device *devs = nullptr;
    ASSERT_EQ(vesk_findalldevs_ex("rvesk://127.0.0.1/", nullptr, &devs, err), 0) << err;
    ASSERT_NE(devs, nullptr);
    EXPECT_STREQ(devs->name, "rvesk://127.0.0.1/eth0");
    vesk_freealldevs(devs);
    EXPECT_EQ(srv.log_copy().sessions, 1);

    EXPECT_EQ(vesk_remoteact_close("127.0.0.1", err), 0) << err;
    EXPECT_TRUE(srv.wait_for([](const rvesk_test::log &l) { return l.saw_close; }));
    EXPECT_EQ(vesk_remoteact_close("127.0.0.1", err), -1);
    EXPECT_STREQ(err, "The host you want to close the active connection is not known");
    EXPECT_EQ(vesk_remoteact_list(list, ',', sizeof list, err), 0);
    EXPECT_STREQ(list, "");
}

TEST_F(Active, SecondConnectionFromTheSameServerKeepsTheFirstListed)
{
    server first(one_interface(0)), second(one_interface(0));
    uint16_t port = free_port();
    auto w1 = accept_async(port, nullptr);
    first.start_active(port);
    accepted a1 = w1.get();
    ASSERT_GE(a1.rc, 0) << a1.err;
    auto w2 = accept_async(port, "");
    second.start_active(port);
    accepted a2 = w2.get();
    ASSERT_GE(a2.rc, 0) << a2.err;
    EXPECT_NE(a1.rc, a2.rc);
    ASSERT_NE(active_connections, nullptr);
    EXPECT_EQ(active_connections->control_socket, a1.rc);
    EXPECT_EQ(active_connections->next, nullptr);
    sock_close(a2.rc);
}

TEST_F(Active, HostsNotListedAreRefused)
{
    // The server is told why, also when the caller gave no error buffer.
    for (bool with_errbuf : {true, false}) {
        SCOPED_TRACE(with_errbuf ? "with an error buffer" : "without an error buffer");
        server srv(one_interface(0));
        uint16_t port = free_port();
        auto waiting = accept_async(port, "127.0.0.9;10.1.2.3", nullptr, with_errbuf);
        srv.start_active(port);
        accepted a = waiting.get();
        EXPECT_EQ(a.rc, -1);
        if (with_errbuf) {
            EXPECT_EQ(a.err, "The host is not in the allowed host list. Connection refused.");
        }
        EXPECT_EQ(a.host, "127.0.0.1");
        EXPECT_TRUE(srv.wait_for([](const rvesk_test::log &l) {
            return std::find(l.requests.begin(), l.requests.end(), RVESK_MSG_ERROR) != l.requests.end();
        }));
        auto log = srv.log_copy();
        EXPECT_EQ(log.error_code, RVESK_ERR_ACTIVE_REFUSED);
        EXPECT_EQ(log.error_text, "The host is not in the allowed host list. Connection refused.");
        EXPECT_EQ(active_connections, nullptr);
    }
}

TEST_F(Active, FailedAuthenticationIsMinusThree)
{
    config c = one_interface(0);
    c.require_password = true;
    c.username = "u";
    c.password = "p";
    server srv(c);
    uint16_t port = free_port();
    vesk_remote_auth auth = {VESK_AUTH_PASSWORD, (char *)"u", (char *)"not-it"};
    auto waiting = accept_async(port, nullptr, &auth);
    srv.start_active(port);
    accepted a = waiting.get();
    EXPECT_EQ(a.rc, -3);
    EXPECT_EQ(a.err, "Authentication failed");
    EXPECT_EQ(a.err.find("not-it"), std::string::npos);
    EXPECT_EQ(active_connections, nullptr);
}

TEST_F(Active, CleanupEndsAWaitingAccept)
{
    uint16_t port = free_port();
    auto waiting = accept_async(port, nullptr);
    // Wait until the accept is really waiting.
    for (int i = 0; i < 500 && listening_socket == VESK_INVALID_SOCKET; i++)
        usleep(2000);
    vesk_remoteact_cleanup();
    accepted a = waiting.get();
    EXPECT_EQ(a.rc, -2);
    EXPECT_EQ(a.err.rfind("accept(): ", 0), 0u) << a.err;
    EXPECT_EQ(listening_socket, VESK_INVALID_SOCKET);
}

TEST_F(Active, BadListenPort)
{
    char host[VESK_BUF_SIZE];
    // A service name that the services file does not know: no lookup
    // leaves the machine.
    EXPECT_EQ(vesk_remoteact_accept("127.0.0.1", "no-such-service-here", nullptr, host, nullptr, err), -2);
    EXPECT_EQ(std::string(err).rfind("getaddrinfo(): ", 0), 0u) << err;
}

} // namespace

namespace {

TEST_F(Active, UdpDataOverAnActiveConnection)
{
    server srv(one_interface(2));
    uint16_t port = free_port();
    auto waiting = accept_async(port, nullptr);
    srv.start_active(port);
    accepted a = waiting.get();
    ASSERT_GE(a.rc, 0) << a.err;
    vesk_t *p = vesk_open("rvesk://127.0.0.1/eth0", 0, VESK_OPEN_DATA_UDP, 200, nullptr, err);
    ASSERT_NE(p, nullptr) << err;
    int n = 0;
    auto count = [](unsigned char *u, const vesk_packet_header *, const unsigned char *) { ++*(int *)u; };
    for (int i = 0; i < 50 && n < 2; i++)
        ASSERT_GE(vesk_dispatch(p, 2 - n, count, (unsigned char *)&n), 0) << vesk_geterr(p);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(srv.log_copy().startcap_flags, RVESK_STARTCAP_DATA_UDP | RVESK_STARTCAP_CLIENT_LISTENS);
    vesk_close(p);
}

} // namespace

namespace {

// A capture start that fails keeps an active connection; the next start
// halves the time-out asked for at the open again, not the halved one.
TEST_F(Active, RetriedCaptureStartSendsTheSameTimeout)
{
    config c = one_interface(1);
    c.fault.refuse_startcap = 1;
    server srv(c);
    uint16_t port = free_port();
    auto waiting = accept_async(port, nullptr);
    srv.start_active(port);
    accepted a = waiting.get();
    ASSERT_GE(a.rc, 0) << a.err;
    vesk_t *p = vesk_open("rvesk://127.0.0.1/eth0", 0, 0, 1000, nullptr, err);
    ASSERT_NE(p, nullptr) << err;
    int n = 0;
    auto count = [](unsigned char *u, const vesk_packet_header *, const unsigned char *) { ++*(int *)u; };
    EXPECT_EQ(vesk_dispatch(p, 1, count, (unsigned char *)&n), -1);
    EXPECT_STREQ(vesk_geterr(p), "not now");
    for (int i = 0; i < 50 && n < 1; i++)
        ASSERT_GE(vesk_dispatch(p, 1, count, (unsigned char *)&n), 0) << vesk_geterr(p);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(p->opt.timeout, 500);
    EXPECT_EQ(srv.log_copy().timeouts, (std::vector<uint32_t>{500, 500}));
    vesk_close(p);
}

} // namespace
