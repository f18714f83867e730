// The process-wide adapter list: built from the registry, IP Helper and the
// AirVesk library.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "packet/packet-int.h"
#include "platform/error-text.h"
#include "platform/registry.h"

PacketAdapterInfo *adapter_list_head = nullptr;

namespace {

const char npf_prefix[] = "\\Device\\NPF_";
const char class_key[] = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";

struct key_guard {
    registry_key *key = nullptr;
    ~key_guard() { registry_close(key); }
};

void free_addresses(PacketAdapterAddress *a)
{
    while (a != nullptr) {
        PacketAdapterAddress *next = a->next;
        free(a);
        a = next;
    }
}

void append_addresses(PacketAdapterInfo *entry, PacketAdapterAddress *more)
{
    PacketAdapterAddress **tail = &entry->addresses;
    while (*tail != nullptr)
        tail = &(*tail)->next;
    *tail = more;
}

PacketAdapterInfo *find_entry(const char *name)
{
    for (PacketAdapterInfo *e = adapter_list_head; e != nullptr; e = e->next)
        if (strcmp(e->name, name) == 0)
            return e;
    return nullptr;
}

void link_entry(PacketAdapterInfo *entry)
{
    entry->next = adapter_list_head;
    adapter_list_head = entry;
}

void ipv4_storage(struct sockaddr_storage *to, uint32_t address)
{
    auto *sin = reinterpret_cast<sockaddr_in *>(to);
    sin->sin_family = AF_INET;
    sin->sin_addr.s_addr = address;
}

std::string identifier_of(const char *name)
{
    const char *last = strrchr(name, '\\');
    std::string id = last != nullptr ? last + 1 : name;
    if (id.compare(0, 4, "NPF_") == 0)
        id.erase(0, 4);
    return id;
}

// The adapter of IP Helper whose identifier is the name after the prefix.
template <typename F>
void with_iphelper_adapter(const char *name, F each)
{
    if (g_GetAdaptersAddresses == nullptr || strncmp(name, npf_prefix, sizeof npf_prefix - 1) != 0)
        return;
    ip_adapter_addresses *list = nullptr;
    if (g_GetAdaptersAddresses(AF_UNSPEC,
                               IP_ADAPTER_SKIP_ANYCAST | IP_ADAPTER_SKIP_MULTICAST | IP_ADAPTER_SKIP_FRIENDLY_NAME,
                               &list) != 0)
        return;
    const char *id = name + sizeof npf_prefix - 1;
    for (ip_adapter_addresses *a = list; a != nullptr; a = a->next)
        if (strcmp(a->adapter_name, id) == 0)
            each(*a);
    ip_helper_free_addresses(list);
}

bool iphelper_has_ipv4(const char *name)
{
    if (g_GetAdaptersAddresses == nullptr)
        return true;
    bool found = false;
    with_iphelper_adapter(name, [&](const ip_adapter_addresses &a) {
        for (const ip_adapter_unicast *u = a.unicast; u != nullptr; u = u->next)
            if (u->address.ss_family == AF_INET)
                found = true;
    });
    return found;
}

void iphelper_ipv6_addresses(PacketAdapterInfo *entry)
{
    with_iphelper_adapter(entry->name, [&](const ip_adapter_addresses &a) {
        for (const ip_adapter_unicast *u = a.unicast; u != nullptr; u = u->next) {
            if (u->address.ss_family != AF_INET6)
                continue;
            auto *address = static_cast<PacketAdapterAddress *>(calloc(1, sizeof(PacketAdapterAddress)));
            if (address == nullptr)
                return;
            memcpy(&address->address, &u->address, std::min<size_t>(u->address_length, sizeof address->address));
            append_addresses(entry, address);
        }
    });
}

// The strings of a multi-string value of up to `limit` bytes.
bool read_multi(registry_key *key, const char *value, size_t limit, std::vector<std::string> &out)
{
    std::vector<char> buffer(limit + 2, 0);
    size_t size = limit;
    if (registry_query_multi_string(key, value, buffer.data(), &size) != 0)
        return false;
    for (const char *s = buffer.data(); s < buffer.data() + size && *s != '\0'; s += strlen(s) + 1)
        out.emplace_back(s);
    return true;
}

// The IPv4 addresses of an adapter from the registry; false on failure.
bool registry_addresses(const char *name, PacketAdapterAddress **result)
{
    *result = nullptr;
    if (g_GetAdaptersAddresses != nullptr && !iphelper_has_ipv4(name))
        return true;
    std::string id = identifier_of(name);
    key_guard key;
    std::string first = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces";
    key_guard parent;
    if (registry_open(first.c_str(), &parent.key) == 0) {
        if (registry_open_subkey(parent.key, id.c_str(), &key.key) != 0)
            return false;
    } else {
        std::string second = "SYSTEM\\CurrentControlSet\\Services\\" + id + "\\Parameters\\TcpIp";
        if (registry_open(second.c_str(), &key.key) != 0)
            return false;
    }
    uint32_t zero_broadcast = 0, dhcp = 0;
    registry_query_dword(key.key, "UseZeroBroadcast", &zero_broadcast);
    registry_query_dword(key.key, "EnableDHCP", &dhcp);
    std::vector<std::string> addresses, masks;
    if (!read_multi(key.key, dhcp != 0 ? "DhcpIPAddress" : "IPAddress", 2050, addresses) ||
        !read_multi(key.key, dhcp != 0 ? "DhcpSubnetMask" : "SubnetMask", 2050, masks))
        return false;
    PacketAdapterAddress *head = nullptr, **tail = &head;
    size_t count = 0;
    for (const auto &text : addresses) {
        uint32_t address;
        if (!parse_dotted_quad(text.c_str(), &address))
            break;
        auto *entry = static_cast<PacketAdapterAddress *>(calloc(1, sizeof(PacketAdapterAddress)));
        if (entry == nullptr) {
            free_addresses(head);
            return false;
        }
        ipv4_storage(&entry->address, address);
        ipv4_storage(&entry->broadcast, zero_broadcast != 0 ? 0 : 0xFFFFFFFFu);
        *tail = entry;
        tail = &entry->next;
        count++;
    }
    size_t parsed_masks = 0;
    PacketAdapterAddress *at = head;
    for (const auto &text : masks) {
        uint32_t mask;
        if (!parse_dotted_quad(text.c_str(), &mask))
            break;
        if (at != nullptr) {
            ipv4_storage(&at->netmask, mask);
            at = at->next;
        }
        parsed_masks++;
    }
    if (parsed_masks != count) {
        free_addresses(head);
        return false;
    }
    *result = head;
    return true;
}

// One request on an open adapter into `data` of `length` bytes; the bytes
// that came back, or -1.
long query_oid(PacketAdapter *adapter, uint32_t oid, void *data, uint32_t length)
{
    std::vector<uint8_t> block(sizeof(PacketOidRequestData) + length + 11, 0);
    auto *request = reinterpret_cast<PacketOidRequestData *>(block.data());
    request->oid = oid;
    request->length = length;
    if (!PacketRequest(adapter, 0, request))
        return -1;
    uint32_t got = std::min(request->length, length);
    memcpy(data, request->data, got);
    return got;
}

bool npf_adapter_add(const char *name, uint32_t kind)
{
    if (strlen(name) >= sizeof(PacketAdapterInfo::name))
        return false;
    std::lock_guard<std::recursive_mutex> hold(adapter_list_mutex());
    if (find_entry(name) != nullptr)
        return true;
    auto *entry = static_cast<PacketAdapterInfo *>(calloc(1, sizeof(PacketAdapterInfo)));
    if (entry == nullptr)
        return false;
    snprintf(entry->name, sizeof entry->name, "%s", name);
    entry->kind_flags = kind;
    if (kind == PACKET_ADAPTER_NOT_OFFERED) {
        link_entry(entry);
        return true;
    }
    PacketAdapter *adapter = npf_open_adapter(name);
    if (adapter == nullptr) {
        free(entry);
        return false;
    }
    uint8_t data[512];
    memset(data, 0, sizeof data);
    long got = query_oid(adapter, OID_GEN_VENDOR_DESCRIPTION, data, 256);
    if (got > 0)
        snprintf(entry->description, sizeof entry->description, "%.*s", static_cast<int>(std::min<long>(got, 128)),
                 reinterpret_cast<const char *>(data));
    uint32_t medium = 0, speed = 0;
    if (query_oid(adapter, OID_GEN_MEDIA_IN_USE, &medium, 4) == 4)
        entry->net_type.medium = static_cast<int32_t>(medium);
    if (query_oid(adapter, OID_GEN_LINK_SPEED, &speed, 4) != 4) {
        PacketCloseAdapter(adapter);
        free(entry);
        return false;
    }
    entry->net_type.link_speed = uint64_t{speed} * 100;
    memset(data, 0, sizeof data);
    if (query_oid(adapter, OID_802_3_CURRENT_ADDRESS, data, 256) >= 6) {
        memcpy(entry->mac_address, data, 6);
        entry->mac_length = 6;
    }
    PacketAdapterAddress *addresses = nullptr;
    if (registry_addresses(name, &addresses))
        entry->addresses = addresses;
    iphelper_ipv6_addresses(entry);
    entry->kind_flags = PACKET_ADAPTER_NPF;
    PacketCloseAdapter(adapter);
    link_entry(entry);
    return true;
}

void registry_scan()
{
    key_guard adapters;
    if (registry_open(class_key, &adapters.key) == 0) {
        char sub[129];
        for (uint32_t i = 0; registry_enum_subkey(adapters.key, i, sub, sizeof sub) == 0; i++) {
            key_guard one;
            if (registry_open_subkey(adapters.key, sub, &one.key) != 0)
                continue;
            char component[512] = "";
            size_t size = sizeof component;
            if (registry_query_string(one.key, "ComponentId", component, &size) != 0)
                continue;
            uint32_t kind = strstr(component, "1394") != nullptr ? PACKET_ADAPTER_NOT_OFFERED : PACKET_ADAPTER_NPF;
            key_guard linkage;
            if (registry_open_subkey(one.key, "Linkage", &linkage.key) != 0)
                continue;
            char exported[256] = "";
            size = sizeof exported;
            if (registry_query_string(linkage.key, "Export", exported, &size) != 0 || strlen(exported) < 8)
                continue;
            std::string name = std::string(npf_prefix) + (exported + 8);
            npf_adapter_add(name.c_str(), kind);
        }
    }
    key_guard linkage;
    if (registry_open("SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Linkage", &linkage.key) != 0)
        return;
    size_t size = 0;
    registry_query_multi_string(linkage.key, "bind", nullptr, &size);
    std::vector<std::string> binds;
    if (!read_multi(linkage.key, "bind", size + 2, binds))
        return;
    for (const auto &b : binds) {
        if (b.size() < 8)
            continue;
        std::string name = std::string(npf_prefix) + b.substr(8);
        npf_adapter_add(name.c_str(), PACKET_ADAPTER_NPF);
    }
}

void iphelper_scan()
{
    ip_adapter_info *list = nullptr;
    if (ip_helper_get_adapters_info(&list) != 0)
        return;
    for (ip_adapter_info *a = list; a != nullptr; a = a->next) {
        std::string name = std::string(npf_prefix) + a->adapter_name;
        if (name.size() >= sizeof(PacketAdapterInfo::name) || find_entry(name.c_str()) != nullptr ||
            a->type == IP_ADAPTER_TYPE_PPP || a->type == IP_ADAPTER_TYPE_SLIP)
            continue;
        PacketAdapter *adapter = npf_open_adapter(name.c_str());
        if (adapter == nullptr)
            continue;
        PacketCloseAdapter(adapter);
        auto *entry = static_cast<PacketAdapterInfo *>(calloc(1, sizeof(PacketAdapterInfo)));
        if (entry == nullptr)
            break;
        snprintf(entry->name, sizeof entry->name, "%s", name.c_str());
        snprintf(entry->description, sizeof entry->description, "%.128s", a->description);
        entry->mac_length = a->address_length;
        memcpy(entry->mac_address, a->address, sizeof entry->mac_address);
        PacketAdapterAddress **tail = &entry->addresses;
        for (ip_adapter_ip_string *s = a->ip_addresses; s != nullptr; s = s->next) {
            in_addr address, mask;
            if (inet_pton(AF_INET, s->address, &address) != 1)
                continue;
            if (inet_pton(AF_INET, s->mask, &mask) != 1)
                mask.s_addr = 0;
            auto *item = static_cast<PacketAdapterAddress *>(calloc(1, sizeof(PacketAdapterAddress)));
            if (item == nullptr)
                break;
            ipv4_storage(&item->address, address.s_addr);
            ipv4_storage(&item->netmask, mask.s_addr);
            ipv4_storage(&item->broadcast, 0xFFFFFFFFu);
            *tail = item;
            tail = &item->next;
        }
        iphelper_ipv6_addresses(entry);
        entry->kind_flags = PACKET_ADAPTER_NPF;
        link_entry(entry);
    }
    ip_helper_free_info(list);
}

int32_t airvesk_medium(uint32_t link_type)
{
    switch (link_type) {
    case AIRVESK_LT_802_11:
        return -4;
    case AIRVESK_LT_802_11_PLUS_RADIO:
        return -5;
    case AIRVESK_LT_802_11_PLUS_PPI:
        return -6;
    default:
        return -1;
    }
}

void airvesk_scan()
{
    if (g_airvesk.AirveskGetDeviceList == nullptr || g_airvesk.AirveskOpen == nullptr)
        return;
    char errbuf[AIRVESK_ERRBUF_SIZE] = "";
    AirveskDeviceEntry *devices = nullptr;
    if (!g_airvesk.AirveskGetDeviceList(&devices, errbuf))
        return;
    for (AirveskDeviceEntry *d = devices; d != nullptr; d = d->next) {
        if (d->name == nullptr || strlen(d->name) >= sizeof(PacketAdapterInfo::name))
            continue;
        PacketAdapterInfo *listed = find_entry(d->name);
        if (listed != nullptr && listed->kind_flags == PACKET_ADAPTER_AIRVESK)
            continue;
        AirveskHandle handle = g_airvesk.AirveskOpen(d->name, errbuf);
        if (handle == nullptr)
            continue;
        uint32_t link_type = 0;
        bool have_type = g_airvesk.AirveskGetLinkType(handle, &link_type) != 0;
        g_airvesk.AirveskClose(handle);
        if (!have_type)
            continue;
        auto *entry = static_cast<PacketAdapterInfo *>(calloc(1, sizeof(PacketAdapterInfo)));
        if (entry == nullptr)
            break;
        snprintf(entry->name, sizeof entry->name, "%s", d->name);
        snprintf(entry->description, sizeof entry->description, "%.128s",
                 d->description != nullptr ? d->description : "");
        entry->net_type.medium = airvesk_medium(link_type);
        entry->net_type.link_speed = 54000000;
        entry->kind_flags = PACKET_ADAPTER_AIRVESK;
        link_entry(entry);
    }
    g_airvesk.AirveskFreeDeviceList(devices);
}

} // namespace

