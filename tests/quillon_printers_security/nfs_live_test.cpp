// Real Sun RPC traffic: rpcbind in a namespace of its own behind a veth
// pair, rpcinfo in the test's namespace asking it over UDP; the frames
// print under -T rpc as calls (address line, procedure) and replies
// (address line, "reply ok"). Skips without root or without the programs.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "live_support/gate.h"
#include "printer_support/packet.h"
#include "live_support/netns.h"

TEST(RpcLive, RpcbindTrafficDecodes)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root";
    if (access("/usr/sbin/rpcbind", X_OK) != 0 || access("/usr/sbin/rpcinfo", X_OK) != 0)
        LIVE_SETUP_FAILED("rpcbind and rpcinfo are not installed");
    live_net net;
    ASSERT_TRUE(net.up()) << net.why;
    ASSERT_TRUE(net.server("/usr/sbin/rpcbind -f"));
    ASSERT_TRUE(net.wait_for("/usr/sbin/rpcinfo -u 10.77.0.2 100000 2", 10000))
        << "rpcinfo never reached rpcbind";
    net.client("/usr/sbin/rpcinfo -u 10.77.0.2 100000 3");

    packet_options o;
    o.packet_type = PACKET_TYPE_RPC;
    o.no_checksum_verify = 1;
    std::string all;
    for (const auto &f : net.frames())
        all += print_packet(1, f, o);
    if (getenv("RPC_LIVE_DUMP"))
        fputs(all.c_str(), stderr);
    EXPECT_NE(all.find("IP 10.77.0.1.0x"), std::string::npos) << all;
    EXPECT_NE(all.find(" > 10.77.0.2.0x6f: 40 null"), std::string::npos) << all;
    EXPECT_NE(all.find("IP 10.77.0.2.2049 > 10.77.0.1."), std::string::npos) << all;
    EXPECT_NE(all.find(": reply ok 24"), std::string::npos) << all;
    EXPECT_EQ(all.find("[|"), std::string::npos) << all;
}
