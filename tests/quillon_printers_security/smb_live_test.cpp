// Real SMB1 and NetBIOS traffic: Samba's smbd and nmbd (SMB1 allowed) in
// a namespace of their own behind a veth pair, smbclient and nmblookup in
// the test's namespace; every frame seen is printed at -vv and the
// negotiate, session-setup, tree-connect, name-query and node-status
// messages must decode. Skips
// without root or without the Samba programs.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "live_support/gate.h"
#include "live_support/netns.h"
#include "printer_support/packet.h"

namespace {

bool have(const char *path)
{
    return access(path, X_OK) == 0;
}

std::string make_config(const std::string &dir)
{
    for (const char *d : {"private", "lock", "state", "cache", "pid", "ncalrpc", "pub"})
        mkdir((dir + "/" + d).c_str(), 0755);
    std::string conf = dir + "/smb.conf";
    std::ofstream f(conf);
    f << "[global]\n"
         "workgroup = QWG\n"
         "netbios name = QSRV\n"
         "server min protocol = NT1\n"
         "server max protocol = NT1\n"
         "interfaces = 10.77.0.2/24\n"
         "bind interfaces only = yes\n"
         "map to guest = Bad User\n"
         "load printers = no\n"
         "disable spoolss = yes\n"
         "disable netbios = no\n"
         "private dir = " << dir << "/private\n"
         "lock directory = " << dir << "/lock\n"
         "state directory = " << dir << "/state\n"
         "cache directory = " << dir << "/cache\n"
         "pid directory = " << dir << "/pid\n"
         "ncalrpc dir = " << dir << "/ncalrpc\n"
         "log file = " << dir << "/log.%m\n"
         "[pub]\n"
         "path = " << dir << "/pub\n"
         "guest ok = yes\n"
         "read only = yes\n";
    return conf;
}

} // namespace

TEST(SmbLive, SambaTrafficDecodes)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root";
    if (!have("/usr/sbin/smbd") || !have("/usr/sbin/nmbd") || !have("/usr/bin/smbclient") ||
        !have("/usr/bin/nmblookup"))
        LIVE_SETUP_FAILED("Samba's programs are not installed");
    temp_dir dir("quillon-smb");
    ASSERT_FALSE(dir.path.empty());
    std::string conf = make_config(dir.path);

    live_net net;
    ASSERT_TRUE(net.up()) << net.why;
    const std::string logs = " -l " + dir.path + " -s " + conf;
    ASSERT_TRUE(net.server("/usr/sbin/smbd --foreground --no-process-group" + logs));
    ASSERT_TRUE(net.server("/usr/sbin/nmbd --foreground --no-process-group" + logs));
    const std::string smb1 = " --option=clientminprotocol=NT1 --option=clientmaxprotocol=NT1 ";
    ASSERT_TRUE(net.wait_for("/usr/bin/smbclient -N -L //10.77.0.2" + smb1 + "-s " + conf, 10000))
        << "smbclient never reached smbd";
    // A listing of the guest share, and a name query answered by nmbd.
    net.client("/usr/bin/smbclient -N //10.77.0.2/pub" + smb1 + "-s " + conf + " -c ls");
    net.wait_for("/usr/bin/nmblookup -U 10.77.0.2 --recursion -S QSRV -s " + conf, 8000);

    std::string all;
    packet_options o;
    o.verbose = 2;
    o.no_checksum_verify = 1;
    for (const auto &f : net.frames()) {
        all += print_packet(1, f, o);
        for (int v : {0, 1})
            (void)print_packet(1, f, [v] {
                packet_options q;
                q.verbose = v;
                return q;
            }());
    }
    if (getenv("SMB_LIVE_DUMP"))
        std::ofstream(getenv("SMB_LIVE_DUMP")) << all;
    EXPECT_NE(all.find("SMB PACKET: SMBnegprot (REQUEST)"), std::string::npos) << all.substr(0, 4000);
    EXPECT_NE(all.find("SMB PACKET: SMBnegprot (REPLY)"), std::string::npos);
    EXPECT_NE(all.find("Dialect=NT LM 0.12"), std::string::npos);
    EXPECT_NE(all.find("NT1 Protocol"), std::string::npos);
    EXPECT_NE(all.find("SMB PACKET: SMBsesssetupX (REQUEST)"), std::string::npos);
    EXPECT_NE(all.find("SMB PACKET: SMBtconX (REQUEST)"), std::string::npos);
    EXPECT_NE(all.find("NBT UDP PACKET(137): QUERY; REQUEST; UNICAST"), std::string::npos);
    EXPECT_NE(all.find("NBT UDP PACKET(137): QUERY; POSITIVE; RESPONSE; UNICAST"), std::string::npos);
    EXPECT_NE(all.find("Name=QSRV            NameType=0x20 (Server)"), std::string::npos);
    // The node status names QSRV among its names.
    EXPECT_NE(all.find("ResType=0x21"), std::string::npos);
    EXPECT_NE(all.find("NumNames="), std::string::npos);
    EXPECT_EQ(all.find("WARNING: Short packet"), std::string::npos);
}
