// OLSR messages built from their layout under IPv4 and IPv6 headers,
// printed through the UDP dispatch.
#include <gtest/gtest.h>

#include "printer_support/builders.h"

namespace {

std::string from(const std::string &out, const char *what)
{
    size_t at = out.find(what);
    return at == std::string::npos ? "(not found) " + out : out.substr(at);
}

std::string print4(const bytes_t &p, int verbose) { return print_packet(RAW_IP, p, opts().v(verbose)); }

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
