// Name lookups and the etc-file readers, over fixture files in a temporary
// etc folder (SystemRoot points at it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "filter/etc-files.h"
#include "filter/nametoaddr.h"
#include "vesk-int.h"

namespace {

std::string root_dir;

void write_file(const std::string &name, const std::string &text)
{
    std::ofstream out(root_dir + "/System32/drivers/etc/" + name, std::ios::binary);
    out << text;
}

class names : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/vesk-etc-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_dir = pattern;
        mkdir((root_dir + "/System32").c_str(), 0755);
        mkdir((root_dir + "/System32/drivers").c_str(), 0755);
        mkdir((root_dir + "/System32/drivers/etc").c_str(), 0755);
        std::string overlong = "longname 99/tcp " + std::string(600, 'a') + " tail 98/tcp\n";
        write_file("services",
                   "# comment line\n"
                   "domain 53/udp nameserver dns # name service\n"
                   "domain 53/tcp\r\n"
                   "onlyudp 4000/udp\n"
                   "split 21/tcp\n"
                   "split 22/udp\n"
                   "garbage\n" +
                       overlong +
                   "lastline 7777/tcp final");
        write_file("networks",
                   "loopback 127\n"
                   "net10 10.0.0.0 ten\n"
                   "wrapped 10.256\n"
                   "hex 0x7f\n"
                   "toolong 1.2.3.4.5\n"
                   "tail 192.168");
        write_file("ethers",
                   "0:1:2:3:4:5 host1\n"
                   "# comment\n"
                   "zz:00 bad\n"
                   "  aa:bb:cc:dd:ee:ff   host2   trailing words\n"
                   "0:1:2 host3\n"
                   "00:11:22:33:44:55 # no name\n"
                   "1:2:3:4:5:6\n"
                   "6:5:4:3:2:1 host4");
        write_file("decnet.conf",
                   "# DECnet nodes\n"
                   "executor 1.5 name here\n"
                   "node 2.1000 name there\n"
                   "node 63.1023 name edge\n"
                   "node 64.1 name outside\n");
        setenv("SystemRoot", root_dir.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        unsetenv("SystemRoot");
        std::string cmd = "rm -rf '" + root_dir + "'";
        (void)!system(cmd.c_str());
    }
};

TEST_F(names, etc_subpath_follows_system_root)
{
    EXPECT_EQ(std::string(vesk_etc_subpath("services")), root_dir + "/System32/drivers/etc/services");
    unsetenv("SystemRoot");
    EXPECT_STREQ(vesk_etc_subpath("services"), "/etc/services");
    // The first set variable of SYSTEMROOT, SystemRoot and WinDir wins.
    setenv("WinDir", "/w", 1);
    EXPECT_STREQ(vesk_etc_subpath("ethers"), "/w/System32/drivers/etc/ethers");
    setenv("SYSTEMROOT", "/s", 1);
    setenv("SystemRoot", root_dir.c_str(), 1);
    EXPECT_STREQ(vesk_etc_subpath("ethers"), "/s/System32/drivers/etc/ethers");
    unsetenv("SYSTEMROOT");
    unsetenv("WinDir");
    // A path that does not fit names no file (rather than a cut one).
    EXPECT_STREQ(vesk_etc_subpath(std::string(300, 'n').c_str()), "");
}

TEST_F(names, services_reader_reads_every_line)
{
    vesk_setservent(1);
    std::vector<std::string> seen;
    while (struct servent *s = vesk_getservent()) {
        std::string row = std::string(s->s_name) + " " + std::to_string(ntohs(uint16_t(s->s_port))) + "/" +
                          s->s_proto;
        for (char **a = s->s_aliases; *a != nullptr; ++a)
            row += std::string(" ") + *a;
        seen.push_back(row);
    }
    vesk_endservent();
    std::vector<std::string> expected = {
        "domain 53/udp nameserver dns",
        "domain 53/tcp",
        "onlyudp 4000/udp",
        "split 21/tcp",
        "split 22/udp",
        // the overlong line is skipped whole: its tail is no entry
        "lastline 7777/tcp final", // no line end, still read
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(names, networks_reader_and_lookup)
{
    struct netent *n = vesk_getnetbyname("loopback");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->n_net, 127u);
    n = vesk_getnetbyname("ten");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->n_net, 0x0a000000u);
    EXPECT_EQ(n->n_addrtype, AF_INET);
    n = vesk_getnetbyname("hex");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->n_net, 127u);
    // Parts above 255 and more than four parts are rejected, not wrapped.
    EXPECT_EQ(vesk_getnetbyname("wrapped"), nullptr);
    EXPECT_EQ(vesk_getnetbyname("toolong"), nullptr);
    n = vesk_getnetbyname("tail");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->n_net, 0xc0a8u);

    EXPECT_EQ(vesk_nametonetaddr("net10"), 0x0a000000u);
    // An unknown network is a failure (0), not a network number.
    EXPECT_EQ(vesk_nametonetaddr("nosuchnet"), 0u);
}

