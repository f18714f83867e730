// The remote-capture client against the test server over loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "remote/remote-int.h"
#include "remote/rvesk-msg.h"
#include "rvesk_server.h"
#include "vesk-int.h"


namespace {

using rvesk_test::config;
using rvesk_test::server;

void close_handle(vesk_t *p) { vesk_close(p); }
int dispatch(vesk_t *p, int count, vesk_handler cb, unsigned char *user) { return vesk_dispatch(p, count, cb, user); }

struct handle_closer {
    void operator()(vesk_t *p) const
    {
        if (p)
            close_handle(p);
    }
};
using handle_ptr = std::unique_ptr<vesk_t, handle_closer>;

rvesk_test::packet make_packet(uint32_t n, size_t size)
{
    rvesk_test::packet pk;
    pk.sec = 1000 + n;
    pk.usec = n * 10;
    pk.bytes.assign(size, char('a' + n % 26));
    pk.wire_length = uint32_t(size + 4);
    return pk;
}

config basic_config(int packets = 5)
{
    config c;
    rvesk_test::interface eth;
    eth.name = "eth0";
    eth.description = "First card";
    eth.flags = VESK_DEVICE_UP | VESK_DEVICE_RUNNING;
    eth.linktype = 1;
    eth.tz_offset = -3600;
    for (int i = 0; i < packets; i++)
        eth.packets.push_back(make_packet(uint32_t(i), size_t(60 + i)));
    rvesk_test::address_entry a;
    a.records[0] = rvesk_test::ipv4_record("192.0.2.1");
    a.records[1] = rvesk_test::ipv4_record("255.255.255.0");
    a.records[2] = rvesk_test::empty_record();
    a.records[3] = rvesk_test::empty_record();
    eth.addresses.push_back(a);
    rvesk_test::address_entry none;
    for (auto &r : none.records)
        r = rvesk_test::empty_record(30);
    eth.addresses.push_back(none);
    rvesk_test::address_entry v6;
    v6.records[0] = rvesk_test::ipv6_record("2001:db8::5");
    for (int k = 1; k < 4; k++)
        v6.records[k] = rvesk_test::empty_record();
    eth.addresses.push_back(v6);
    c.interfaces.push_back(eth);
    rvesk_test::interface lo;
    lo.name = "lo";
    lo.flags = VESK_DEVICE_LOOPBACK;
    c.interfaces.push_back(lo);
    return c;
}

struct collected {
    std::vector<vesk_packet_header> headers;
    std::vector<std::string> data;
};

void collect(unsigned char *user, const vesk_packet_header *h, const unsigned char *bytes)
{
    auto *c = reinterpret_cast<collected *>(user);
    c->headers.push_back(*h);
    c->data.emplace_back(reinterpret_cast<const char *>(bytes), h->captured_length);
}

std::string source_for(uint16_t port, const char *name = "eth0")
{
    return "rvesk://127.0.0.1:" + std::to_string(port) + "/" + name;
}

// Reads until `want` packets came or a read fails.
int read_packets(vesk_t *p, collected *c, size_t want)
{
    for (int tries = 0; tries < 200 && c->headers.size() < want; tries++) {
        int rc = dispatch(p, int(want - c->headers.size()), collect, reinterpret_cast<unsigned char *>(c));
        if (rc < 0)
            return rc;
    }
    return 0;
}

struct Client : ::testing::Test {
    char err[VESK_ERRBUF_SIZE] = "";
    std::unique_ptr<server> srv;
    uint16_t port = 0;
    void start(config c)
    {
        srv = std::make_unique<server>(std::move(c));
        port = srv->start_passive();
        ASSERT_NE(port, 0);
    }
    handle_ptr open(int flags = 0, int timeout = 100, vesk_remote_auth *auth = nullptr, const char *name = "eth0")
    {
        return handle_ptr(vesk_open_remote(source_for(port, name).c_str(), 0, flags, timeout, auth, err));
    }
};

TEST_F(Client, OpensCapturesOverTcpAndCloses)
{
    start(basic_config(5));
    handle_ptr p = open(VESK_OPEN_PROMISCUOUS, 1000);
    ASSERT_TRUE(p) << err;
    EXPECT_EQ(p->linktype, 1);
    EXPECT_EQ(p->tz_offset, -3600);
    EXPECT_EQ(p->snapshot, 262144);
    EXPECT_EQ(p->activated, 1);

    collected c;
    ASSERT_EQ(read_packets(p.get(), &c, 5), 0) << p->errbuf;
    ASSERT_EQ(c.headers.size(), 5u);
    for (uint32_t i = 0; i < 5; i++) {
        EXPECT_EQ(c.headers[i].ts_seconds, 1000 + i);
        EXPECT_EQ(c.headers[i].ts_microseconds, i * 10);
        EXPECT_EQ(c.headers[i].captured_length, 60 + i);
        EXPECT_EQ(c.headers[i].wire_length, 64 + i);
        EXPECT_EQ(c.data[i], make_packet(i, 60 + i).bytes);
    }
    auto log = srv->log_copy();
    EXPECT_EQ(log.opened, "eth0");
    EXPECT_EQ(log.auth_type, VESK_AUTH_NULL);
    EXPECT_EQ(log.snaplen, 262144u);
    EXPECT_EQ(log.timeout, 500u); // half of the handle's
    EXPECT_EQ(p->opt.timeout, 500);
    EXPECT_EQ(log.startcap_flags, RVESK_STARTCAP_PROMISC);
    EXPECT_EQ(log.data_port, 0);

    p.reset();
    EXPECT_TRUE(srv->wait_for([](const rvesk_test::log &l) { return l.saw_close; }));
}

TEST_F(Client, ReadTimeoutIsKeptAtOneMillisecondAtLeast)
{
    EXPECT_EQ(rvesk_capture_timeout(1000), 500);
    EXPECT_EQ(rvesk_capture_timeout(3), 1);
    EXPECT_EQ(rvesk_capture_timeout(1), 1);
    EXPECT_EQ(rvesk_capture_timeout(0), 1);
    start(basic_config(0));
    handle_ptr p = open(0, 1);
    ASSERT_TRUE(p) << err;
    collected c;
    EXPECT_EQ(dispatch(p.get(), 1, collect, reinterpret_cast<unsigned char *>(&c)), 0);
    EXPECT_EQ(srv->log_copy().timeout, 1u);
}

TEST_F(Client, SnapshotLengthDefaults)
{
    start(basic_config(1));
    for (int snaplen : {0, -5, 262145}) {
        handle_ptr p(vesk_open_remote(source_for(port).c_str(), snaplen, 0, 100, nullptr, err));
        ASSERT_TRUE(p) << err;
        EXPECT_EQ(p->snapshot, 262144);
    }
    handle_ptr p(vesk_open_remote(source_for(port).c_str(), 96, 0, 100, nullptr, err));
    ASSERT_TRUE(p) << err;
    EXPECT_EQ(p->snapshot, 96);
}

TEST_F(Client, CapturesOverUdp)
{
    config c = basic_config(3);
    start(c);
    handle_ptr p = open(VESK_OPEN_DATA_UDP, 200);
    ASSERT_TRUE(p) << err;
    collected got;
    ASSERT_EQ(read_packets(p.get(), &got, 3), 0) << p->errbuf;
    ASSERT_EQ(got.headers.size(), 3u);
    EXPECT_EQ(got.data[2], make_packet(2, 62).bytes);
    auto log = srv->log_copy();
    EXPECT_EQ(log.startcap_flags, RVESK_STARTCAP_DATA_UDP);
    EXPECT_NE(log.data_port, 0);
}

TEST_F(Client, UdpDatagramsFromOtherHostsAreIgnored)
{
    config c = basic_config(3);
    c.fault.udp_from_stranger = true;
    start(c);
    handle_ptr p = open(VESK_OPEN_DATA_UDP, 200);
    ASSERT_TRUE(p) << err;
    collected got;
    ASSERT_EQ(read_packets(p.get(), &got, 3), 0) << p->errbuf;
    ASSERT_EQ(got.headers.size(), 3u);
    for (uint32_t i = 0; i < 3; i++)
        EXPECT_EQ(got.data[i], make_packet(i, 60 + i).bytes) << i;
}

TEST_F(Client, UdpSequenceGapsCountOnlyForward)
{
    struct {
        std::vector<uint32_t> sequences;
        uint32_t drops, last;
    } cases[] = {
        {{1, 2, 5}, 2, 5},
        {{1, 2, 3, 4}, 0, 4},
        {{1, 5, 2, 6}, 3, 6},     // a late datagram after a gap
        {{3, 1, 2}, 2, 3},        // backwards never wraps the count
        {{1, 1, 1, 2}, 0, 2},     // repeats
    };
    for (const auto &tc : cases) {
        config c = basic_config(int(tc.sequences.size()));
        c.fault.sequences = tc.sequences;
        start(c);
        handle_ptr p = open(VESK_OPEN_DATA_UDP, 200);
        ASSERT_TRUE(p) << err;
        collected got;
        ASSERT_EQ(read_packets(p.get(), &got, tc.sequences.size()), 0) << p->errbuf;
        auto *pr = static_cast<rvesk_private *>(p->priv);
        EXPECT_EQ(pr->net_drops, tc.drops) << ::testing::PrintToString(tc.sequences);
        EXPECT_EQ(pr->packets_received, tc.last);
        int size = 0;
        vesk_stat *st = p->stats_ex_op(p.get(), &size);
        ASSERT_NE(st, nullptr) << p->errbuf;
        EXPECT_EQ(size, 24);
        EXPECT_EQ(st->ps_net_dropped, tc.drops);
        p.reset();
        srv.reset();
    }
}

TEST_F(Client, StatisticsBeforeAndAfterTheCaptureStarts)
{
    start(basic_config(2));
    handle_ptr p = open();
    ASSERT_TRUE(p) << err;
    vesk_stat st;
    memset(&st, 0xff, sizeof st);
    ASSERT_EQ(p->stats_op(p.get(), &st), 0);
    EXPECT_EQ(st.ps_recv, 0u);
    EXPECT_EQ(st.ps_drop, 0u);
    EXPECT_EQ(st.ps_ifdrop, 0u);
    auto before = srv->log_copy().requests;
    EXPECT_EQ(std::count(before.begin(), before.end(), RVESK_MSG_STATS_REQ), 0);

    collected got;
    ASSERT_EQ(read_packets(p.get(), &got, 2), 0) << p->errbuf;
    ASSERT_EQ(p->stats_op(p.get(), &st), 0) << p->errbuf;
    EXPECT_EQ(st.ps_recv, 100u);
    EXPECT_EQ(st.ps_ifdrop, 1u);
    EXPECT_EQ(st.ps_drop, 2u);
    int size = 0;
    vesk_stat *ex = p->stats_ex_op(p.get(), &size);
    ASSERT_NE(ex, nullptr);
    EXPECT_EQ(ex, &p->stat_block);
    EXPECT_EQ(ex->ps_capt, 2u);
    EXPECT_EQ(ex->ps_server_captured, 97u);
    EXPECT_EQ(ex->ps_net_dropped, 0u);
    // The connection is still in step after the replies' extra bytes.
    ASSERT_EQ(p->stats_op(p.get(), &st), 0) << p->errbuf;
}

TEST_F(Client, SamplingIsSentWhenTheCaptureStarts)
{
    start(basic_config(1));
    handle_ptr p = open();
    ASSERT_TRUE(p) << err;
    vesk_sampling *s = vesk_setsampling(p.get());
    ASSERT_EQ(s, &p->sampling);
    s->method = VESK_SAMPLE_FIRST_OF_N;
    s->value = 7;
    collected got;
    ASSERT_EQ(read_packets(p.get(), &got, 1), 0) << p->errbuf;
    auto log = srv->log_copy();
    EXPECT_EQ(log.sampling_method, 1);
    EXPECT_EQ(log.sampling_value, 7u);
    auto at = std::find(log.requests.begin(), log.requests.end(), RVESK_MSG_SETSAMPLING_REQ);
    auto start_at = std::find(log.requests.begin(), log.requests.end(), RVESK_MSG_STARTCAP_REQ);
    EXPECT_LT(at, start_at);
}

TEST_F(Client, FiltersGoWithTheCaptureAndAsUpdates)
{
    start(basic_config(2));
    handle_ptr p = open();
    ASSERT_TRUE(p) << err;
    bpf_instruction ins[2] = {{0x28, 0, 0, 12}, {0x06, 0, 0, 0x12345678}};
    bpf_program prog = {2, ins};
    ASSERT_EQ(p->setfilter_op(p.get(), &prog), 0) << p->errbuf;
    collected got;
    ASSERT_EQ(read_packets(p.get(), &got, 2), 0) << p->errbuf;
    auto log = srv->log_copy();
    ASSERT_EQ(log.filters.size(), 1u);
    EXPECT_EQ(log.filters[0].type, 1);
    EXPECT_EQ(log.filters[0].count, 2u);
    const std::vector<uint8_t> want = {0, 0x28, 0, 0, 0, 0, 0, 12, 0, 0x06, 0, 0, 0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(log.filters[0].raw, want);
    EXPECT_EQ(log.startcap_plen, 12u + 8u + 16u);

    bpf_instruction one[1] = {{0x06, 0, 0, 99}};
    bpf_program upd = {1, one};
    ASSERT_EQ(p->setfilter_op(p.get(), &upd), 0) << p->errbuf;
    log = srv->log_copy();
    ASSERT_EQ(log.filters.size(), 2u);
    EXPECT_EQ(log.filters[1].count, 1u);
    EXPECT_EQ(log.filters[1].raw, (std::vector<uint8_t>{0, 0x06, 0, 0, 0, 0, 0, 99}));
}

TEST_F(Client, NonBlockingModeIsRefused)
{
    start(basic_config(0));
    handle_ptr p = open();
    ASSERT_TRUE(p) << err;
    EXPECT_EQ(p->setnonblock_op(p.get(), 1), -1);
    EXPECT_STREQ(p->errbuf, "Non-blocking mode isn't supported for capturing remotely with rvesk");
    EXPECT_EQ(p->getnonblock_op(p.get()), -1);
}

TEST_F(Client, BreakAfterDeliveredPacketsReturnsTheCountFirst)
{
    start(basic_config(4));
    handle_ptr p = open(0, 1000);
    ASSERT_TRUE(p) << err;
    struct state {
        vesk_t *p;
        int n = 0;
    } st{p.get()};
    auto cb = [](unsigned char *user, const vesk_packet_header *, const unsigned char *) {
        auto *s = reinterpret_cast<state *>(user);
        if (++s->n == 2)
            s->p->break_loop = 1;
    };
    // Start the capture, and let all four packets wait in the socket.
    ASSERT_EQ(vesk_startcapture_remote(p.get()), 0) << p->errbuf;
    ASSERT_TRUE(srv->wait_for([](const rvesk_test::log &l) { return l.packets_sent == 4; }));
    int rc = dispatch(p.get(), 0, cb, reinterpret_cast<unsigned char *>(&st));
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(dispatch(p.get(), 0, cb, reinterpret_cast<unsigned char *>(&st)), VESK_ERROR_BREAK);
    EXPECT_EQ(p->break_loop, 0);
}

TEST_F(Client, ListsTheServersInterfaces)
{
    start(basic_config(0));
    vesk_device *list = nullptr;
    std::string src = "rvesk://127.0.0.1:" + std::to_string(port) + "/";
    ASSERT_EQ(rvesk_findalldevs(src.c_str(), nullptr, &list, err), 0) << err;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::string(list->name), "rvesk://127.0.0.1:" + std::to_string(port) + "/eth0");
    EXPECT_STREQ(list->description, "Network adapter 'First card' on remote node 127.0.0.1");
    EXPECT_EQ(list->flags, VESK_DEVICE_UP | VESK_DEVICE_RUNNING);
    // The record whose four addresses are all of unknown families is left out.
    vesk_device_address *a = list->addresses;
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->address, nullptr);
    EXPECT_EQ(a->address->sa_family, AF_INET);
    EXPECT_EQ(ntohl(((sockaddr_in *)a->address)->sin_addr.s_addr), 0xC0000201u);
    ASSERT_NE(a->netmask, nullptr);
    EXPECT_EQ(a->broadcast, nullptr);
    ASSERT_NE(a->next, nullptr);
    EXPECT_EQ(a->next->address->sa_family, AF_INET6);
    EXPECT_EQ(a->next->next, nullptr);
    vesk_device *lo = list->next;
    ASSERT_NE(lo, nullptr);
    EXPECT_EQ(lo->description, nullptr);
    EXPECT_EQ(lo->flags, VESK_DEVICE_LOOPBACK);
    EXPECT_EQ(lo->next, nullptr);
    vesk_freealldevs(list);
    EXPECT_TRUE(srv->wait_for([](const rvesk_test::log &l) { return l.sessions == 1; }));
}

