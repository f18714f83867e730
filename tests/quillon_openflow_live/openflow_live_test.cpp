// Real OpenFlow 1.0 traffic: in a network namespace of this test process,
// Open vSwitch (ovsdb-server, ovs-vswitchd with a userspace bridge limited
// to OpenFlow10) connects to ovs-testcontroller on the loopback; the
// control channel read from lo is printed. Skips without root; as root a
// failed set-up fails.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

#include "live_support/daemons.h"
#include "live_support/gate.h"
#include "printer_support/packet.h"
#include "test_support/child.h"

using namespace live_daemons;

TEST(OpenFlowLive, SwitchAndController)
{
    std::string why;
    if (!new_namespace(why))
        LIVE_SETUP_FAILED(why);
    std::string dir = temp_dir();
    if (dir.empty() || run_shell("ip link set lo up") != 0)
        LIVE_SETUP_FAILED("no folder or no loopback");
    setenv("OVS_RUNDIR", dir.c_str(), 1);
    setenv("OVS_LOGDIR", dir.c_str(), 1);
    setenv("OVS_DBDIR", dir.c_str(), 1);
    std::string db = dir + "/conf.db", sock = "unix:" + dir + "/db.sock";
    if (run_shell(("ovsdb-tool create " + db + " /usr/share/openvswitch/vswitch.ovsschema").c_str()) != 0)
        LIVE_SETUP_FAILED("ovsdb-tool cannot make the database");
    int fd = packet_socket("lo");
    ASSERT_GE(fd, 0) << strerror(errno);
    daemon_process ovsdb, vswitchd, controller;
    ASSERT_TRUE(ovsdb.start({"ovsdb-server", db, "--remote=punix:" + dir + "/db.sock"}, dir + "/ovsdb.log"));
    ASSERT_TRUE(wait_for_log(dir + "/ovsdb.log", "", 100));
    for (int i = 0; i < 50 && access((dir + "/db.sock").c_str(), F_OK) != 0; i++)
        usleep(100 * 1000);
    ASSERT_EQ(run_shell(("ovs-vsctl --db=" + sock + " --no-wait init").c_str()), 0);
    ASSERT_TRUE(vswitchd.start({"ovs-vswitchd", sock}, dir + "/vswitchd.log"));
    ASSERT_TRUE(controller.start({"ovs-testcontroller", "ptcp:6653:127.0.0.1"}, dir + "/controller.log"));
    ASSERT_EQ(run_shell(("ovs-vsctl --db=" + sock + " --timeout=10 add-br br0 -- set bridge br0 datapath_type=netdev "
                         "protocols=OpenFlow10 other-config:disable-in-band=true -- set-controller br0 "
                         "tcp:127.0.0.1:6653")
                         .c_str()),
              0);
    std::vector<frame_t> frames = read_frames(fd, 3000, true);
    close(fd);
    controller.stop();
    vswitchd.stop();
    ovsdb.stop();
    std::string text;
    packet_options o;
    o.verbose = 1;
    o.no_checksum_verify = 1;
    for (const frame_t &f : frames)
        text += print_packet(1, f, o);
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(run_shell(cmd.c_str()), 0);
    // Both sides greet each other; the controller asks for the features and
    // the switch answers with its ports.
    EXPECT_NE(text.find(": OpenFlow\n\tversion 1.0, type HELLO, length 8, xid 0x"), std::string::npos) << text;
    EXPECT_NE(text.find("type FEATURES_REQUEST, length 8"), std::string::npos) << text;
    EXPECT_NE(text.find("type FEATURES_REPLY"), std::string::npos) << text;
    EXPECT_NE(text.find("port_no LOCAL, hw_addr "), std::string::npos) << text;
    EXPECT_EQ(text.find("(invalid)"), std::string::npos) << text;
    EXPECT_EQ(text.find("[|openflow]"), std::string::npos) << text;
}