TEST_F(names, net_text_to_number_cases)
{
    struct row {
        const char *text;
        int64_t value;
    } rows[] = {
        {"10", 10},       {"10.1", 0x0a01},  {"0x7f", 127},     {"017", 15},
        {"1.2.3.4", 0x01020304}, {"1.2.3.4.5", -1}, {"256", -1}, {"1.x", -1},
        {"10 rest", 10},  {"", -1},
    };
    for (const row &r : rows)
        EXPECT_EQ(net_text_to_number(r.text), r.value) << r.text;
}

TEST_F(names, ports_and_port_ranges)
{
    int port = 0, proto = 0;
    ASSERT_EQ(vesk_nametoport("domain", &port, &proto), 1);
    EXPECT_EQ(port, 53);
    EXPECT_EQ(proto, -1);
    ASSERT_EQ(vesk_nametoport("dns", &port, &proto), 1); // an alias
    EXPECT_EQ(proto, 17);
    ASSERT_EQ(vesk_nametoport("onlyudp", &port, &proto), 1);
    EXPECT_EQ(port, 4000);
    EXPECT_EQ(proto, 17);
    ASSERT_EQ(vesk_nametoport("split", &port, &proto), 1);
    EXPECT_EQ(port, 21);
    EXPECT_EQ(proto, 6);
    EXPECT_EQ(vesk_nametoport("tail", &port, &proto), 0);
    EXPECT_EQ(vesk_nametoport("nothing", &port, &proto), 0);

    int low = 0, high = 0;
    ASSERT_EQ(vesk_nametoportrange("20-21", &low, &high, &proto), 1);
    EXPECT_EQ(low, 20);
    EXPECT_EQ(high, 21);
    EXPECT_EQ(proto, -1);
    ASSERT_EQ(vesk_nametoportrange("split-lastline", &low, &high, &proto), 1);
    EXPECT_EQ(low, 21);
    EXPECT_EQ(high, 7777);
    EXPECT_EQ(proto, 6);
    ASSERT_EQ(vesk_nametoportrange("domain-lastline", &low, &high, &proto), 1);
    EXPECT_EQ(proto, -1);
    EXPECT_EQ(vesk_nametoportrange("ftp-data-ftp", &low, &high, &proto), 0);
    EXPECT_EQ(vesk_nametoportrange("domain", &low, &high, &proto), 0);
    // Text after a numeric range is not thrown away: these are not 20-21
    // and 1-2 (nor service names).
    EXPECT_EQ(vesk_nametoportrange("20-21x", &low, &high, &proto), 0);
    EXPECT_EQ(vesk_nametoportrange("1-2-3", &low, &high, &proto), 0);
}

TEST_F(names, protocol_ethertype_and_llc_names)
{
    EXPECT_EQ(vesk_nametoproto("tcp"), 6);
    EXPECT_EQ(vesk_nametoproto("no-such-protocol"), -1);
    EXPECT_EQ(vesk_nametoeproto("ip6"), 0x86dd);
    EXPECT_EQ(vesk_nametoeproto("decdns"), 0x803c);
    EXPECT_EQ(vesk_nametoeproto("IP"), -1);
    int rows = 0;
    while (eproto_db[rows].name != nullptr)
        ++rows;
    EXPECT_EQ(rows, 20);
    EXPECT_EQ(vesk_nametollc("stp"), 0x42);
    EXPECT_EQ(vesk_nametollc("netbeui"), 0xf0);
    EXPECT_EQ(vesk_nametollc("ip"), -1);
}

