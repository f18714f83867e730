// AODV, LISP and DVMRP: messages built from their layouts under IPv4 and
// IPv6 headers (no packet library knows them), printed through the UDP and
// IGMP dispatch.
#include <gtest/gtest.h>

#include "printer_support/builders.h"

namespace {

bytes_t udp4(uint16_t sport, uint16_t dport, const bytes_t &payload)
{
    return ipv4(17, cat({be16(sport), be16(dport), be16((uint16_t)(8 + payload.size())), be16(0), payload}));
}

bytes_t udp6(uint16_t sport, uint16_t dport, const bytes_t &payload)
{
    bytes_t u = cat({be16(sport), be16(dport), be16((uint16_t)(8 + payload.size())), be16(0), payload});
    bytes_t ph = cat({ipv6_addr({1}), ipv6_addr({1}, 0xff02), be32((uint32_t)u.size()), {0, 0, 0, 17}, u});
    put16(u, 6, ones_sum(ph));
    return ipv6(17, u);
}

bytes_t igmp(const bytes_t &msg)
{
    bytes_t m = msg;
    put16(m, 2, 0);
    put16(m, 2, ones_sum(m));
    return ipv4(2, m, {10, 0, 0, 1}, {224, 0, 0, 4});
}

bytes_t addr6(uint8_t last) { return ipv6_addr({last}, 0x2001); }

std::string from(const std::string &out, const char *what)
{
    size_t at = out.find(what);
    return at == std::string::npos ? "(not found) " + out : out.substr(at);
}

std::string print4(const bytes_t &p, int verbose) { return print_packet(RAW_IP, p, opts().v(verbose)); }

const bytes_t RREQ = cat({{1, 0x98, 0, 3}, be32(0x11), {10, 0, 0, 9}, be32(7), {10, 0, 0, 1}, be32(8)});
const bytes_t RREP = cat({{2, 0x40, 0x18, 2}, {10, 0, 0, 9}, be32(7), {10, 0, 0, 1}, be32(3000)});

} // namespace

