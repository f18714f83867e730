// Address-to-name caches with fixture etc files and a replaced resolver.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "engine/addrtoname.h"
#include "engine/etc-files.h"
#include "printer_support/capture.h"
#include "vesk.h"

namespace {

int lookups;

int fake_ipv4(const uint8_t *a, char *host, size_t size)
{
    lookups++;
    if (a[0] == 192 && a[1] == 168) {
        snprintf(host, size, "host%u.example", a[3]);
        return 1;
    }
    return 0;
}

int fake_ipv6(const uint8_t *a, char *host, size_t size)
{
    lookups++;
    if (a[15] == 1) {
        snprintf(host, size, "six.example");
        return 1;
    }
    if (a[15] == 3) {
        // No reverse name: the address's own text, as getnameinfo gives it.
        return inet_ntop(AF_INET6, a, host, (socklen_t)size) != nullptr;
    }
    return 0;
}

// A SYSTEMROOT tree whose etc directory holds the given services and ethers.
struct etc_fixture {
    std::string root;

    etc_fixture(const std::string &services, const std::string &ethers)
    {
        char tmpl[] = "/tmp/quillon-etc-XXXXXX";
        root = mkdtemp(tmpl);
        std::string dir = root;
        for (const char *part : {"/System32", "/drivers", "/etc"}) {
            dir += part;
            mkdir(dir.c_str(), 0755);
        }
        write(dir + "/services", services);
        write(dir + "/ethers", ethers);
        setenv("SYSTEMROOT", root.c_str(), 1);
        reset_ethers();
        reset_name_caches();
        lookups = 0;
        name_resolver r = {fake_ipv4, fake_ipv6};
        set_name_resolver(&r);
    }
    ~etc_fixture()
    {
        unsetenv("SYSTEMROOT");
        reset_ethers();
        reset_name_caches();
        set_name_resolver(nullptr);
        std::string cmd = "rm -rf '" + root + "'";
        if (system(cmd.c_str()) != 0)
            ADD_FAILURE() << cmd;
    }
    static void write(const std::string &path, const std::string &text)
    {
        FILE *f = fopen(path.c_str(), "w");
        fputs(text.c_str(), f);
        fclose(f);
    }
};

} // namespace

TEST(NameCaches, HostsFollowNumericForeignAndStrip)
{
    etc_fixture etc("", "");
    const uint8_t local[4] = {192, 168, 1, 5}, foreign[4] = {8, 8, 8, 8};
    {
        captured_context c;
        c.ctx.numeric = 1;
        init_name_caches(&c.ctx, 0, 0);
        EXPECT_STREQ(getname(&c.ctx, local), "192.168.1.5");
        EXPECT_EQ(lookups, 0) << "-n never asks the resolver";
    }
    reset_name_caches();
    {
        captured_context c;
        c.ctx.no_foreign_names = 1;
        uint8_t net[4] = {192, 168, 1, 0}, mask[4] = {255, 255, 255, 0};
        uint32_t n, m;
        memcpy(&n, net, 4);
        memcpy(&m, mask, 4);
        init_name_caches(&c.ctx, n, m);
        EXPECT_STREQ(getname(&c.ctx, foreign), "8.8.8.8");
        EXPECT_EQ(lookups, 0) << "-f: a foreign address is not looked up";
        EXPECT_STREQ(getname(&c.ctx, local), "host5.example");
        EXPECT_EQ(lookups, 1);
        EXPECT_STREQ(getname(&c.ctx, local), "host5.example");
        EXPECT_EQ(lookups, 1) << "each address is resolved once";
    }
    reset_name_caches();
    {
        captured_context c;
        c.ctx.strip_domain = 1;
        init_name_caches(&c.ctx, 0, 0);
        EXPECT_STREQ(getname(&c.ctx, local), "host5");
        const uint8_t none[4] = {10, 0, 0, 1};
        EXPECT_STREQ(getname(&c.ctx, none), "10.0.0.1");
        EXPECT_STREQ(getname(&c.ctx, none), "10.0.0.1");
        EXPECT_EQ(lookups, 3) << "a failed lookup is cached too";
        uint8_t six[16] = {0x20, 0x01, 0x0d, 0xb8};
        six[15] = 1;
        EXPECT_STREQ(getname6(&c.ctx, six), "six");
        six[15] = 2;
        EXPECT_STREQ(getname6(&c.ctx, six), "2001:db8::2");
        // -N cuts names, never the numeric text of an address without one.
        const struct {
            uint8_t addr[16];
            const char *text;
        } numeric_texts[] = {
            {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 10, 0, 0, 3}, "::ffff:10.0.0.3"},
            {{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}, "2001:db8::3"},
        };
        for (const auto &t : numeric_texts)
            EXPECT_STREQ(getname6(&c.ctx, t.addr), t.text);
    }
}

