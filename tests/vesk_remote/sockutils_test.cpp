// Socket utilities: exact receives, client connections, host lists,
// address comparison and the send buffer.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <string.h>
#include <errno.h>
#include <netdb.h>

#include "remote/sockutils.h"
#include "vesk.h"

namespace {

struct pair_fixture : ::testing::Test {
    int fd[2] = {-1, -1};
    char err[VESK_ERRBUF_SIZE] = "";
    void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
    void TearDown() override
    {
        for (int f : fd)
            if (f >= 0)
                close(f);
    }
    void peer_sends_and_closes(const char *bytes, size_t n)
    {
        if (n > 0) {
            ASSERT_EQ(write(fd[1], bytes, n), (ssize_t)n);
        }
        close(fd[1]);
        fd[1] = -1;
    }
};

using SockRecv = pair_fixture;

TEST_F(SockRecv, ShortStreamWithReceiveAllIsAnError)
{
    peer_sends_and_closes("abc", 3);
    char buf[8];
    EXPECT_EQ(sock_recv(fd[0], buf, 8, SOCK_RECEIVE_ALL, err, sizeof err), -1);
    EXPECT_STREQ(err, "The other host terminated the connection.");
}

TEST_F(SockRecv, WithoutReceiveAllTheFirstPieceIsReturned)
{
    peer_sends_and_closes("abc", 3);
    char buf[8];
    EXPECT_EQ(sock_recv(fd[0], buf, 8, 0, err, sizeof err), 3);
    EXPECT_EQ(sock_recv(fd[0], buf, 8, 0, err, sizeof err), 0);
}

TEST_F(SockRecv, EndBeforeFirstByte)
{
    peer_sends_and_closes("", 0);
    char buf[8];
    EXPECT_EQ(sock_recv(fd[0], buf, 8, SOCK_RECEIVE_ALL, err, sizeof err), 0);
    EXPECT_EQ(sock_recv(fd[0], buf, 8, SOCK_RECEIVE_ALL | SOCK_EOF_IS_ERROR, err, sizeof err), -1);
    EXPECT_STREQ(err, "The other host terminated the connection.");
    EXPECT_EQ(sock_recv(fd[0], buf, 0, SOCK_RECEIVE_ALL, err, sizeof err), 0);
}

TEST_F(SockRecv, OversizeRequestsAndSkipping)
{
    char buf[1];
    EXPECT_EQ(sock_recv(fd[0], buf, 0x80000000u, 0, err, sizeof err), -1);
    EXPECT_STREQ(err, "Can't read more than 2147483647 bytes with sock_recv");
    EXPECT_EQ(sock_recv_dgram(fd[0], buf, 0x80000000u, err, sizeof err), -1);
    EXPECT_STREQ(err, "Can't read more than 2147483647 bytes with sock_recv_dgram");

    // sock_skip drops exactly what it is told, in pieces.
    std::string big(SOCK_SKIP_CHUNK * 2 + 5, 'x');
    big += "tail";
    std::thread writer([&] { ASSERT_EQ(write(fd[1], big.data(), big.size()), (ssize_t)big.size()); });
    EXPECT_EQ(sock_skip(fd[0], (uint32_t)big.size() - 4, err, sizeof err), 0);
    char tail[4];
    EXPECT_EQ(sock_recv(fd[0], tail, 4, SOCK_RECEIVE_ALL, err, sizeof err), 4);
    writer.join();
    EXPECT_EQ(std::string(tail, 4), "tail");
}

TEST_F(SockRecv, SendToAClosedPeerFails)
{
    close(fd[1]);
    fd[1] = -1;
    char buf[16] = {};
    int rc = sock_send_all(fd[0], buf, sizeof buf, err, sizeof err);
    EXPECT_LT(rc, 0);
    EXPECT_EQ(std::string(err).rfind("send(): ", 0), 0u) << err;
    EXPECT_NE(std::string(err).find("(code "), std::string::npos);
}

TEST(SockStartup, CountsUsers)
{
    char err[VESK_ERRBUF_SIZE];
    int before = winsock_users;
    ASSERT_EQ(sock_startup(err, sizeof err), 0);
    ASSERT_EQ(sock_startup(err, sizeof err), 0);
    sock_release();
    EXPECT_EQ(winsock_users, before + 1);
    sock_release();
    EXPECT_EQ(winsock_users, before);
}

TEST(SockErrors, Format)
{
    char err[VESK_ERRBUF_SIZE];
    sock_format_error("recv(): ", ECONNRESET, err, sizeof err);
    EXPECT_EQ(std::string(err), std::string("recv(): ") + strerror(ECONNRESET) + " (code " +
                                    std::to_string(ECONNRESET) + ")");
    sock_format_error(nullptr, EPIPE, err, sizeof err);
    EXPECT_EQ(std::string(err), std::string(strerror(EPIPE)) + " (code " + std::to_string(EPIPE) + ")");

    // A number the system has no text for.
    struct {
        const char *prefix;
        const char *want;
    } unknown[] = {
        {"recv(): ", "recv(): Unable to get the exact error message"},
        {nullptr, "Unable to get the exact error message"},
    };
    for (const auto &c : unknown) {
        sock_format_error(c.prefix, 99999, err, sizeof err);
        EXPECT_STREQ(err, c.want);
    }
}

int listener(uint16_t *port)
{
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, (sockaddr *)&a, sizeof a);
    listen(s, 1);
    socklen_t len = sizeof a;
    getsockname(s, (sockaddr *)&a, &len);
    *port = ntohs(a.sin_port);
    return s;
}

