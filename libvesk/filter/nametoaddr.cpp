/* Name-to-address lookups: host, network, service, protocol, ethertype,
 * LLC, Ethernet and DECnet names and address texts.
 *
 * input: names and texts; output: numbers and addresses;
 * entry points: the vesk_nameto* family, vesk_ether_hostton,
 *         vesk_ether_aton, vesk_next_etherent, eproto_db, and the internal
 *         conversions of nametoaddr.h. */
#include "filter/nametoaddr.h"

#include <arpa/inet.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <netdb.h>
#include <sys/socket.h>

#include "filter/etc-files.h"
#include "vesk.h"

extern "C" const vesk_eproto eproto_db[] = {
    {"pup", 0x0200},       {"xns", 0x0600},      {"ip", 0x0800},     {"ip6", 0x86dd},
    {"arp", 0x0806},       {"rarp", 0x8035},     {"sprite", 0x0500}, {"mopdl", 0x6001},
    {"moprc", 0x6002},     {"decnet", 0x6003},   {"lat", 0x6004},    {"sca", 0x6007},
    {"lanbridge", 0x8038}, {"vexp", 0x805b},     {"vprod", 0x805c},  {"atalk", 0x809b},
    {"atalkarp", 0x80f3},  {"loopback", 0x9000}, {"decdts", 0x803e}, {"decdns", 0x803c},
    {nullptr, 0},
};

namespace {

struct llc_name {
    const char *name;
    int sap;
};
const llc_name llc_db[] = {
    {"iso", 0xfe}, {"stp", 0x42}, {"ipx", 0xe0}, {"netbeui", 0xf0}, {nullptr, 0},
};

int hex_value(int c)
{
    if (isdigit(c))
        return c - '0';
    return tolower(c) - 'a' + 10;
}

/* The ethers stream of vesk_ether_hostton: opened by the first call and
   kept open. */
std::mutex ethers_mutex;
FILE *ethers_stream;
bool ethers_tried;

} // namespace

extern "C" uint32_t **vesk_nametoaddr(const char *name)
{
    struct hostent *h = gethostbyname(name);
    if (h == nullptr || h->h_addrtype != AF_INET || h->h_length != 4)
        return nullptr;
    auto **list = reinterpret_cast<uint32_t **>(h->h_addr_list);
    for (uint32_t **p = list; *p != nullptr; ++p) {
        uint32_t value;
        memcpy(&value, *p, 4);
        value = ntohl(value);
        memcpy(*p, &value, 4);
    }
    return list;
}

extern "C" struct addrinfo *vesk_nametoaddrinfo(const char *name)
{
    struct addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    struct addrinfo *result = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &result) != 0)
        return nullptr;
    return result;
}

extern "C" uint32_t vesk_nametonetaddr(const char *name)
{
    struct netent *entry = vesk_getnetbyname(name);
    return entry != nullptr ? entry->n_net : 0;
}

extern "C" int vesk_nametoport(const char *name, int *port, int *protocol)
{
    int tcp_port = -1, udp_port = -1;
    bool tcp = lookup_service(name, "tcp", &tcp_port);
    bool udp = lookup_service(name, "udp", &udp_port);
    if (tcp) {
        *port = tcp_port;
        *protocol = (udp && udp_port == tcp_port) ? -1 : 6;
        return 1;
    }
    if (udp) {
        *port = udp_port;
        *protocol = 17;
        return 1;
    }
    return 0;
}

extern "C" int vesk_nametoportrange(const char *text, int *low, int *high, int *protocol)
{
    int first, second;
    char tail;
    if (sscanf(text, "%d-%d%c", &first, &second, &tail) == 2) {
        *low = first;
        *high = second;
        *protocol = -1;
        return 1;
    }
    const char *dash = strchr(text, '-');
    if (dash == nullptr)
        return 0;
    std::string left(text, size_t(dash - text));
    int low_proto, high_proto;
    if (!vesk_nametoport(left.c_str(), low, &low_proto))
        return 0;
    if (!vesk_nametoport(dash + 1, high, &high_proto))
        return 0;
    *protocol = low_proto == high_proto ? high_proto : -1;
    return 1;
}

extern "C" int vesk_nametoproto(const char *name)
{
    struct protoent entry, *result = nullptr;
    char buffer[1024];
    if (getprotobyname_r(name, &entry, buffer, sizeof buffer, &result) != 0 || result == nullptr)
        return -1;
    return result->p_proto;
}

extern "C" int vesk_nametoeproto(const char *name)
{
    for (const vesk_eproto *row = eproto_db; row->name != nullptr; ++row)
        if (strcmp(row->name, name) == 0)
            return row->ethertype;
    return -1;
}

extern "C" int vesk_nametollc(const char *name)
{
    for (const llc_name *row = llc_db; row->name != nullptr; ++row)
        if (strcmp(row->name, name) == 0)
            return row->sap;
    return -1;
}

