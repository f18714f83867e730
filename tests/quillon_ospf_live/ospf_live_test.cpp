// Real OSPF from FRR: two routers on a veth pair (frr.h), ospfd with
// message-digest authentication and ospf6d with the HMAC-SHA-256
// authentication trailer, on point-to-point links with one-second hellos.
// quillon must decode the hellos, the database exchange and the updates
// that carry the far router's loopback as a stub host route. Skips without root or without
// FRR; as root with FRR, a failed set-up fails.
#include <gtest/gtest.h>

#include "frr.h"

using namespace frr_test;

namespace {

std::string ospf_config(const std::string &ifname, const std::string &id, const std::string &extra_network)
{
    return "interface " + ifname + "\n"
           " ip ospf authentication message-digest\n"
           " ip ospf message-digest-key 1 md5 secret\n"
           " ip ospf hello-interval 1\n"
           " ip ospf dead-interval 4\n"
           " ip ospf network point-to-point\n"
           "router ospf\n"
           " ospf router-id " + id + "\n"
           " network 10.77.0.0/24 area 0\n" +
           (extra_network.empty() ? "" : " network " + extra_network + " area 0\n");
}

std::string ospf6_config(const std::string &ifname, const std::string &id)
{
    return "interface " + ifname + "\n"
           " ipv6 ospf6 area 0\n"
           " ipv6 ospf6 hello-interval 1\n"
           " ipv6 ospf6 dead-interval 4\n"
           " ipv6 ospf6 network point-to-point\n"
           " ipv6 ospf6 authentication key-id 1 hash-algo hmac-sha-256 key secret\n"
           "router ospf6\n"
           " ospf6 router-id " + id + "\n";
}

} // namespace

TEST(OspfLive, Version2WithMessageDigest)
{
    std::string why = skip_reason("ospfd");
    if (!why.empty())
        LIVE_SETUP_FAILED(why);
    router_pair pair;
    const std::string near_end = "os" + std::to_string(getpid()) + "a";
    const std::string far_end = "os" + std::to_string(getpid()) + "b";
    bool started = pair.begin("os", "10.88.0.1/24", {"ip", "proto", "89"}, "ospfd",
                              ospf_config(near_end, "10.77.0.1", ""),
                              ospf_config(far_end, "10.77.0.2", "10.88.0.0/24"));
    if (started)
        wait_output(pair.capture, 15000, [](const std::string &out) {
            return out.find("Stub Network: 10.88.0.1, Mask: 255.255.255.255") != std::string::npos &&
                   out.find("OSPFv2, LS-Ack") != std::string::npos;
        });
    run_result r = pair.end();
    ASSERT_TRUE(started) << r.err;

    const std::string &out = r.out;
    EXPECT_NE(out.find("OSPFv2, Hello, length 48\n\tRouter-ID 10.77.0.2, Backbone Area, "
                       "Authentication Type: MD5 (2)\n\tKey-ID: 1, Auth-Length: 16, Crypto Sequence Number: 0x"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\n\t  Hello Timer 1s, Dead Timer 4s, Mask 255.255.255.0, Priority 1"), std::string::npos) << out;
    EXPECT_NE(out.find("OSPFv2, Database Description, length "), std::string::npos) << out;
    EXPECT_NE(out.find("DD Flags [Init, More, Master], MTU: 1500, Sequence: 0x"), std::string::npos) << out;
    EXPECT_NE(out.find("OSPFv2, LS-Update, length "), std::string::npos) << out;
    EXPECT_NE(out.find("\n\t    Router LSA (1), LSA-ID: 10.77.0.2"), std::string::npos) << out;
    EXPECT_NE(out.find("\n\t      Stub Network: 10.88.0.1, Mask: 255.255.255.255\n\t\ttopology default (0), metric "),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("[|ospf2]"), std::string::npos) << out;
    EXPECT_EQ(out.find("exceeded snapshot"), std::string::npos) << out;
}

TEST(OspfLive, Version3WithAuthenticationTrailer)
{
    std::string why = skip_reason("ospf6d");
    if (!why.empty())
        LIVE_SETUP_FAILED(why);
    router_pair pair;
    const std::string near_end = "o6" + std::to_string(getpid()) + "a";
    const std::string far_end = "o6" + std::to_string(getpid()) + "b";
    bool started = pair.begin("o6", "", {"ip6", "proto", "89"}, "ospf6d", ospf6_config(near_end, "10.77.0.1"),
                              ospf6_config(far_end, "10.77.0.2"));
    // The pair's links have no link-local addresses: OSPFv3 needs them.
    if (started)
        started = sh("ip addr add fe80::1/64 dev " + near_end) == 0 &&
                  sh("nsenter -t " + std::to_string(pair.holder) + " -n ip addr add fe80::2/64 dev " + far_end) == 0;
    if (started)
        wait_output(pair.capture, 15000, [](const std::string &out) {
            return out.find("OSPFv3, LS-Update") != std::string::npos &&
                   out.find("OSPFv3, LS-Ack") != std::string::npos;
        });
    run_result r = pair.end();
    ASSERT_TRUE(started) << r.err;

    const std::string &out = r.out;
    EXPECT_NE(out.find("OSPFv3, Hello, length "), std::string::npos) << out;
    EXPECT_NE(out.find("\n\t  Hello Timer 1s, Dead Timer 4s, Interface-ID "), std::string::npos) << out;
    EXPECT_NE(out.find("\n\tAuthentication Type HMAC, Length 48, SAID 1, CSN 0x"), std::string::npos) << out;
    EXPECT_NE(out.find("OSPFv3, Database Description, length "), std::string::npos) << out;
    EXPECT_EQ(out.find("[|ospf3]"), std::string::npos) << out;
}
