// Real RIP from FRR: two ripd routers on a veth pair (frr.h); the far one
// has 10.89.0.0/24 on its loopback and announces its connected networks.
// quillon must decode the requests and the responses with that route.
// Skips without root or without FRR; as root with FRR, a failed set-up
// fails.
#include <gtest/gtest.h>

#include "frr.h"

using namespace frr_test;

TEST(RipLive, RequestsAndResponsesFromFrr)
{
    std::string why = skip_reason("ripd");
    if (!why.empty())
        LIVE_SETUP_FAILED(why);
    router_pair pair;
    bool started = pair.begin("rp", "10.89.0.1/24", {"udp", "port", "520"}, "ripd",
                              "router rip\n network 10.77.0.0/24\n",
                              "router rip\n network 10.77.0.0/24\n redistribute connected\n");
    if (started)
        wait_output(pair.capture, 15000, [](const std::string &out) {
            return out.find("10.89.0.0/24") != std::string::npos;
        });
    run_result r = pair.end();
    ASSERT_TRUE(started) << r.err;

    const std::string &out = r.out;
    EXPECT_NE(out.find("\n\tRIPv2, Request, length: 24, routes: 1 or less"), std::string::npos) << out;
    EXPECT_NE(out.find("\n\tRIPv2, Response, length: "), std::string::npos) << out;
    EXPECT_NE(out.find("\n\t  AFI IPv4,       10.89.0.0/24, tag 0x0000, metric: 1, next-hop: self"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("[|rip]"), std::string::npos) << out;
}
