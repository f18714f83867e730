// AFS Rx: the header at each verbosity, the call cache that lets replies
// be decoded (across slots, services, ports and IPv6), acknowledgement
// ranges, the service printers' calls and replies, and truncation at every
// length. Dates print in UTC.
#include <gtest/gtest.h>

#include <time.h>

#include <initializer_list>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "quillon_printers_security/frames.h"
#include "quillon_printers_security/rx_support.h"
#include "quillon_printers_security/vectors/rx_vectors.h"

using smbt::bytes_t;

using namespace rxt;

TEST(Rx, FixturesFromDpkt)
{
    struct {
        const char *frame;
        int v;
        std::string text;
    } cases[] = {
        {FS_FETCH_DATA_CALL, 0, " rx data fs call fetch-data fid 536870913/2/3 offset 0 length 4096 (52)\n"},
        {FS_FETCH_STATUS_CALL, 0, " rx data fs call fetch-status fid 536870913/2/3 (44)\n"},
        {FS_FETCH_STATUS_ABORT, 0, " rx abort fs reply fetch-status error volume offline (32)\n"},
        {VLDB_GET_ENTRY_BY_NAME_CALL, 0, " rx data vldb call get-entry-by-name \"root.cell\" (48)\n"},
        {VLDB_GET_ENTRY_BY_NAME_REPLY, 0,
         " rx data vldb reply get-entry-by-name \"root.cell\" numservers 2 servers 10.0.0.2 10.0.0.3 "
         "partitions a z rwvol 536870912 rovol 536870913 backup 536870914 (404)\n"},
        {PT_UBIK_BEGIN_CALL, 0, " rx data pt ubik call disk-begin tid 1600000000.7 (40)\n"},
        {PT_VOTE_BEACON_CALL, 0,
         " rx data pt ubik call vote-beacon syncsite yes votestart 2020/09/13 12:26:40 dbversion "
         "1600000000.5 tid 1600000000.9 (56)\n"},
        {PT_VOTE_BEACON_ABORT, 0, " rx abort pt ubik reply vote-beacon vote yes until 2020/09/13 12:27:40 (32)\n"},
        {RX_ACK, 0, " rx ack first 10 serial 5 reason ack requested acked 10-12,14 nacked 13 (70)\n"},
        {FS_FETCH_DATA_CALL, 2,
         " rx data cid 00001234 call# 11 seq 1 ser 1 <client-init>,<last-pckt> fs call fetch-data fid "
         "536870913/2/3 offset 0 length 4096 (52)\n"},
        {RX_ACK, 2,
         " rx ack cid 00001234 call# 0 seq 0 ser 7 <slow-start> first 10 serial 5 reason ack requested "
         "acked 10-12,14 nacked 13 ifmtu 1444 maxmtu 1444 rwind 32 maxpackets 4 (70)\n"},
        {RX_ACK, 3,
         " rx ack cid 00001234 call# 0 seq 0 ser 7 secindex 0 serviceid 1 <slow-start> bufspace 8 "
         "maxskew 0 first 10 serial 5 reason ack requested acked 10-12,14 nacked 13 ifmtu 1444 maxmtu "
         "1444 rwind 32 maxpackets 4 (70)\n"},
    };
    for (const auto &k : cases) {
        if (k.frame == FS_FETCH_STATUS_ABORT)
            rx_text(hex_bytes(FS_FETCH_STATUS_CALL));
        if (k.frame == VLDB_GET_ENTRY_BY_NAME_REPLY)
            rx_text(hex_bytes(VLDB_GET_ENTRY_BY_NAME_CALL));
        if (k.frame == PT_VOTE_BEACON_ABORT)
            rx_text(hex_bytes(PT_VOTE_BEACON_CALL));
        EXPECT_EQ(rx_text(hex_bytes(k.frame), k.v), k.text) << k.frame;
    }
}

