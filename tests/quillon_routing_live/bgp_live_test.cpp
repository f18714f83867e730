// Real BGP from FRR: two bgpd peers of different AS on a veth pair
// (frr.h), each announcing one network; a soft inbound clear sends a route
// refresh and a shutdown with a message ends the session with a cease.
// quillon must decode OPEN with its capabilities, KEEPALIVE, UPDATE,
// ROUTE-REFRESH and the cease's shutdown communication. Skips without
// root or without FRR; as root with FRR, a failed set-up fails.
#include <gtest/gtest.h>

#include "frr.h"

using namespace frr_test;

namespace {

std::string bgp_config(unsigned as, unsigned peer_as, const char *id, const char *peer,
                       const char *network)
{
    return "router bgp " + std::to_string(as) + "\n bgp router-id " + id +
           "\n no bgp ebgp-requires-policy\n no bgp network import-check\n"
           " no bgp graceful-restart notification\n neighbor " + peer +
           " remote-as " + std::to_string(peer_as) + "\n address-family ipv4 unicast\n  network " +
           network + "\n exit-address-family\n";
}

} // namespace

TEST(BgpLive, SessionFromFrr)
{
    std::string why = skip_reason("bgpd");
    if (!why.empty())
        LIVE_SETUP_FAILED(why);
    router_pair pair;
    bool started = pair.begin("bg", "", {"tcp", "port", "179"}, "bgpd",
                              bgp_config(65001, 65002, "10.77.0.1", "10.77.0.2", "10.91.0.0/24"),
                              bgp_config(65002, 65001, "10.77.0.2", "10.77.0.1", "10.92.0.0/24"));
    const running &q = pair.capture;
    bool established = started && wait_output(q, 15000, [](const std::string &out) {
        return out.find("10.91.0.0/24") != std::string::npos &&
               out.find("10.92.0.0/24") != std::string::npos;
    });
    bool refreshed = established && pair.near.vtysh({"clear bgp 10.77.0.2 soft in"}) == 0 &&
                     wait_output(q, 5000, [](const std::string &out) {
                         return out.find("Route Refresh Message (5)") != std::string::npos;
                     });
    bool shut = refreshed &&
                pair.near.vtysh({"configure terminal", "router bgp 65001",
                                 "neighbor 10.77.0.2 shutdown message maintenance window"}) == 0 &&
                wait_output(q, 5000, [](const std::string &out) {
                    return out.find("Shutdown Communication") != std::string::npos;
                });
    run_result r = pair.end();
    ASSERT_TRUE(started) << r.err;
    const std::string &out = r.out;
    EXPECT_TRUE(established) << out;
    EXPECT_TRUE(refreshed) << out;
    EXPECT_TRUE(shut) << out;

    EXPECT_NE(out.find(": BGP\n\tOpen Message (1), length: "), std::string::npos) << out;
    EXPECT_NE(out.find("\t  Version 4, my AS 65001, Holdtime 180s, ID 10.77.0.1\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\t      Multiprotocol Extensions (1), length: 4\n\t\tAFI IPv4 (1), SAFI "
                       "Unicast (1)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\t      32-Bit AS Number (65), length: 4\n\t\t 4 Byte AS 65002\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\tKeepalive Message (4), length: 19\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\t  Origin (1), length: 1, Flags [T]: IGP\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\t  AS Path (2), length: 6, Flags [TE]: 65002 \n"), std::string::npos) << out;
    EXPECT_NE(out.find("\t  Next Hop (3), length: 4, Flags [T]: 10.77.0.2\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("\t  Updated routes:\n\t    10.92.0.0/24\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\tRoute Refresh Message (5), length: 23\n\t  AFI IPv4 (1), SAFI Unicast (1)\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\tNotification Message (3), length: 40, Cease (6), subcode Administrative "
                       "Shutdown (2), Shutdown Communication (length: 18): \"maintenance window\"\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("[|BGP"), std::string::npos) << out;
}
