// DVMRP messages built from their layout under IPv4, printed through the
// IGMP dispatch.
#include <gtest/gtest.h>

#include "printer_support/builders.h"

namespace {

bytes_t igmp(const bytes_t &msg)
{
    bytes_t m = msg;
    put16(m, 2, 0);
    put16(m, 2, ones_sum(m));
    return ipv4(2, m, {10, 0, 0, 1}, {224, 0, 0, 4});
}

std::string from(const std::string &out, const char *what)
{
    size_t at = out.find(what);
    return at == std::string::npos ? "(not found) " + out : out.substr(at);
}

std::string print4(const bytes_t &p, int verbose) { return print_packet(RAW_IP, p, opts().v(verbose)); }

} // namespace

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