int parse_dotted_quad(const char *text, uint32_t *address)
{
    uint32_t value = 0;
    const char *p = text;
    for (int part = 0; part < 4; part++) {
        if (*p < '0' || *p > '9')
            return 0;
        unsigned number = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            number = number * 10 + static_cast<unsigned>(*p - '0');
            if (++digits > 3 || number > 255)
                return 0;
            p++;
        }
        value |= number << (8 * part); // first number in the lowest byte: network order in memory
        if (part < 3) {
            if (*p != '.')
                return 0;
            p++;
        }
    }
    if (*p != '\0')
        return 0;
    *address = value;
    return 1;
}

void adapter_info_free(PacketAdapterInfo *entry)
{
    if (entry == nullptr)
        return;
    free_addresses(entry->addresses);
    free(entry);
}

void adapter_list_free(void)
{
    while (adapter_list_head != nullptr) {
        PacketAdapterInfo *next = adapter_list_head->next;
        adapter_info_free(adapter_list_head);
        adapter_list_head = next;
    }
}

void adapter_list_build(void)
{
    std::lock_guard<std::recursive_mutex> hold(adapter_list_mutex());
    adapter_list_free();
    registry_scan();
    iphelper_scan();
    if (g_airvesk.AirveskGetDeviceList != nullptr)
        airvesk_scan();
}