TEST(Aodv, Messages)
{
    struct {
        bytes_t packet;
        std::string expect;
    } cases[] = {
        {udp4(654, 654, RREQ), " aodv rreq 24 [J][D][U] hops 3 id 0x00000011\n\tdst 10.0.0.9 seq 7 src 10.0.0.1 seq 8\n"},
        {udp4(654, 654, cat({RREQ, {1, 4}, be32(1000)})),
         " aodv rreq 30 [J][D][U] hops 3 id 0x00000011\n\tdst 10.0.0.9 seq 7 src 10.0.0.1 seq 8\n\text HELLO 1000 ms\n"},
        {udp4(654, 654, cat({RREQ, {1, 2}, be32(1000)})),
         " aodv rreq 30 [J][D][U] hops 3 id 0x00000011\n\tdst 10.0.0.9 seq 7 src 10.0.0.1 seq 8"
         "\n\text HELLO - bad length 2\n"},
        {udp4(654, 654, cat({RREQ, {9}})), " aodv rreq 25 [J][D][U] hops 3 id 0x00000011\n\tdst 10.0.0.9 seq 7 src "
                                           "10.0.0.1 seq 8\n"},
        {udp4(654, 654, bytes_t(RREQ.begin(), RREQ.begin() + 20)), " aodv [|rreq\n"},
        // A request one byte short, an extension header of two bytes, a
        // Hello extension one byte short of its interval.
        {udp4(654, 654, bytes_t(RREQ.begin(), RREQ.end() - 1)), " aodv [|rreq\n"},
        {udp4(654, 654, cat({RREQ, {9, 0}})), " aodv rreq 26 [J][D][U] hops 3 id 0x00000011\n\tdst 10.0.0.9 seq 7 src "
                                              "10.0.0.1 seq 8\n\text 9 0\n"},
        {udp4(654, 654, cat({RREQ, {1, 4, 0, 0, 3}})),
         " aodv rreq 29 [J][D][U] hops 3 id 0x00000011\n\tdst 10.0.0.9 seq 7 src 10.0.0.1 seq 8 [|hello]\n"},
        {udp4(654, 654, RREP), " aodv rrep 20 [A] prefix 24 hops 2\n\tdst 10.0.0.9 dseq 7 src 10.0.0.1 3000 ms\n"},
        {udp4(654, 654, cat({{3, 0x80, 0, 3}, {10, 0, 0, 9}, be32(5), {10, 0, 0, 8}, be32(6)})),
         " aodv rerr [D] [items 3] [20]: {10.0.0.9}(5) {10.0.0.8}(6)[|rerr]\n"},
        {udp4(654, 654, {4, 0}), " aodv rrep-ack 2\n"},
        {udp4(654, 654, {7, 0, 0, 0}), " aodv type 7 4\n"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(from(print4(k.packet, 0), " aodv"), k.expect);
    // Over IPv6: type 1 is the IPv6 request, type 16 the draft layout.
    bytes_t v6 = cat({{1, 0, 0, 1}, be32(2), addr6(9), be32(3), addr6(1), be32(4)});
    EXPECT_EQ(from(print4(udp6(654, 654, v6), 0), " aodv"),
              " aodv v6 rreq 48  hops 1 id 0x00000002\n\tdst 2001::9 seq 3 src 2001::1 seq 4\n");
    bytes_t draft = cat({{16, 0x40, 0, 1}, be32(2), be32(3), be32(4), addr6(9), addr6(1)});
    EXPECT_EQ(from(print4(udp6(654, 654, draft), 0), " aodv"),
              " aodv rreq 48 [R] hops 1 id 0x00000002\n\tdst 2001::9 seq 3 src 2001::1 seq 4\n");
    bytes_t rerr6 = cat({{18, 0, 0, 1}, addr6(9), be32(5)});
    EXPECT_EQ(from(print4(udp6(654, 654, rerr6), 0), " aodv"), " aodv rerr  [items 1] [24]: {2001::9}(5)\n");
    // -T aodv on another port.
    packet_options o = opts();
    o.packet_type = PACKET_TYPE_AODV;
    EXPECT_NE(print_packet(RAW_IP, udp4(40000, 40001, RREP), o).find(" aodv rrep 20 [A] prefix 24"), std::string::npos);
}

namespace {

// A Map-Register with one record of two locators (IPv4 and a family 3
// one, whose address is not skipped), an xTR-ID and a site id.
bytes_t map_register(uint8_t records, bool xtr, size_t cut_after_records = 0)
{
    bytes_t head = cat({{(uint8_t)(xtr ? 0x32 : 0x30), 0, 0x01, records}, be32(1), be32(2), be16(1), be16(4), be32(0xaabbccdd)});
    bytes_t record = cat({be32(1440), {2, 24, 0x30, 0, 0x01, 0x02}, be16(1), {192, 0, 2, 0}});
    bytes_t loc4 = cat({{1, 50, 255, 0}, be16(0x0005), be16(1), {10, 0, 0, 5}});
    bytes_t loc3 = cat({{2, 60, 255, 0}, be16(0x0001), be16(3)});
    bytes_t tail = xtr ? cat({bytes_t(16, 0x11), be32(0), be32(77)}) : bytes_t{};
    if (cut_after_records != 0)
        tail.resize(cut_after_records);
    return udp4(4342, 4342, cat({head, records ? cat({record, loc4, loc3}) : bytes_t{}, tail}));
}

} // namespace

TEST(Lisp, MapRegister)
{
    EXPECT_EQ(from(print4(map_register(1, true), 0), "LISP"),
              "LISP-Map-Register, 1 record(s),\n EID 192.0.2.0/24, 2 locator(s) LOC 10.0.0.5\n    xTR-ID: 0x0000:  1111 "
              "1111 1111 1111 1111 1111 1111 1111\n    SITE-ID: 77\n");
    EXPECT_EQ(from(print4(map_register(1, true), 1), "LISP"),
              "LISP-Map-Register, flags [I-xTR-ID-Present, M-Want-Map-Notify],\n    1 record(s), Authentication SHA1,"
              "\n    Authentication-Data: 0x0000:  aabb ccdd\n      Record TTL 1440, Authoritative, Natively-Forward,"
              " Map Version: 258, EID 192.0.2.0/24, 2 locator(s)\n        LOC 10.0.0.5"
              "\n          Priority/Weight 1/50, Multicast Priority/Weight 255/0, flags [Local-Locator, Reachable],"
              "\n       \n          Priority/Weight 2/60, Multicast Priority/Weight 255/0, flags [Reachable],"
              "\n    xTR-ID: 0x0000:  1111 1111 1111 1111 1111 1111 1111 1111\n    SITE-ID: 77\n");
    EXPECT_EQ(from(print4(map_register(0, false), 0), "LISP"), "LISP-Map-Register, 0 record(s),\n    (invalid)\n");
    EXPECT_EQ(from(print4(map_register(1, true, 10), 0), "LISP"),
              "LISP-Map-Register, 1 record(s),\n EID 192.0.2.0/24, 2 locator(s) LOC 10.0.0.5\n    (invalid)\n");
    EXPECT_EQ(from(print4(udp4(4342, 4342, cat({{0x10, 0, 0, 1}, zeros(12)})), 1), "LISP"), "LISP-Map-Request,\n");
    EXPECT_EQ(from(print4(udp4(4342, 4342, {0x10, 0, 0}), 1), "4342: "), "4342: \n    [|LISP]\n");
}

TEST(Dvmrp, Messages)
{
    const bytes_t head = {0x13, 0, 0, 0, 0, 0x0e, 0xff, 3};
    auto msg = [&head](uint8_t code, const bytes_t &body) {
        bytes_t h = head;
        h[1] = code;
        return igmp(cat({h, body}));
    };
    const bytes_t probe = msg(1, cat({be32(99), {10, 0, 0, 2}, {10, 0, 0, 3}}));
    const bytes_t report = msg(2, cat({{0, 0, 0}, {10, 0x80 | 3}, {255, 0, 0}, {10, 1, 2}, {172, 16, 0x85}}));
    const bytes_t nbrs2 = msg(6, cat({{10, 0, 0, 1}, {1, 16, 0x41, 2}, {10, 0, 0, 2}, {10, 0, 0, 3}}));
    struct {
        bytes_t packet;
        int verbose;
        std::string expect;
    } cases[] = {
        {probe, 0, "igmp dvmrp Probe\n"},
        {probe, 1, "igmp dvmrp Probe genid 99\n"},
        {probe, 2, "igmp dvmrp Probe\n\tgenid 99\n\tneighbor 10.0.0.2\n\tneighbor 10.0.0.3\n"},
        {msg(1, {0, 0}), 1, "igmp dvmrp Probe [|}\n"},
        {report, 2, "igmp dvmrp Report\n\tMask 255.0.0.0\n\t  10.0.0.0 metric 3\n\tMask 255.255.0.0"
                    "\n\t  10.1.0.0 metric 2\n\t  172.16.0.0 metric 5\n"},
        {msg(2, {0, 0, 0, 10}), 2, "igmp dvmrp Report\n\tMask 255.0.0.0\n\t  [Truncated Report]\n"},
        {nbrs2, 0, "igmp dvmrp Neighbors2 (v 3.255): [10.0.0.1 -> 10.0.0.2 (1/16/tunnel/querier)] [10.0.0.1 -> "
                   "10.0.0.3 (1/16/tunnel/querier)]\n"},
        {msg(4, cat({{10, 0, 0, 1}, {1, 16, 1}, {10, 0, 0, 2}})), 0, "igmp dvmrp Neighbors(old) [10.0.0.1 -> 10.0.0.2, (1/16)]\n"},
        {msg(7, cat({{10, 0, 0, 5}, {224, 1, 1, 1}, be32(3661)})), 0, "igmp dvmrp Prune src 10.0.0.5 grp 224.1.1.1 timer 1h1m1s\n"},
        {msg(8, cat({{10, 0, 0, 5}, {224, 1, 1, 1}})), 0, "igmp dvmrp Graft src 10.0.0.5 grp 224.1.1.1\n"},
        {msg(9, cat({{10, 0, 0, 5}, {224, 1, 1, 1}})), 0, "igmp dvmrp Graft-ACK src 10.0.0.5 grp 224.1.1.1\n"},
        {msg(2, {0, 0}), 2, "igmp dvmrp Report [|]\n"},
        // Addresses one byte short of their fields, the last of the packet.
        {msg(7, cat({{10, 0, 0, 5}, {224, 1, 1, 1}, {0, 0, 0}})), 0, "igmp dvmrp Prune[|dvmrp]\n"},
        {msg(8, cat({{10, 0, 0, 5}, {224, 1, 1}})), 0, "igmp dvmrp Graft[|dvmrp]\n"},
        {msg(9, cat({{10, 0, 0, 5}, {224, 1, 1}})), 0, "igmp dvmrp Graft-ACK[|dvmrp]\n"},
        {msg(3, {}), 0, "igmp dvmrp Ask-neighbors(old)\n"},
        {msg(10, {}), 0, "igmp dvmrp [type 10]\n"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(from(print4(k.packet, k.verbose), "igmp dvmrp"), k.expect) << k.verbose;
}

TEST(Manet, TruncationSweeps)
{
    const bytes_t packets[] = {
        udp4(654, 654, cat({RREQ, {1, 4}, be32(1000)})), udp4(654, 654, RREP), map_register(1, true),
        igmp(cat({{0x13, 2, 0, 0, 0, 0x0e, 0xff, 3}, {0, 0, 0}, {10, 0x80 | 3}})),
    };
    for (const bytes_t &p : packets)
        for (int verbose = 0; verbose <= 2; verbose++) {
            auto lines = truncation_sweep(RAW_IP, p, opts().v(verbose));
            EXPECT_EQ(lines.back().find("[|"), std::string::npos) << lines.back();
        }
}

namespace {

// An OLSR message over IPv4: type, vtime, size (header included),
// originator 10.0.0.1, TTL 255, hops 0, sequence 1.
bytes_t olsr_msg(uint8_t type, uint8_t vtime, const bytes_t &body, int size = -1)
{
    return cat({{type, vtime}, be16((uint16_t)(size < 0 ? 12 + body.size() : size)), {10, 0, 0, 1, 255, 0},
                be16(1), body});
}

bytes_t olsr4(const bytes_t &msgs, int plen = -1)
{
    return udp4(698, 698, cat({be16((uint16_t)(plen < 0 ? 4 + msgs.size() : plen)), be16(0x42), msgs}));
}

const char OLSR_HEAD[] = "OLSRv4, seq 0x0042, length ";

} // namespace

TEST(Olsr, Messages)
{
    const bytes_t hello = olsr_msg(1, 0x5a, cat({{0, 0, 0x10, 3}, {0x06, 0}, be16(12), {10, 0, 0, 2}, {10, 0, 0, 3}}));
    const bytes_t hna = olsr_msg(4, 0x5a, cat({{10, 1, 0, 0, 255, 255, 0, 0}, {0, 0, 0, 0, 0, 0x03, 0x55, 0x55}}));
    const bytes_t tc_lq = olsr_msg(202, 0x5a, cat({be16(7), {0, 0}, {10, 0, 0, 2, 255, 0x80, 0, 0}}));
    const bytes_t names = olsr_msg(130, 0x5a, cat({be16(1), be16(1), be16(1), be16(3), {10, 0, 0, 1}, {'r', 't', 'r', 0}}));
    std::string v = from(print4(olsr4(cat({hello, hna, tc_lq, names})), 1), "OLSR");
    EXPECT_EQ(v, std::string(OLSR_HEAD) + "112"
                     "\n\tHello Message (0x01), originator 10.0.0.1, ttl 255, hop 0\n\t  vtime 84.000s, msg-seq 0x0001, "
                     "length 28\n\t  hello-time 0.066s, MPR willingness 3"
                     "\n\t    link-type Symmetric, neighbor-type Symmetric, len 12"
                     "\n\t      neighbor\n\t\t10.0.0.2 10.0.0.3 "
                     "\n\tHNA Message (0x04), originator 10.0.0.1, ttl 255, hop 0\n\t  vtime 84.000s, msg-seq 0x0001, "
                     "length 28\n\t  Advertised networks (total 2)\n\t    10.1.0.0/16, Smart-Gateway: LINKSPEED IPV4 "
                     "1100000/1100000"
                     "\n\tTC-LQ Message (0xca), originator 10.0.0.1, ttl 255, hop 0\n\t  vtime 84.000s, msg-seq 0x0001, "
                     "length 24\n\t    advertised neighbor seq 0x0007"
                     "\n\t      neighbor 10.0.0.2, link-quality 100.00%, neighbor-link-quality 50.20%"
                     "\n\tNameservice Message (0x82), originator 10.0.0.1, ttl 255, hop 0\n\t  vtime 84.000s, msg-seq "
                     "0x0001, length 28\n\t  Version 1, Entries 1\n\t    #0: type 0x0001, length 3, address 10.0.0.1, "
                     "name \"rtr\"\n");
    EXPECT_EQ(from(print4(olsr4(hello), 0), "OLSR"), std::string(OLSR_HEAD) + "32\n");
    // A length field past the payload: the payload's length is used.
    EXPECT_EQ(from(print4(olsr4(hello, 500), 0), "OLSR"), std::string(OLSR_HEAD) + "32\n");
    // A message of size 8, and one whose size passes what is left of the
    // packet from its own start (not merely the packet's length).
    EXPECT_NE(print4(olsr4(olsr_msg(3, 0x5a, {10, 0, 0, 7}, 8)), 1).find("length 8 (invalid)\n"), std::string::npos);
    std::string cut = print4(olsr4(cat({olsr_msg(3, 0x5a, {10, 0, 0, 7}), olsr_msg(3, 0x5a, {10, 0, 0, 8}, 20)})), 1);
    EXPECT_NE(cut.find("interface address 10.0.0.7\n\tMID Message (0x03), originator 10.0.0.1, ttl 255, hop 0"
                       "\n\t  vtime 84.000s, msg-seq 0x0001, length 20 (invalid)\n"),
              std::string::npos)
        << cut;
    EXPECT_NE(print4(olsr4(olsr_msg(130, 0x5a, cat({be16(1), be16(0)}))), 1).find("Version 1, Entries 0 (invalid)\n"),
              std::string::npos);
    // Name service entries: a count one entry past the message, a name
    // one byte past it, and a name that fills the message.
    EXPECT_NE(print4(olsr4(olsr_msg(130, 0x5a, cat({be16(1), be16(2), be16(1), be16(3), {10, 0, 0, 1}, {'r', 't', 'r', 0}}))),
                     1)
                  .find("Version 1, Entries 2 (invalid)\n"),
              std::string::npos);
    EXPECT_NE(print4(olsr4(olsr_msg(130, 0x5a, cat({be16(1), be16(2), be16(1), be16(3), {10, 0, 0, 1}, {'r', 't', 'r', 0},
                                                    {0, 0, 0}}))),
                     1)
                  .find("Version 1, Entries 2 (invalid)\n"),
              std::string::npos);
    // The least room a count allows: each entry's head and address.
    std::string least = print4(olsr4(olsr_msg(130, 0x5a, cat({be16(1), be16(1), be16(1), be16(0), {10, 0, 0, 1}}))), 1);
    EXPECT_NE(least.find("Version 1, Entries 1\n\t    #0: type 0x0001, length 0 (invalid)\n"), std::string::npos) << least;
    std::string long_name =
        print4(olsr4(olsr_msg(130, 0x5a, cat({be16(1), be16(1), be16(1), be16(5), {10, 0, 0, 1}, {'r', 't', 'r', 's'}}))), 1);
    EXPECT_NE(long_name.find("#0: type 0x0001, length 5 (invalid)\n"), std::string::npos) << long_name;
    std::string full =
        print4(olsr4(olsr_msg(130, 0x5a, cat({be16(1), be16(1), be16(1), be16(4), {10, 0, 0, 1}, {'r', 't', 'r', 's'}}))), 1);
    EXPECT_NE(full.find("#0: type 0x0001, length 4, address 10.0.0.1, name \"rtrs\"\n"), std::string::npos) << full;
    // Nine IPv4 HNA entries: lines of four, four and one.
    bytes_t nine;
    for (uint8_t i = 1; i <= 9; i++)
        nine = cat({nine, {10, i, 0, 0, 255, 255, 0, 0}});
    std::string h = print4(olsr4(olsr_msg(4, 0x5a, nine)), 1);
    EXPECT_NE(h.find("\n\t    10.1.0.0/16, 10.2.0.0/16, 10.3.0.0/16, 10.4.0.0/16\n\t    10.5.0.0/16, 10.6.0.0/16, "
                     "10.7.0.0/16, 10.8.0.0/16\n\t    10.9.0.0/16\n"),
              std::string::npos)
        << h;
    auto lines = truncation_sweep(RAW_IP, olsr4(cat({hello, hna, tc_lq, names})), opts().v());
    EXPECT_EQ(lines.back().find("[|"), std::string::npos);
}
