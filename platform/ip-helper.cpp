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
#include <map>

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
            auto *unicast = zeroed<ip_adapter_unicast>();
            if (unicast == nullptr)
                break;
            if (address.family == AF_INET) {
                auto *sin = reinterpret_cast<sockaddr_in *>(&unicast->address);
                sin->sin_family = AF_INET;
                memcpy(&sin->sin_addr, address.bytes, 4);
                unicast->address_length = sizeof(sockaddr_in);
            } else {
                auto *sin6 = reinterpret_cast<sockaddr_in6 *>(&unicast->address);
                sin6->sin6_family = AF_INET6;
                memcpy(&sin6->sin6_addr, address.bytes, 16);
                if (address.bytes[0] == 0xfe && (address.bytes[1] & 0xc0) == 0x80)
                    sin6->sin6_scope_id = itf.index;
                unicast->address_length = sizeof(sockaddr_in6);
            }
            unicast->prefix_length = address.prefix;
            *address_tail = unicast;
            address_tail = &unicast->next;
        }
        *tail = entry;
        tail = &entry->next;
    }
    (void)flags; // anycast and multicast addresses are never listed
    return 0;
}

extern "C" void ip_helper_free_addresses(ip_adapter_addresses *list)
{
    while (list != nullptr) {
        ip_adapter_addresses *next = list->next;
        for (ip_adapter_unicast *u = list->unicast; u != nullptr;) {
            ip_adapter_unicast *after = u->next;
            free(u);
            u = after;
        }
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
