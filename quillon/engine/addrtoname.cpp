// Address-to-name caches.
#include "engine/addrtoname.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/addrtext.h"
#include "engine/etc-files.h"
#include "engine/grow-table.h"
#include "engine/keyed-hash.h"
#include "engine/service-hooks.h"
#include "platform/etc-dir.h"

namespace {

#define HASHNAMESIZE 4096 // buckets of the fixed tables

// ---- resolver ----

int libc_ipv4(const uint8_t *addr4, char *host, size_t size)
{
    struct hostent *hp = gethostbyaddr(addr4, 4, AF_INET);
    if (hp == nullptr || hp->h_name == nullptr)
        return 0;
    strlcpy(host, hp->h_name, size);
    return 1;
}

int libc_ipv6(const uint8_t *addr16, char *host, size_t size)
{
    struct sockaddr_in6 sa;
    memset(&sa, 0, sizeof sa);
    sa.sin6_family = AF_INET6;
    memcpy(&sa.sin6_addr, addr16, 16);
    if (getnameinfo((struct sockaddr *)&sa, sizeof sa, host, (socklen_t)size, nullptr, 0, 0) != 0)
        return 0;
    return 1;
}

name_resolver resolver = {libc_ipv4, libc_ipv6};

// ---- node blocks ----

hname_entry *hname_block;
int hname_left;

// ---- caches ----

// The caches whose keys a capture can bring without bound (IPv4 and IPv6
// hosts, AppleTalk addresses) grow with their entries (engine/grow-table.h);
// the 16-bit keys of ports, SAP types and DECnet addresses keep fixed
// chained tables.
using hname_table = grow_table<hname_entry>;

hname_entry *find_key(const hname_table &t, uint32_t key)
{
    return t.find(keyed_hash32(key), [key](const hname_entry &e) { return e.key == key; });
}

hname_table host_table;

struct h6name_entry {
    uint8_t addr[16];
    const char *name;
};
grow_table<h6name_entry> host6_table;

// A port is its own bucket: the ports of a busy capture (thousands of
// ephemeral ones) would otherwise share chains of a dozen nodes.
#define PORT_TABLE_SIZE 65536
hname_entry *tcpport_table[PORT_TABLE_SIZE];
hname_entry *udpport_table[PORT_TABLE_SIZE];
hname_entry *ipxsap_table[HASHNAMESIZE];
hname_entry *dnaddr_table[HASHNAMESIZE];

// AppleTalk network.node names: key network << 8 | node, a network alone
// with node 255. The names file is considered on the first lookup only.
hname_table atalk_table;
bool atalk_names_considered;

// MAC addresses, NSAPs and byte strings: keyed by their bytes, through the
// run's keyed hash (its top half, the part that spreads best).
struct mac_hash {
    size_t operator()(const std::array<uint8_t, 6> &a) const
    {
        return (size_t)(keyed_hash_bytes(a.data(), a.size()) >> 32);
    }
};
struct bytes_hash {
    size_t operator()(const std::string &s) const
    {
        return (size_t)(keyed_hash_bytes(s.data(), s.size()) >> 32);
    }
};
std::unordered_map<std::array<uint8_t, 6>, const char *, mac_hash> *mac_cache;
std::unordered_map<std::string, const char *, bytes_hash> *nsap_cache;
std::unordered_map<std::string, const char *, bytes_hash> *bytestring_cache;
std::unordered_map<std::string, const char *, bytes_hash> *q922_cache;

uint32_t local_net;  // -f: the local network (network order)
uint32_t local_mask; // and its mask; both 0 without -f

// Every text and node the caches allocate stays listed here until exit,
// also after reset_name_caches.
std::vector<void *> *kept;

void *keep(print_context *ctx, void *p, const char *what)
{
    if (p == nullptr)
        ctx->error_hook(ctx, "%s", what);
    if (kept == nullptr)
        kept = new std::vector<void *>;
    kept->push_back(p);
    return p;
}

// Texts are copied one after the other into blocks of 64 KiB (one of
// their own when longer), kept like the rest.
char *text_block;
size_t text_block_left;

char *copy_text(print_context *ctx, const char *text, const char *what)
{
    size_t n = strlen(text) + 1;
    if (n > text_block_left) {
        size_t size = n > 65536 ? n : 65536;
        text_block = (char *)keep(ctx, malloc(size), what);
        text_block_left = size;
    }
    char *copy = text_block;
    memcpy(copy, text, n);
    text_block += n;
    text_block_left -= n;
    return copy;
}

template <typename Map> Map *cache_of(print_context *ctx, Map *&m, const char *what)
{
    if (m == nullptr) {
        m = new (std::nothrow) Map;
        if (m == nullptr)
            ctx->error_hook(ctx, "%s", what);
    }
    return m;
}

uint32_t le32(const uint8_t *p) { return (uint32_t)p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

template <size_t N>
hname_entry *port_lookup(print_context *ctx, hname_entry *(&table)[N], uint16_t port,
                         const char *what)
{
    hname_entry **slot = &table[port & (N - 1)];
    for (hname_entry *e = *slot; e != nullptr; e = e->next)
        if (e->name != nullptr && e->key == port)
            return e;
    (void)what;
    return nullptr;
}

// Appends an entry at the end of its bucket (no test for an existing key:
// of two entries the first is found).
template <size_t N>
void append_entry(print_context *ctx, hname_entry *(&table)[N], uint32_t key, const char *name)
{
    static_assert((N & (N - 1)) == 0, "a table size is a power of two");
    hname_entry *e = newhnamemem(ctx);
    e->key = key;
    e->name = name;
    hname_entry **slot = &table[key & (N - 1)];
    while (*slot != nullptr)
        slot = &(*slot)->next;
    *slot = e;
}

// Adds an entry to a growing cache (of two entries the first is found).
void append_entry(print_context *ctx, hname_table &table, uint32_t key, const char *name,
                  const char *what)
{
    hname_entry *e = newhnamemem(ctx);
    e->key = key;
    e->name = name;
    table.add(ctx, e, keyed_hash32(key), what);
}

template <size_t N>
const char *port_string(print_context *ctx, hname_entry *(&table)[N], uint16_t port,
                        const char *what)
{
    if (hname_entry *e = port_lookup(ctx, table, port, what))
        return e->name;
    char buf[8];
    snprintf(buf, sizeof buf, "%u", port);
    const char *name = copy_text(ctx, buf, what);
    append_entry(ctx, table, port, name);
    return name;
}

} // namespace

name_resolver set_name_resolver(const name_resolver *r)
{
    name_resolver old = resolver;
    if (r != nullptr)
        resolver = *r;
    else
        resolver = {libc_ipv4, libc_ipv6};
    return old;
}

hname_entry *newhnamemem(print_context *ctx)
{
    if (hname_left <= 0) {
        hname_block = (hname_entry *)keep(ctx, calloc(64, sizeof(hname_entry)),
                                          "newhnamemem: calloc");
        hname_left = 64;
    }
    hname_left--;
    return hname_block++;
}

const char *intoa(uint32_t addr)
{
    static char buf[17];
    const uint8_t *b = (const uint8_t *)&addr;
    char *p = buf;
    for (int i = 0; i < 4; i++) {
        unsigned v = b[i];
        if (v >= 100) {
            *p++ = (char)('0' + v / 100);
            v %= 100;
            *p++ = (char)('0' + v / 10);
        } else if (v >= 10) {
            *p++ = (char)('0' + v / 10);
        }
        *p++ = (char)('0' + v % 10);
        *p++ = i < 3 ? '.' : '\0';
    }
    return buf;
}

const char *getname(print_context *ctx, const uint8_t *addr4)
{
    uint32_t key = le32(addr4);
    if (hname_entry *e = find_key(host_table, key))
        return e->name;
    uint32_t word;
    memcpy(&word, addr4, 4);
    const char *name = nullptr;
    if (!ctx->numeric && (word & local_mask) == local_net) {
        fflush(stdout);
        char host[1025];
        if (resolver.ipv4 != nullptr && resolver.ipv4(addr4, host, sizeof host)) {
            if (ctx->strip_domain) {
                if (char *dot = strchr(host, '.'))
                    *dot = '\0';
            }
            name = copy_text(ctx, host, "getname: strdup(hp->h_name)");
        }
    }
    if (name == nullptr)
        name = copy_text(ctx, intoa(word), "getname: strdup(intoa(addr))");
    append_entry(ctx, host_table, key, name, "getname: calloc");
    return name;
}

const char *getname6(print_context *ctx, const uint8_t *addr16)
{
    uint64_t hash = keyed_hash_bytes(addr16, 16);
    if (h6name_entry *e = host6_table.find(
            hash, [addr16](const h6name_entry &n) { return memcmp(n.addr, addr16, 16) == 0; }))
        return e->name;
    const char *name = nullptr;
    if (!ctx->numeric) {
        fflush(stdout);
        char host[1025];
        if (resolver.ipv6 != nullptr && resolver.ipv6(addr16, host, sizeof host)) {
            // Without a reverse name the resolver hands back the address's
            // own text; an IPv4-mapped form such as ::ffff:10.0.0.1 holds
            // dots that are no domain to cut.
            uint8_t parsed[16];
            if (ctx->strip_domain && !text_to_ip6addr(host, parsed)) {
                if (char *dot = strchr(host, '.'))
                    *dot = '\0';
            }
            name = copy_text(ctx, host, "getname6: strdup(hp->h_name)");
        }
    }
    if (name == nullptr) {
        char text[65];
        if (ip6addr_to_text(addr16, text, sizeof text) == nullptr)
            text[0] = '\0';
        name = copy_text(ctx, text, "getname6: strdup(cp)");
    }
    h6name_entry *e = (h6name_entry *)keep(ctx, calloc(1, sizeof(h6name_entry)),
                                           "newh6namemem: calloc");
    memcpy(e->addr, addr16, 16);
    e->name = name;
    host6_table.add(ctx, e, hash, "getname6: calloc");
    return name;
}

const char *etheraddr_string(print_context *ctx, const uint8_t *mac)
{
    auto *cache = cache_of(ctx, mac_cache, "lookup_emem: calloc");
    std::array<uint8_t, 6> key;
    memcpy(key.data(), mac, 6);
    auto it = cache->find(key);
    if (it != cache->end())
        return it->second;
    const char *name;
    char buf[128];
    if (!ctx->numeric && ether_ntohost(buf, mac) == 0) {
        name = copy_text(ctx, buf, "etheraddr_string: strdup(buf2)");
    } else {
        int n = snprintf(buf, sizeof buf, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1],
                         mac[2], mac[3], mac[4], mac[5]);
        if (!ctx->numeric) {
            uint32_t oui = (uint32_t)mac[0] << 16 | mac[1] << 8 | mac[2];
            snprintf(buf + n, sizeof buf - (size_t)n, " (oui %s)",
                     value_to_name(oui_names, "Unknown", oui));
        }
        name = copy_text(ctx, buf, "etheraddr_string: strdup(buf)");
    }
    (*cache)[key] = name;
    return name;
}

