// The hand-offs of the core printers are decided by the registry rows
// alone: every IP protocol row serves the IP versions the network printers
// hand on to, and every TCP and UDP port row stands at its place in the port
// dispatch and is reached there.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "engine/dispatch.h"

namespace {

// One step of a port dispatch, in its order: the ports it holds, whether it
// takes the destination port only, and for TCP the ": " and the skipped
// length prefix.
struct step {
    std::vector<uint16_t> ports;
    bool dst_only;
    bool colon;
    int prefix;
};

std::vector<uint16_t> range(uint16_t lo, uint16_t hi)
{
    std::vector<uint16_t> v;
    for (uint32_t p = lo; p <= hi; p++)
        v.push_back((uint16_t)p);
    return v;
}

const std::vector<step> udp_steps = {
    {{53}},          {{5353}},        {{525}},        {{69}},         {{68, 67}},
    {{520}},         {{654}},         {{500}},        {{4500}},       {{7500}},
    {{8500}},        {{161, 162}},    {{123}},        {{88, 750}},    {{1701}},
    {{137}},         {{138}},         {{3456}, true}, {{2103, 2104}}, {range(7000, 7009)},
    {{521}},         {{546, 547}},    {{5359}},       {{6696, 6697}}, {{8231}},
    {{4567}, true},  {{496}},         {{1645, 1812, 1646, 1813, 1700, 3799}},
    {{1985}, true},  {{921}},         {{646}},        {{698}},        {{3503}},
    {{3784, 3785}, true},             {{701}},        {{1589}},       {{6343}},
    {{12223}},       {{12222}},       {{5060}},       {{514}},        {{8472}},
    {{4789}},        {{6081}},        {{4342}},       {{4790}},
};

const std::vector<step> tcp_steps = {
    {{23}},           {{25}, false, true}, {{43}, false, true},  {{179}},
    {{1723}},         {{6379}},            {{139}},              {{445}},
    {{10288}},        {{6633, 6653}},      {{21}, false, true},  {{80, 8080}, false, true},
    {{554, 8554}, false, true},            {{53}, false, false, 2}, {{639}},
    {{323}},          {{646}},             {{2049}},
};

// The steps the table's rows make: rows of one order form one step.
std::vector<step> steps_of(const dispatch_table<port_fn, port_columns> &t)
{
    std::vector<step> steps;
    int order = 0;
    for (const port_row &row : t.rows) {
        EXPECT_GE(row.columns.order, 1) << row.name << " has no place in the dispatch";
        EXPECT_GE(row.columns.order, order) << row.name << ": rows out of dispatch order";
        if (steps.empty() || row.columns.order != order)
            steps.push_back({{}, row.columns.side == DST_PORT, row.columns.colon,
                             row.columns.length_prefix});
        order = row.columns.order;
        for (uint64_t p = row.key; p <= row.columns.last_key(row.key); p++)
            steps.back().ports.push_back((uint16_t)p);
    }
    return steps;
}

void expect_steps(const std::vector<step> &got, const std::vector<step> &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(std::set<uint16_t>(got[i].ports.begin(), got[i].ports.end()),
                  std::set<uint16_t>(want[i].ports.begin(), want[i].ports.end()))
            << "step " << i + 1;
        EXPECT_EQ(got[i].dst_only, want[i].dst_only) << "step " << i + 1;
        EXPECT_EQ(got[i].colon, want[i].colon) << "step " << i + 1;
        EXPECT_EQ(got[i].prefix, want[i].prefix) << "step " << i + 1;
    }
}

// A port no row holds, for the other side of a test datagram.
const uint16_t NO_ROW = 40000;

const port_row *udp_row(uint16_t sport, uint16_t dport, uint32_t)
{
    return find_udp_port_row(sport, dport);
}
const port_row *tcp_row(uint16_t sport, uint16_t dport, uint32_t length)
{
    return find_tcp_port_row(sport, dport, length);
}

// Every port of every row reaches that row from the side it takes, and
// between the ports of two rows the earlier row wins (the later one when the
// earlier takes the destination only and holds the source).
void expect_reached(const dispatch_table<port_fn, port_columns> &t,
                    const port_row *(*find)(uint16_t, uint16_t, uint32_t))
{
    ASSERT_EQ(find(NO_ROW, NO_ROW, 100), nullptr);
    for (const port_row &row : t.rows) {
        const port_columns &c = row.columns;
        uint32_t length = c.length_prefix + 1u;
        for (uint64_t p = row.key; p <= c.last_key(row.key); p++) {
            uint16_t port = (uint16_t)p;
            EXPECT_EQ(find(NO_ROW, port, length), &row) << row.name << " to " << port;
            EXPECT_EQ(find(port, NO_ROW, length), c.side == DST_PORT ? nullptr : &row)
                << row.name << " from " << port;
            if (c.length_prefix != 0) {
                EXPECT_EQ(find(NO_ROW, port, c.length_prefix), nullptr)
                    << row.name << ": a payload no longer than the prefix";
            }
        }
    }
    for (const port_row &a : t.rows)
        for (const port_row &b : t.rows) {
            if (a.columns.order >= b.columns.order)
                continue;
            EXPECT_EQ(find((uint16_t)b.key, (uint16_t)a.key, 100), &a) << a.name << " " << b.name;
            EXPECT_EQ(find((uint16_t)a.key, (uint16_t)b.key, 100),
                      a.columns.side == DST_PORT ? &b : &a)
                << a.name << " " << b.name;
        }
}

TEST(Handoff, UdpPortRowsMakeTheDispatchInItsOrder)
{
    EXPECT_TRUE(printers()->duplicates.empty());
    expect_steps(steps_of(printers()->udp_ports), udp_steps);
}

TEST(Handoff, TcpPortRowsMakeTheDispatchInItsOrder)
{
    expect_steps(steps_of(printers()->tcp_ports), tcp_steps);
}

TEST(Handoff, EveryPortRowIsReachedAndEarlierRowsWin)
{
    expect_reached(printers()->udp_ports, udp_row);
    expect_reached(printers()->tcp_ports, tcp_row);
    // Rows of one step print with one printer, whichever port matched.
    for (const auto *t : {&printers()->udp_ports, &printers()->tcp_ports}) {
        std::map<int, port_fn> fn_of_order;
        for (const port_row &row : t->rows) {
            auto it = fn_of_order.emplace(row.columns.order, row.fn).first;
            EXPECT_EQ(it->second, row.fn) << row.name;
        }
    }
}

TEST(Handoff, IpProtocolRowsServeTheVersionsTheNetworkLayersHandOnTo)
{
    const std::set<int> v4 = {1,  2,  4,  6,  8,  9,   17,  33,  36,  41,
                              46, 47, 55, 88, 89, 103, 108, 112, 113, 132};
    const std::set<int> v6 = {4, 6, 17, 33, 41, 46, 47, 58, 62, 88, 89, 103, 108, 113, 132, 135};
    const std::set<int> own = {6, 17, 33, 132};
    std::set<int> got_v4, got_v6, got_own;
    for (const ip_protocol_row &row : printers()->ip_protocols.rows) {
        EXPECT_NE(row.columns.versions, 0) << row.name << " is handed nothing";
        if (row.columns.versions & ON_IPV4)
            got_v4.insert((int)row.key);
        if (row.columns.versions & ON_IPV6)
            got_v6.insert((int)row.key);
        if (row.columns.own_addresses)
            got_own.insert((int)row.key);
    }
    EXPECT_EQ(got_v4, v4);
    EXPECT_EQ(got_v6, v6);
    EXPECT_EQ(got_own, own);
}

} // namespace
