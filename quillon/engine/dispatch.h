// The printer dispatch tables: link type, ethertype, LLC SAP, SNAP code,
// IP protocol and TCP/UDP port. Each is a table of {key, printer, name}
// rows; a printer joins a table with one row in its subsystem's
// registration file:
//
//     quillon/printers/core/registry.cpp       core printers
//     quillon/printers/link/registry.cpp       link layer, wireless, switch
//     quillon/printers/routing/registry.cpp    routing, label distribution
//     quillon/printers/app/registry.cpp        network, tunnel, application
//     quillon/printers/security/registry.cpp   file sharing, security
//
//     void register_core_printers(printer_registry *r)
//     {
//         add_ethertype(r, 0x0806, "arp", arp_ethertype_print);
//     }
//
// The tables are built once, on first use, by running the registration
// functions in that order, and are read-only from then on. A key registered
// twice is a programming error: the first row stays and the duplicate is
// recorded in `duplicates` (a test keeps that list empty).
//
// Lookup order, the same for every table: a row for the key; else the
// caller's content rule, if it has one; else the caller's unknown-type path
// (the "unknown" text and the default payload print).
//
// The IP protocol and port rows carry columns that decide how the core
// printers hand on, so that a row is all a printer needs to be reached:
//
//     add_ip_protocol(r, 17, "udp", udp_protocol_print, ON_IPV4 | ON_IPV6 | OWN_ADDRESSES);
//     add_udp_port(r, 3456, "vat", vat_udp_print, {.order = 18, .side = DST_PORT});
//     add_udp_port(r, 7000, "rx", rx_udp_print, {.order = 20, .last = 7009});
//     add_tcp_port(r, 25, "smtp", smtp_tcp_print, {.order = 2, .colon = true});
//
// IPv4 and IPv6 hand a payload on only to a row for their version; an
// IP protocol row with OWN_ADDRESSES prints the address line itself, so the
// network layer leaves it out. The TCP and UDP printers try the port rows
// by rising `order`, and the first row that holds the destination port, or
// the source port unless the row names the destination side, prints the
// payload (find_tcp_port_row, find_udp_port_row). Rows that share an order
// are one step of the dispatch and share their printer.
#ifndef QUILLON_ENGINE_DISPATCH_H
#define QUILLON_ENGINE_DISPATCH_H

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/print-context.h"

// How a link printer hands its source and destination addresses on.
struct link_address_info {
    const char *(*formatter)(print_context *ctx, const uint8_t *address); // address to text
    const uint8_t *address;                                              // the address bytes
};

// Payload handed on by ethertype.
struct ethertype_payload {
    const uint8_t *bytes;          // first byte after the type field
    uint32_t length;               // bytes on the wire from there
    uint32_t caplen;               // bytes captured from there
    const link_address_info *src;  // source address, or null
    const link_address_info *dst;  // destination address, or null
};
typedef void (*ethertype_fn)(print_context *ctx, const ethertype_payload *p);

// Payload handed on by LLC SAP (DSAP equal to SSAP, both without bit 0).
struct llc_payload {
    uint16_t control;              // LLC control field (1 or 2 bytes)
    const uint8_t *bytes;          // first byte after the LLC header
    uint32_t length;               // bytes on the wire from there
    uint32_t caplen;               // bytes captured from there
    const link_address_info *src;  // or null
    const link_address_info *dst;  // or null
};
// Returns false when the row does not take this frame (e.g. wrong control
// value); the LLC printer then prints the frame as undecoded.
typedef bool (*llc_sap_fn)(print_context *ctx, const llc_payload *p);

// Payload handed on by SNAP organisation code and protocol identifier
// (key = code << 16 | identifier).
struct snap_payload {
    uint32_t oui;                  // organisation code (24 bits)
    uint16_t pid;                  // protocol identifier
    const uint8_t *bytes;          // first byte after the SNAP header
    uint32_t length;               // bytes on the wire from there
    uint32_t caplen;               // bytes captured from there
    const link_address_info *src;  // or null
    const link_address_info *dst;  // or null
    uint32_t bridge_pad;           // pad bytes before a bridged frame
};
typedef void (*snap_fn)(print_context *ctx, const snap_payload *p);

// Payload handed on by IP protocol number (IPv4 protocol, IPv6 next header).
struct ip_payload {
    const uint8_t *bytes;          // first byte of the protocol's header
    uint32_t length;               // bytes of the payload
    const uint8_t *ip_header;      // the IPv4 or IPv6 header
    int ip_version;                // 4 or 6
    uint32_t fragmented;           // non-zero for a fragment (IPv4: flags & 0x3fff)
    uint8_t ttl;                   // IPv4 TTL / IPv6 hop limit
};
typedef void (*ip_protocol_fn)(print_context *ctx, const ip_payload *p);

// Payload handed on by TCP or UDP port.
struct port_payload {
    const uint8_t *bytes;          // first byte after the transport header
    uint32_t length;               // bytes of the payload
    const uint8_t *ip_header;      // the IPv4 or IPv6 header
    int ip_version;                // 4 or 6
    uint16_t sport;                // source port
    uint16_t dport;                // destination port
    const uint8_t *transport_header; // the TCP or UDP header
};
typedef void (*port_fn)(print_context *ctx, const port_payload *p);

// A printer called directly by name where a core printer hands on a
// payload without a number to look up: "ip", "ip6", "ipx", "isoclns",
// "atalk" (the null link's address families, the version dispatch of raw
// IP, the cooked link's IPX frames).
typedef void (*payload_fn)(print_context *ctx, const uint8_t *bytes, uint32_t length);

