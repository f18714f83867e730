// The -D -v listing's parts, with this program's own PacketRequest in place
// of the library's for a fake adapter (every other adapter still reaches
// the library): the supported-OID list with duplicate and unknown OIDs, a
// list longer than its buffer and one too short, the native 802.11 filter
// written for monitor mode, the cuts of the description, the limit of the
// unicast list, and a MAC address named in the ethers file.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/addrtoname.h"
#include "engine/etc-files.h"
#include "platform/ip-helper.h"
#include "printer_support/capture.h"
#include "vesk.h"
#include "win32-stuff.h"

namespace {

// What the fake adapter's driver answers and what it was asked.
struct fake_driver {
    bool accept = true;
    std::vector<uint8_t> answer; // data written back (at most the asked length)
    uint32_t reported_length = 0; // the length the request comes back with
    int calls = 0, set = -1;
    uint32_t oid = 0, asked_length = 0;
    std::vector<uint8_t> written; // the data of a set request
};

PacketAdapter fake_adapter;
fake_driver driver;

std::vector<uint8_t> words(std::initializer_list<uint32_t> list)
{
    std::vector<uint8_t> out;
    for (uint32_t w : list)
        out.insert(out.end(), reinterpret_cast<const uint8_t *>(&w), reinterpret_cast<const uint8_t *>(&w) + 4);
    return out;
}

std::string stdout_of(void (*fn)(void *), void *arg)
{
    testing::internal::CaptureStdout();
    fn(arg);
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

std::string supported_oids_listing()
{
    return stdout_of([](void *) { show_supported_oids(&fake_adapter, nullptr); }, nullptr);
}

} // namespace

extern "C" int PacketRequest(PacketAdapter *adapter, int set, PacketOidRequestData *request)
{
    if (adapter != &fake_adapter) {
        using real_fn = int (*)(PacketAdapter *, int, PacketOidRequestData *);
        static real_fn real = reinterpret_cast<real_fn>(dlsym(RTLD_NEXT, "PacketRequest"));
        return real(adapter, set, request);
    }
    driver.calls++;
    driver.set = set;
    driver.oid = request->oid;
    driver.asked_length = request->length;
    if (set)
        driver.written.assign(request->data, request->data + request->length);
    if (!driver.accept)
        return 0;
    if (!set) {
        memcpy(request->data, driver.answer.data(), std::min<size_t>(driver.answer.size(), request->length));
        request->length = driver.reported_length;
    }
    return 1;
}

TEST(AdapterDetails, SupportedOidsSortedWithDuplicatesAndUnknownCounted)
{
    struct {
        const char *what;
        std::vector<uint8_t> list;
        std::string expect;
    } cases[] = {
        {"duplicates and an unknown OID, unsorted",
         words({0x00010102, 0xDEAD0001, 0x00010101, 0x00010102, 0x00010101}),
         "    0x00010101 OID_GEN_SUPPORTED_LIST\n"
         "    0x00010102 OID_GEN_HARDWARE_STATUS\n"
         "    0xDEAD0001 Unknown OID\n"
         "    5 OIDs (1 unknown, 2 duplicates).\n"},
        {"a first OID of 0 counts as a duplicate", words({0x01010102, 0}),
         "    0x01010102 OID_802_3_CURRENT_ADDRESS\n"
         "    2 OIDs (0 unknown, 1 duplicates).\n"},
        {"fewer than 4 bytes", {1, 2, 3}, "    <None>\n"},
    };
    for (const auto &k : cases) {
        driver = fake_driver{};
        driver.answer = k.list;
        driver.reported_length = (uint32_t)k.list.size();
        EXPECT_EQ(supported_oids_listing(), "    Available OIDs for this adapter:\n" + k.expect) << k.what;
        EXPECT_EQ(driver.set, 0) << k.what;
        EXPECT_EQ(driver.oid, 0x00010101u) << k.what;
        EXPECT_EQ(driver.asked_length, 4012u) << k.what;
    }
    driver = fake_driver{};
    driver.accept = false;
    EXPECT_EQ(supported_oids_listing(), "    Available OIDs for this adapter:\n    <None>\n");
    // An AirVesk device gets no list.
    driver = fake_driver{};
    EXPECT_EQ(stdout_of([](void *) { show_supported_oids(nullptr, &fake_adapter); }, nullptr),
              "    Available OIDs for this adapter:\n    <None>\n");
    EXPECT_EQ(driver.calls, 0);
}

TEST(AdapterDetails, SupportedOidsNeverReadPastTheirBuffer)
{
    // The driver claims more than the 4012 bytes asked for: only the
    // buffer's 1003 OIDs count.
    driver = fake_driver{};
    for (int i = 0; i < 1003; i++) {
        std::vector<uint8_t> w = words({0x00010107});
        driver.answer.insert(driver.answer.end(), w.begin(), w.end());
    }
    driver.reported_length = 1000000;
    EXPECT_EQ(supported_oids_listing(), "    Available OIDs for this adapter:\n"
                                        "    0x00010107 OID_GEN_LINK_SPEED\n"
                                        "    1003 OIDs (0 unknown, 1002 duplicates).\n");
}

TEST(AdapterDetails, MonitorModeWritesTheNative80211Filter)
{
    for (bool accept : {true, false}) {
        driver = fake_driver{};
        driver.accept = accept;
        fake_adapter.kind_flags = PACKET_ADAPTER_NPF;
        EXPECT_EQ(_set_monitor_mode(&fake_adapter), accept ? 1 : 0);
        EXPECT_EQ(driver.set, 1);
        EXPECT_EQ(driver.oid, 0x0001010Eu);
        EXPECT_EQ(driver.written, words({0x03FF002F, 0x03FF002F, 0, 0}));
    }
    // Not a plain adapter: nothing asked.
    driver = fake_driver{};
    fake_adapter.kind_flags = PACKET_ADAPTER_AIRVESK;
    EXPECT_EQ(_set_monitor_mode(&fake_adapter), 0);
    EXPECT_EQ(driver.calls, 0);
    fake_adapter.kind_flags = PACKET_ADAPTER_NPF;
}

TEST(AdapterDetails, DescriptionCuts)
{
    struct {
        std::string adapter; // "" for no IP Helper adapter
        const char *device;
        std::string expect;
    } cases[] = {
        {"Intel(R) Ethernet\r\n", nullptr, "Intel(R) Ethernet"},
        {"first\rsecond\rthird", nullptr, "first\rsecond"},       // the last carriage return
        {"one\ntwo\nthree", nullptr, "one\ntwo"},                  // the last line feed
        {"name\twith\ta tab", nullptr, "name"},                    // the first tab
        {"two  spaces  here", nullptr, "two"},                     // the first pair of spaces
        {std::string(300, 'x'), nullptr, std::string(255, 'x')}, // 255 characters at most
        {"", "from the device", "from the device"},
        {"", nullptr, "None"},
    };
    for (const auto &k : cases) {
        ip_adapter_addresses a{};
        snprintf(a.description, sizeof a.description, "%s", k.adapter.c_str());
        if (k.adapter.size() >= sizeof a.description) // the description field holds 255
            memset(a.description, 'x', sizeof a.description - 1);
        vesk_device d{};
        d.name = const_cast<char *>("\\Device\\NPF_eth0");
        d.description = const_cast<char *>(k.device);
        captured_context c;
        show_description(&c.ctx, k.adapter.empty() ? nullptr : &a, &d);
        EXPECT_EQ(c.text, "\n    Description:    " + k.expect + "\n") << k.adapter;
    }
}

// An etc directory with an ethers file naming one MAC address.
struct ethers_fixture {
    std::string root;
    ethers_fixture()
    {
        char tmpl[] = "/tmp/quillon-ethers-XXXXXX";
        root = mkdtemp(tmpl);
        std::string dir = root;
        for (const char *part : {"/System32", "/drivers", "/etc"}) {
            dir += part;
            mkdir(dir.c_str(), 0755);
        }
        FILE *f = fopen((dir + "/ethers").c_str(), "w");
        fputs("00:1b:21:01:02:03 lab-router\n", f);
        fclose(f);
        setenv("SYSTEMROOT", root.c_str(), 1);
        reset_ethers();
        reset_name_caches();
    }
    ~ethers_fixture()
    {
        unsetenv("SYSTEMROOT");
        reset_ethers();
        reset_name_caches();
        std::string cmd = "rm -rf '" + root + "'";
        if (system(cmd.c_str()) != 0)
            ADD_FAILURE() << cmd;
    }
};

TEST(AdapterDetails, AddressesShowTenUnicastAndANamedMac)
{
    ethers_fixture etc;
    captured_context c;
    c.ctx.numeric = 0; // names from the ethers file (no address here has a host name asked)
    init_name_caches(&c.ctx, 0, 0);

    std::vector<ip_adapter_unicast> unicast(13);
    for (size_t i = 0; i < unicast.size(); i++) {
        ip_adapter_unicast &u = unicast[i];
        u.next = i + 1 < unicast.size() ? &unicast[i + 1] : nullptr;
        if (i == 0) {
            auto *in6 = reinterpret_cast<sockaddr_in6 *>(&u.address);
            in6->sin6_family = AF_INET6;
            inet_pton(AF_INET6, "2001:db8::1", &in6->sin6_addr);
        } else if (i == 1) {
            u.address.ss_family = AF_UNIX; // neither IPv4 nor IPv6
        } else {
            auto *in = reinterpret_cast<sockaddr_in *>(&u.address);
            in->sin_family = AF_INET;
            in->sin_addr.s_addr = htonl(0x0a000000u + (uint32_t)i);
        }
    }
    ip_adapter_addresses a{};
    a.unicast = unicast.data();
    a.if_type = 6;
    a.flags = 0x1 | 0x40;
    a.mtu = 1500;
    a.link_speed = 1000000000;
    const uint8_t mac[6] = {0x00, 0x1b, 0x21, 0x01, 0x02, 0x03};
    memcpy(a.physical_address, mac, 6);
    a.physical_address_length = 6;

    testing::internal::CaptureStdout();
    show_adapter_addresses(&c.ctx, &a);
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "    Unicast Addr:   2001:db8::1, ??, 10.0.0.2, 10.0.0.3, 10.0.0.4, 10.0.0.5, 10.0.0.6, 10.0.0.7, "
                   "10.0.0.8, 10.0.0.9\n"
                   "    Anycast Addr:   <None>\n"
                   "    Multicast Addr: <None>\n"
                   "    DNS Servers:    <None>\n"
                   "    IfType:         Ethernet (6)\n"
                   "    OperStatus:     Up (1)\n"
                   "    MAC address:    lab-router (00:1B:21:01:02:03)\n"
                   "    MTU:            1500\n"
                   "    Tx speed:       1 Gbit/s\n"
                   "    Rx speed:       1 Gbit/s\n"
                   "    WINS servers:   <None>\n"
                   "    Gateways:       <None>\n");
    // With -n the address is printed plain.
    reset_name_caches();
    captured_context n;
    n.ctx.numeric = 1;
    init_name_caches(&n.ctx, 0, 0);
    EXPECT_STREQ(mac_address_text(&n.ctx, mac, 6), "00:1b:21:01:02:03");
}