TEST(Rx, HeaderAndVerbosity)
{
    bytes_t call = call_frame(7000, 5, words({132, 1, 2, 3}));
    EXPECT_EQ(rx_text(call, 0, 42 + 27), " [|rx] (44)\n");
    EXPECT_EQ(rx_text(call, 1), " rx data seq 1 ser 1 fs call fetch-status fid 1/2/3 (44)\n");
    EXPECT_EQ(rx_text(call, 3), " rx data cid 00001234 call# 5 seq 1 ser 1 secindex 2 serviceid 1 "
                                "<client-init> fs call fetch-status fid 1/2/3 (44)\n");
    // A later data packet prints only its header.
    rx_header h;
    h.seq = 2;
    h.flags = 0x21;
    EXPECT_EQ(rx_text(smbt::udp_frame(7100, 7000, rx(h, words({1, 2}))), 2),
              " rx data cid 00001234 call# 1 seq 2 ser 1 <client-init>,<jumbogram> (36)\n");
    // A packet type without a name; a port without a service printer.
    h.type = 11;
    h.flags = 0;
    EXPECT_EQ(rx_text(smbt::udp_frame(7100, 7000, rx(h, {}))), " rx type 11 (28)\n");
    EXPECT_EQ(rx_text(call_frame(7006, 6, words({1}))), " rx data (32)\n");
}

TEST(Rx, CallCache)
{
    // Matched by call number, hosts, service id and port.
    EXPECT_EQ(pair(7000, 100, words({153}), words({1600000000})), " rx data fs reply get-time 2020/09/13 12:26:40 (32)\n");
    rx_text(call_frame(7000, 101, words({153})));
    EXPECT_EQ(rx_text(reply_frame(7000, 101, words({0}), 1, 2)), " rx data (32)\n");
    rx_text(call_frame(7000, 102, words({153})));
    EXPECT_EQ(rx_text(reply_frame(7001, 102, words({0}))), " rx data (32)\n");
    // A call whose opcode is not captured is printed but not remembered.
    bytes_t cut = call_frame(7000, 103, words({153}));
    EXPECT_EQ(rx_text(cut, 0, cut.size() - 4), " rx data [|fs] (32)\n");
    EXPECT_EQ(rx_text(reply_frame(7000, 103, words({1600000000}))), " rx data (32)\n");
    // The 65th call overwrites the oldest.
    rx_text(call_frame(7000, 200, words({153})));
    for (uint32_t i = 0; i < 64; i++)
        rx_text(call_frame(7000, 300 + i, words({153})));
    EXPECT_EQ(rx_text(reply_frame(7000, 200, words({0}))), " rx data (32)\n");
    EXPECT_EQ(rx_text(reply_frame(7000, 363, words({0}), 4)), " rx abort fs reply get-time error #0 (32)\n");
    // 64 calls all fit: with 63 newer ones the oldest is still found, and
    // each of 64 is found in turn, whichever slot it holds.
    rx_text(call_frame(7000, 500, words({153})));
    for (uint32_t i = 0; i < 63; i++)
        rx_text(call_frame(7000, 600 + i, words({153})));
    EXPECT_EQ(rx_text(reply_frame(7000, 500, words({0}), 4)), " rx abort fs reply get-time error #0 (32)\n");
    for (uint32_t i = 0; i < 64; i++)
        rx_text(call_frame(7000, 700 + i, words({153})));
    for (uint32_t i = 0; i < 64; i++)
        EXPECT_EQ(rx_text(reply_frame(7000, 700 + i, words({0}), 4)), " rx abort fs reply get-time error #0 (32)\n")
            << i;

    // IPv6: the whole addresses are compared.
    auto v6 = [](bool to_server, const bytes_t &rxmsg, uint8_t peer) {
        bytes_t f(smbt::MACS, smbt::MACS + 12);
        smbt::put16be(f, 0x86dd);
        bytes_t h = {0x60, 0, 0, 0};
        smbt::put16be(h, 8 + (uint32_t)rxmsg.size());
        h.push_back(17);
        h.push_back(64);
        bytes_t client = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        bytes_t server = client;
        server[15] = peer;
        smbt::append(h, to_server ? client : server);
        smbt::append(h, to_server ? server : client);
        smbt::put16be(h, to_server ? 7100 : 7000);
        smbt::put16be(h, to_server ? 7000 : 7100);
        smbt::put16be(h, 8 + (uint32_t)rxmsg.size());
        smbt::put16be(h, 0);
        smbt::append(h, rxmsg);
        smbt::append(f, h);
        return f;
    };
    rx_header c;
    c.call = 400;
    rx_header r = c;
    r.flags = 4;
    rx_text(v6(true, rx(c, words({153})), 2));
    EXPECT_EQ(rx_text(v6(false, rx(r, words({1600000000})), 2)), " rx data fs reply get-time 2020/09/13 12:26:40 (32)\n");
    // The same reply from another server that shares the IPv4-offset bytes.
    c.call = 401;
    r.call = 401;
    rx_text(v6(true, rx(c, words({153})), 2));
    EXPECT_EQ(rx_text(v6(false, rx(r, words({1600000000})), 3)), " rx data (32)\n");
}

