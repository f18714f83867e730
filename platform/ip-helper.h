// Our IP Helper: the machine's network interfaces and their addresses, as
// the kernel reports them over rtnetlink in the caller's network namespace.
// Adapters are named after the Linux interfaces.
#ifndef PLATFORM_IP_HELPER_H
#define PLATFORM_IP_HELPER_H

#include <stdint.h>
#include <sys/socket.h>

#ifdef __cplusplus
extern "C" {
#endif

// Interface types (the IANA ifType numbers IP Helper uses).
#define IP_ADAPTER_TYPE_OTHER 1
#define IP_ADAPTER_TYPE_ETHERNET 6
#define IP_ADAPTER_TYPE_PPP 23
#define IP_ADAPTER_TYPE_LOOPBACK 24
#define IP_ADAPTER_TYPE_SLIP 28
#define IP_ADAPTER_TYPE_TUNNEL 131

// Address-list flags of ip_helper_get_adapters_addresses.
#define IP_ADAPTER_SKIP_ANYCAST 0x0002
#define IP_ADAPTER_SKIP_MULTICAST 0x0004
#define IP_ADAPTER_SKIP_DNS_SERVER 0x0008
#define IP_ADAPTER_SKIP_FRIENDLY_NAME 0x0020

// Bits of ip_adapter_addresses.ip_flags.
#define IP_ADAPTER_DHCP_ENABLED 0x0004 // never set: Linux keeps no such state
#define IP_ADAPTER_IPV4_ENABLED 0x0080
#define IP_ADAPTER_IPV6_ENABLED 0x0100

// One address of a list (prefix_length only for unicast addresses).
typedef struct ip_adapter_unicast {
    struct ip_adapter_unicast *next;
    struct sockaddr_storage address;
    socklen_t address_length;
    uint8_t prefix_length;
} ip_adapter_unicast;

typedef struct ip_adapter_addresses {
    struct ip_adapter_addresses *next;
    char adapter_name[64];         // the interface name, the adapter's identifier
    char description[256];
    uint32_t if_index;
    uint32_t if_type;              // IP_ADAPTER_TYPE_*
    uint32_t flags;                // the interface's IFF_* flags
    uint32_t mtu;
    uint8_t physical_address[8];
    uint32_t physical_address_length;
    uint64_t link_speed;           // bit/s, 0 when unknown
    ip_adapter_unicast *unicast;   // IPv4 and IPv6 addresses in kernel order
    ip_adapter_unicast *anycast;   // IPv6 anycast addresses (/proc/net/anycast6)
    ip_adapter_unicast *multicast; // groups joined (/proc/net/igmp, /proc/net/igmp6)
    ip_adapter_unicast *dns_server; // the resolver's name servers (resolv.conf), alike for all
    ip_adapter_unicast *gateway;   // next hops of the interface's default routes
    uint32_t ip_flags;             // IP_ADAPTER_*_ENABLED
    uint32_t ipv4_metric;          // metric of the interface's IPv4 default route, else the
                                   // lowest of its IPv4 routes, else 0
    uint32_t ipv6_metric;          // ... and of its IPv6 routes
} ip_adapter_addresses;

// IPv4 address strings of one adapter, as the older adapter-info call gives.
typedef struct ip_adapter_ip_string {
    struct ip_adapter_ip_string *next;
    char address[16];
    char mask[16];
} ip_adapter_ip_string;

typedef struct ip_adapter_info {
    struct ip_adapter_info *next;
    char adapter_name[260];
    char description[132];
    uint32_t address_length;
    uint8_t address[8];
    uint32_t index;
    uint32_t type;
    ip_adapter_ip_string *ip_addresses;
} ip_adapter_info;

// Family AF_UNSPEC, AF_INET or AF_INET6. Returns 0 and a list to free with
// ip_helper_free_addresses, or an error number (and *out NULL).
int ip_helper_get_adapters_addresses(int family, uint32_t flags, ip_adapter_addresses **out);
void ip_helper_free_addresses(ip_adapter_addresses *list);

int ip_helper_get_adapters_info(ip_adapter_info **out);
void ip_helper_free_info(ip_adapter_info *list);

#ifdef __cplusplus
}

#include <string>
#include <vector>

// One interface as the kernel describes it; the base of every view above
// and of the registry's adapter keys.
struct kernel_interface {
    uint32_t index = 0;
    std::string name;
    std::string alias;        // the interface's alias, when set
    std::string kind;         // link kind ("veth", "bridge" ...), when known
    std::string driver;       // driver name (ethtool), when known
    std::string driver_version;
    uint32_t arp_type = 0;    // ARPHRD_*
    uint32_t flags = 0;       // IFF_*
    uint32_t mtu = 0;
    std::vector<uint8_t> mac;
    uint64_t speed_bps = 0;   // 0 when unknown
    uint64_t receive_drops = 0; // frames the interface dropped on receipt (dropped + missed)
    struct address {
        int family = 0;
        uint8_t bytes[16] = {};
        uint8_t prefix = 0;
        bool has_broadcast = false;
        uint8_t broadcast[4] = {};
    };
    std::vector<address> addresses;
};

// Every interface of the caller's network namespace, in index order.
// Returns 0 or an error number.
int kernel_interfaces(std::vector<kernel_interface> &out);
// One interface by name; 0, ENODEV or another error number.
int kernel_interface_by_name(const char *name, kernel_interface &out);
// The description the adapter list shows for an interface.
std::string kernel_interface_description(const kernel_interface &itf);
#endif

#endif
