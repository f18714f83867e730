// Address-to-name caches: each address, port or SAP type is turned into
// text once and kept for the run. Returned texts belong to the caches and
// live until exit. None of these reads past the bytes given: the caller has
// checked that they are captured.
#ifndef QUILLON_ENGINE_ADDRTONAME_H
#define QUILLON_ENGINE_ADDRTONAME_H

#include <stddef.h>
#include <stdint.h>

#include "engine/names.h"
#include "engine/print-context.h"

// Kinds of linkaddr_string.
#define ADDR_KIND_MAC 0
#define ADDR_KIND_Q922 1
#define ADDR_KIND_IEEE1394 2
#define ADDR_KIND_ATM 3
#define ADDR_KIND_OTHER 4

const char *getname(print_context *ctx, const uint8_t *addr4);
const char *getname6(print_context *ctx, const uint8_t *addr16);
const char *etheraddr_string(print_context *ctx, const uint8_t *mac);
const char *le64addr_string(print_context *ctx, const uint8_t *addr8);
const char *linkaddr_string(print_context *ctx, const uint8_t *bytes, unsigned kind,
                            unsigned length);
const char *isonsap_string(print_context *ctx, const uint8_t *nsap, unsigned length);
const char *tcpport_string(print_context *ctx, uint16_t port);
const char *udpport_string(print_context *ctx, uint16_t port);
// SAP type as the network-order word the printer holds.
const char *ipxsap_string(print_context *ctx, uint16_t type);

// Area.node text of a 16-bit DECnet address, cached for the run. A miss
// takes the text of the DECnet printer's dnnum_string under -n, else of its
// decnet_name_string (engine/service-hooks.h).
const char *decnet_addr_string(print_context *ctx, uint16_t addr);

// AppleTalk network.node text, cached for the run; the first call loads
// atalk.names from the etc directory unless -n is set then. A network
// named in the file and a node that is not print as "name.node".
const char *ataddr_string(print_context *ctx, uint16_t net, uint8_t node);

// Dotted quad of a network-order word, in one static buffer.
const char *intoa(uint32_t addr);

// Fills the caches at start-up (network and mask in network order).
void init_name_caches(print_context *ctx, uint32_t local_network, uint32_t netmask);

// The cache node; newhnamemem hands out zeroed ones, 64 allocated at a time.
struct hname_entry {
    uint32_t key;      // address, port or type
    const char *name;  // its text
    hname_entry *next; // next node of a chained bucket (ports, SAP types, DECnet)
};
hname_entry *newhnamemem(print_context *ctx);

// Reverse lookups; tests replace them so that no test depends on DNS.
// Each returns 1 and the name in host[size], or 0.
struct name_resolver {
    int (*ipv4)(const uint8_t *addr4, char *host, size_t size);
    int (*ipv6)(const uint8_t *addr16, char *host, size_t size);
};
// Installs a resolver (null: the C library's); returns the previous one.
name_resolver set_name_resolver(const name_resolver *r);

// Empties every cache (for tests that print several runs in one process).
void reset_name_caches(void);

extern const value_name oui_names[];
extern const value_name ipxsap_names[];

#endif
