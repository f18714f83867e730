// Adapter details of the -D -v listing (description, addresses and link
// properties from IP Helper, the adapter's kind, medium and driver
// versions from OID queries, and with -vv the OIDs it answers), the native
// 802.11 packet filter of -vv, and the driver version lines of --version.
#include "win32-stuff.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "airvesk-controls.h"
#include "engine/addrtext.h"
#include "engine/console-color.h"
#include "engine/addrtoname.h"
#include "engine/names.h"
#include "platform/ip-helper.h"
#include "quillon.h"

namespace {

const value_name adapter_kind_names[] = {
    {0, "NDIS"}, {1, "NDIS-Wan"}, {2, "DAG adapter"}, {6, "DAG adapter"}, {8, "No export"},
    {16, "AirVesk"}, {32, "Intermediate"}, {0, nullptr},
};

const value_name physical_medium_names[] = {
    {0, "Unspecified"}, {1, "Wireless LAN"}, {2, "Cable"},         {3, "Phone"},       {4, "PowerLine"},
    {5, "DSL"},         {6, "Fibre"},        {7, "IEEE1394"},      {8, "Wireless WAN"}, {9, "Native802_11"},
    {10, "Bluetooth"},  {11, "Infiniband"},  {12, "WiMax"},        {13, "UWB"},        {14, "802_3"},
    {15, "802_5"},      {16, "Irda"},        {17, "WiredWAN"},     {18, "WiredCoWan"}, {0, nullptr},
};

const value_name if_type_names[] = {
    {1, "Other type"},  {6, "Ethernet"},   {9, "Token Ring"},           {15, "FDDI"},
    {23, "Point-to-Point"}, {24, "Loopback"}, {37, "ATM"},              {71, "IEEE 802.11 wireless"},
    {131, "Tunnel"},    {144, "IEEE 1394 (Firewire)"}, {237, "WiMax broadband"}, {243, "GSM mobile"},
    {244, "CDMA mobile"}, {0, nullptr},
};

const value_name oper_status_names[] = {
    {1, "Up"}, {2, "Down"}, {3, "Testing"}, {4, "Unknown"}, {5, "Dormant"}, {6, "Not present"},
    {7, "Lower layer down"}, {0, nullptr},
};

// The NDIS OIDs of the general and 802.3 groups (the ones drivers answer
// most), by value.
const value_name ndis_oid_names[] = {
    {0x00010101, "OID_GEN_SUPPORTED_LIST"},
    {0x00010102, "OID_GEN_HARDWARE_STATUS"},
    {0x00010103, "OID_GEN_MEDIA_SUPPORTED"},
    {0x00010104, "OID_GEN_MEDIA_IN_USE"},
    {0x00010105, "OID_GEN_MAXIMUM_LOOKAHEAD"},
    {0x00010106, "OID_GEN_MAXIMUM_FRAME_SIZE"},
    {0x00010107, "OID_GEN_LINK_SPEED"},
    {0x00010108, "OID_GEN_TRANSMIT_BUFFER_SPACE"},
    {0x00010109, "OID_GEN_RECEIVE_BUFFER_SPACE"},
    {0x0001010A, "OID_GEN_TRANSMIT_BLOCK_SIZE"},
    {0x0001010B, "OID_GEN_RECEIVE_BLOCK_SIZE"},
    {0x0001010C, "OID_GEN_VENDOR_ID"},
    {0x0001010D, "OID_GEN_VENDOR_DESCRIPTION"},
    {0x0001010E, "OID_GEN_CURRENT_PACKET_FILTER"},
    {0x0001010F, "OID_GEN_CURRENT_LOOKAHEAD"},
    {0x00010110, "OID_GEN_DRIVER_VERSION"},
    {0x00010111, "OID_GEN_MAXIMUM_TOTAL_SIZE"},
    {0x00010112, "OID_GEN_PROTOCOL_OPTIONS"},
    {0x00010113, "OID_GEN_MAC_OPTIONS"},
    {0x00010114, "OID_GEN_MEDIA_CONNECT_STATUS"},
    {0x00010115, "OID_GEN_MAXIMUM_SEND_PACKETS"},
    {0x00010116, "OID_GEN_VENDOR_DRIVER_VERSION"},
    {0x00010117, "OID_GEN_SUPPORTED_GUIDS"},
    {0x00010118, "OID_GEN_NETWORK_LAYER_ADDRESSES"},
    {0x00010119, "OID_GEN_TRANSPORT_HEADER_OFFSET"},
    {0x00010202, "OID_GEN_PHYSICAL_MEDIUM"},
    {0x00020101, "OID_GEN_XMIT_OK"},
    {0x00020102, "OID_GEN_RCV_OK"},
    {0x00020103, "OID_GEN_XMIT_ERROR"},
    {0x00020104, "OID_GEN_RCV_ERROR"},
    {0x00020105, "OID_GEN_RCV_NO_BUFFER"},
    {0x01010101, "OID_802_3_PERMANENT_ADDRESS"},
    {0x01010102, "OID_802_3_CURRENT_ADDRESS"},
    {0x01010103, "OID_802_3_MULTICAST_LIST"},
    {0x01010104, "OID_802_3_MAXIMUM_LIST_SIZE"},
    {0x01010105, "OID_802_3_MAC_OPTIONS"},
    {0x01020101, "OID_802_3_RCV_ERROR_ALIGNMENT"},
    {0x01020102, "OID_802_3_XMIT_ONE_COLLISION"},
    {0x01020103, "OID_802_3_XMIT_MORE_COLLISIONS"},
    {0, nullptr},
};

const uint32_t oid_physical_medium = 0x00010202;
const uint32_t oid_vendor_driver_version = 0x00010116;
const uint32_t oid_driver_version = 0x00010110;
const uint32_t oid_current_packet_filter = 0x0001010E;
const uint32_t oid_supported_list = 0x00010101;
const uint32_t supported_list_size = 4012;
const uint32_t monitor_filter = 0x03FF002F;

// The IP Helper adapters, read once.
ip_adapter_addresses *adapter_list = nullptr;
bool adapter_list_loaded = false;

void free_adapter_addresses() { ip_helper_free_addresses(adapter_list); }

void load_adapter_list()
{
    if (adapter_list_loaded)
        return;
    adapter_list_loaded = true;
    if (ip_helper_get_adapters_addresses(AF_UNSPEC, 0, &adapter_list) != 0) {
        adapter_list = nullptr;
        return;
    }
    atexit(free_adapter_addresses);
    unsigned n = 0;
    for (ip_adapter_addresses *a = adapter_list; a != nullptr; a = a->next)
        n++;
    trace_line(2, "win32-stuff.cpp", __LINE__, "GetAdaptersAddresses() returned %lu bytes of info for %u adapters.\n",
               static_cast<unsigned long>(n * sizeof(ip_adapter_addresses)), n);
}

// One OID query with a 16-byte data area; the first data word, or false.
bool query_u32(PacketAdapter *adapter, uint32_t oid, uint32_t *value)
{
    uint8_t block[sizeof(PacketOidRequestData) + 16 + 12] = {};
    auto *request = reinterpret_cast<PacketOidRequestData *>(block);
    request->oid = oid;
    request->length = 16;
    if (!PacketRequest(adapter, 0, request))
        return false;
    memcpy(value, request->data, 4);
    return true;
}

void print_version_word(PacketAdapter *adapter, uint32_t oid)
{
    uint32_t v;
    if (!query_u32(adapter, oid, &v)) {
        fputs("<failed>\n", stdout);
        return;
    }
    unsigned high = v >> 16, low = v & 0xFFFF;
    if (high == 0xFFFF || low == 0xFFFF)
        fputs("unknown\n", stdout);
    else
        printf("%u.%u\n", high, low);
}

int set_packet_filter(PacketAdapter *adapter, uint32_t filter)
{
    uint8_t block[sizeof(PacketOidRequestData) + 16 + 12] = {};
    auto *request = reinterpret_cast<PacketOidRequestData *>(block);
    request->oid = oid_current_packet_filter;
    request->length = 16;
    memcpy(request->data, &filter, 4);
    memcpy(request->data + 4, &filter, 4);
    return PacketRequest(adapter, 1, request) ? 1 : 0;
}

std::string address_text(const sockaddr_storage &s)
{
    char text[65];
    if (s.ss_family == AF_INET) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(&s);
        return ipaddr_to_text(reinterpret_cast<const uint8_t *>(&in->sin_addr), text, sizeof text);
    }
    if (s.ss_family == AF_INET6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(&s);
        return ip6addr_to_text(reinterpret_cast<const uint8_t *>(&in6->sin6_addr), text, sizeof text);
    }
    return "??";
}

} // namespace