TEST(Rx, AckRanges)
{
    auto ack = [](uint32_t first, const bytes_t &acks, const bytes_t &trailer, int v) {
        bytes_t body = {0, 8, 0, 0};
        smbt::append(body, words({first, 0, 5}));
        body.push_back(1);
        body.push_back((uint8_t)acks.size());
        smbt::append(body, acks);
        smbt::append(body, bytes_t{0, 0, 0});
        smbt::append(body, trailer);
        rx_header h;
        h.type = 2;
        h.flags = 0;
        std::string t = rx_text(smbt::udp_frame(7001, 7100, rx(h, body)), v);
        size_t at = t.find(" reason ack requested");
        return t.substr(at + 21, t.rfind(" (") - at - 21);
    };
    struct {
        bytes_t acks;
        const char *text;
    } cases[] = {
        {{1, 1, 1, 0, 1}, " acked 10-12,14 nacked 13"},
        {{}, ""},
        {{1}, " acked 10"},
        {{0}, " nacked 10"},
        {{1, 1, 1, 1}, " acked 10-13"},
        {{0, 1, 0, 1, 1}, " acked 11,13-14 nacked 10,12"},
        {{1, 0, 0, 1, 0, 0}, " acked 10,13 nacked 11-12,14-15"},
        {{2, 1, 2}, " acked 11"}, // a byte that is neither is in no list
    };
    for (const auto &k : cases)
        EXPECT_EQ(ack(10, k.acks, {}, 0), k.text) << k.text;
    // With no acks the trailer words follow the pad bytes directly; a cut
    // word ends the trailer quietly.
    EXPECT_EQ(ack(10, {}, words({1444, 1500}), 2), " ifmtu 1444 maxmtu 1500");
    EXPECT_EQ(ack(10, {1}, cat({words({1444}), bytes_t{0, 0}}), 2), " acked 10 ifmtu 1444");
}

