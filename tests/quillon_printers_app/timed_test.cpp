// TSP messages.
#include <gtest/gtest.h>

#include "quillon_printers_app/textproto_builders.h"

TEST(Tsp, Messages)
{
    auto tsp = [](uint8_t type, const bytes_t &body, const char *name = "host") {
        bytes_t field(256, 0);
        for (size_t i = 0; name[i] != '\0'; i++)
            field[i] = (uint8_t)name[i];
        return cat({{type, 1, 0x34, 0x12}, body, field});
    };
    auto timed = [](const bytes_t &m, size_t cut = 0) { return udp_text(525, m, opts().K(), cut); };
    EXPECT_EQ(timed(tsp(5, cat({be32(0xffffffff), be32(250000)}))),
              "TSP_SETTIME vers 1 seq 4660 time -0.750000 name host");
    EXPECT_EQ(timed(tsp(1, cat({be32(3), be32(5)}))), "TSP_ADJTIME vers 1 seq 4660 time 3.000005 name host");
    EXPECT_EQ(timed(tsp(22, cat({be32((uint32_t)-2), be32(250000)}))),
              "TSP_SETDATE vers 1 seq 4660 time -1.750000 name host");
    EXPECT_EQ(timed(tsp(23, cat({be32(7), be32(0x80000000)}))), "TSP_SETDATEREQ vers 1 seq 4660");
    EXPECT_EQ(timed(tsp(24, {200, 0, 0, 0, 0, 0, 0, 0})), "TSP_LOOP vers 1 seq 4660 hopcnt 200 name host");
    EXPECT_EQ(timed(tsp(3, zeros(8))), "TSP_MASTERREQ vers 1 seq 4660 name host");
    EXPECT_EQ(timed(tsp(25, zeros(8))), "(tsp_type 0x19) vers 1 seq 4660 name host");
    // A name filling its field: the marker after it.
    std::string full(256, 'a');
    EXPECT_EQ(timed(tsp(2, zeros(8), full.c_str())), "TSP_ACK vers 1 seq 4660 name " + full + "  [|timed]");
    // Short messages: every field within the datagram (trailing captured
    // bytes beyond it are not read).
    EXPECT_EQ(timed(tsp(5, cat({be32(1), be32(2)})), 1), "TSP_SETTIME vers 1 seq 4660 time 1.000002  [|timed]");
    EXPECT_EQ(timed({5, 1}), "TSP_SETTIME vers 1  [|timed]");
    EXPECT_EQ(timed({}), "  [|timed]");
    bytes_t f = udp4(40000, 525, {24, 1, 0, 0});
    f.insert(f.end(), {9, 9, 9, 9});
    EXPECT_EQ(after_udp_ports(print_packet(RAW_IP, f, opts().K())), "TSP_LOOP vers 1 seq 0  [|timed]");
}