TEST_F(Client, PasswordAuthentication)
{
    config c = basic_config(0);
    c.require_password = true;
    c.username = "alice";
    c.password = "s3cret-pw";
    start(c);
    vesk_remote_auth good = {VESK_AUTH_PASSWORD, (char *)"alice", (char *)"s3cret-pw"};
    handle_ptr p = open(0, 100, &good);
    ASSERT_TRUE(p) << err;
    EXPECT_EQ(srv->log_copy().auth_password, "s3cret-pw");
    p.reset();

    vesk_remote_auth bad = {VESK_AUTH_PASSWORD, (char *)"alice", (char *)"wrong-pw"};
    EXPECT_FALSE(open(0, 100, &bad));
    EXPECT_STREQ(err, "Authentication failed");

    vesk_remote_auth odd = {5, nullptr, nullptr};
    EXPECT_FALSE(open(0, 100, &odd));
    EXPECT_STREQ(err, "Authentication type not recognized.");

    std::string huge(65536, 'u');
    vesk_remote_auth big = {VESK_AUTH_PASSWORD, huge.data(), (char *)"x"};
    EXPECT_FALSE(open(0, 100, &big));
    EXPECT_STREQ(err, "User name is too long (> 65535 bytes)");
    vesk_remote_auth bigpw = {VESK_AUTH_PASSWORD, (char *)"x", huge.data()};
    EXPECT_FALSE(open(0, 100, &bigpw));
    EXPECT_STREQ(err, "Password is too long (> 65535 bytes)");
}

