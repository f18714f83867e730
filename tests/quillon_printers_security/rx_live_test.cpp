// Real AFS Rx traffic: OpenAFS's ptserver and vlserver in a namespace of
// their own behind a veth pair (a one-server cell of their own, databases
// and logs in a temporary folder), and pts, vos, udebug, rxdebug and bos in
// the test's namespace. The calls and the answers (data or abort) must
// decode. The basic overseer is not run (it keeps its state in the
// machine's own folders); bos's calls go to its port unanswered. Skips
// without root or without the programs.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "live_support/gate.h"
#include "printer_support/packet.h"
#include "live_support/netns.h"

TEST(RxLive, OpenAfsTrafficDecodes)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root";
    for (const char *p : {"/usr/lib/openafs/ptserver", "/usr/lib/openafs/vlserver", "/usr/bin/pts",
                          "/usr/bin/vos", "/usr/bin/udebug", "/usr/bin/rxdebug", "/usr/bin/bos"})
        if (access(p, X_OK) != 0)
            LIVE_SETUP_FAILED(std::string(p) + " is not installed");
    temp_dir dir("quillon-afs");
    ASSERT_FALSE(dir.path.empty());
    const std::string d = dir.path, conf = d + "/server";
    mkdir(conf.c_str(), 0755);
    std::ofstream(conf + "/ThisCell") << "q.test\n";
    std::ofstream(conf + "/CellServDB") << ">q.test #cell\n10.77.0.2 #qsrv\n";
    std::ofstream(conf + "/UserList");

    live_net net;
    ASSERT_TRUE(net.up()) << net.why;
    // Both servers unauthenticated from the start: the NoAuth file in the
    // servers' local folder (the test's own empty one, not the machine's).
    std::ofstream("/var/lib/openafs/local/NoAuth");
    ASSERT_TRUE(net.server("/usr/lib/openafs/ptserver -config " + conf + " -database " + d +
                           "/prdb -logfile " + d + "/PtLog"));
    ASSERT_TRUE(net.server("/usr/lib/openafs/vlserver -noauth -config " + conf + " -database " +
                           d + "/vldb -logfile " + d + "/VLLog"));
    const std::string cell = " -noauth -config " + conf + " -cell q.test";
    ASSERT_TRUE(net.wait_for("/usr/bin/rxdebug 10.77.0.2 7003 -version", 10000)) << "no vlserver";
    net.client("/usr/bin/udebug 10.77.0.2 7002");
    net.client("/usr/bin/pts listmax" + cell);
    net.client("/usr/bin/vos listvldb" + cell);
    net.client("/usr/bin/vos examine no.such.volume" + cell);
    net.client("/usr/bin/rxdebug 10.77.0.2 7002");
    net.client("timeout 10 /usr/bin/bos listhosts 10.77.0.2 -noauth");

    std::string all;
    for (int v : {0, 3}) {
        packet_options o;
        o.verbose = v;
        o.no_checksum_verify = 1;
        for (const auto &f : net.frames(v == 0 ? 500 : 50))
            all += print_packet(1, f, o);
        if (v == 0 && getenv("RX_LIVE_DUMP"))
            fputs(all.c_str(), stderr);
    }
    EXPECT_NE(all.find(" rx data pt call list-max ("), std::string::npos) << all;
    EXPECT_NE(all.find(" pt reply list-max"), std::string::npos);
    EXPECT_NE(all.find(" rx data vldb call "), std::string::npos);
    EXPECT_NE(all.find(" vldb reply "), std::string::npos);
    EXPECT_NE(all.find(" pt ubik call vote-"), std::string::npos);
    EXPECT_NE(all.find(" bos call get-cell-name ("), std::string::npos);
    EXPECT_NE(all.find(" rx debug"), std::string::npos);
    EXPECT_EQ(all.find(" [|"), std::string::npos);
}