namespace {

const char *bytes_as_hex(print_context *ctx, const uint8_t *bytes, unsigned length,
                         const char *what)
{
    auto *cache = cache_of(ctx, bytestring_cache, "lookup_bytestring: calloc");
    std::string key((const char *)bytes, length);
    auto it = cache->find(key);
    if (it != cache->end())
        return it->second;
    char *text = (char *)keep(ctx, malloc(3 * (size_t)length), what);
    char *p = text;
    for (unsigned i = 0; i < length; i++) {
        if (i != 0)
            *p++ = ':';
        snprintf(p, 3, "%02x", bytes[i]);
        p += 2;
    }
    *p = '\0';
    (*cache)[key] = text;
    return text;
}

} // namespace

const char *le64addr_string(print_context *ctx, const uint8_t *addr8)
{
    // Shares the byte-string cache with linkaddr_string.
    auto *cache = cache_of(ctx, bytestring_cache, "lookup_bytestring: calloc");
    std::string key((const char *)addr8, 8);
    auto it = cache->find(key);
    if (it != cache->end())
        return it->second;
    char buf[24];
    char *p = buf;
    for (int i = 7; i >= 0; i--) {
        snprintf(p, 3, "%02x", addr8[i]);
        p += 2;
        if (i != 0)
            *p++ = ':';
    }
    *p = '\0';
    const char *name = copy_text(ctx, buf, "le64addr_string: strdup(buf)");
    (*cache)[key] = name;
    return name;
}