TEST_F(Client, UserInformationIsNeitherResolvedNorKept)
{
    start(basic_config(0));
    std::string src = "rvesk://bob:hunter2@127.0.0.1:" + std::to_string(port) + "/eth0";
    handle_ptr p(vesk_open_remote(src.c_str(), 0, 0, 100, nullptr, err));
    ASSERT_TRUE(p) << err;
    EXPECT_EQ(std::string(p->opt.device), source_for(port));

    vesk_device *list = nullptr;
    std::string lsrc = "rvesk://bob:hunter2@127.0.0.1:" + std::to_string(port) + "/";
    ASSERT_EQ(rvesk_findalldevs(lsrc.c_str(), nullptr, &list, err), 0) << err;
    for (vesk_device *d = list; d; d = d->next) {
        if (d->name) {
            EXPECT_EQ(std::string(d->name).find("hunter2"), std::string::npos);
        }
        if (d->description) {
            EXPECT_EQ(std::string(d->description).find("hunter2"), std::string::npos);
        }
    }
    vesk_freealldevs(list);

    // A failed connection names the host without the user information.
    int dead = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(dead, (sockaddr *)&a, sizeof a);
    socklen_t len = sizeof a;
    getsockname(dead, (sockaddr *)&a, &len);
    close(dead);
    std::string bad = "rvesk://bob:hunter2@127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/eth0";
    EXPECT_EQ(vesk_open_remote(bad.c_str(), 0, 0, 100, nullptr, err), nullptr);
    EXPECT_EQ(std::string(err).find("hunter2"), std::string::npos) << err;
    EXPECT_NE(std::string(err).find("Is the server properly installed on 127.0.0.1?"), std::string::npos) << err;
}

