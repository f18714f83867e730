// The adapter list against what ip(8) reports inside the namespace, and
// opening adapters by their names.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>

#include <map>
#include <set>
#include <sstream>

#include "live-fixture.h"
#include "packet/packet-int.h"
#include "vesk.h"
#include "platform/error-text.h"

using namespace live;

namespace {

struct ip_view {
    std::map<std::string, std::string> mac;                      // interface -> "aa:bb:..."
    std::map<std::string, std::set<std::string>> ipv4;           // "a.b.c.d/prefix"
    std::map<std::string, std::set<std::string>> ipv6;           // address text
};

ip_view what_ip_says()
{
    const char *script =
        "import json,subprocess\n"
        "for i in json.loads(subprocess.check_output(['ip','-j','addr'])):\n"
        "  print('L', i['ifname'], i.get('address','-'))\n"
        "  for a in i.get('addr_info',[]):\n"
        "    print('A', i['ifname'], a['family'], a['local'], a['prefixlen'])\n";
    std::string text = output_of(std::string("/usr/bin/python3 -c \"") + script + "\"");
    ip_view view;
    std::istringstream lines(text);
    std::string kind, name, a, b, c;
    while (lines >> kind >> name) {
        if (kind == "L") {
            lines >> a;
            view.mac[name] = a;
        } else {
            lines >> a >> b >> c;
            if (a == "inet")
                view.ipv4[name].insert(b + "/" + c);
            else
                view.ipv6[name].insert(b);
        }
    }
    return view;
}

std::string mac_text(const uint8_t *mac, uint32_t length)
{
    std::string out;
    char two[4];
    for (uint32_t i = 0; i < length; i++) {
        snprintf(two, sizeof two, i == 0 ? "%02x" : ":%02x", mac[i]);
        out += two;
    }
    return out;
}

int prefix_of(uint32_t mask_network_order)
{
    return __builtin_popcount(mask_network_order);
}

} // namespace

TEST(LiveAdapterList, MatchesTheKernelsInterfaces)
{
    REQUIRE_NAMESPACE();
    // A /32 address too: its mask must not be taken for a parse failure.
    ASSERT_EQ(run("ip addr replace 10.1.2.3/24 dev vl0"), 0);
    ASSERT_EQ(run("ip addr replace 10.9.9.9/32 dev vl0"), 0);
    ASSERT_EQ(run("ip -6 addr replace fd00::1/64 dev vl0 nodad"), 0);
    ip_view ip = what_ip_says();
    ASSERT_EQ(ip.mac.count("vl0"), 1u);

    uint32_t size = 0;
    EXPECT_FALSE(PacketGetAdapterNames(nullptr, &size));
    EXPECT_EQ(platform_last_error(), ERROR_INSUFFICIENT_BUFFER);
    ASSERT_GT(size, 0u);
    std::vector<char> names(size);
    uint32_t small = size - 1;
    EXPECT_FALSE(PacketGetAdapterNames(names.data(), &small));
    EXPECT_EQ(small, size);
    ASSERT_TRUE(PacketGetAdapterNames(names.data(), &size));
    std::set<std::string> listed;
    const char *p = names.data();
    std::vector<std::string> order;
    for (; *p != '\0'; p += strlen(p) + 1) {
        listed.insert(p);
        order.push_back(p);
    }
    p++;
    for (size_t i = 0; i < order.size(); i++, p += strlen(p) + 1)
        EXPECT_NE(*p, '\0') << "description of " << order[i];
    EXPECT_EQ(p + 1, names.data() + size);
    std::set<std::string> expected;
    for (const auto &[ifname, mac] : ip.mac)
        expected.insert(adapter_name(ifname.c_str()));
    EXPECT_EQ(listed, expected);

    for (const auto &[ifname, mac] : ip.mac) {
        SCOPED_TRACE(ifname);
        std::string name = adapter_name(ifname.c_str());
        std::set<std::string> v4, v6;
        {
            std::lock_guard<std::recursive_mutex> hold(adapter_list_mutex());
            PacketAdapterInfo *info = PacketFindAdInfo(name.c_str());
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->kind_flags, PACKET_ADAPTER_NPF);
            EXPECT_EQ(info->net_type.medium, 0);
            EXPECT_EQ(mac_text(info->mac_address, info->mac_length), mac);
            if (ifname != "lo") {
                EXPECT_EQ(info->net_type.link_speed, 10000000000ull); // veth: 10 Gbit/s
            }
        }
        PacketAdapterAddress entries[16];
        int32_t count = 16;
        ASSERT_TRUE(PacketGetNetInfoEx(name.c_str(), entries, &count));
        for (int32_t i = 0; i < count; i++) {
            char text[INET6_ADDRSTRLEN];
            if (entries[i].address.ss_family == AF_INET) {
                auto *a = reinterpret_cast<sockaddr_in *>(&entries[i].address);
                auto *m = reinterpret_cast<sockaddr_in *>(&entries[i].netmask);
                auto *b = reinterpret_cast<sockaddr_in *>(&entries[i].broadcast);
                inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
                v4.insert(std::string(text) + "/" + std::to_string(prefix_of(m->sin_addr.s_addr)));
                EXPECT_EQ(m->sin_family, AF_INET);
                EXPECT_EQ(b->sin_addr.s_addr, 0xFFFFFFFFu);
            } else {
                ASSERT_EQ(entries[i].address.ss_family, AF_INET6);
                inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6 *>(&entries[i].address)->sin6_addr, text,
                          sizeof text);
                v6.insert(text);
            }
        }
        EXPECT_EQ(v4, ip.ipv4[ifname]);
        EXPECT_EQ(v6, ip.ipv6[ifname]);
    }
    // The count limits the copy.
    PacketAdapterAddress one[1];
    int32_t count = 1;
    ASSERT_TRUE(PacketGetNetInfoEx(adapter_name("vl0").c_str(), one, &count));
    EXPECT_EQ(count, 1);
}