const char *linkaddr_string(print_context *ctx, const uint8_t *bytes, unsigned kind,
                            unsigned length)
{
    if (length == 0)
        return "<empty>";
    if (kind == ADDR_KIND_MAC && length == 6)
        return etheraddr_string(ctx, bytes);
    if (kind == ADDR_KIND_Q922) {
        // The frame-relay printer's text lives in one buffer that its next
        // call overwrites; the cache keeps each one, so that two addresses
        // can show in one line.
        auto *cache = cache_of(ctx, q922_cache, "lookup_bytestring: calloc");
        std::string key((const char *)bytes, length);
        auto it = cache->find(key);
        if (it != cache->end())
            return it->second;
        const char *text = copy_text(ctx, q922_address_text(ctx, bytes, length),
                                     "linkaddr_string: strdup");
        (*cache)[key] = text;
        return text;
    }
    return bytes_as_hex(ctx, bytes, length, "linkaddr_string: malloc");
}

const char *isonsap_string(print_context *ctx, const uint8_t *nsap, unsigned length)
{
    if (length < 1 || length > 20)
        return "isonsap_string: illegal length";
    auto *cache = cache_of(ctx, nsap_cache, "lookup_nsap: calloc");
    std::string key((const char *)nsap, length);
    auto it = cache->find(key);
    if (it != cache->end())
        return it->second;
    char *text = (char *)keep(ctx, malloc(51), "isonsap_string: malloc");
    char *p = text;
    for (unsigned i = 0; i < length; i++) {
        snprintf(p, 3, "%02x", nsap[i]);
        p += 2;
        if ((i == 0 || (i & 1) == 0) && i + 1 < length)
            *p++ = '.';
    }
    *p = '\0';
    (*cache)[key] = text;
    return text;
}