TEST_F(Client, VersionNegotiation)
{
    config c = basic_config(0);
    c.fault.renegotiate_once = true;
    start(c);
    handle_ptr p = open();
    ASSERT_TRUE(p) << err;
    EXPECT_EQ(srv->log_copy().auth_count, 2);
    p.reset();
    srv.reset();

    config bad = basic_config(0);
    bad.fault.offer_version = 3;
    start(bad);
    EXPECT_FALSE(open());
    EXPECT_STREQ(err, "The server doesn't support any protocol version that we support");
}

TEST_F(Client, NotARemoteSource)
{
    EXPECT_EQ(vesk_open_remote("eth0", 0, 0, 100, nullptr, err), nullptr);
    EXPECT_STREQ(err, "This function is able to open only remote interfaces");
    EXPECT_EQ(vesk_open_remote(nullptr, 0, 0, 100, nullptr, err), nullptr);
    EXPECT_EQ(vesk_open(nullptr, 0, 0, 100, nullptr, err), nullptr);
    EXPECT_EQ(vesk_open_remote("rvesk://[::1/x", 0, 0, 100, nullptr, err), nullptr);
    EXPECT_STREQ(err, "IP-literal in URL doesn't end with ]");
}

// Each fault switch of the server gives its text, and nothing past a
// buffer is read (the sanitizer build watches that).
TEST_F(Client, ServerFaults)
{
    struct fault_case {
        const char *what;
        std::function<void(config &)> set;
        bool at_open;         // the open itself fails
        const char *text;     // expected error text (prefix)
        int flags = 0;        // of the open
    };
    const std::string long_text(400, 'E');
    // A data message of the given type and claimed payload length, followed
    // by `body` bytes.
    auto data_message = [](uint32_t plen, size_t body) {
        unsigned char h[RVESK_HEADER_SIZE];
        rvesk_make_header(h, 0, RVESK_MSG_PACKET, 0, plen);
        return std::string(reinterpret_cast<char *>(h), sizeof h) + std::string(body, '\0');
    };
    const fault_case cases[] = {
        {"wrong reply type to OPEN", [](config &c) { c.fault.reply_type_for[RVESK_MSG_OPEN_REQ] = 0x84; }, true,
         "RVESK_MSG_STARTCAP_REPLY message received in response to a RVESK_MSG_OPEN_REQ message"},
        {"unknown reply type to OPEN", [](config &c) { c.fault.reply_type_for[RVESK_MSG_OPEN_REQ] = 0x99; }, true,
         "Message of unknown type 153 message received in response to a RVESK_MSG_OPEN_REQ request"},
        {"long error to OPEN", [&](config &c) { c.fault.error_for[RVESK_MSG_OPEN_REQ] = long_text; }, true,
         nullptr},
        {"bad version in OPEN reply", [](config &c) { c.fault.reply_version_for[RVESK_MSG_OPEN_REQ] = 9; }, true,
         "Server sent us a message with version 9 when we were expecting 0"},
        {"error to STARTCAP", [](config &c) { c.fault.error_for[RVESK_MSG_STARTCAP_REQ] = "cannot capture"; },
         false, "cannot capture"},
        {"caplen above the message", [](config &c) { c.fault.caplen_excess = 1; }, false,
         "Packet's captured data goes past the end of the received packet message."},
        {"payload shorter than a packet header", [](config &c) { c.fault.short_packet_payload = true; }, false,
         "Packet message is shorter than a packet header"},
        {"early end of stream", [](config &c) {
             c.fault.end_after = 0;
             c.fault.cut_mid_message = true;
         }, false, "The other host terminated the connection."},
        {"UDP datagram shorter than a message header",
         [&](config &c) { c.fault.raw_data = {data_message(20, 0).substr(0, 5)}; }, false,
         "UDP packet message is shorter than an rvesk header", VESK_OPEN_DATA_UDP},
        {"UDP datagram shorter than its header claims",
         [&](config &c) { c.fault.raw_data = {data_message(100, 20)}; }, false,
         "UDP packet message is shorter than its rvesk header claims", VESK_OPEN_DATA_UDP},
        {"TCP message larger than the read buffer",
         // The default snapshot of 262144 and 20 bytes of packet header.
         [&](config &c) { c.fault.raw_data = {data_message(262144 + 20 + 1, 0)}; }, false,
         "Server sent us a message larger than the largest expected packet message"},
        {"TCP message just fitting the read buffer, cut short",
         [&](config &c) { c.fault.raw_data = {data_message(262144 + 20, 10)}; c.fault.end_after = 0; }, false,
         "The other host terminated the connection."},
    };
    for (const auto &fc : cases) {
        SCOPED_TRACE(fc.what);
        config c = basic_config(2);
        fc.set(c);
        start(c);
        handle_ptr p = open(fc.flags, 200);
        if (fc.at_open) {
            EXPECT_FALSE(p);
            if (fc.text)
                EXPECT_STREQ(err, fc.text);
            else
                EXPECT_EQ(std::string(err), std::string(255, 'E'));
        } else {
            ASSERT_TRUE(p) << err;
            collected got;
            int rc = read_packets(p.get(), &got, 2);
            EXPECT_EQ(rc, -1);
            EXPECT_EQ(got.headers.size(), 0u);
            EXPECT_STREQ(p->errbuf, fc.text);
        }
        p.reset();
        srv.reset();
    }
}