extern "C" unsigned char *vesk_ether_aton(const char *text)
{
    auto *address = static_cast<unsigned char *>(calloc(1, 6));
    if (address == nullptr)
        return nullptr;
    int stored = 0;
    const char *p = text;
    while (*p != '\0' && stored < 6) {
        if (*p == ':' || *p == '.' || *p == '-') {
            ++p;
            continue;
        }
        if (!isxdigit(static_cast<unsigned char>(*p))) {
            ++p;
            continue;
        }
        int value = hex_value(static_cast<unsigned char>(*p++));
        if (isxdigit(static_cast<unsigned char>(*p))) {
            value = (value << 4) | hex_value(static_cast<unsigned char>(*p));
            ++p;
        }
        address[stored++] = uint8_t(value);
    }
    return address;
}

extern "C" vesk_etherent *vesk_next_etherent(FILE *stream)
{
    static vesk_etherent entry;
    memset(&entry, 0, sizeof entry);
    for (;;) {
        int c;
        do {
            c = getc(stream);
        } while (c == ' ' || c == '\t');
        if (c == EOF)
            return nullptr;
        if (c == '\n')
            continue;
        if (!isxdigit(c)) {
            while (c != '\n' && c != EOF)
                c = getc(stream);
            if (c == EOF)
                return nullptr;
            continue;
        }
        /* Address: up to six bytes of one or two hex digits, ":" between. */
        memset(entry.addr, 0, sizeof entry.addr);
        int bytes = 0;
        for (;;) {
            int value = hex_value(c);
            c = getc(stream);
            if (c != EOF && isxdigit(c)) {
                value = (value << 4) | hex_value(c);
                c = getc(stream);
            }
            if (bytes < 6)
                entry.addr[bytes++] = uint8_t(value);
            if (c != ':' || bytes >= 6)
                break;
            c = getc(stream);
            if (c == EOF || !isxdigit(c))
                break;
        }
        if (c == EOF)
            return nullptr;
        if (c != ' ' && c != '\t') {
            while (c != '\n' && c != EOF)
                c = getc(stream);
            if (c == EOF)
                return nullptr;
            continue;
        }
        do {
            c = getc(stream);
        } while (c == ' ' || c == '\t');
        if (c == EOF)
            return nullptr;
        if (c == '\n')
            continue;
        if (c == '#') {
            while (c != '\n' && c != EOF)
                c = getc(stream);
            if (c == EOF)
                return nullptr;
            continue;
        }
        size_t n = 0;
        while (c != EOF && c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            if (n < sizeof entry.name - 1)
                entry.name[n++] = char(c);
            c = getc(stream);
        }
        entry.name[n] = '\0';
        while (c != '\n' && c != EOF)
            c = getc(stream);
        return &entry;
    }
}

extern "C" unsigned char *vesk_ether_hostton(const char *name)
{
    std::lock_guard<std::mutex> lock(ethers_mutex);
    if (!ethers_tried) {
        ethers_tried = true;
        ethers_stream = fopen(vesk_etc_subpath("ethers"), "r");
    } else if (ethers_stream != nullptr) {
        rewind(ethers_stream);
    }
    if (ethers_stream == nullptr)
        return nullptr;
    while (vesk_etherent *entry = vesk_next_etherent(ethers_stream)) {
        if (strcmp(entry->name, name) == 0) {
            auto *address = static_cast<unsigned char *>(malloc(6));
            if (address != nullptr)
                memcpy(address, entry->addr, 6);
            return address;
        }
    }
    return nullptr;
}

int decnet_text_to_addr(const char *text, uint32_t *address)
{
    int area, node;
    if (sscanf(text, "%d.%d", &area, &node) != 2)
        return 0;
    *address = ((uint32_t(area) << 10) & 0xfc00) | (uint32_t(node) & 0x3ff);
    return 32;
}

int dotted_text_to_net(const char *text, uint32_t *number)
{
    uint32_t value = 0;
    int bits = 0;
    const char *p = text;
    for (;;) {
        if (!isdigit(static_cast<unsigned char>(*p)))
            return -1;
        uint32_t part = 0;
        while (isdigit(static_cast<unsigned char>(*p))) {
            part = part * 10 + uint32_t(*p++ - '0');
            if (part > 255)
                return -1;
        }
        if (bits >= 32)
            return -1;
        value = (value << 8) | part;
        bits += 8;
        if (*p == '\0')
            break;
        if (*p++ != '.')
            return -1;
    }
    *number = value;
    return bits;
}

int decnet_name_to_addr(const char *name, unsigned char address[2])
{
    struct hostent *node = getnodebyname(name);
    if (node == nullptr)
        return 0;
    memcpy(address, node->h_addr_list[0], 2);
    return 1;
}