const char *tcpport_string(print_context *ctx, uint16_t port)
{
    return port_string(ctx, tcpport_table, port, "tcpport_string: strdup(buf)");
}

const char *udpport_string(print_context *ctx, uint16_t port)
{
    return port_string(ctx, udpport_table, port, "udpport_string: strdup(buf)");
}

const char *ipxsap_string(print_context *ctx, uint16_t type)
{
    const uint8_t *b = (const uint8_t *)&type;
    uint32_t key = (uint32_t)b[0] | (uint32_t)b[1] << 8;
    hname_entry **slot = &ipxsap_table[key & (HASHNAMESIZE - 1)];
    for (hname_entry *e = *slot; e != nullptr; e = e->next)
        if (e->name != nullptr && e->key == key)
            return e->name;
    char buf[8];
    snprintf(buf, sizeof buf, "%04x", ntohs(type));
    const char *name = copy_text(ctx, buf, "ipxsap_string: strdup(buf)");
    append_entry(ctx, ipxsap_table, key, name);
    return name;
}

const char *decnet_addr_string(print_context *ctx, uint16_t addr)
{
    hname_entry **slot = &dnaddr_table[addr & (HASHNAMESIZE - 1)];
    for (hname_entry *e = *slot; e != nullptr; e = e->next)
        if (e->name != nullptr && e->key == addr)
            return e->name;
    char *name = decnet_address_text(ctx, addr);
    keep(ctx, name, "dnnum_string: malloc");
    append_entry(ctx, dnaddr_table, addr, name);
    return name;
}