TEST_F(Client, PacketMessagesOfOtherVersionsOrTypesAreDropped)
{
    config c = basic_config(2);
    c.fault.packet_version = 4;
    start(c);
    handle_ptr p = open(0, 100);
    ASSERT_TRUE(p) << err;
    ASSERT_EQ(vesk_startcapture_remote(p.get()), 0) << p->errbuf;
    ASSERT_TRUE(srv->wait_for([](const rvesk_test::log &l) { return l.packets_sent == 2; }));
    collected got;
    EXPECT_EQ(dispatch(p.get(), 1, collect, reinterpret_cast<unsigned char *>(&got)), 0);
    EXPECT_TRUE(got.headers.empty());
    EXPECT_STREQ(p->errbuf, "Server sent us a message with version 4 when we were expecting 0");
    p.reset();
    srv.reset();

    config t = basic_config(2);
    t.fault.packet_type = RVESK_MSG_STATS_REPLY;
    start(t);
    p = open(0, 100);
    ASSERT_TRUE(p) << err;
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(dispatch(p.get(), 1, collect, reinterpret_cast<unsigned char *>(&got)), 0);
    EXPECT_TRUE(got.headers.empty());
}

TEST_F(Client, UnknownInterface)
{
    start(basic_config(0));
    EXPECT_FALSE(open(0, 100, nullptr, "wlan9"));
    EXPECT_STREQ(err, "No such interface: wlan9");
}

} // namespace