TEST(LiveAdapterList, OpensByEightBitOrUtf16NameAndRefusesOthers)
{
    REQUIRE_NAMESPACE();
    std::string name = adapter_name("vl1");
    uint16_t *wide = widen_text(name.c_str());
    ASSERT_NE(wide, nullptr);
    PacketAdapter *a = PacketOpenAdapter(reinterpret_cast<const char *>(wide));
    free(wide);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name, name.c_str());
    EXPECT_EQ(a->reserved, nullptr);
    PacketNetType type = {};
    EXPECT_TRUE(PacketGetNetType(a, &type));
    EXPECT_EQ(type.medium, 0);
    EXPECT_EQ(PacketGetAirVeskHandle(a), nullptr);
    PacketCloseAdapter(a);

    for (const char *bad : {"\\Device\\NPF_nosuch0", "nosuch0", "\\Device\\", ""}) {
        SCOPED_TRACE(bad);
        platform_set_last_error(0);
        EXPECT_EQ(PacketOpenAdapter(bad), nullptr);
        EXPECT_EQ(platform_last_error(), ERROR_BAD_UNIT);
    }

    // A one-character device through the handle API: vesk_create keeps it
    // in a copy of exactly two bytes, and opening it must not read it as a
    // UTF-16 name (past its end); it is refused like any unknown adapter.
    char errbuf[VESK_ERRBUF_SIZE];
    vesk_t *p = vesk_create("a", errbuf);
    ASSERT_NE(p, nullptr) << errbuf;
    EXPECT_LT(vesk_activate(p), 0);
    EXPECT_EQ(std::string(vesk_geterr(p)).rfind("Error opening adapter: ", 0), 0u) << vesk_geterr(p);
    vesk_close(p);

    // The same for the address query the library makes with an 8-bit name,
    // and the exported query still takes a UTF-16 name.
    char *one = strdup("a");
    ASSERT_NE(one, nullptr);
    PacketAdapterAddress entries[4];
    int32_t count = 4;
    platform_set_last_error(0);
    EXPECT_FALSE(packet_get_net_info_narrow(one, entries, &count));
    EXPECT_EQ(platform_last_error(), ERROR_BAD_UNIT);
    free(one);
    wide = widen_text(name.c_str());
    ASSERT_NE(wide, nullptr);
    count = 4;
    EXPECT_TRUE(PacketGetNetInfoEx(reinterpret_cast<const char *>(wide), entries, &count));
    free(wide);
}

TEST(LiveAdapterList, StoppedDriverIsStartedAgainOnOpen)
{
    REQUIRE_NAMESPACE();
    PacketAdapter *a = PacketOpenAdapter(adapter_name("vl1").c_str());
    ASSERT_NE(a, nullptr);
    PacketCloseAdapter(a);
    EXPECT_TRUE(PacketStopDriver());
    EXPECT_FALSE(PacketStopDriver()); // not running any more
    a = PacketOpenAdapter(adapter_name("vl1").c_str());
    ASSERT_NE(a, nullptr) << platform_last_error();
    PacketCloseAdapter(a);
}

TEST(LiveAdapterList, OpensByTheInterfacesOwnName)
{
    REQUIRE_NAMESPACE();
    PacketAdapter *a = PacketOpenAdapter("vl1");
    ASSERT_NE(a, nullptr) << platform_last_error();
    EXPECT_EQ(std::string(a->name), adapter_name("vl1"));
    PacketCloseAdapter(a);
    EXPECT_EQ(PacketOpenAdapter("no-such-interface"), nullptr);

    char errbuf[VESK_ERRBUF_SIZE] = "";
    vesk_t *p = vesk_create("vl1", errbuf);
    ASSERT_NE(p, nullptr) << errbuf;
    EXPECT_GE(vesk_activate(p), 0) << vesk_geterr(p);
    vesk_close(p);
}