TEST(NameCaches, MacAddressesEthersAndOrganisations)
{
    etc_fixture etc("",
                    "# comment\n"
                    "  ; another\n"
                    "00-11-22-33-44-55 printer\n"
                    "00:11:22:33:44:66printer2\n"
                    "0:1:2:3:4:5 short\n"
                    "00:aa:bb:cc:dd:ee first\n"
                    "00:aa:bb:cc:dd:ee second\n" +
                        std::string(200, 'x') + " 00:aa:bb:cc:dd:01 overlong\n"
                        "02:00:00:00:00:07 afterlong\n");
    captured_context c;
    init_name_caches(&c.ctx, 0, 0);
    struct {
        const char *mac;    // address bytes
        const char *expect; // text
    } cases[] = {
        {"\x00\x11\x22\x33\x44\x55", "printer"},
        {"\x00\x11\x22\x33\x44\x66", "00:11:22:33:44:66 (oui Unknown)"},
        {"\x00\x01\x02\x03\x04\x05", "00:01:02:03:04:05 (oui Unknown)"},
        {"\x00\xaa\xbb\xcc\xdd\xee", "second"},
        {"\x02\x00\x00\x00\x00\x07", "afterlong"},
        {"\xff\xff\xff\xff\xff\xff", "Broadcast"},
        {"\x00\x1b\x21\x01\x02\x03", "00:1b:21:01:02:03 (oui DCBX)"},
        {"\x00\x80\xc2\x00\x00\x01", "00:80:c2:00:00:01 (oui Ethernet bridged)"},
    };
    for (const auto &k : cases)
        EXPECT_STREQ(etheraddr_string(&c.ctx, (const uint8_t *)k.mac), k.expect) << k.expect;
}

