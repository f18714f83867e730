#include "platform/ip-helper.h"

#include <net/if.h>
#include <arpa/inet.h>
#include <errno.h>
#include <linux/ethtool.h>
#include <linux/if_arp.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sockios.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <utility>

namespace {

struct fd_guard {
    int fd;
    explicit fd_guard(int f) : fd(f) {}
    ~fd_guard() { if (fd >= 0) close(fd); }
    fd_guard(const fd_guard &) = delete;
    fd_guard &operator=(const fd_guard &) = delete;
};

// Sends one dump request and hands every reply message to `each`.
template <typename F>
int netlink_dump(int type, int family, F each)
{
    fd_guard sock(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (sock.fd < 0)
        return errno;
    struct {
        nlmsghdr header;
        rtgenmsg body;
    } request = {};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = static_cast<uint16_t>(type);
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.body.rtgen_family = static_cast<unsigned char>(family);
    sockaddr_nl kernel = {};
    kernel.nl_family = AF_NETLINK;
    if (sendto(sock.fd, &request, sizeof request, 0, reinterpret_cast<sockaddr *>(&kernel), sizeof kernel) < 0)
        return errno;
    std::vector<char> buffer(32768);
    for (;;) {
        ssize_t got = recv(sock.fd, buffer.data(), buffer.size(), 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (got == 0)
            return EIO;
        size_t total = static_cast<size_t>(got);
        for (size_t at = 0; at + sizeof(nlmsghdr) <= total;) {
            auto *msg = reinterpret_cast<nlmsghdr *>(buffer.data() + at);
            if (msg->nlmsg_len < sizeof(nlmsghdr) || msg->nlmsg_len > total - at)
                break;
            at += NLMSG_ALIGN(msg->nlmsg_len);
            if (msg->nlmsg_type == NLMSG_DONE)
                return 0;
            if (msg->nlmsg_type == NLMSG_ERROR) {
                auto *err = static_cast<nlmsgerr *>(NLMSG_DATA(msg));
                return err->error != 0 ? -err->error : 0;
            }
            each(msg);
        }
    }
}

void ethtool_details(kernel_interface &itf)
{
    fd_guard sock(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (sock.fd < 0)
        return;
    ifreq request = {};
    snprintf(request.ifr_name, sizeof request.ifr_name, "%s", itf.name.c_str());
    ethtool_drvinfo info = {};
    info.cmd = ETHTOOL_GDRVINFO;
    request.ifr_data = reinterpret_cast<char *>(&info);
    if (ioctl(sock.fd, SIOCETHTOOL, &request) == 0) {
        itf.driver.assign(info.driver, strnlen(info.driver, sizeof info.driver));
        itf.driver_version.assign(info.version, strnlen(info.version, sizeof info.version));
    }
    ethtool_cmd settings = {};
    settings.cmd = ETHTOOL_GSET;
    request.ifr_data = reinterpret_cast<char *>(&settings);
    if (ioctl(sock.fd, SIOCETHTOOL, &request) == 0) {
        uint32_t mbps = ethtool_cmd_speed(&settings);
        if (mbps != 0 && mbps != static_cast<uint32_t>(SPEED_UNKNOWN) && mbps != 0xFFFF)
            itf.speed_bps = static_cast<uint64_t>(mbps) * 1000000u;
    }
}

void parse_link(nlmsghdr *msg, std::map<uint32_t, kernel_interface> &found)
{
    if (msg->nlmsg_type != RTM_NEWLINK)
        return;
    auto *info = static_cast<ifinfomsg *>(NLMSG_DATA(msg));
    kernel_interface itf;
    itf.index = static_cast<uint32_t>(info->ifi_index);
    itf.arp_type = info->ifi_type;
    itf.flags = info->ifi_flags;
    int left = static_cast<int>(IFLA_PAYLOAD(msg));
    for (auto *attr = IFLA_RTA(info); RTA_OK(attr, left); attr = RTA_NEXT(attr, left)) {
        auto *data = static_cast<const char *>(RTA_DATA(attr));
        size_t size = RTA_PAYLOAD(attr);
        switch (attr->rta_type) {
        case IFLA_IFNAME:
            itf.name.assign(data, strnlen(data, size));
            break;
        case IFLA_IFALIAS:
            itf.alias.assign(data, strnlen(data, size));
            break;
        case IFLA_MTU:
            if (size >= 4)
                memcpy(&itf.mtu, data, 4);
            break;
        case IFLA_ADDRESS:
            itf.mac.assign(reinterpret_cast<const uint8_t *>(data), reinterpret_cast<const uint8_t *>(data) + size);
            break;
        case IFLA_STATS64:
            if (size >= sizeof(rtnl_link_stats64)) {
                rtnl_link_stats64 stats;
                memcpy(&stats, data, sizeof stats);
                itf.receive_drops = stats.rx_dropped + stats.rx_missed_errors;
            }
            break;
        case IFLA_LINKINFO: {
            int inner = static_cast<int>(size);
            for (auto *sub = static_cast<rtattr *>(RTA_DATA(attr)); RTA_OK(sub, inner); sub = RTA_NEXT(sub, inner)) {
                if (sub->rta_type == IFLA_INFO_KIND) {
                    auto *kind = static_cast<const char *>(RTA_DATA(sub));
                    itf.kind.assign(kind, strnlen(kind, RTA_PAYLOAD(sub)));
                }
            }
            break;
        }
        default:
            break;
        }
    }
    found[itf.index] = std::move(itf);
}

void parse_address(nlmsghdr *msg, std::map<uint32_t, kernel_interface> &found)
{
    if (msg->nlmsg_type != RTM_NEWADDR)
        return;
    auto *info = static_cast<ifaddrmsg *>(NLMSG_DATA(msg));
    auto where = found.find(info->ifa_index);
    if (where == found.end() || (info->ifa_family != AF_INET && info->ifa_family != AF_INET6))
        return;
    kernel_interface::address address;
    address.family = info->ifa_family;
    address.prefix = info->ifa_prefixlen;
    size_t want = info->ifa_family == AF_INET ? 4 : 16;
    bool have_local = false, have_address = false;
    uint8_t local[16] = {}, peer[16] = {};
    int left = static_cast<int>(IFA_PAYLOAD(msg));
    for (auto *attr = IFA_RTA(info); RTA_OK(attr, left); attr = RTA_NEXT(attr, left)) {
        if (RTA_PAYLOAD(attr) < want && attr->rta_type != IFA_BROADCAST)
            continue;
        if (attr->rta_type == IFA_LOCAL) {
            memcpy(local, RTA_DATA(attr), want);
            have_local = true;
        } else if (attr->rta_type == IFA_ADDRESS) {
            memcpy(peer, RTA_DATA(attr), want);
            have_address = true;
        } else if (attr->rta_type == IFA_BROADCAST && RTA_PAYLOAD(attr) >= 4 && info->ifa_family == AF_INET) {
            memcpy(address.broadcast, RTA_DATA(attr), 4);
            address.has_broadcast = true;
        }
    }
    // IFA_LOCAL is the interface's own address (IFA_ADDRESS is the peer's on
    // point-to-point links); IPv6 gives only IFA_ADDRESS.
    if (have_local)
        memcpy(address.bytes, local, want);
    else if (have_address)
        memcpy(address.bytes, peer, want);
    else
        return;
    where->second.addresses.push_back(address);
}

uint32_t adapter_type(const kernel_interface &itf)
{
    switch (itf.arp_type) {
    case ARPHRD_ETHER:
        return IP_ADAPTER_TYPE_ETHERNET;
    case ARPHRD_LOOPBACK:
        return IP_ADAPTER_TYPE_LOOPBACK;
    case ARPHRD_PPP:
        return IP_ADAPTER_TYPE_PPP;
    case ARPHRD_SLIP:
    case ARPHRD_CSLIP:
        return IP_ADAPTER_TYPE_SLIP;
    case ARPHRD_TUNNEL:
    case ARPHRD_TUNNEL6:
    case ARPHRD_SIT:
    case ARPHRD_IPGRE:
    case ARPHRD_NONE:
        return IP_ADAPTER_TYPE_TUNNEL;
    default:
        return IP_ADAPTER_TYPE_OTHER;
    }
}

template <typename T>
T *zeroed()
{
    return static_cast<T *>(calloc(1, sizeof(T)));
}

void copy_text(char *to, size_t size, const std::string &from)
{
    snprintf(to, size, "%s", from.c_str());
}

// What the routing table says of the interfaces (main table, unicast
// routes only): per interface and family the lowest metric of its default
// routes and of all its routes, and the next hops of its default routes.
// Linux has no interface metric of its own; the default route's metric
// ranks the interfaces as Windows' interface metric does.
struct route_facts {
    struct next_hop {
        int family;
        std::array<uint8_t, 16> bytes;
    };
    std::map<std::pair<uint32_t, int>, uint32_t> default_metric, any_metric;
    std::map<uint32_t, std::vector<next_hop>> gateways;
};

void keep_lowest(std::map<std::pair<uint32_t, int>, uint32_t> &metrics, std::pair<uint32_t, int> key, uint32_t value)
{
    auto known = metrics.find(key);
    if (known == metrics.end() || value < known->second)
        metrics[key] = value;
}

void parse_route(nlmsghdr *msg, route_facts &facts)
{
    if (msg->nlmsg_type != RTM_NEWROUTE)
        return;
    auto *rt = static_cast<rtmsg *>(NLMSG_DATA(msg));
    if (rt->rtm_family != AF_INET && rt->rtm_family != AF_INET6)
        return;
    const size_t want = rt->rtm_family == AF_INET ? 4 : 16;
    uint32_t table = rt->rtm_table, oif = 0, priority = 0;
    bool has_gateway = false;
    route_facts::next_hop hop{rt->rtm_family, {}};
    int left = static_cast<int>(RTM_PAYLOAD(msg));
    for (auto *attr = RTM_RTA(rt); RTA_OK(attr, left); attr = RTA_NEXT(attr, left)) {
        size_t size = RTA_PAYLOAD(attr);
        if (attr->rta_type == RTA_TABLE && size >= 4)
            memcpy(&table, RTA_DATA(attr), 4);
        else if (attr->rta_type == RTA_OIF && size >= 4)
            memcpy(&oif, RTA_DATA(attr), 4);
        else if (attr->rta_type == RTA_PRIORITY && size >= 4)
            memcpy(&priority, RTA_DATA(attr), 4);
        else if (attr->rta_type == RTA_GATEWAY && size >= want) {
            memcpy(hop.bytes.data(), RTA_DATA(attr), want);
            has_gateway = true;
        }
    }
    if (table != RT_TABLE_MAIN || rt->rtm_type != RTN_UNICAST || oif == 0)
        return;
    auto key = std::make_pair(oif, int(rt->rtm_family));
    keep_lowest(facts.any_metric, key, priority);
    if (rt->rtm_dst_len == 0)
        keep_lowest(facts.default_metric, key, priority);
    if (rt->rtm_dst_len == 0 && has_gateway)
        facts.gateways[oif].push_back(hop);
}

// Appends an address of the interface `index` to a list (link-local IPv6
// addresses take the interface as their scope); the new entry, or null when
// out of memory.
ip_adapter_unicast *append_address(ip_adapter_unicast **&tail, int family, const uint8_t *bytes, uint32_t index)
{
    auto *entry = zeroed<ip_adapter_unicast>();
    if (entry == nullptr)
        return nullptr;
    if (family == AF_INET) {
        auto *sin = reinterpret_cast<sockaddr_in *>(&entry->address);
        sin->sin_family = AF_INET;
        memcpy(&sin->sin_addr, bytes, 4);
        entry->address_length = sizeof(sockaddr_in);
    } else {
        auto *sin6 = reinterpret_cast<sockaddr_in6 *>(&entry->address);
        sin6->sin6_family = AF_INET6;
        memcpy(&sin6->sin6_addr, bytes, 16);
        const bool link_local = (bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80) ||
                                (bytes[0] == 0xff && (bytes[1] & 0x0f) <= 2);
        sin6->sin6_scope_id = link_local ? index : 0;
        entry->address_length = sizeof(sockaddr_in6);
    }
    *tail = entry;
    tail = &entry->next;
    return entry;
}

// 32 hexadecimal digits as 16 bytes.
bool hex_ipv6(const char *text, uint8_t *bytes)
{
    for (int i = 0; i < 16; i++) {
        unsigned value;
        if (sscanf(text + 2 * i, "%2x", &value) != 1)
            return false;
        bytes[i] = static_cast<uint8_t>(value);
    }
    return true;
}

// The IPv6 groups (/proc/net/igmp6) or anycast addresses
// (/proc/net/anycast6) of the interfaces: lines "index name address ...".
std::map<uint32_t, std::vector<std::array<uint8_t, 16>>> ipv6_address_table(const char *path)
{
    std::map<uint32_t, std::vector<std::array<uint8_t, 16>>> out;
    FILE *f = fopen(path, "r");
    if (f == nullptr)
        return out;
    char line[256];
    while (fgets(line, sizeof line, f) != nullptr) {
        unsigned index;
        char name[64], hex[40];
        std::array<uint8_t, 16> bytes;
        if (sscanf(line, "%u %63s %39s", &index, name, hex) == 3 && strlen(hex) == 32 && hex_ipv6(hex, bytes.data()))
            out[index].push_back(bytes);
    }
    fclose(f);
    return out;
}

// The IPv4 groups of /proc/net/igmp: a line "index name : ..." per
// interface, then one indented line per group, its address in hexadecimal
// as the kernel's word prints.
std::map<uint32_t, std::vector<uint32_t>> ipv4_group_table()
{
    std::map<uint32_t, std::vector<uint32_t>> out;
    FILE *f = fopen("/proc/net/igmp", "r");
    if (f == nullptr)
        return out;
    char line[256];
    uint32_t current = 0;
    while (fgets(line, sizeof line, f) != nullptr) {
        unsigned index;
        char name[64];
        unsigned long group;
        if (line[0] != ' ' && line[0] != '\t') {
            current = sscanf(line, "%u %63s", &index, name) == 2 ? index : 0;
        } else if (current != 0 && sscanf(line, " %lx", &group) == 1) {
            out[current].push_back(static_cast<uint32_t>(group));
        }
    }
    fclose(f);
    return out;
}

// The name servers of the resolver configuration.
std::vector<std::pair<int, std::array<uint8_t, 16>>> name_servers()
{
    std::vector<std::pair<int, std::array<uint8_t, 16>>> out;
    FILE *f = fopen("/etc/resolv.conf", "r");
    if (f == nullptr)
        return out;
    char line[512];
    while (fgets(line, sizeof line, f) != nullptr) {
        char word[16], address[128];
        if (sscanf(line, "%15s %127s", word, address) != 2 || strcmp(word, "nameserver") != 0)
            continue;
        if (char *scope = strchr(address, '%'))
            *scope = '\0';
        std::array<uint8_t, 16> bytes{};
        if (inet_pton(AF_INET, address, bytes.data()) == 1)
            out.emplace_back(AF_INET, bytes);
        else if (inet_pton(AF_INET6, address, bytes.data()) == 1)
            out.emplace_back(AF_INET6, bytes);
    }
    fclose(f);
    return out;
}

// Which IP versions run on an interface: IPv4 always (its settings exist
// while the interface does), IPv6 unless it is disabled there.
uint32_t ip_versions(const std::string &name)
{
    uint32_t flags = 0;
    std::string conf = "/proc/sys/net/ipv4/conf/" + name;
    if (access(conf.c_str(), F_OK) == 0)
        flags |= IP_ADAPTER_IPV4_ENABLED;
    FILE *f = fopen(("/proc/sys/net/ipv6/conf/" + name + "/disable_ipv6").c_str(), "r");
    if (f != nullptr) {
        int disabled = 1;
        if (fscanf(f, "%d", &disabled) == 1 && disabled == 0)
            flags |= IP_ADAPTER_IPV6_ENABLED;
        fclose(f);
    }
    return flags;
}

} // namespace

namespace {

int gather(std::vector<kernel_interface> &out, const char *only)
{
    out.clear();
    std::map<uint32_t, kernel_interface> found;
    int rc = netlink_dump(RTM_GETLINK, AF_PACKET, [&](nlmsghdr *msg) { parse_link(msg, found); });
    if (rc != 0)
        return rc;
    rc = netlink_dump(RTM_GETADDR, AF_UNSPEC, [&](nlmsghdr *msg) { parse_address(msg, found); });
    if (rc != 0)
        return rc;
    for (auto &[index, itf] : found) {
        if (only != nullptr && itf.name != only)
            continue;
        ethtool_details(itf);
        out.push_back(std::move(itf));
    }
    return 0;
}

} // namespace

int kernel_interfaces(std::vector<kernel_interface> &out) { return gather(out, nullptr); }

int kernel_interface_by_name(const char *name, kernel_interface &out)
{
    std::vector<kernel_interface> one;
    int rc = gather(one, name);
    if (rc != 0)
        return rc;
    if (one.empty())
        return ENODEV;
    out = std::move(one.front());
    return 0;
}

std::string kernel_interface_description(const kernel_interface &itf)
{
    if (!itf.alias.empty())
        return itf.alias;
    if (itf.arp_type == ARPHRD_LOOPBACK)
        return "Loopback interface";
    std::string what = !itf.driver.empty() ? itf.driver : !itf.kind.empty() ? itf.kind : std::string();
    if (what.empty())
        return "Network interface " + itf.name;
    return what + " network interface";
}

namespace {

// The lists beyond the unicast addresses, the metrics and the IP versions
// of every adapter of the list; 0, or ENOMEM.
int fill_other_lists(ip_adapter_addresses *list, int family, uint32_t flags)
{
    route_facts routes;
    for (int f : {AF_INET, AF_INET6})
        if (family == AF_UNSPEC || family == f)
            netlink_dump(RTM_GETROUTE, f, [&](nlmsghdr *msg) { parse_route(msg, routes); });
    const bool want4 = family != AF_INET6, want6 = family != AF_INET;
    std::map<uint32_t, std::vector<std::array<uint8_t, 16>>> anycast6, groups6;
    std::map<uint32_t, std::vector<uint32_t>> groups4;
    if (!(flags & IP_ADAPTER_SKIP_ANYCAST) && want6)
        anycast6 = ipv6_address_table("/proc/net/anycast6");
    if (!(flags & IP_ADAPTER_SKIP_MULTICAST)) {
        if (want4)
            groups4 = ipv4_group_table();
        if (want6)
            groups6 = ipv6_address_table("/proc/net/igmp6");
    }
    std::vector<std::pair<int, std::array<uint8_t, 16>>> servers;
    if (!(flags & IP_ADAPTER_SKIP_DNS_SERVER))
        servers = name_servers();
    for (ip_adapter_addresses *a = list; a != nullptr; a = a->next) {
        const uint32_t index = a->if_index;
        bool ok = true;
        ip_adapter_unicast **tail = &a->anycast;
        for (const auto &bytes : anycast6[index])
            ok = ok && append_address(tail, AF_INET6, bytes.data(), index) != nullptr;
        tail = &a->multicast;
        for (uint32_t group : groups4[index])
            ok = ok && append_address(tail, AF_INET, reinterpret_cast<const uint8_t *>(&group), index) != nullptr;
        for (const auto &bytes : groups6[index])
            ok = ok && append_address(tail, AF_INET6, bytes.data(), index) != nullptr;
        tail = &a->dns_server;
        for (const auto &[f, bytes] : servers)
            if (family == AF_UNSPEC || family == f)
                ok = ok && append_address(tail, f, bytes.data(), index) != nullptr;
        tail = &a->gateway;
        for (const auto &hop : routes.gateways[index])
            ok = ok && append_address(tail, hop.family, hop.bytes.data(), index) != nullptr;
        if (!ok)
            return ENOMEM;
        auto metric = [&](int f) {
            auto key = std::make_pair(index, f);
            for (const auto *metrics : {&routes.default_metric, &routes.any_metric}) {
                auto found = metrics->find(key);
                if (found != metrics->end())
                    return found->second;
            }
            return 0u;
        };
        a->ipv4_metric = metric(AF_INET);
        a->ipv6_metric = metric(AF_INET6);
        a->ip_flags = ip_versions(a->adapter_name);
    }
    return 0;
}

void free_list(ip_adapter_unicast *u)
{
    while (u != nullptr) {
        ip_adapter_unicast *after = u->next;
        free(u);
        u = after;
    }
}

} // namespace

extern "C" int ip_helper_get_adapters_addresses(int family, uint32_t flags, ip_adapter_addresses **out)
{
    *out = nullptr;
    std::vector<kernel_interface> all;
    int rc = kernel_interfaces(all);
    if (rc != 0)
        return rc;
    ip_adapter_addresses **tail = out;
    for (const auto &itf : all) {
        auto *entry = zeroed<ip_adapter_addresses>();
        if (entry == nullptr) {
            ip_helper_free_addresses(*out);
            *out = nullptr;
            return ENOMEM;
        }
        copy_text(entry->adapter_name, sizeof entry->adapter_name, itf.name);
        copy_text(entry->description, sizeof entry->description, kernel_interface_description(itf));
        entry->if_index = itf.index;
        entry->if_type = adapter_type(itf);
        entry->flags = itf.flags;
        entry->mtu = itf.mtu;
        entry->physical_address_length = static_cast<uint32_t>(std::min<size_t>(itf.mac.size(), 8));
        memcpy(entry->physical_address, itf.mac.data(), entry->physical_address_length);
        entry->link_speed = itf.speed_bps;
        ip_adapter_unicast **address_tail = &entry->unicast;
        for (const auto &address : itf.addresses) {
            if (family != AF_UNSPEC && family != address.family)
                continue;
            ip_adapter_unicast *unicast = append_address(address_tail, address.family, address.bytes, itf.index);
            if (unicast == nullptr)
                break;
            unicast->prefix_length = address.prefix;
        }
        *tail = entry;
        tail = &entry->next;
    }
    if (fill_other_lists(*out, family, flags) != 0) {
        ip_helper_free_addresses(*out);
        *out = nullptr;
        return ENOMEM;
    }
    return 0;
}

extern "C" void ip_helper_free_addresses(ip_adapter_addresses *list)
{
    while (list != nullptr) {
        ip_adapter_addresses *next = list->next;
        for (ip_adapter_unicast *l : {list->unicast, list->anycast, list->multicast, list->dns_server, list->gateway})
            free_list(l);
        free(list);
        list = next;
    }
}

extern "C" int ip_helper_get_adapters_info(ip_adapter_info **out)
{
    *out = nullptr;
    std::vector<kernel_interface> all;
    int rc = kernel_interfaces(all);
    if (rc != 0)
        return rc;
    ip_adapter_info **tail = out;
    for (const auto &itf : all) {
        auto *entry = zeroed<ip_adapter_info>();
        if (entry == nullptr) {
            ip_helper_free_info(*out);
            *out = nullptr;
            return ENOMEM;
        }
        copy_text(entry->adapter_name, sizeof entry->adapter_name, itf.name);
        copy_text(entry->description, sizeof entry->description, kernel_interface_description(itf));
        entry->address_length = static_cast<uint32_t>(std::min<size_t>(itf.mac.size(), 8));
        memcpy(entry->address, itf.mac.data(), entry->address_length);
        entry->index = itf.index;
        entry->type = adapter_type(itf);
        ip_adapter_ip_string **address_tail = &entry->ip_addresses;
        for (const auto &address : itf.addresses) {
            if (address.family != AF_INET)
                continue;
            auto *text = zeroed<ip_adapter_ip_string>();
            if (text == nullptr)
                break;
            inet_ntop(AF_INET, address.bytes, text->address, sizeof text->address);
            uint32_t mask = address.prefix == 0 ? 0 : htonl(0xFFFFFFFFu << (32 - address.prefix));
            inet_ntop(AF_INET, &mask, text->mask, sizeof text->mask);
            *address_tail = text;
            address_tail = &text->next;
        }
        *tail = entry;
        tail = &entry->next;
    }
    return 0;
}

extern "C" void ip_helper_free_info(ip_adapter_info *list)
{
    while (list != nullptr) {
        ip_adapter_info *next = list->next;
        for (ip_adapter_ip_string *s = list->ip_addresses; s != nullptr;) {
            ip_adapter_ip_string *after = s->next;
            free(s);
            s = after;
        }
        free(list);
        list = next;
    }
}