// The LLC printer: the header length when it decoded the payload, minus it
// when it did not (the caller then dumps the payload).
typedef int (*llc_print_fn)(print_context *ctx, const uint8_t *bytes, uint32_t length,
                            uint32_t caplen, const link_address_info *src,
                            const link_address_info *dst);

// The columns of a table whose rows carry nothing but the key.
struct no_columns {
    bool covers(uint64_t key, uint64_t k) const { return key == k; }
    uint64_t last_key(uint64_t key) const { return key; }
};

// IP protocol rows: the versions served and whether the printer prints
// the address line itself. add_ip_protocol takes them as flags.
enum : unsigned { ON_IPV4 = 1, ON_IPV6 = 2, OWN_ADDRESSES = 4 };
struct ip_protocol_columns {
    uint8_t versions;   // ON_IPV4, ON_IPV6 or both
    bool own_addresses; // the printer prints the addresses itself

    bool covers(uint64_t key, uint64_t k) const { return key == k; }
    uint64_t last_key(uint64_t key) const { return key; }
};

// TCP and UDP port rows: where the row stands in the port dispatch and how
// it is matched and called.
enum port_side : uint8_t {
    EITHER_PORT, // the source or the destination port
    DST_PORT,    // the destination port only
};
struct port_columns {
    int order;                  // step of the dispatch, from 1; tried by rising order
    port_side side;             // which port is compared with the row's
    uint16_t last;              // above the key: the row holds the ports key..last
    bool colon;                 // ": " before the printer (TCP)
    uint8_t length_prefix;      // bytes of a message-length prefix that the printer does
                                // not get; a payload no longer than it passes the row by

    uint64_t last_key(uint64_t key) const { return last > key ? last : key; }
    bool covers(uint64_t key, uint64_t k) const { return k >= key && k <= last_key(key); }
};

template <typename Fn, typename Columns = no_columns> struct dispatch_row {
    uint64_t key;     // link type, ethertype, SAP, code << 16 | pid, protocol, port
    const char *name; // short name, for listings and duplicate reports
    Fn fn;            // the printer
    Columns columns;  // what the table's users read besides the key
};

template <typename Fn, typename Columns = no_columns> struct dispatch_table {
    std::vector<dispatch_row<Fn, Columns>> rows; // in registration order (port tables: by order)

    const dispatch_row<Fn, Columns> *find(uint64_t key) const
    {
        for (const dispatch_row<Fn, Columns> &r : rows)
            if (r.columns.covers(r.key, key))
                return &r;
        return nullptr;
    }
};

typedef dispatch_row<ip_protocol_fn, ip_protocol_columns> ip_protocol_row;
typedef dispatch_row<port_fn, port_columns> port_row;

struct printer_registry {
    dispatch_table<link_printer_fn> link_types; // DLT value
    dispatch_table<ethertype_fn> ethertypes;    // ethertype
    dispatch_table<llc_sap_fn> llc_saps;        // SAP without bit 0
    dispatch_table<snap_fn> snap_codes;         // oui << 16 | pid
    dispatch_table<ip_protocol_fn, ip_protocol_columns> ip_protocols; // protocol number
    dispatch_table<port_fn, port_columns> tcp_ports; // port, by dispatch order
    dispatch_table<port_fn, port_columns> udp_ports; // port, by dispatch order
    std::vector<std::pair<std::string, payload_fn>> payload_printers; // by name
    llc_print_fn llc_printer = nullptr;         // the LLC printer, when built
    std::vector<std::string> duplicates;        // "table key name" of refused rows
};

void add_link_type(printer_registry *r, int dlt, const char *name, link_printer_fn fn);
void add_ethertype(printer_registry *r, uint16_t type, const char *name, ethertype_fn fn);
void add_llc_sap(printer_registry *r, uint8_t sap, const char *name, llc_sap_fn fn);
void add_snap_code(printer_registry *r, uint32_t oui, uint16_t pid, const char *name, snap_fn fn);
// `flags`: ON_IPV4, ON_IPV6, OWN_ADDRESSES.
void add_ip_protocol(printer_registry *r, uint8_t protocol, const char *name, ip_protocol_fn fn,
                     unsigned flags);
void add_tcp_port(printer_registry *r, uint16_t port, const char *name, port_fn fn,
                  port_columns at);
void add_udp_port(printer_registry *r, uint16_t port, const char *name, port_fn fn,
                  port_columns at);

void add_payload_printer(printer_registry *r, const char *name, payload_fn fn);
void set_llc_printer(printer_registry *r, llc_print_fn fn);

// The tables, built on first use.
const printer_registry *printers(void);

// The registration functions of the subsystems, run in this order.
void register_core_printers(printer_registry *r);
void register_link_printers(printer_registry *r);
void register_routing_printers(printer_registry *r);
void register_app_printers(printer_registry *r);
void register_security_printers(printer_registry *r);

// Lookups.
ethertype_fn find_ethertype_printer(uint16_t type);
llc_sap_fn find_llc_sap_printer(uint8_t sap);
snap_fn find_snap_printer(uint32_t oui, uint16_t pid);
ip_protocol_fn find_ip_protocol_printer(uint8_t protocol);
const ip_protocol_row *find_ip_protocol_row(uint8_t protocol);
port_fn find_tcp_port_printer(uint16_t port);
port_fn find_udp_port_printer(uint16_t port);
// The row of the port dispatch that a payload of `length` bytes between
// these ports takes, or null.
const port_row *find_tcp_port_row(uint16_t sport, uint16_t dport, uint32_t length);
const port_row *find_udp_port_row(uint16_t sport, uint16_t dport);
payload_fn find_payload_printer(const char *name);
llc_print_fn find_llc_printer(void);

#endif