TEST(NameCaches, EthersFileMissingIsLookedForOnce)
{
    setenv("SYSTEMROOT", "/nonexistent-quillon-test", 1);
    reset_ethers();
    char name[128];
    const uint8_t a[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(ether_ntohost(name, a), 1);
    EXPECT_EQ(ether_ntohost(name, a), 1);
    unsetenv("SYSTEMROOT");
    reset_ethers();
}

TEST(NameCaches, ServicesAndPorts)
{
    etc_fixture etc("domain  53/udp\n"
                    "domain  53/tcp   nameserver  # DNS\n"
                    "other   53/tcp\n"
                    "foo 1234\n"
                    "bar 99999/tcp\n"
                    "comma 77,tcp alias1 alias2\n" +
                        std::string(600, 'y') + " 12/tcp\n"
                        "afterlong 13/tcp\n"
                        "last 9/tcp",
                    "");
    captured_context c;
    init_name_caches(&c.ctx, 0, 0);
    EXPECT_STREQ(tcpport_string(&c.ctx, 53), "domain") << "the first line wins";
    EXPECT_STREQ(udpport_string(&c.ctx, 53), "domain");
    EXPECT_STREQ(tcpport_string(&c.ctx, 77), "comma");
    EXPECT_STREQ(tcpport_string(&c.ctx, 1234), "1234");
    EXPECT_STREQ(tcpport_string(&c.ctx, 99999 & 0xffff), "34463") << "out-of-range port ignored";
    EXPECT_STREQ(tcpport_string(&c.ctx, 13), "afterlong");
    EXPECT_STREQ(tcpport_string(&c.ctx, 12), "12") << "an overlong line is skipped whole";
    EXPECT_STREQ(tcpport_string(&c.ctx, 9), "9") << "a last line without newline is skipped";
    EXPECT_STREQ(tcpport_string(&c.ctx, 65535), "65535");
    uint16_t sap = htons(0x0004);
    EXPECT_STREQ(ipxsap_string(&c.ctx, sap), "FileServer");
    sap = htons(0x1234);
    EXPECT_STREQ(ipxsap_string(&c.ctx, sap), "1234");
}

TEST(NameCaches, ServicesEntries)
{
    etc_fixture etc("domain 53/udp\nfoo 1234\nalias 80/tcp www http\n", "");
    close_services();
    service_entry *s = read_service_entry();
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "domain");
    EXPECT_EQ(ntohs(s->port), 53);
    EXPECT_STREQ(s->protocol, "udp");
    EXPECT_EQ(s->aliases[0], nullptr);
    s = read_service_entry();
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, "alias");
    EXPECT_STREQ(s->aliases[0], "www");
    EXPECT_STREQ(s->aliases[1], "http");
    EXPECT_EQ(s->aliases[2], nullptr);
    EXPECT_EQ(read_service_entry(), nullptr);
    close_services();
    char path[300];
    services_path(path, sizeof path);
    EXPECT_EQ(std::string(path), etc.root + "/System32/drivers/etc/services");
    // The library reads its services, protocols and ethers from the same
    // folder, whichever variable names it.
    EXPECT_STREQ(vesk_etc_subpath("services"), path);
    unsetenv("SYSTEMROOT");
    setenv("WinDir", etc.root.c_str(), 1);
    services_path(path, sizeof path);
    EXPECT_STREQ(vesk_etc_subpath("services"), path);
    unsetenv("WinDir");
    services_path(path, sizeof path);
    EXPECT_STREQ(vesk_etc_subpath("services"), path);
    EXPECT_STREQ(path, "/etc/services");
}

// Hosts of one /16 share their first two bytes: every one still gets its
// own text, and a second lookup finds the cached one.
TEST(NameCaches, HostsOfOneNetworkEachKeepTheirText)
{
    captured_context c;
    c.ctx.numeric = 1;
    reset_name_caches();
    init_name_caches(&c.ctx, 0, 0);
    std::vector<const char *> first;
    for (int pass = 0; pass < 2; ++pass)
        for (unsigned i = 1, n = 0; i < 65536; i += 7, n += 2) {
            uint8_t a[4] = {10, 20, uint8_t(i >> 8), uint8_t(i)};
            uint8_t six[16] = {0x20, 0x01, 0x0d, 0xb8, uint8_t(i >> 8), uint8_t(i)};
            six[15] = 1;
            const char *t = getname(&c.ctx, a);
            const char *t6 = getname6(&c.ctx, six);
            if (pass == 0) {
                ASSERT_EQ(std::string(t), "10.20." + std::to_string(i >> 8) + "." + std::to_string(i & 0xff));
                char want[64];
                snprintf(want, sizeof want, "2001:db8:%x::1", i);
                ASSERT_STREQ(t6, want);
                first.push_back(t);
                first.push_back(t6);
            } else {
                ASSERT_EQ(t, first[n]);
                ASSERT_EQ(t6, first[n + 1]);
            }
        }
    reset_name_caches();
}

