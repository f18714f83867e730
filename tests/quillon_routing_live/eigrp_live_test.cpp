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
        GTEST_SKIP() << why;
    const std::string near_end = "eg" + std::to_string(getpid()) + "a";
    const std::string far_end = "eg" + std::to_string(getpid()) + "b";
    pid_t holder = start_namespace_holder();
    ASSERT_GT(holder, 0);
    ASSERT_TRUE(make_link(near_end, far_end, holder, "10.88.0.1/24"));

    temp_dir dir;
    ASSERT_EQ(chmod(dir.path.c_str(), 0755), 0);
    running q;
    bool listening = start_capture(q, near_end, {"ip", "proto", "88"}, dir.path);
    router near{dir.path + "/near"}, far{dir.path + "/far", holder};
    bool started = listening &&
                   near.start_daemons("eigrpd", "router eigrp 100\n network 10.77.0.0/24\n") &&
                   far.start_daemons("eigrpd", "router eigrp 100\n network 10.77.0.0/24\n network "
                                               "10.88.0.0/24\n");
    // The peer's update with its route follows the adjacency within seconds.
    if (started)
        wait_output(q, 10000, [](const std::string &out) {
            return out.find("10.88.0.0/24") != std::string::npos &&
                   out.find("opcode: Hello (5)") != std::string::npos;
        });
    kill(q.pid, SIGINT);
    run_result r = wait_quillon(q);
    near.stop_daemons();
    far.stop_daemons();
    stop(holder);
    ASSERT_TRUE(listening) << r.err;
    ASSERT_TRUE(started);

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