TEST(Rx, TruncationSweep)
{
    // Each call before its reply, so the replies are decoded at every cut;
    // every cut ends with a marker or prints less, and always with " (%d)".
    const char *calls[] = {FS_FETCH_DATA_CALL, FS_FETCH_STATUS_CALL, VLDB_GET_ENTRY_BY_NAME_CALL,
                           PT_UBIK_BEGIN_CALL, PT_VOTE_BEACON_CALL};
    const char *replies[][2] = {{FS_FETCH_STATUS_CALL, FS_FETCH_STATUS_ABORT},
                                {VLDB_GET_ENTRY_BY_NAME_CALL, VLDB_GET_ENTRY_BY_NAME_REPLY},
                                {PT_VOTE_BEACON_CALL, PT_VOTE_BEACON_ABORT}};
    for (int v : {0, 2, 3}) {
        for (const char *c : calls) {
            bytes_t f = hex_bytes(c);
            const std::string full = rx_text(f, v);
            for (size_t n = 42 + 32; n < f.size(); n++) {
                std::string out = rx_text(f, v, n);
                EXPECT_NE(out.find("]"), std::string::npos) << c << " cut at " << n << ": " << out;
                EXPECT_EQ(out.substr(out.rfind(" (")), full.substr(full.rfind(" ("))) << out;
            }
        }
        for (const auto &p : replies) {
            bytes_t f = hex_bytes(p[1]);
            for (size_t n = 42; n < f.size(); n++) {
                rx_text(hex_bytes(p[0]));
                std::string out = rx_text(f, v, n);
                if (n < 42 + 28)
                    EXPECT_NE(out.find(" [|rx] ("), std::string::npos) << out;
                else
                    EXPECT_NE(out.find("[|"), std::string::npos) << p[1] << " cut at " << n << ": " << out;
            }
        }
        bytes_t ack = hex_bytes(RX_ACK);
        for (size_t n = 42 + 28; n < 42 + 28 + 23; n++)
            EXPECT_NE(rx_text(ack, v, n).find(" [|ack] (70)"), std::string::npos) << n;
    }
}

// Each check that guards a counted text, a copy into the ACL buffer or an
// index into an opcode list, at its limit and one past it.
TEST(Rx, LengthAndIndexLimits)
{
    auto call = [](uint16_t port, const bytes_t &body) { return rx_text(call_frame(port, 9, body)); };
    auto size = [](const bytes_t &body) { return " (" + std::to_string(28 + body.size()) + ")\n"; };
    // Names of 256 bytes in the file server, 64 in the protection server.
    bytes_t rename = cat({words({138, 1, 2, 3}), str(std::string(256, 'x')), words({4, 5, 6}), str("b")});
    EXPECT_EQ(call(7000, rename),
              " rx data fs call rename old fid 1/2/3 \"" + std::string(256, 'x') + "\" new fid 4/5/6 \"b\"" + size(rename));
    bytes_t user = cat({words({500}), str(std::string(64, 'u')), words({1, 2})});
    EXPECT_EQ(call(7002, user), " rx data pt call new-user \"" + std::string(64, 'u') + "\" id 1 oldid 2" + size(user));
    bytes_t user65 = cat({words({500}), str(std::string(65, 'u')), words({1, 2})});
    EXPECT_EQ(call(7002, user65), " rx data pt call new-user [|pt]" + size(user65));

    // Opcode lists numbered from a base: below it, the last entry, past it.
    EXPECT_EQ(call(7007, words({79})), " rx data bos call op#79 (32)\n");
    EXPECT_EQ(call(7007, words({116})), " rx data bos call set-restricted (32)\n");
    EXPECT_EQ(call(7007, words({117})), " rx data bos call op#117 (32)\n");
    EXPECT_EQ(call(7003, words({500})), " rx data vldb call op#500 (32)\n");
    EXPECT_EQ(call(7003, words({534})), " rx data vldb call list-attrib-n2 (32)\n");
    EXPECT_EQ(call(7003, words({535})), " rx data vldb call op#535 (32)\n");

    // An ACL is copied into 1024 bytes: one of 1024 is read whole, one of
    // 1025 loses its last byte (here the rights "73" become "7").
    for (size_t total : {1024, 1025}) {
        std::string acl = "1 0\n" + std::string(total - 7, 'a') + " 73";
        std::string s = call(7000, cat({words({134, 1, 2, 3}), str(acl)}));
        std::string tail = s.substr(s.rfind(' ', s.size() - 10));
        EXPECT_EQ(tail, total == 1024 ? " rla}" + size(cat({words({134, 1, 2, 3}), str(acl)}))
                                      : " riw}" + size(cat({words({134, 1, 2, 3}), str(acl)})))
            << total;
        EXPECT_EQ(s.find("+{" + std::string(total - 7, 'a') + " "), 37u) << total;
    }
}
