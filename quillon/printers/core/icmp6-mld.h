// Bodies of ICMPv6 multicast listener (MLD and MLDv2), node information
// and router renumbering messages, after icmp6_print has printed the type.
#ifndef QUILLON_PRINTERS_CORE_ICMP6_MLD_H
#define QUILLON_PRINTERS_CORE_ICMP6_MLD_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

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

#endif