int adapter_refresh(const char *name)
{
    std::lock_guard<std::recursive_mutex> hold(adapter_list_mutex());
    for (PacketAdapterInfo **at = &adapter_list_head; *at != nullptr; at = &(*at)->next) {
        if (strcmp((*at)->name, name) == 0) {
            PacketAdapterInfo *gone = *at;
            *at = gone->next;
            adapter_info_free(gone);
            break;
        }
    }
    if (!npf_adapter_add(name, PACKET_ADAPTER_NPF)) {
        iphelper_scan();
        if (g_airvesk.AirveskGetDeviceList != nullptr)
            airvesk_scan();
    }
    return 1;
}

extern "C" PacketAdapterInfo *PacketFindAdInfo(const char *name)
{
    std::lock_guard<std::recursive_mutex> hold(adapter_list_mutex());
    if (adapter_list_head == nullptr)
        adapter_list_build();
    return name != nullptr ? find_entry(name) : nullptr;
}

extern "C" int PacketGetAdapterNames(char *buffer, uint32_t *size)
{
    if (size == nullptr) {
        platform_set_last_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    bind_runtime_libraries();
    adapter_list_build();
    std::lock_guard<std::recursive_mutex> hold(adapter_list_mutex());
    uint64_t need = 0;
    for (PacketAdapterInfo *e = adapter_list_head; e != nullptr; e = e->next)
        if (e->kind_flags != PACKET_ADAPTER_NOT_OFFERED)
            need += strlen(e->name) + 1 + strlen(e->description) + 1;
    if (need != 0)
        need += 2;
    if (need == 0 || buffer == nullptr || *size < need) {
        *size = static_cast<uint32_t>(need);
        platform_set_last_error(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memset(buffer, 0, *size);
    char *at = buffer;
    for (PacketAdapterInfo *e = adapter_list_head; e != nullptr; e = e->next) {
        if (e->kind_flags == PACKET_ADAPTER_NOT_OFFERED)
            continue;
        size_t n = strlen(e->name) + 1;
        memcpy(at, e->name, n);
        at += n;
    }
    *at++ = '\0';
    for (PacketAdapterInfo *e = adapter_list_head; e != nullptr; e = e->next) {
        if (e->kind_flags == PACKET_ADAPTER_NOT_OFFERED)
            continue;
        size_t n = strlen(e->description) + 1;
        memcpy(at, e->description, n);
        at += n;
    }
    *at = '\0';
    return 1;
}

// The library's own callers hold 8-bit names and come here directly: the
// UTF-16 test of the exported entry cannot tell a one-character 8-bit name
// from a UTF-16 one without reading past its end.
int packet_get_net_info_narrow(const char *name, PacketAdapterAddress *entries, int32_t *count)
{
    if (name == nullptr || count == nullptr || (entries == nullptr && *count > 0)) {
        platform_set_last_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    adapter_refresh(name);
    int ok = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(adapter_list_mutex());
        PacketAdapterInfo *entry = find_entry(name);
        if (entry == nullptr && name[0] != '\0' && strchr(name, '\\') == nullptr) {
            // An interface's own name ("eth0") stands for its adapter.
            std::string alias = std::string(npf_prefix) + name;
            adapter_refresh(alias.c_str());
            entry = find_entry(alias.c_str());
        }
        if (entry == nullptr) {
            platform_set_last_error(ERROR_BAD_UNIT);
        } else {
            int32_t copied = 0;
            for (PacketAdapterAddress *a = entry->addresses; a != nullptr && copied < *count; a = a->next) {
                memcpy(&entries[copied].address, &a->address, sizeof a->address);
                memcpy(&entries[copied].netmask, &a->netmask, sizeof a->netmask);
                memcpy(&entries[copied].broadcast, &a->broadcast, sizeof a->broadcast);
                entries[copied].next = nullptr;
                copied++;
            }
            *count = copied;
            ok = 1;
        }
    }
    return ok;
}

extern "C" int PacketGetNetInfoEx(const char *name, PacketAdapterAddress *entries, int32_t *count)
{
    if (name == nullptr || count == nullptr || (entries == nullptr && *count > 0)) {
        platform_set_last_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!name_is_wide(name))
        return packet_get_net_info_narrow(name, entries, count);
    char *narrow = narrow_text(reinterpret_cast<const uint16_t *>(name));
    if (narrow == nullptr) {
        platform_set_last_error(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    int ok = packet_get_net_info_narrow(narrow, entries, count);
    int code = platform_last_error();
    free(narrow);
    platform_set_last_error(code);
    return ok;
}
