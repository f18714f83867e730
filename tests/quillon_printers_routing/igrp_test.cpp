// IGRP over IPv4, built by hand from its layout: every route kind and the
// counts against the bytes present.
#include <gtest/gtest.h>

#include "printer_support/builders.h"

namespace {

const char *const V4 = "IP 10.0.0.1 > 10.0.0.2: ";

// IGRP header: version 1, opcode, edition, AS, the three counts.
bytes_t igrp(uint8_t opcode, uint16_t n_int, uint16_t n_sys, uint16_t n_ext,
             const bytes_t &entries)
{
    return cat({{(uint8_t)(0x10 | opcode), 3}, be16(109), be16(n_int), be16(n_sys), be16(n_ext),
                be16(0), entries});
}

// Route entry: number, delay, bandwidth (24 bits), MTU, reliability,
// load, hop count.
bytes_t route(std::initializer_list<uint8_t> number, uint32_t delay, uint32_t bandwidth,
              uint8_t hops = 1)
{
    bytes_t n(number);
    return cat({n, {(uint8_t)(delay >> 16), (uint8_t)(delay >> 8), (uint8_t)delay},
                {(uint8_t)(bandwidth >> 16), (uint8_t)(bandwidth >> 8), (uint8_t)bandwidth},
                be16(1500), {255, 1, hops}});
}

std::string print(uint8_t proto, const bytes_t &body, int verbose = 0)
{
    return print_packet(RAW_IP, ipv4(proto, body), opts().v(verbose));
}

} // namespace

TEST(Igrp, RoutesOfEachKind)
{
    bytes_t entries = cat({route({1, 2, 3}, 100, 1000), route({10, 1, 2}, 0xfffff0, 0),
                           route({192, 168, 1}, 0xfffff0, 0x20, 3)});
    EXPECT_EQ(print(9, igrp(1, 1, 1, 1, entries)),
              std::string(V4) +
                  "igrp: update V1 edit=3 AS=109 (1/1/1)"
                  " *.1.2.3 d=1000 b=10000 r=255 l=1 M=1100 mtu=1500 in 1 hops"
                  " 10.1.2.0 d=167772000 b=0 r=255 l=1 M=16777200 mtu=1500 in 1 hops"
                  " X192.168.1.0 d=167772000 b=312500 r=255 l=1 M=16777215 mtu=1500 in 3 hops\n");
    EXPECT_EQ(print(9, igrp(2, 0, 0, 0, {})),
              std::string(V4) + "igrp: request V1 edit=3 AS=109 (0/0/0)\n");
    EXPECT_EQ(print(9, igrp(7, 0, 0, 0, {})), std::string(V4) + "igrp: op-#7 V1 edit=3 AS=109 (0/0/0)\n");
}

TEST(Igrp, CountsAgainstBytes)
{
    // One interior route announced, its entry cut short by the length.
    bytes_t cut = igrp(1, 1, 0, 0, zeros(10));
    EXPECT_EQ(print(9, cut), std::string(V4) + "igrp: update V1 edit=3 AS=109 (1/0/0) [|igrp]\n");
    // More entries than counted.
    bytes_t extra = igrp(1, 1, 0, 0, cat({route({1, 2, 3}, 1, 1), route({4, 5, 6}, 1, 1)}));
    EXPECT_EQ(print(9, extra),
              std::string(V4) + "igrp: update V1 edit=3 AS=109 (1/0/0) *.1.2.3 d=10 b=10000000 "
                                "r=255 l=1 M=2 mtu=1500 in 1 hops [extra bytes 14]\n");
    // The header itself cut by the capture.
    bytes_t pkt = ipv4(9, igrp(1, 0, 0, 0, {}));
    EXPECT_EQ(print_packet(RAW_IP, pkt, opts(), 20 + 11), std::string(V4) + "igrp: [|igrp]\n");
}

TEST(Igrp, TruncationSweep)
{
    bytes_t pkt = ipv4(9, igrp(1, 2, 0, 1, cat({route({1, 2, 3}, 100, 1000), route({1, 2, 4}, 5, 6),
                                                 route({9, 9, 9}, 7, 8)})));
    auto lines = truncation_sweep(RAW_IP, pkt, opts());
    for (size_t n = 20; n < pkt.size(); n++)
        EXPECT_NE(lines[n].find(" [|igrp]\n"), std::string::npos) << n << "\n" << lines[n];
}