TEST(NameCaches, ByteStringsAndNsaps)
{
    captured_context c;
    reset_name_caches();
    const uint8_t b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_STREQ(linkaddr_string(&c.ctx, b, ADDR_KIND_MAC, 0), "<empty>");
    EXPECT_STREQ(linkaddr_string(&c.ctx, b, ADDR_KIND_MAC, 8), "01:02:03:04:05:06:07:08");
    const uint8_t le[8] = {0x11, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_STREQ(le64addr_string(&c.ctx, le), "08:07:06:05:04:03:02:11");
    EXPECT_STREQ(linkaddr_string(&c.ctx, le, ADDR_KIND_IEEE1394, 8), "08:07:06:05:04:03:02:11")
        << "the byte-string cache is shared";
    const uint8_t nsap[21] = {0x49, 0x00, 0x01, 0x02, 0x03, 0x04};
    EXPECT_STREQ(isonsap_string(&c.ctx, nsap, 6), "49.0001.0203.04");
    EXPECT_EQ(strlen(isonsap_string(&c.ctx, nsap, 20)), 50u);
    EXPECT_STREQ(isonsap_string(&c.ctx, nsap, 21), "isonsap_string: illegal length");
    EXPECT_STREQ(isonsap_string(&c.ctx, nsap, 0), "isonsap_string: illegal length");
    uint32_t a;
    const uint8_t q[4] = {10, 0, 0, 255};
    memcpy(&a, q, 4);
    EXPECT_STREQ(intoa(a), "10.0.0.255");
    EXPECT_NE(newhnamemem(&c.ctx), newhnamemem(&c.ctx));
    reset_name_caches();
}

// Caches that grow far past their first size: every address is resolved
// once and keeps its first text through each doubling of the table, for
// keys that differ only in high bits, only in low bits, and for keys that
// a fixed multiplicative hash put in one bucket.
TEST(NameCaches, GrowingTablesKeepEveryEntry)
{
    etc_fixture etc("", "");
    captured_context c;
    init_name_caches(&c.ctx, 0, 0);
    std::vector<std::array<uint8_t, 4>> v4;
    for (uint32_t i = 0; i < 40000; i++) {
        v4.push_back({192, 168, uint8_t(i >> 8), uint8_t(i)});     // resolved
        v4.push_back({uint8_t(i), uint8_t(i >> 8), 7, 10});         // not
        uint32_t crafted = i * 0x0E8B2F51u; // times 0x9E3779B1: i, top 12 bits 0
        v4.push_back({uint8_t(crafted), uint8_t(crafted >> 8), uint8_t(crafted >> 16),
                      uint8_t(crafted >> 24)});
    }
    std::vector<std::array<uint8_t, 16>> v6;
    for (uint32_t i = 0; i < 30000; i++)
        v6.push_back({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint8_t(i >> 16),
                      uint8_t(i >> 8), uint8_t(i)});
    std::vector<std::array<uint8_t, 6>> macs;
    for (uint32_t i = 0; i < 30000; i++)
        macs.push_back({2, 0, 0, uint8_t(i >> 16), uint8_t(i >> 8), uint8_t(i)});
    std::vector<const char *> first;
    for (int pass = 0; pass < 2; pass++) {
        size_t n = 0;
        for (const auto &a : v4) {
            const char *t = getname(&c.ctx, a.data());
            char want[32];
            if (a[0] == 192 && a[1] == 168)
                snprintf(want, sizeof want, "host%u.example", a[3]);
            else
                snprintf(want, sizeof want, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
            ASSERT_STREQ(t, want);
            if (pass == 0)
                first.push_back(t);
            else
                ASSERT_EQ(t, first[n]) << want;
            n++;
        }
        for (const auto &a : v6) {
            const char *t = getname6(&c.ctx, a.data());
            if (pass == 0)
                first.push_back(t);
            else
                ASSERT_EQ(t, first[n]);
            n++;
        }
        for (const auto &m : macs) {
            const char *t = etheraddr_string(&c.ctx, m.data());
            if (pass == 0)
                first.push_back(t);
            else
                ASSERT_EQ(t, first[n]);
            n++;
        }
        for (uint32_t net = 0; net < 20000; net++) {
            const char *t = ataddr_string(&c.ctx, uint16_t(net * 3), uint8_t(net));
            ASSERT_EQ(std::string(t), std::to_string(net * 3) +
                                          ((net & 0xff) == 255 ? "" : "." + std::to_string(net & 0xff)));
            if (pass == 0)
                first.push_back(t);
            else
                ASSERT_EQ(t, first[n]);
            n++;
        }
    }
    EXPECT_EQ(lookups, 120000 - 1 + 30000)
        << "one resolver call per address (one crafted address is also 192.168.89.160)";
    EXPECT_STREQ(getname6(&c.ctx, v6.back().data()), "2001:db8::752f");
    EXPECT_STREQ(etheraddr_string(&c.ctx, macs.back().data()), "02:00:00:00:75:2f (oui Unknown)");
}