namespace {

struct ClientFilters : Client {};

TEST_F(ClientFilters, WithoutAFilterTheAcceptEverythingProgramIsSent)
{
    start(basic_config(1));
    handle_ptr p = open();
    ASSERT_TRUE(p) << err;
    bpf_program expected = {0, nullptr};
    ASSERT_EQ(vesk_compile(p.get(), &expected, "", 1, 0), 0) << p->errbuf;
    collected got;
    ASSERT_EQ(read_packets(p.get(), &got, 1), 0) << p->errbuf;
    auto log = srv->log_copy();
    ASSERT_EQ(log.filters.size(), 1u);
    EXPECT_EQ(log.filters[0].count, expected.length);
    EXPECT_GT(expected.length, 0u);
    EXPECT_EQ(log.filters[0].raw.size(), 8u * expected.length);
    EXPECT_EQ(log.startcap_plen, 12u + 8u + 8u * expected.length);
    for (uint32_t i = 0; i < expected.length && i * 8 + 8 <= log.filters[0].raw.size(); i++) {
        const uint8_t *r = &log.filters[0].raw[i * 8];
        EXPECT_EQ(rvesk_get16(r), expected.instructions[i].code);
        EXPECT_EQ(rvesk_get32(r + 4), expected.instructions[i].k);
    }
    vesk_freecode(&expected);
}

TEST_F(ClientFilters, UserFilterMustCompileOnItsOwnBeforeTheExclusion)
{
    start(basic_config(2));
    handle_ptr p = open(VESK_OPEN_SKIP_OWN_TRAFFIC, 100);
    ASSERT_TRUE(p) << err;
    // The compiler hands the text to the handle before it compiles it, so a
    // text that does not compile is still what the handle holds.
    bpf_program prog = {0, nullptr};
    EXPECT_NE(vesk_compile(p.get(), &prog, "tcp) or (udp", 1, 0), 0);
    auto *pr = static_cast<rvesk_private *>(p->priv);
    ASSERT_NE(pr->current_filter, nullptr);
    EXPECT_STREQ(pr->current_filter, "tcp) or (udp");
    collected got;
    EXPECT_EQ(dispatch(p.get(), 1, collect, reinterpret_cast<unsigned char *>(&got)), -1);
    EXPECT_TRUE(got.headers.empty());
    // No exclusion filter built around the text reached the server.
    auto log = srv->log_copy();
    EXPECT_EQ(std::count(log.requests.begin(), log.requests.end(), RVESK_MSG_UPDATEFILTER_REQ), 0);
}

TEST_F(ClientFilters, ExclusionFilterLeavesOurOwnTrafficOut)
{
    // The exclusion filter is built from host and port tests: they must
    // compile, or the client would send its own traffic.
    vesk_t *dead = vesk_open_dead(1, 65535);
    bpf_program probe = {0, nullptr};
    int works = vesk_compile(dead, &probe, "not (host 127.0.0.1 and host 127.0.0.1 and port 1 and port 2)", 1, 0);
    vesk_freecode(&probe);
    std::string why = works != 0 ? vesk_geterr(dead) : "";
    vesk_close(dead);
    ASSERT_EQ(works, 0) << why;

    start(basic_config(1));
    handle_ptr p = open(VESK_OPEN_SKIP_OWN_TRAFFIC, 100);
    ASSERT_TRUE(p) << err;
    collected got;
    ASSERT_EQ(read_packets(p.get(), &got, 1), 0) << p->errbuf;
    auto log = srv->log_copy();
    ASSERT_EQ(log.filters.size(), 2u); // STARTCAP's, then the exclusion
    ASSERT_GT(log.filters[1].count, 1u);
    ASSERT_EQ(log.filters[1].raw.size(), 8u * log.filters[1].count);

    // Run the program the server got over our own control traffic and
    // over someone else's.
    std::vector<bpf_instruction> prog(log.filters[1].count);
    for (size_t i = 0; i < prog.size(); i++) {
        const uint8_t *r = &log.filters[1].raw[i * 8];
        prog[i] = {rvesk_get16(r), r[2], r[3], rvesk_get32(r + 4)};
    }
    auto tcp_packet = [](uint16_t sport, uint16_t dport) {
        std::vector<unsigned char> f(14 + 20 + 20, 0);
        f[12] = 0x08; // IPv4
        unsigned char *ip = &f[14];
        ip[0] = 0x45;
        ip[3] = 40;
        ip[8] = 64;
        ip[9] = 6; // TCP
        ip[12] = 127; ip[15] = 1;
        ip[16] = 127; ip[19] = 1;
        unsigned char *tcp = ip + 20;
        tcp[0] = uint8_t(sport >> 8); tcp[1] = uint8_t(sport);
        tcp[2] = uint8_t(dport >> 8); tcp[3] = uint8_t(dport);
        tcp[12] = 0x50;
        return f;
    };
    auto passes = [&](const std::vector<unsigned char> &f) {
        return bpf_filter(prog.data(), f.data(), uint32_t(f.size()), uint32_t(f.size())) != 0;
    };
    EXPECT_FALSE(passes(tcp_packet(log.control_peer_port, log.control_local_port)));
    EXPECT_FALSE(passes(tcp_packet(log.control_local_port, log.control_peer_port)));
    EXPECT_TRUE(passes(tcp_packet(40000, 80)));
    p.reset();
    srv.reset();

    // With a filter of the user's, it stays in front of the exclusion.
    start(basic_config(1));
    p = open(VESK_OPEN_SKIP_OWN_TRAFFIC, 100);
    ASSERT_TRUE(p) << err;
    bpf_program udp_only = {0, nullptr};
    ASSERT_EQ(vesk_compile(p.get(), &udp_only, "udp", 1, 0), 0) << p->errbuf;
    ASSERT_EQ(vesk_setfilter(p.get(), &udp_only), 0) << p->errbuf;
    vesk_freecode(&udp_only);
    collected again;
    ASSERT_EQ(read_packets(p.get(), &again, 1), 0) << p->errbuf;
    log = srv->log_copy();
    ASSERT_EQ(log.filters.size(), 2u);
    prog.resize(log.filters[1].count);
    for (size_t i = 0; i < prog.size(); i++) {
        const uint8_t *r = &log.filters[1].raw[i * 8];
        prog[i] = {rvesk_get16(r), r[2], r[3], rvesk_get32(r + 4)};
    }
    EXPECT_FALSE(passes(tcp_packet(40000, 80)));
}

} // namespace