TEST(SockCreate, ClientTriesEachAddressAndKeepsOneTextPerFailure)
{
    uint16_t good_port, dead_port;
    int good = listener(&good_port);
    int dead = listener(&dead_port);
    close(dead); // now refuses

    sockaddr_in first{}, second{};
    first.sin_family = second.sin_family = AF_INET;
    first.sin_addr.s_addr = second.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    first.sin_port = htons(dead_port);
    second.sin_port = htons(good_port);
    addrinfo b{}, a{};
    b.ai_family = AF_INET;
    b.ai_socktype = SOCK_STREAM;
    b.ai_addr = (sockaddr *)&second;
    b.ai_addrlen = sizeof second;
    a = b;
    a.ai_addr = (sockaddr *)&first;
    a.ai_next = &b;

    char err[VESK_ERRBUF_SIZE];
    vesk_socket s = sock_create(&a, 0, 0, err, sizeof err);
    ASSERT_NE(s, VESK_INVALID_SOCKET);
    std::string e = err;
    EXPECT_EQ(e.rfind("Is the server properly installed on 127.0.0.1?  connect() failed: ", 0), 0u) << e;
    EXPECT_EQ(e.back(), ' ');
    EXPECT_EQ(e.find("Is the server", 1), std::string::npos);
    sock_close(s);

    b.ai_next = nullptr;
    a.ai_next = nullptr;
    EXPECT_EQ(sock_create(&a, 0, 0, err, sizeof err), VESK_INVALID_SOCKET);
    close(good);
}

TEST(SockResolve, RefusesMulticastStreams)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo *res = (addrinfo *)1;
    char err[VESK_ERRBUF_SIZE];
    EXPECT_EQ(sock_resolve("224.0.0.1", "1", &hints, &res, err, sizeof err), -1);
    EXPECT_EQ(res, nullptr);
    EXPECT_STREQ(err, "getaddrinfo(): multicast addresses are not valid when using TCP streams");
    ASSERT_EQ(sock_resolve("127.0.0.1", "1", &hints, &res, err, sizeof err), 0);
    freeaddrinfo(res);
    EXPECT_EQ(sock_resolve("not a host", "1", &hints, &res, err, sizeof err), -1);
    EXPECT_EQ(std::string(err).rfind("getaddrinfo(): ", 0), 0u);
}

sockaddr_storage v4(const char *text)
{
    sockaddr_storage ss{};
    auto *in = (sockaddr_in *)&ss;
    in->sin_family = AF_INET;
    inet_pton(AF_INET, text, &in->sin_addr);
    return ss;
}

sockaddr_storage v6(const char *text)
{
    sockaddr_storage ss{};
    auto *in6 = (sockaddr_in6 *)&ss;
    in6->sin6_family = AF_INET6;
    inet_pton(AF_INET6, text, &in6->sin6_addr);
    return ss;
}

