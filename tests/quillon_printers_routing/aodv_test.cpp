// AODV messages built from their layout under IPv4 and IPv6 headers (no
// packet library knows them), printed through the UDP dispatch, and the
// truncation sweeps of the AODV, LISP and DVMRP messages.
#include <gtest/gtest.h>

#include "printer_support/builders.h"
#include "quillon_printers_routing/lisp_support.h"

using namespace lispt;

namespace {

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
