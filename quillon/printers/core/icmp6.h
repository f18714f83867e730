// ICMPv6: the message printer with the neighbour-discovery options. The
// bodies of the multicast listener, node information and router
// renumbering messages are in icmp6-mld.h.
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

// Table row: IPv6 next header 58.
void icmp6_protocol_print(print_context *ctx, const ip_payload *p);

#endif
