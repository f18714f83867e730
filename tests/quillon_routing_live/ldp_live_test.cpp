// Real LDP from FRR: two ldpd peers on a veth pair (frr.h) find each other
// by UDP hellos, open a TCP session and exchange addresses and label
// mappings for their connected network (the kernel needs no MPLS support
// for that: ldpd only cannot install the labels). quillon must decode
// every message. Skips without root or without FRR; as root with FRR, a
// failed set-up fails.
#include <gtest/gtest.h>

#include "frr.h"

using namespace frr_test;

namespace {

std::string ldp_config(const char *address, const std::string &interface)
{
    return std::string("mpls ldp\n router-id ") + address +
           "\n address-family ipv4\n  discovery transport-address " + address + "\n  interface " +
           interface + "\n exit-address-family\n";
}

} // namespace

TEST(LdpLive, SessionFromFrr)
{
    std::string why = skip_reason("ldpd");
    if (!why.empty())
        LIVE_SETUP_FAILED(why);
    // The names router_pair gives the two ends.
    const std::string near_end = "ld" + std::to_string(getpid()) + "a";
    const std::string far_end = "ld" + std::to_string(getpid()) + "b";
    router_pair pair;
    bool started = pair.begin("ld", "", {"port", "646"}, "ldpd", ldp_config("10.77.0.1", near_end),
                              ldp_config("10.77.0.2", far_end));
    bool mapped = started && wait_output(pair.capture, 20000, [](const std::string &out) {
        return out.find("Label Mapping Message (0x0400)") != std::string::npos &&
               out.find("Keepalive Message (0x0201)") != std::string::npos;
    });
    run_result r = pair.end();
    ASSERT_TRUE(started) << r.err;
    const std::string &out = r.out;
    EXPECT_TRUE(mapped) << out;
    EXPECT_NE(out.find("\n\tLDP, Label-Space-ID: 10.77.0.2:0, pdu-length: "), std::string::npos) << out;
    EXPECT_NE(out.find("\t  Hello Message (0x0100), length: "), std::string::npos) << out;
    EXPECT_NE(out.find("\t    Common Hello Parameters TLV (0x0400), length: 4, Flags: [ignore and don't "
                       "forward if unknown]\n\t      Hold Time: 15s, Flags: [Link Hello]\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\t      IPv4 Transport Address: 10.77.0.1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\t  Initialization Message (0x0200)"), std::string::npos) << out;
    EXPECT_NE(out.find("\t    Common Session Parameters TLV (0x0500), length: 14"), std::string::npos) << out;
    EXPECT_NE(out.find("\t  Address Message (0x0300)"), std::string::npos) << out;
    EXPECT_NE(out.find("\t      Address Family: IPv4, addresses "), std::string::npos) << out;
    EXPECT_NE(out.find("\t      Prefix FEC (0x02): IPv4 prefix 10.77.0.0/24\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\t    Generic Label TLV (0x0200), length: 4"), std::string::npos) << out;
    EXPECT_EQ(out.find("exceeded snapshot"), std::string::npos) << out;
    EXPECT_EQ(out.find("(invalid)"), std::string::npos) << out;
    EXPECT_EQ(out.find("go past end"), std::string::npos) << out;
}
