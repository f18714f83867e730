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

template <typename Fn> struct dispatch_row {
    uint64_t key;     // link type, ethertype, SAP, code << 16 | pid, protocol, port
    const char *name; // short name, for listings and duplicate reports
    Fn fn;            // the printer
};

template <typename Fn> struct dispatch_table {
    std::vector<dispatch_row<Fn>> rows; // in registration order

    const dispatch_row<Fn> *find(uint64_t key) const
    {
        for (const dispatch_row<Fn> &r : rows)
            if (r.key == key)
                return &r;
        return nullptr;
    }
};

struct printer_registry {
    dispatch_table<link_printer_fn> link_types; // DLT value
    dispatch_table<ethertype_fn> ethertypes;    // ethertype
    dispatch_table<llc_sap_fn> llc_saps;        // SAP without bit 0
    dispatch_table<snap_fn> snap_codes;         // oui << 16 | pid
    dispatch_table<ip_protocol_fn> ip_protocols; // protocol number
    dispatch_table<port_fn> tcp_ports;          // port
    dispatch_table<port_fn> udp_ports;          // port
    std::vector<std::pair<std::string, payload_fn>> payload_printers; // by name
    llc_print_fn llc_printer = nullptr;         // the LLC printer, when built
    std::vector<std::string> duplicates;        // "table key name" of refused rows
};

void add_link_type(printer_registry *r, int dlt, const char *name, link_printer_fn fn);
void add_ethertype(printer_registry *r, uint16_t type, const char *name, ethertype_fn fn);
void add_llc_sap(printer_registry *r, uint8_t sap, const char *name, llc_sap_fn fn);
void add_snap_code(printer_registry *r, uint32_t oui, uint16_t pid, const char *name, snap_fn fn);
void add_ip_protocol(printer_registry *r, uint8_t protocol, const char *name, ip_protocol_fn fn);
void add_tcp_port(printer_registry *r, uint16_t port, const char *name, port_fn fn);
void add_udp_port(printer_registry *r, uint16_t port, const char *name, port_fn fn);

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
port_fn find_tcp_port_printer(uint16_t port);
port_fn find_udp_port_printer(uint16_t port);
payload_fn find_payload_printer(const char *name);
llc_print_fn find_llc_printer(void);

#endif
