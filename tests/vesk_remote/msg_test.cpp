// Remote-capture messages: names, reply checks, error texts, addresses.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "remote/rvesk-msg.h"

namespace {

struct msg_fixture : ::testing::Test {
    int fd[2] = {-1, -1};
    char err[VESK_ERRBUF_SIZE] = "";
    void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fd), 0); }
    void TearDown() override
    {
        for (int f : fd)
            if (f >= 0)
                close(f);
    }
    void send_msg(uint8_t ver, uint8_t type, uint16_t value, const std::string &payload)
    {
        unsigned char h[8];
        rvesk_make_header(h, ver, type, value, (uint32_t)payload.size());
        std::string all((char *)h, 8);
        all += payload;
        ASSERT_EQ(write(fd[1], all.data(), all.size()), (ssize_t)all.size());
    }
    // The next message after the one under test must still be readable.
    void expect_in_step()
    {
        send_msg(0, RVESK_MSG_AUTH_REPLY, 0, "");
        rvesk_header h{};
        ASSERT_EQ(rvesk_read_header(fd[0], &h, err), 0);
        EXPECT_EQ(h.type, RVESK_MSG_AUTH_REPLY);
    }
};

TEST(MsgNames, EveryTypeAndTheGaps)
{
    EXPECT_STREQ(rvesk_msg_type_name(1), "RVESK_MSG_ERROR");
    EXPECT_STREQ(rvesk_msg_type_name(11), "RVESK_MSG_SETSAMPLING_REQ");
    EXPECT_STREQ(rvesk_msg_type_name(0x82), "RVESK_MSG_FINDALLIF_REPLY");
    EXPECT_STREQ(rvesk_msg_type_name(0x85), "RVESK_MSG_UPDATEFILTER_REPLY");
    EXPECT_STREQ(rvesk_msg_type_name(0x88), "RVESK_MSG_AUTH_REPLY");
    EXPECT_STREQ(rvesk_msg_type_name(0x8B), "RVESK_MSG_SETSAMPLING_REPLY");
    for (unsigned t : {0u, 12u, 0x7Fu, 0x80u, 0x81u, 0x86u, 0x87u, 0x8Cu, 0xFFu, 1000u})
        EXPECT_EQ(rvesk_msg_type_name(t), nullptr) << t;
}

TEST(MsgHeader, BigEndianOnTheWire)
{
    unsigned char h[8];
    rvesk_make_header(h, 1, 0x84, 0x1234, 0xA0B0C0D0);
    const unsigned char want[8] = {1, 0x84, 0x12, 0x34, 0xA0, 0xB0, 0xC0, 0xD0};
    EXPECT_EQ(memcmp(h, want, 8), 0);
}

using MsgCheck = msg_fixture;

TEST_F(MsgCheck, LongServerErrorKeepsTheFirst255BytesAndStaysInStep)
{
    send_msg(0, RVESK_MSG_ERROR, 42, std::string(300, 'e'));
    rvesk_header h{};
    ASSERT_EQ(rvesk_read_header(fd[0], &h, err), 0);
    int code = 0;
    EXPECT_EQ(rvesk_check_msg_type(fd[0], RVESK_MSG_OPEN_REQ, &h, &code, err), -1);
    EXPECT_EQ(code, 42);
    EXPECT_EQ(std::string(err), std::string(255, 'e'));
    expect_in_step();
}

TEST_F(MsgCheck, ShortAndEmptyServerErrors)
{
    send_msg(0, RVESK_MSG_ERROR, 1, "no such interface");
    rvesk_header h{};
    ASSERT_EQ(rvesk_read_header(fd[0], &h, err), 0);
    EXPECT_EQ(rvesk_check_msg_type(fd[0], RVESK_MSG_OPEN_REQ, &h, nullptr, err), -1);
    EXPECT_STREQ(err, "no such interface");
    send_msg(0, RVESK_MSG_ERROR, 1, "");
    ASSERT_EQ(rvesk_read_header(fd[0], &h, err), 0);
    EXPECT_EQ(rvesk_check_msg_type(fd[0], RVESK_MSG_OPEN_REQ, &h, nullptr, err), -1);
    EXPECT_STREQ(err, "");
    expect_in_step();
}

TEST_F(MsgCheck, WrongReplyTypes)
{
    struct {
        uint8_t request, reply;
        const char *text;
    } cases[] = {
        {RVESK_MSG_FINDALLIF_REQ, 0x83,
         "RVESK_MSG_OPEN_REPLY message received in response to a RVESK_MSG_FINDALLIF_REQ message"},
        {RVESK_MSG_FINDALLIF_REQ, 0x86,
         "Message of unknown type 134 message received in response to a RVESK_MSG_FINDALLIF_REQ request"},
        {0x40, 0x83, "rvesk_check_msg_type called for request message with type 64"},
    };
    for (const auto &c : cases) {
        send_msg(0, c.reply, 0, "payload to drop");
        rvesk_header h{};
        ASSERT_EQ(rvesk_read_header(fd[0], &h, err), 0);
        EXPECT_EQ(rvesk_check_msg_type(fd[0], c.request, &h, nullptr, err), -1);
        EXPECT_STREQ(err, c.text);
        expect_in_step();
    }
}

