// Real BFD from FRR: two routers on a veth pair (frr.h), bfdd with a
// single-hop session each way at 100 ms intervals; quillon must decode the
// control packets up to the Up state without a marker. Skips without root
// or without FRR; as root with FRR, a failed set-up fails.
#include <gtest/gtest.h>

#include "frr.h"

using namespace frr_test;

TEST(BfdLive, SessionComesUp)
{
    std::string why = skip_reason("bfdd");
    if (!why.empty())
        LIVE_SETUP_FAILED(why);
    router_pair pair;
    const std::string peer_config = " receive-interval 100\n transmit-interval 100\n";
    bool started = pair.begin("bf", "", {"udp", "port", "3784"}, "bfdd",
                              "bfd\n peer 10.77.0.2\n" + peer_config, "bfd\n peer 10.77.0.1\n" + peer_config);
    if (started)
        wait_output(pair.capture, 10000,
                    [](const std::string &out) { return out.find("Control, State Up") != std::string::npos; });
    run_result r = pair.end();
    ASSERT_TRUE(started) << r.err;

    const std::string &out = r.out;
    EXPECT_NE(out.find(".3784: BFDv1, length: 24\n\tControl, State "), std::string::npos) << out;
    EXPECT_NE(out.find("Control, State Up, Flags: [none], Diagnostic: No Diagnostic (0x00)"), std::string::npos)
        << out;
    EXPECT_NE(out.find("\n\tDetection Timer Multiplier: 3 ("), std::string::npos) << out;
    EXPECT_NE(out.find("\n\t  Required min Rx Interval:    100 ms"), std::string::npos) << out;
    EXPECT_EQ(out.find("[|BFD]"), std::string::npos) << out;
}
