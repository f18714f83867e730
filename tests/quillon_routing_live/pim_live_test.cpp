// Real PIM from FRR: two pimd routers on a veth pair (frr.h) with PIM on
// their ends; quillon must decode their hellos with every option and find
// their checksums right. Skips without root or without FRR; as root with
// FRR, a failed set-up fails.
#include <gtest/gtest.h>

#include "frr.h"

using namespace frr_test;

TEST(PimLive, HellosFromFrr)
{
    std::string why = skip_reason("pimd");
    if (!why.empty())
        LIVE_SETUP_FAILED(why);
    // The names router_pair gives the two ends.
    const std::string near = "pm" + std::to_string(getpid()) + "a", far = "pm" + std::to_string(getpid()) + "b";
    router_pair pair;
    bool started = pair.begin("pm", "", {"ip", "proto", "103"}, "pimd", "interface " + near + "\n ip pim\n",
                              "interface " + far + "\n ip pim\n");
    if (started)
        wait_output(pair.capture, 15000, [](const std::string &out) {
            return out.find("Generation ID Option (20)") != std::string::npos;
        });
    run_result r = pair.end();
    ASSERT_TRUE(started) << r.err;

    const std::string &out = r.out;
    EXPECT_NE(out.find("proto PIM (103)"), std::string::npos) << out;
    EXPECT_NE(out.find("PIMv2, length "), std::string::npos) << out;
    EXPECT_NE(out.find("\tHello, cksum 0x"), std::string::npos) << out;
    EXPECT_NE(out.find(" (correct)"), std::string::npos) << out;
    EXPECT_EQ(out.find("(incorrect)"), std::string::npos) << out;
    EXPECT_NE(out.find("\n\t  Hold Time Option (1), length 2, Value: "), std::string::npos) << out;
    EXPECT_NE(out.find("\n\t  Generation ID Option (20), length 4, Value: 0x"), std::string::npos) << out;
    EXPECT_EQ(out.find("[|pim]"), std::string::npos) << out;
}