namespace {

// A names-file name as the printers show packet text: a byte with bit 7
// set as "M-" and the byte without it, a control byte as "^" and the byte
// XORed with 0x40.
std::string escaped_name(const char *name)
{
    std::string t;
    for (const unsigned char *p = (const unsigned char *)name; *p != '\0'; p++) {
        unsigned char c = *p;
        if (c & 0x80) {
            t += "M-";
            c &= 0x7f;
        }
        if (c < 0x20 || c == 0x7f) {
            t += '^';
            c ^= 0x40;
        }
        t += (char)c;
    }
    return t;
}

void load_atalk_names(print_context *ctx)
{
    char path[260];
    if (platform_etc_path("atalk.names", path, sizeof path) != 0)
        return;
    FILE *f = fopen(path, "r");
    if (f == nullptr)
        return;
    char line[256];
    while (fgets(line, sizeof line, f) != nullptr) {
        if (line[0] == '\0' || line[0] == '\n' || line[0] == '#')
            continue;
        int net, node;
        char name[257];
        uint32_t key;
        // Only numbers that fit an AppleTalk network (16 bits) and node
        // (8 bits) make a key.
        if (sscanf(line, "%d.%d %256s", &net, &node, name) == 3) {
            if (net < 0 || net > 0xffff || node < 0 || node > 0xff)
                continue;
            key = (uint32_t)net << 8 | (uint32_t)node;
        } else if (sscanf(line, "%d %256s", &net, name) == 2) {
            if (net < 0 || net > 0xffff)
                continue;
            key = (uint32_t)net << 8 | 255;
        } else {
            continue;
        }
        append_entry(ctx, atalk_table, key,
                     copy_text(ctx, escaped_name(name).c_str(), "ataddr_string: strdup(nambuf)"),
                     "ataddr_string: calloc");
    }
    fclose(f);
}

const char *atalk_lookup(uint32_t key)
{
    hname_entry *e = find_key(atalk_table, key);
    return e != nullptr ? e->name : nullptr;
}

} // namespace

const char *ataddr_string(print_context *ctx, uint16_t net, uint8_t node)
{
    if (!atalk_names_considered) {
        atalk_names_considered = true;
        if (!ctx->numeric)
            load_atalk_names(ctx);
    }
    uint32_t key = (uint32_t)net << 8 | node;
    if (const char *name = atalk_lookup(key))
        return name;
    std::string text;
    if (const char *network = atalk_lookup((uint32_t)net << 8 | 255))
        text = std::string(network) + "." + std::to_string(node);
    else if (node == 255)
        text = std::to_string(net);
    else
        text = std::to_string(net) + "." + std::to_string(node);
    const char *name = copy_text(ctx, text.c_str(), "ataddr_string: strdup(nambuf)");
    append_entry(ctx, atalk_table, key, name, "ataddr_string: calloc");
    return name;
}

void init_name_caches(print_context *ctx, uint32_t local_network, uint32_t netmask)
{
    if (ctx->no_foreign_names) {
        local_net = local_network;
        local_mask = netmask;
    }
    if (ctx->numeric)
        return;

    // Built-in MAC names, unless the ethers file names the address.
    static const uint8_t broadcast[6] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    auto *cache = cache_of(ctx, mac_cache, "lookup_emem: calloc");
    std::array<uint8_t, 6> key;
    memcpy(key.data(), broadcast, 6);
    if (cache->find(key) == cache->end()) {
        char buf[128];
        const char *name = ether_ntohost(buf, broadcast) == 0 ? buf : "Broadcast";
        (*cache)[key] = copy_text(ctx, name, "init_etherarray: strdup(name)");
    }

    // Services.
    while (service_entry *s = read_service_entry()) {
        bool tcp = strcmp(s->protocol, "tcp") == 0;
        if (!tcp && strcmp(s->protocol, "udp") != 0)
            continue;
        const uint8_t *b = (const uint8_t *)&s->port;
        uint16_t port = (uint16_t)(b[0] << 8 | b[1]);
        append_entry(ctx, tcp ? tcpport_table : udpport_table, port,
                     copy_text(ctx, s->name, "init_servarray: strdup"));
    }
    close_services();

    // IPX SAP types, keyed by the network-order word read little-endian.
    for (const value_name *v = ipxsap_names; v->name != nullptr; v++) {
        uint32_t k = (v->value >> 8 & 0xff) | (v->value & 0xff) << 8;
        append_entry(ctx, ipxsap_table, k, v->name);
    }
}

void reset_name_caches(void)
{
    host_table.clear();
    host6_table.clear();
    memset(tcpport_table, 0, sizeof tcpport_table);
    memset(udpport_table, 0, sizeof udpport_table);
    memset(ipxsap_table, 0, sizeof ipxsap_table);
    memset(dnaddr_table, 0, sizeof dnaddr_table);
    atalk_table.clear();
    atalk_names_considered = false;
    if (mac_cache != nullptr)
        mac_cache->clear();
    if (nsap_cache != nullptr)
        nsap_cache->clear();
    if (bytestring_cache != nullptr)
        bytestring_cache->clear();
    if (q922_cache != nullptr)
        q922_cache->clear();
    local_net = local_mask = 0;
}