const char *join_address_texts(int count, const char *const *texts)
{
    static std::string joined;
    if (count <= 0)
        return "<None>";
    joined.clear();
    for (int i = 0; i < count; i++) {
        if (i > 0)
            joined += ", ";
        joined += texts[i];
    }
    return joined.c_str();
}

const char *mac_address_text(print_context *context, const uint8_t *bytes, unsigned length)
{
    static char text[100];
    const char *t = linkaddr_string(context, bytes, ADDR_KIND_MAC, length);
    if (strlen(t) == 17 && t[2] == ':') {
        snprintf(text, sizeof text, "%s", t);
    } else {
        uint8_t six[6] = {};
        memcpy(six, bytes, std::min(length, 6u));
        snprintf(text, sizeof text, "%s (%02X:%02X:%02X:%02X:%02X:%02X)", t, six[0], six[1], six[2], six[3],
                 six[4], six[5]);
    }
    return text;
}

const char *format_link_speed(uint64_t bits_per_second)
{
    // The speed as measured, in bits per second with a decimal prefix.
    static char text[40];
    double x = static_cast<double>(bits_per_second);
    char prefix = '\0';
    if (x >= 1e12) {
        x /= 1e12;
        prefix = 'T';
    } else if (x >= 1e9) {
        x /= 1e9;
        prefix = 'G';
    } else if (x >= 1e6) {
        x /= 1e6;
        prefix = 'M';
    } else if (x >= 1e3) {
        x /= 1e3;
        prefix = 'k';
    }
    if (prefix != '\0')
        snprintf(text, sizeof text, "%.*f %cbit/s", x == static_cast<double>(static_cast<uint64_t>(x)) ? 0 : 1, x,
                 prefix);
    else
        snprintf(text, sizeof text, "%.0f bit/s", x);
    return text;
}

