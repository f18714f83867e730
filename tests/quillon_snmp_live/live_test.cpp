// Real SNMP traffic: in a network namespace of this test process, snmpd on
// the loopback answers snmpget (versions 1 and 3 with authentication and
// privacy) and snmpbulkwalk (version 2c), and snmptrap sends version 1
// and 2c traps. The frames are read with a packet socket and printed as
// the analyser would. Skips without root; as root a failed set-up fails.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/addrtoname.h"
#include "live_support/daemons.h"
#include "live_support/gate.h"
#include "printer_support/packet.h"
#include "test_support/child.h"

using namespace live_daemons;

namespace {

int no_name(const uint8_t *, char *, size_t) { return 0; }

std::string run(const std::string &command, const std::string &log)
{
    int rc = run_shell(command + " >>" + log + " 2>&1");
    return rc == 0 ? "" : "failed: " + command;
}

} // namespace

TEST(SnmpLive, AgentAndTools)
{
    std::string why;
    if (!new_namespace(why))
        LIVE_SETUP_FAILED(why);
    if (run_shell("ip link set lo up") != 0)
        LIVE_SETUP_FAILED("cannot bring up the loopback");
    std::string dir = temp_dir();
    ASSERT_FALSE(dir.empty());
    std::ofstream(dir + "/snmpd.conf") << "agentAddress udp:127.0.0.1:161\n"
                                          "sysName quillon-agent\n"
                                          "rocommunity public 127.0.0.1\n"
                                          "createUser alice SHA alicepassword AES alicepassword\n"
                                          "rouser alice priv\n";
    // No MIB files are read and the agent keeps its state here.
    setenv("MIBS", "", 1);
    setenv("MIBDIRS", dir.c_str(), 1);
    setenv("SNMP_PERSISTENT_DIR", dir.c_str(), 1);
    setenv("SNMPCONFPATH", dir.c_str(), 1);
    int fd = packet_socket("lo");
    ASSERT_GE(fd, 0) << strerror(errno);
    daemon_process agent;
    ASSERT_TRUE(agent.start({"snmpd", "-f", "-Lo", "-C", "-c", dir + "/snmpd.conf", "-p", dir + "/snmpd.pid"},
                            dir + "/snmpd.log"));
    wait_for_log(dir + "/snmpd.log", "NET-SNMP version", 5000);
    std::string log = dir + "/tools.log";
    std::vector<std::string> failures = {
        run("snmpget -t 2 -r 1 -v1 -c public -On 127.0.0.1 1.3.6.1.2.1.1.5.0", log),
        run("snmpbulkwalk -t 2 -r 1 -v2c -c public -Cr5 -On 127.0.0.1 1.3.6.1.2.1.1", log),
        run("snmpget -t 2 -r 1 -v3 -l authPriv -u alice -a SHA -A alicepassword -x AES -X alicepassword -On "
            "127.0.0.1 1.3.6.1.2.1.1.5.0", log),
        run("snmptrap -v1 -c public 127.0.0.1:162 1.3.6.1.4.1.9 127.0.0.1 6 3 '' 1.3.6.1.2.1.1.5.0 s trapped",
            log),
        run("snmptrap -v2c -c public 127.0.0.1:162 '' 1.3.6.1.6.3.1.1.5.1", log),
    };
    std::vector<frame_t> frames = read_frames(fd, 300, true);
    agent.stop();
    close(fd);
    for (const char *v : {"MIBS", "MIBDIRS", "SNMP_PERSISTENT_DIR", "SNMPCONFPATH"})
        unsetenv(v);
    for (const std::string &f : failures)
        ASSERT_EQ(f, "");

    name_resolver offline = {no_name, no_name};
    name_resolver old = set_name_resolver(&offline);
    std::string all;
    for (const frame_t &f : frames) {
        packet_options o;
        o.numeric = 0;
        all += print_packet(1, f, o);
    }
    set_name_resolver(&old);
    // Version 1: the request and the agent's answer.
    EXPECT_NE(all.find(":  GetRequest(28)  system.sysName.0\n"), std::string::npos) << all;
    EXPECT_NE(all.find(":  GetResponse(41)  system.sysName.0=\"quillon-agent\"\n"), std::string::npos) << all;
    // Version 2c: the bulk walk.
    EXPECT_NE(all.find(":  GetBulk(26)  N=0 M=5 system\n"), std::string::npos) << all;
    EXPECT_NE(all.find("system.sysDescr.0=\""), std::string::npos) << all;
    // Version 3: the engine discovery and its report, then the encrypted
    // request of user alice.
    // The request's length follows the widths of its random message and
    // request ids.
    EXPECT_NE(all.find(":  F=r B=0 T=0 U=\"\" E= C=\"\" GetRequest("), std::string::npos) << all;
    EXPECT_NE(all.find(" Report("), std::string::npos) << all;
    EXPECT_NE(all.find("S:snmpUsmMIB.usmMIBObjects.usmStats.usmStatsUnknownEngineIDs.0="), std::string::npos) << all;
    EXPECT_NE(all.find(":  F=apr B="), std::string::npos) << all;
    EXPECT_NE(all.find(" U=\"alice\" [!scoped PDU]"), std::string::npos) << all;
    // The traps.
    EXPECT_NE(all.find(":  Trap("), std::string::npos) << all;
    EXPECT_NE(all.find("E:cisco 127.0.0.1 enterpriseSpecific s=3 "), std::string::npos) << all;
    EXPECT_NE(all.find(":  V2Trap("), std::string::npos) << all;
    EXPECT_NE(all.find("=S:1.1.5.1"), std::string::npos) << all;
    EXPECT_EQ(all.find("[|snmp]"), std::string::npos) << all;
    run_shell(("rm -rf " + dir).c_str());
}