TEST(SockAddresses, CompareTextAndMulticast)
{
    sockaddr_storage a = v4("127.0.0.1"), b = v4("127.0.0.1"), c = v4("127.0.0.2"), d = v6("::1");
    ((sockaddr_in *)&b)->sin_port = htons(99); // ports do not count
    EXPECT_EQ(sock_same_address(&a, &b), 0);
    EXPECT_EQ(sock_same_address(&a, &c), -1);
    EXPECT_EQ(sock_same_address(&a, &d), -1);
    sockaddr_storage d2 = v6("::1");
    EXPECT_EQ(sock_same_address(&d, &d2), 0);

    char host[64], port[16], err[VESK_ERRBUF_SIZE];
    sockaddr_storage zero = v6("::");
    EXPECT_TRUE(sock_address_text(&zero, host, sizeof host, nullptr, 0, 0, err, sizeof err));
    EXPECT_STREQ(host, "Null address (possibly DAD Phase)");
    EXPECT_TRUE(sock_address_text(&zero, host, sizeof host, nullptr, 0, NI_NUMERICHOST, err, sizeof err));
    EXPECT_STREQ(host, "::");
    EXPECT_TRUE(sock_address_text(&c, host, sizeof host, port, sizeof port, NI_NUMERICHOST | NI_NUMERICSERV,
                                  err, sizeof err));
    EXPECT_STREQ(host, "127.0.0.2");
    EXPECT_STREQ(port, "0");

    // A lookup that fails leaves its stand-in texts, cut to their buffers.
    sockaddr_storage odd{};
    odd.ss_family = 99;
    EXPECT_FALSE(sock_address_text(&odd, host, sizeof host, port, sizeof port, NI_NUMERICHOST, err, sizeof err));
    EXPECT_STREQ(host, "No name available");
    EXPECT_STREQ(port, "No port availab");
    EXPECT_EQ(std::string(err).rfind("getnameinfo(): ", 0), 0u) << err;
    char small[8];
    EXPECT_FALSE(sock_address_text(&odd, small, sizeof small, nullptr, 0, 0, err, sizeof err));
    EXPECT_STREQ(small, "No name");

    sockaddr_storage m = v4("239.255.255.255"), n = v4("240.0.0.0"), m6 = v6("ff02::1");
    EXPECT_TRUE(sock_is_multicast((sockaddr *)&m));
    EXPECT_FALSE(sock_is_multicast((sockaddr *)&n));
    EXPECT_TRUE(sock_is_multicast((sockaddr *)&m6));
    EXPECT_FALSE(sock_is_multicast((sockaddr *)&d));
}

TEST(SockHostlist, AllowsListedHostsOnly)
{
    char err[VESK_ERRBUF_SIZE] = "";
    sockaddr_storage peer = v4("127.0.0.1");
    EXPECT_EQ(sock_check_hostlist(nullptr, " ,", &peer, err, sizeof err), 1);
    EXPECT_EQ(sock_check_hostlist("", " ,", &peer, err, sizeof err), 1);
    EXPECT_EQ(sock_check_hostlist("10.9.9.9, 127.0.0.2;127.0.0.1", " ,;", &peer, err, sizeof err), 0);
    EXPECT_EQ(sock_check_hostlist("10.9.9.9, 127.0.0.2", " ,;", &peer, err, sizeof err), -1);
    EXPECT_STREQ(err, "The host is not in the allowed host list. Connection refused.");
    EXPECT_EQ(sock_check_hostlist("::1\n127.0.0.1", "\n", &peer, err, sizeof err), 0);
}

TEST(SockBuffer, RefusesWhatDoesNotFit)
{
    char buf[10], err[VESK_ERRBUF_SIZE];
    int off = 0;
    EXPECT_EQ(sock_buffer_append("abcdef", 6, buf, &off, 10, 0, err, sizeof err), 0);
    EXPECT_EQ(sock_buffer_append("ghij", 4, buf, &off, 10, 1, err, sizeof err), 0);
    EXPECT_EQ(off, 10);
    EXPECT_EQ(sock_buffer_append("k", 1, buf, &off, 10, 0, err, sizeof err), -1);
    EXPECT_STREQ(err, "Not enough space in the temporary send buffer.");
    EXPECT_EQ(off, 10);
    EXPECT_EQ(std::string(buf, 6), "abcdef");
}

} // namespace