void show_description(print_context *context, const ip_adapter_addresses *adapter, const vesk_device *device)
{
    char text[500];
    if (adapter != nullptr && adapter->description[0] != '\0')
        snprintf(text, sizeof text, "%s", adapter->description);
    else if (device->description != nullptr && device->description[0] != '\0')
        snprintf(text, sizeof text, "%s", device->description);
    else
        snprintf(text, sizeof text, "None");
    text[255] = '\0';
    if (char *cr = strrchr(text, '\r'))
        *cr = '\0';
    if (char *lf = strrchr(text, '\n'))
        *lf = '\0';
    if (char *tab = strchr(text, '\t'))
        *tab = '\0';
    if (char *spaces = strstr(text, "  "))
        *spaces = '\0';
    printer_out out{context, "show_description"};
    out("\n    Description:    %s\n", text);
}

namespace {

// The first 10 addresses of a list, joined.
const char *address_list_text(const ip_adapter_unicast *list)
{
    std::vector<std::string> texts;
    for (const ip_adapter_unicast *u = list; u != nullptr && texts.size() < 10; u = u->next)
        texts.push_back(address_text(u->address));
    std::vector<const char *> pointers;
    for (const std::string &t : texts)
        pointers.push_back(t.c_str());
    return join_address_texts(static_cast<int>(pointers.size()), pointers.data());
}

} // namespace

