// The stand-in IP Helper's answers beyond the unicast addresses, against
// what the test sets up on a veth pair of its own: the metrics and next
// hops of default routes, a joined IPv4 group, the subnet-router anycast
// address of a forwarding interface, the name servers of the resolver
// configuration, and which IP versions run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>
#include <string>

#include "live-fixture.h"
#include "platform/ip-helper.h"

using namespace live;

namespace {

std::set<std::string> texts(const ip_adapter_unicast *list)
{
    std::set<std::string> out;
    for (; list != nullptr; list = list->next) {
        char text[INET6_ADDRSTRLEN];
        if (list->address.ss_family == AF_INET)
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(&list->address)->sin_addr, text, sizeof text);
        else
            inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(&list->address)->sin6_addr, text,
                      sizeof text);
        out.insert(text);
    }
    return out;
}

std::set<std::string> resolver_name_servers()
{
    std::set<std::string> out;
    FILE *f = fopen("/etc/resolv.conf", "r");
    if (f == nullptr)
        return out;
    char word[16], address[128];
    char line[512];
    while (fgets(line, sizeof line, f) != nullptr)
        if (sscanf(line, "%15s %127s", word, address) == 2 && strcmp(word, "nameserver") == 0)
            out.insert(address);
    fclose(f);
    return out;
}

const ip_adapter_addresses *find(const ip_adapter_addresses *list, const char *name)
{
    for (; list != nullptr; list = list->next)
        if (strcmp(list->adapter_name, name) == 0)
            return list;
    return nullptr;
}

} // namespace

TEST(LiveIpHelper, RoutesGroupsAnycastNameServersAndVersions)
{
    REQUIRE_NAMESPACE();
    ASSERT_EQ(system("ip link add ih0 type veth peer name ih1 && ip link set ih0 up && ip link set ih1 up &&"
                     " ip addr add 10.88.0.2/24 dev ih0 &&"
                     " ip route add default via 10.88.0.1 dev ih0 metric 77 &&"
                     " ip -6 addr add fd88::2/64 dev ih0 nodad &&"
                     " ip -6 route add default via fd88::1 dev ih0 metric 99 &&"
                     " echo 1 > /proc/sys/net/ipv6/conf/ih0/forwarding &&"
                     " echo 1 > /proc/sys/net/ipv6/conf/ih1/disable_ipv6"),
              0);
    // A group joined on ih0 through a socket of our own.
    int sock = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(sock, 0);
    ip_mreq join = {};
    inet_pton(AF_INET, "239.1.2.3", &join.imr_multiaddr);
    inet_pton(AF_INET, "10.88.0.2", &join.imr_interface);
    ASSERT_EQ(setsockopt(sock, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join), 0);

    ip_adapter_addresses *list = nullptr;
    ASSERT_EQ(ip_helper_get_adapters_addresses(AF_UNSPEC, 0, &list), 0);
    const ip_adapter_addresses *ih0 = find(list, "ih0"), *ih1 = find(list, "ih1");
    ASSERT_NE(ih0, nullptr);
    ASSERT_NE(ih1, nullptr);
    EXPECT_EQ(texts(ih0->gateway), (std::set<std::string>{"10.88.0.1", "fd88::1"}));
    // The default route's metric, not the lower one of the subnet's route.
    EXPECT_EQ(ih0->ipv4_metric, 77u);
    EXPECT_EQ(ih0->ipv6_metric, 99u);
    EXPECT_EQ(ih0->ip_flags & (IP_ADAPTER_IPV4_ENABLED | IP_ADAPTER_IPV6_ENABLED),
              uint32_t(IP_ADAPTER_IPV4_ENABLED | IP_ADAPTER_IPV6_ENABLED));
    EXPECT_EQ(ih0->ip_flags & IP_ADAPTER_DHCP_ENABLED, 0u);
    EXPECT_EQ(texts(ih0->multicast).count("239.1.2.3"), 1u);
    EXPECT_EQ(texts(ih0->multicast).count("224.0.0.1"), 1u);
    EXPECT_EQ(texts(ih0->anycast).count("fd88::"), 1u) << "the subnet-router anycast address of a router";
    EXPECT_EQ(texts(ih0->dns_server), resolver_name_servers());
    EXPECT_EQ(ih1->gateway, nullptr);
    EXPECT_EQ(ih1->ip_flags & IP_ADAPTER_IPV6_ENABLED, 0u);
    EXPECT_EQ(ih1->ipv6_metric, 0u);
    EXPECT_EQ(ih1->ipv4_metric, 0u) << "no route at all";
    ip_helper_free_addresses(list);

    // The lists the caller asks to skip stay empty.
    ASSERT_EQ(ip_helper_get_adapters_addresses(AF_UNSPEC,
                                               IP_ADAPTER_SKIP_ANYCAST | IP_ADAPTER_SKIP_MULTICAST |
                                                   IP_ADAPTER_SKIP_DNS_SERVER,
                                               &list),
              0);
    ih0 = find(list, "ih0");
    ASSERT_NE(ih0, nullptr);
    EXPECT_EQ(ih0->anycast, nullptr);
    EXPECT_EQ(ih0->multicast, nullptr);
    EXPECT_EQ(ih0->dns_server, nullptr);
    EXPECT_NE(ih0->gateway, nullptr);
    ip_helper_free_addresses(list);

    close(sock);
    EXPECT_EQ(system("ip link del ih0"), 0);
}
