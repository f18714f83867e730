// Real VRRP from FRR: vrrpd on both ends of a veth pair (frr.h), each with
// the macvlan interface that carries the virtual router's address; quillon
// must decode the version 3 advertisements of the master with a right
// checksum. Skips without root or without FRR; as root with FRR, a failed
// set-up fails.
#include <gtest/gtest.h>

#include "frr.h"

using namespace frr_test;

namespace {

// The macvlan of virtual router 5 on `parent`, in the namespace of
// `holder` (0: this one).
bool add_vrrp_macvlan(const std::string &parent, pid_t holder)
{
    const std::string in = holder > 0 ? "nsenter -t " + std::to_string(holder) + " -n " : std::string();
    const std::string mv = "vr" + parent.substr(2);
    return sh(in + "ip link add " + mv + " link " + parent + " type macvlan mode bridge") == 0 &&
           sh(in + "ip link set " + mv + " address 00:00:5e:00:01:05") == 0 &&
           sh(in + "ip addr add 10.77.0.100/24 dev " + mv) == 0 && sh(in + "ip link set " + mv + " up") == 0;
}

} // namespace

TEST(VrrpLive, AdvertisementsFromFrr)
{
    std::string why = skip_reason("vrrpd");
    if (!why.empty())
        LIVE_SETUP_FAILED(why);
    const std::string near = "vv" + std::to_string(getpid()) + "a", far = "vv" + std::to_string(getpid()) + "b";
    const std::string config = " vrrp 5 version 3\n vrrp 5 ip 10.77.0.100\n";
    router_pair pair;
    bool started = pair.begin("vv", "", {"ip", "proto", "112"}, "vrrpd", "interface " + near + "\n" + config,
                              "interface " + far + "\n vrrp 5 priority 200\n" + config) &&
                   add_vrrp_macvlan(near, 0) && add_vrrp_macvlan(far, pair.holder);
    if (started)
        wait_output(pair.capture, 15000, [](const std::string &out) {
            return out.find("VRRPv3, Advertisement, vrid 5, prio 200") != std::string::npos;
        });
    run_result r = pair.end();
    ASSERT_TRUE(started) << r.err;

    const std::string &out = r.out;
    EXPECT_NE(out.find("proto VRRP (112)"), std::string::npos) << out;
    EXPECT_NE(out.find("vrrp 10.77.0.2 > 224.0.0.18: VRRPv3, Advertisement, vrid 5, prio 200, intvl "), std::string::npos)
        << out;
    EXPECT_NE(out.find(", addrs: 10.77.0.100"), std::string::npos) << out;
    EXPECT_EQ(out.find("bad vrrp cksum"), std::string::npos) << out;
    EXPECT_EQ(out.find("[|vrrp]"), std::string::npos) << out;
}
