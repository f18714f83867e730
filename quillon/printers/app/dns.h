// DNS and multicast DNS messages, and the domain-name printer that other
// printers share (DHCPv6, HNCP, the ICMPv6 DNS search list option).
//
// A name is read inside an area: its labels in place from `cp` up to
// `end`, and compression pointers, counted from `base`, must land inside
// [base, end) and before the place the previous jump (or the name itself)
// started. Every read is further bounded by the capture end.
//
//     // names of an option that are never compressed: base = end = the
//     // option's end, so that any pointer prints "<BAD PTR>"
//     const uint8_t *next = ns_nprint(ctx, name, opt_end, opt_end);
//     if (next == nullptr) { out("[|dhcp6ext]"); return; }
#ifndef QUILLON_PRINTERS_APP_DNS_H
#define QUILLON_PRINTERS_APP_DNS_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

// Opcode and response-code texts, each with its leading blank ("" for 0).
extern const char *const ns_opcode_texts[16];
extern const char *const ns_rcode_texts[16];

// Record classes (fallback "(Class %d)") and types (fallback "Type%d").
extern const value_name ns_class_names[];
extern const value_name ns_type_names[];

// Prints one DNS message of `length` bytes (printed at the end).
void domain_print(print_context *ctx, const uint8_t *bytes, uint32_t length, int is_mdns);

// Prints the name at cp and returns the position after it in place (after
// its zero byte or its first pointer), or null when it is malformed or
// does not fit the area; the caller then prints its own marker.
const uint8_t *ns_nprint(print_context *ctx, const uint8_t *cp, const uint8_t *base,
                         const uint8_t *end);

// The position after the name at cp without printing it (a pointer ends
// the name), or null.
const uint8_t *ns_skip_name(print_context *ctx, const uint8_t *cp, const uint8_t *end);

// Bytes of the label body at cp (the length byte for a plain label, count
// byte and bits for a bitstring label), or -1 (after "<ELT %d>" for an
// unknown extended type).
int labellen(print_context *ctx, const uint8_t *cp, const uint8_t *end);

// Dispatch rows: UDP 53 and 5353, TCP 53 (payload after the length prefix).
void dns_udp_print(print_context *ctx, const port_payload *p);
void mdns_udp_print(print_context *ctx, const port_payload *p);
void dns_tcp_print(print_context *ctx, const port_payload *p);

#endif