namespace {

TEST(ClientFromFile, DeliversACaptureFileAsTheServerReadsIt)
{
    config c;
    rvesk_test::interface eth;
    eth.name = "eth0";
    std::string error;
    ASSERT_TRUE(rvesk_test::load_capture(TEST_DATA_DIR "/sample.vesk", &eth, &error)) << error;
    ASSERT_FALSE(eth.packets.empty());
    c.interfaces.push_back(eth);
    for (int flags : {0, VESK_OPEN_DATA_UDP}) {
        server srv(c);
        uint16_t port = srv.start_passive();
        char err[VESK_ERRBUF_SIZE];
        handle_ptr p(vesk_open(source_for(port).c_str(), 0, flags, 200, nullptr, err));
        ASSERT_TRUE(p) << err;
        EXPECT_EQ(vesk_datalink(p.get()), int(eth.linktype));
        collected got;
        ASSERT_EQ(read_packets(p.get(), &got, eth.packets.size()), 0) << vesk_geterr(p.get());
        ASSERT_EQ(got.headers.size(), eth.packets.size());
        for (size_t i = 0; i < got.headers.size(); i++) {
            EXPECT_EQ(got.data[i], eth.packets[i].bytes) << i;
            EXPECT_EQ(got.headers[i].wire_length, eth.packets[i].wire_length) << i;
            EXPECT_EQ(got.headers[i].ts_seconds, eth.packets[i].sec) << i;
        }
    }
}

} // namespace