// The other address lists print like the unicast one, and each IP version
// that runs adds its metric line; no DHCP line (Linux keeps no DHCP state).
TEST(AdapterDetails, OtherListsAndMetrics)
{
    captured_context c;
    c.ctx.numeric = 1;
    reset_name_caches();
    init_name_caches(&c.ctx, 0, 0);
    auto v4 = [](const char *text) {
        ip_adapter_unicast u{};
        auto *in = reinterpret_cast<sockaddr_in *>(&u.address);
        in->sin_family = AF_INET;
        inet_pton(AF_INET, text, &in->sin_addr);
        return u;
    };
    auto v6 = [](const char *text) {
        ip_adapter_unicast u{};
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&u.address);
        in6->sin6_family = AF_INET6;
        inet_pton(AF_INET6, text, &in6->sin6_addr);
        return u;
    };
    ip_adapter_unicast any = v6("fd88::"), group4 = v4("224.0.0.1"), group6 = v6("ff02::1"), dns = v4("10.0.0.53"),
                       gw4 = v4("10.88.0.1"), gw6 = v6("fd88::1");
    group4.next = &group6;
    gw4.next = &gw6;
    ip_adapter_addresses a{};
    a.anycast = &any;
    a.multicast = &group4;
    a.dns_server = &dns;
    a.gateway = &gw4;
    a.if_type = 6;
    a.mtu = 1500;
    a.physical_address_length = 6;
    a.ip_flags = IP_ADAPTER_IPV4_ENABLED | IP_ADAPTER_IPV6_ENABLED | IP_ADAPTER_DHCP_ENABLED;
    a.ipv4_metric = 77;
    a.ipv6_metric = 99;
    testing::internal::CaptureStdout();
    show_adapter_addresses(&c.ctx, &a);
    fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "    Unicast Addr:   <None>\n"
                   "    Anycast Addr:   fd88::\n"
                   "    Multicast Addr: 224.0.0.1, ff02::1\n"
                   "    DNS Servers:    10.0.0.53\n"
                   "    IfType:         Ethernet (6)\n"
                   "    OperStatus:     Down (2)\n"
                   "    MAC address:    00:00:00:00:00:00\n"
                   "    MTU:            1500\n"
                   "    Tx speed:       0 bit/s\n"
                   "    Rx speed:       0 bit/s\n"
                   "    WINS servers:   <None>\n"
                   "    Gateways:       10.88.0.1, fd88::1\n"
                   "    IPv4 metric:    77\n"
                   "    IPv6 metric:    99\n");
    a.ip_flags = IP_ADAPTER_IPV6_ENABLED;
    testing::internal::CaptureStdout();
    show_adapter_addresses(&c.ctx, &a);
    fflush(stdout);
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("IPv4 metric"), std::string::npos);
    EXPECT_NE(out.find("    IPv6 metric:    99\n"), std::string::npos);
    reset_name_caches();
}