TEST_F(names, mac_texts)
{
    const unsigned char want[6] = {0, 1, 2, 3, 4, 5};
    for (const char *text : {"0:1:2:3:4:5", "00-01-02-03-04-05", "0001.0203.0405", "000102030405"}) {
        unsigned char *a = vesk_ether_aton(text);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(memcmp(a, want, 6), 0) << text;
        free(a);
    }
    unsigned char *short_text = vesk_ether_aton("1f");
    EXPECT_EQ(short_text[0], 0x1f);
    EXPECT_EQ(short_text[1], 0);
    free(short_text);
}

TEST_F(names, ethers_file)
{
    FILE *f = fopen((root_dir + "/System32/drivers/etc/ethers").c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::vector<std::string> seen;
    while (vesk_etherent *e = vesk_next_etherent(f)) {
        char buf[160];
        snprintf(buf, sizeof buf, "%02x:%02x:%02x:%02x:%02x:%02x %s", e->addr[0], e->addr[1], e->addr[2],
                 e->addr[3], e->addr[4], e->addr[5], e->name);
        seen.emplace_back(buf);
    }
    fclose(f);
    std::vector<std::string> expected = {
        "00:01:02:03:04:05 host1",
        "aa:bb:cc:dd:ee:ff host2",
        "00:01:02:00:00:00 host3",
        "06:05:04:03:02:01 host4",
    };
    EXPECT_EQ(seen, expected);

    unsigned char *a = vesk_ether_hostton("host2");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a[0], 0xaa);
    EXPECT_EQ(a[5], 0xff);
    free(a);
    a = vesk_ether_hostton("host1"); // found again after a rewind
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a[5], 5);
    free(a);
    EXPECT_EQ(vesk_ether_hostton("nobody"), nullptr);
}

TEST_F(names, decnet_names_and_texts)
{
    unsigned char addr[2] = {};
    ASSERT_EQ(decnet_name_to_addr("1.2", addr), 1);
    EXPECT_EQ(addr[0], 0x02);
    EXPECT_EQ(addr[1], 0x04);
    ASSERT_EQ(decnet_name_to_addr("there", addr), 1);
    EXPECT_EQ(addr[0], 1000 & 0xff);
    EXPECT_EQ(addr[1], (2 << 2) | (1000 >> 8));
    ASSERT_EQ(decnet_name_to_addr("edge", addr), 1);
    EXPECT_EQ(addr[1], (63 << 2) | 3);
    testing::internal::CaptureStderr();
    EXPECT_EQ(decnet_name_to_addr("outside", addr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "__dnet_addr: Invalid address 64.1\n");
    EXPECT_EQ(decnet_name_to_addr("unknown", addr), 0);

    uint32_t value = 0;
    EXPECT_EQ(decnet_text_to_addr("1.2", &value), 32);
    EXPECT_EQ(value, 0x0402u);
    EXPECT_EQ(decnet_text_to_addr("x", &value), 0);

    EXPECT_EQ(dotted_text_to_net("10.1", &value), 16);
    EXPECT_EQ(value, 0x0a01u);
    EXPECT_EQ(dotted_text_to_net("192.168.1.2", &value), 32);
    EXPECT_EQ(value, 0xc0a80102u);
    EXPECT_EQ(dotted_text_to_net("10.256", &value), -1);
    EXPECT_EQ(dotted_text_to_net("10.0x1", &value), -1);
}

TEST_F(names, decnet_conf_syntax_errors_go_to_stderr)
{
    write_file("decnet.conf", "bogus 1.1 name x\n");
    testing::internal::CaptureStderr();
    unsigned char addr[2];
    EXPECT_EQ(decnet_name_to_addr("x", addr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "getnodebyname: Invalid decnet.conf syntax\n");
    write_file("decnet.conf",
               "executor 1.5 name here\n"
               "node 2.1000 name there\n"
               "node 63.1023 name edge\n"
               "node 64.1 name outside\n");
}

} // namespace