namespace {

bool have_ipv6_loopback()
{
    int s = socket(AF_INET6, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    bool ok = bind(s, (sockaddr *)&a, sizeof a) == 0;
    close(s);
    return ok;
}

TEST(ClientIpv6, CapturesAndListsOverTheIpv6Loopback)
{
    if (!have_ipv6_loopback())
        GTEST_SKIP() << "no ::1 here";
    config c = basic_config(3);
    c.family = AF_INET6;
    for (int flags : {0, VESK_OPEN_DATA_UDP}) {
        SCOPED_TRACE(flags);
        server srv(c);
        uint16_t port = srv.start_passive();
        ASSERT_NE(port, 0);
        std::string base = "rvesk://[::1]:" + std::to_string(port) + "/";
        char err[VESK_ERRBUF_SIZE];
        vesk_device *list = nullptr;
        ASSERT_EQ(vesk_findalldevs_ex(base.c_str(), nullptr, &list, err), 0) << err;
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(std::string(list->name), base + "eth0");
        EXPECT_STREQ(list->description, "Network adapter 'First card' on remote node ::1");
        vesk_freealldevs(list);

        handle_ptr p(vesk_open((base + "eth0").c_str(), 0, flags, 200, nullptr, err));
        ASSERT_TRUE(p) << err;
        collected got;
        ASSERT_EQ(read_packets(p.get(), &got, 3), 0) << vesk_geterr(p.get());
        ASSERT_EQ(got.headers.size(), 3u);
        EXPECT_EQ(got.data[1], make_packet(1, 61).bytes);
    }
}

} // namespace

namespace {

TEST(ClientListing, ServerFaults)
{
    struct listing_case {
        const char *what;
        std::function<void(config &)> set;
        const char *text;
    };
    const listing_case cases[] = {
        {"name too long", [](config &c) { c.interfaces[0].name = std::string(1025, 'n'); }, "Interface name too long"},
        {"description too long", [](config &c) { c.interfaces[1].description = std::string(1025, 'd'); },
         "Interface description too long"},
        {"fewer interfaces than claimed", [](config &c) { c.fault.extra_interface_count = 1; },
         "Message payload is too short"},
        {"wrong reply type", [](config &c) { c.fault.reply_type_for[RVESK_MSG_FINDALLIF_REQ] = 0x89; },
         "RVESK_MSG_STATS_REPLY message received in response to a RVESK_MSG_FINDALLIF_REQ message"},
        {"error reply", [](config &c) { c.fault.error_for[RVESK_MSG_FINDALLIF_REQ] = "busy"; }, "busy"},
        {"connection closed", [](config &c) { c.fault.close_on = RVESK_MSG_FINDALLIF_REQ; },
         "The other host terminated the connection."},
    };
    for (const auto &lc : cases) {
        SCOPED_TRACE(lc.what);
        config c = basic_config(0);
        lc.set(c);
        server srv(c);
        uint16_t port = srv.start_passive();
        std::string src = "rvesk://127.0.0.1:" + std::to_string(port) + "/";
        char err[VESK_ERRBUF_SIZE] = "";
        vesk_device *list = (vesk_device *)1;
        EXPECT_EQ(vesk_findalldevs_ex(src.c_str(), nullptr, &list, err), -1);
        EXPECT_EQ(list, nullptr);
        EXPECT_STREQ(err, lc.text);
    }
}

TEST_F(Client, SlotsTheRemoteKindLeavesAlone)
{
    start(basic_config(0));
    handle_ptr p = open();
    ASSERT_TRUE(p) << err;
    EXPECT_EQ(vesk_setbuff(p.get(), 100000), -1);
    EXPECT_STREQ(vesk_geterr(p.get()), "This operation isn't properly handled by that device");
}

} // namespace