TEST_F(MsgCheck, VersionMismatchDropsThePayload)
{
    send_msg(3, RVESK_MSG_OPEN_REPLY, 0, "12345678");
    rvesk_header h{};
    EXPECT_EQ(rvesk_receive_reply(fd[0], 0, RVESK_MSG_OPEN_REQ, &h, err), -1);
    EXPECT_STREQ(err, "Server sent us a message with version 3 when we were expecting 0");
    expect_in_step();
}

TEST_F(MsgCheck, PayloadReadsAreBounded)
{
    send_msg(0, RVESK_MSG_OPEN_REPLY, 0, "1234");
    rvesk_header h{};
    ASSERT_EQ(rvesk_receive_reply(fd[0], 0, RVESK_MSG_OPEN_REQ, &h, err), 0);
    uint32_t left = h.plen;
    char buf[8];
    EXPECT_EQ(rvesk_read_payload(fd[0], buf, 8, &left, err), -1);
    EXPECT_STREQ(err, "Message payload is too short");
    EXPECT_EQ(rvesk_read_payload(fd[0], buf, 3, &left, err), 0);
    EXPECT_EQ(left, 1u);
    EXPECT_EQ(rvesk_skip_payload(fd[0], left, err), 0);
    expect_in_step();

    // The stream ends inside a header.
    ASSERT_EQ(write(fd[1], "\0\x83", 2), 2);
    close(fd[1]);
    fd[1] = -1;
    EXPECT_EQ(rvesk_read_header(fd[0], &h, err), -1);
    EXPECT_STREQ(err, "The other host terminated the connection.");
}

TEST_F(MsgCheck, SentErrorsAreCutAt256Bytes)
{
    std::string text(400, 'x');
    ASSERT_EQ(rvesk_send_error(fd[0], 0, 11, text.c_str(), err), 0);
    unsigned char buf[8 + 256];
    ASSERT_EQ(read(fd[1], buf, sizeof buf), (ssize_t)sizeof buf);
    EXPECT_EQ(buf[1], RVESK_MSG_ERROR);
    EXPECT_EQ(rvesk_get16(buf + 2), 11);
    EXPECT_EQ(rvesk_get32(buf + 4), 256u);
}

TEST(MsgAddress, Families)
{
    unsigned char rec[RVESK_ADDRESS_SIZE] = {};
    sockaddr *sa;
    socklen_t len;
    char err[VESK_ERRBUF_SIZE];
    for (uint16_t fam : {2, 4096, 4098}) {
        memset(rec, 0, sizeof rec);
        rvesk_put16(rec, fam);
        rvesk_put16(rec + 2, 80);
        rec[4] = 10; rec[5] = 1; rec[6] = 2; rec[7] = 3;
        ASSERT_EQ(rvesk_convert_address(rec, &sa, &len, err), 0);
        ASSERT_NE(sa, nullptr);
        auto *in = (sockaddr_in *)sa;
        EXPECT_EQ(in->sin_family, AF_INET);
        EXPECT_EQ(ntohs(in->sin_port), 80);
        EXPECT_EQ(ntohl(in->sin_addr.s_addr), 0x0A010203u);
        free(sa);
    }
    for (uint16_t fam : {10, 22, 23, 24, 26, 7168, 7192, 7196, 7198}) {
        memset(rec, 0, sizeof rec);
        rvesk_put16(rec, fam);
        rvesk_put32(rec + 4, 7);
        rec[8] = 0xfe; rec[9] = 0x80; rec[23] = 1;
        rvesk_put32(rec + 24, 3);
        ASSERT_EQ(rvesk_convert_address(rec, &sa, &len, err), 0);
        ASSERT_NE(sa, nullptr);
        auto *in6 = (sockaddr_in6 *)sa;
        EXPECT_EQ(in6->sin6_family, AF_INET6);
        EXPECT_EQ(in6->sin6_addr.s6_addr[0], 0xfe);
        EXPECT_EQ(in6->sin6_addr.s6_addr[15], 1);
        EXPECT_EQ(in6->sin6_scope_id, 3u);
        free(sa);
    }
    memset(rec, 0, sizeof rec);
    rvesk_put16(rec, 30);
    EXPECT_EQ(rvesk_convert_address(rec, &sa, &len, err), 0);
    EXPECT_EQ(sa, nullptr);
}

} // namespace