void show_adapter_addresses(print_context *context, const ip_adapter_addresses *adapter)
{
    printf("    Unicast Addr:   %s\n", address_list_text(adapter->unicast));
    printf("    Anycast Addr:   %s\n", address_list_text(adapter->anycast));
    printf("    Multicast Addr: %s\n", address_list_text(adapter->multicast));
    printf("    DNS Servers:    %s\n", address_list_text(adapter->dns_server));
    printf("    IfType:         %s (%lu)\n", value_to_name(if_type_names, "%lu?", adapter->if_type),
           static_cast<unsigned long>(adapter->if_type));
    const uint32_t up_running = 0x1 | 0x40; // IFF_UP | IFF_RUNNING
    uint32_t status = (adapter->flags & up_running) == up_running ? 1 : 2;
    printf("    OperStatus:     %s (%u)\n", value_to_name(oper_status_names, "%lu?", status), status);
    printf("    MAC address:    %s\n",
           mac_address_text(context, adapter->physical_address, adapter->physical_address_length));
    printf("    MTU:            %lu\n", static_cast<unsigned long>(adapter->mtu));
    printf("    Tx speed:       %s\n", format_link_speed(adapter->link_speed));
    printf("    Rx speed:       %s\n", format_link_speed(adapter->link_speed));
    // Linux has no WINS servers, and no DHCP state the DHCP lines could show.
    printf("    WINS servers:   %s\n", join_address_texts(0, nullptr));
    printf("    Gateways:       %s\n", address_list_text(adapter->gateway));
    if (adapter->ip_flags & IP_ADAPTER_IPV4_ENABLED)
        printf("    IPv4 metric:    %lu\n", static_cast<unsigned long>(adapter->ipv4_metric));
    if (adapter->ip_flags & IP_ADAPTER_IPV6_ENABLED)
        printf("    IPv6 metric:    %lu\n", static_cast<unsigned long>(adapter->ipv6_metric));
}

void show_supported_oids(PacketAdapter *adapter, void *airvesk_handle)
{
    (void)airvesk_handle;
    puts("    Available OIDs for this adapter:");
    std::vector<uint32_t> oids;
    if (adapter != nullptr) {
        std::vector<uint8_t> block(sizeof(PacketOidRequestData) + supported_list_size + 12, 0);
        auto *request = reinterpret_cast<PacketOidRequestData *>(block.data());
        request->oid = oid_supported_list;
        request->length = supported_list_size;
        if (PacketRequest(adapter, 0, request)) {
            // Never more than the buffer holds, whatever length came back.
            uint32_t length = std::min(request->length, supported_list_size);
            oids.resize(length / 4);
            if (!oids.empty())
                memcpy(oids.data(), request->data, oids.size() * 4);
        }
    }
    if (oids.empty()) {
        printf("    %s\n", "<None>");
        return;
    }
    std::sort(oids.begin(), oids.end());
    unsigned unknown = 0, duplicates = 0;
    uint32_t previous = 0;
    for (uint32_t oid : oids) {
        if (oid == previous) {
            duplicates++;
            continue;
        }
        previous = oid;
        const char *name = value_to_name(ndis_oid_names, "Unknown OID", oid);
        if (strncmp(name, "Unknown", 7) == 0)
            unknown++;
        printf("    0x%08lX %s\n", static_cast<unsigned long>(oid), name);
    }
    printf("    %u OIDs (%u unknown, %u duplicates).\n", static_cast<unsigned>(oids.size()), unknown, duplicates);
}

int _set_monitor_mode(PacketAdapter *adapter)
{
    if (adapter == nullptr || adapter->kind_flags != 0)
        return 0;
    int rc = set_packet_filter(adapter, monitor_filter);
    trace_line(1, "win32-stuff.cpp", __LINE__, "_set_monitor_mode(): filter: 0x%08lX, rc: %d\n",
               static_cast<unsigned long>(monitor_filter), rc);
    return rc;
}

