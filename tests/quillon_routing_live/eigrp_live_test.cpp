// Real EIGRP from FRR: two routers on a veth pair (frr.h); quillon must
// decode the hellos, the initial updates and the update that carries the
// peer's connected network. Skips without root or without FRR; as root
// with FRR, a failed set-up fails.
#include <gtest/gtest.h>

#include "frr.h"

using namespace frr_test;

TEST(EigrpLive, HellosAndUpdatesFromFrr)
{
    std::string why = skip_reason("eigrpd");
    if (!why.empty())
        LIVE_SETUP_FAILED(why);
    router_pair pair;
    bool started = pair.begin("eg", "10.88.0.1/24", {"ip", "proto", "88"}, "eigrpd",
                              "router eigrp 100\n network 10.77.0.0/24\n",
                              "router eigrp 100\n network 10.77.0.0/24\n network 10.88.0.0/24\n");
    // The peer's update with its route follows the adjacency within seconds.
    if (started)
        wait_output(pair.capture, 10000, [](const std::string &out) {
            return out.find("10.88.0.0/24") != std::string::npos &&
                   out.find("opcode: Hello (5)") != std::string::npos;
        });
    run_result r = pair.end();
    ASSERT_TRUE(started) << r.err;

    const std::string &out = r.out;
    EXPECT_NE(out.find("proto EIGRP (88)"), std::string::npos) << out;
    EXPECT_NE(out.find("\tEIGRP v2, opcode: Hello (5), chksum: 0x"), std::string::npos) << out;
    EXPECT_NE(out.find("\t  General Parameters TLV (0x0001), length: 12\n"
                       "\t    holdtime: 15s, k1 1, k2 0, k3 1, k4 0, k5 0\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\t  Software Version TLV (0x0004), length: 8\n\t    IOS version: "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("opcode: Update (1), chksum: 0x"), std::string::npos) << out;
    EXPECT_NE(out.find("Flags: [Init]"), std::string::npos) << out;
    size_t at = out.find("IP Internal routes TLV (0x0102)");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_NE(out.find("\n\t    IPv4 prefix:       10.88.0.0/24, nexthop: self\n\t      delay ", at),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("exceeded snapshot"), std::string::npos) << out;
    EXPECT_EQ(out.find("too short"), std::string::npos) << out;
}
