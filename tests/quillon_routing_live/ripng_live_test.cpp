// Real RIPng from FRR: ripngd on both ends of a veth pair (frr.h), the ends
// given link-local addresses; the far router has 2001:db8:89::/64 on its
// loopback and announces its connected networks. quillon must decode the
// requests and the responses with that route. Skips without root or
// without FRR; as root with FRR, a failed set-up fails.
#include <gtest/gtest.h>

#include "frr.h"

using namespace frr_test;

namespace {

// A link-local address for the interface, in the namespace of `holder`
// (0: this one).
bool add_link_local(const std::string &ifname, pid_t holder, const char *address)
{
    const std::string in = holder > 0 ? "nsenter -t " + std::to_string(holder) + " -n " : std::string();
    return sh(in + "ip -6 addr add " + address + "/64 dev " + ifname + " nodad") == 0;
}

} // namespace

TEST(RipngLive, RequestsAndResponsesFromFrr)
{
    std::string why = skip_reason("ripngd");
    if (!why.empty())
        LIVE_SETUP_FAILED(why);
    const std::string near = "rn" + std::to_string(getpid()) + "a", far = "rn" + std::to_string(getpid()) + "b";
    router_pair pair;
    bool started = pair.begin("rn", "2001:db8:89::1/64", {"udp", "port", "521"}, "ripngd",
                              "router ripng\n network " + near + "\n",
                              "router ripng\n network " + far + "\n redistribute connected\n") &&
                   add_link_local(near, 0, "fe80::1") && add_link_local(far, pair.holder, "fe80::2");
    if (started)
        wait_output(pair.capture, 20000, [](const std::string &out) {
            return out.find("2001:db8:89::/64") != std::string::npos;
        });
    run_result r = pair.end();
    ASSERT_TRUE(started) << r.err;

    const std::string &out = r.out;
    EXPECT_NE(out.find(" ripng-resp "), std::string::npos) << out;
    EXPECT_NE(out.find("2001:db8:89::/64 (1)"), std::string::npos) << out;
    EXPECT_EQ(out.find("[|ripng]"), std::string::npos) << out;
}