void set_monitor_mode_for_handle(vesk_t *handle) { _set_monitor_mode(vesk_get_adapter(handle)); }

void show_adapter_details(print_context *context, const char *name)
{
    char errbuf[VESK_ERRBUF_SIZE];
    vesk_t *handle = vesk_open_live(name, 100, 0, 500, errbuf);
    if (handle == nullptr)
        return;
    PacketAdapter *adapter = vesk_get_adapter(handle);
    if (adapter == nullptr) {
        vesk_close(handle);
        return;
    }
    printf("    Adapter Flag:   %s\n", value_to_name(adapter_kind_names, "%d?", adapter->kind_flags));
    if (adapter->kind_flags == PACKET_ADAPTER_AIRVESK) {
        void *airvesk = PacketGetAirVeskHandle(adapter);
        if (airvesk != nullptr) {
            show_airvesk_details(context, airvesk);
            if (context->verbose > 1)
                show_supported_oids(nullptr, airvesk);
        }
    } else {
        fputs("    Phys media:     ", stdout);
        uint32_t medium;
        if (query_u32(adapter, oid_physical_medium, &medium)) {
            printf("%s\n", value_to_name(physical_medium_names, "%d?", medium));
        } else {
            fputs("<failed>\n", stdout);
            medium = 0xFFFFFFFFu;
        }
        fputs("    Driver ver:     ", stdout);
        print_version_word(adapter, oid_vendor_driver_version);
        fputs("    NDIS ver:       ", stdout);
        print_version_word(adapter, oid_driver_version);
        if (medium == 9) {
            // Asking is trying: the filter the adapter had goes back after.
            uint32_t before = 0;
            bool known = query_u32(adapter, oid_current_packet_filter, &before);
            printf("    Monitor mode:   %s\n", _set_monitor_mode(adapter) == 1 ? "Yes" : "No");
            if (known)
                set_packet_filter(adapter, before);
        }
        if (context->verbose > 1)
            show_supported_oids(adapter, nullptr);
    }
    vesk_close(handle);
}

void show_device_details(print_context *context, const vesk_device *device)
{
    load_adapter_list();
    // An adapter is known to IP Helper by its identifier: the name after
    // the driver's prefix (a GUID in braces on some systems).
    const char *name = device->name;
    const char *brace = strchr(name, '{');
    static const char prefix[] = "\\Device\\NPF_";
    const char *id = brace != nullptr ? brace
                     : strncmp(name, prefix, sizeof prefix - 1) == 0 ? name + sizeof prefix - 1
                                                                       : nullptr;
    if (id == nullptr) {
        trace_line(2, "win32-stuff.cpp", __LINE__, "device: '%s' doesn't have a GUID.\n", name);
        show_description(context, nullptr, device);
        show_adapter_details(context, name);
        return;
    }
    for (const ip_adapter_addresses *a = adapter_list; a != nullptr; a = a->next) {
        if (strcmp(a->adapter_name, id) == 0) {
            show_description(context, a, device);
            show_adapter_addresses(context, a);
            show_adapter_details(context, name);
            return;
        }
    }
}

void show_driver_versions(void)
{
    const char *driver = PacketGetDriverVersion();
    char text[160];
    if (driver != nullptr && driver[0] != '\0') {
        snprintf(text, sizeof text, "%s", driver);
    } else {
        const char *library = vesk_lib_version();
        const char *space = library != nullptr ? strrchr(library, ' ') : nullptr;
        const char *paren = library != nullptr ? strrchr(library, ')') : nullptr;
        if (space != nullptr && paren != nullptr && paren > space)
            snprintf(text, sizeof text, "not found, assuming %.*s", static_cast<int>(paren - space - 1), space + 1);
        else
            snprintf(text, sizeof text, "not found, assuming %.99s", library != nullptr ? library : "");
    }
    fprintf(stderr, "NPF.SYS version %s.\n", text);
    show_airvesk_version();
}
