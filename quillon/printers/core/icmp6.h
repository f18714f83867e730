// ICMPv6: the message printer with the neighbour-discovery options, and
// the bodies of the multicast listener, node information and router
// renumbering messages.
#ifndef QUILLON_PRINTERS_CORE_ICMP6_H
#define QUILLON_PRINTERS_CORE_ICMP6_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

// One ICMPv6 message of `length` bytes. `fragmented` is non-zero when the
// IPv6 printer passed a fragment header.
void icmp6_print(print_context *ctx, const uint8_t *bytes, uint32_t length,
                 const uint8_t *ip6_header, int fragmented);

// The neighbour-discovery options at `options`, `residual` bytes of them.
void icmp6_opt_print(print_context *ctx, const uint8_t *options, int residual);

// `count` bytes as "%02x" joined by ":"; the position after them. The
// caller has checked that they are captured.
const uint8_t *print_lladdr(print_context *ctx, const uint8_t *bytes, uint32_t count);

// "infinity" for 0xffffffff, else "%us", in one static buffer that the
// next call overwrites.
const char *nd_lifetime_string(uint32_t seconds);

// Multicast listener discovery: version 1 (query of 24 bytes, report,
// done) and version 2 (query of 28 bytes or more, report); `length` is the
// ICMPv6 length.
void mld6_print(print_context *ctx, const uint8_t *message);
void mldv2_query_print(print_context *ctx, const uint8_t *message, uint32_t length);
void mldv2_report_print(print_context *ctx, const uint8_t *message, uint32_t length);

// Node information query or reply; `end` is the end of the captured data.
void icmp6_nodeinfo_print(print_context *ctx, uint32_t length, const uint8_t *message,
                          const uint8_t *end);

// A DNS name in wire form without compression, bounded by `end`.
void dnsname_print(print_context *ctx, const uint8_t *position, const uint8_t *end);

// Router renumbering; `end` is the end of the captured data.
void icmp6_rrenum_print(print_context *ctx, const uint8_t *message, const uint8_t *end);

// Table row: IPv6 next header 58.
void icmp6_protocol_print(print_context *ctx, const ip_payload *p);

#endif
