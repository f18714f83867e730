// EIGRP (IP protocol 88, IPv6 next header 88, and EIGRP carried over
// AppleTalk and IPX).
#ifndef QUILLON_PRINTERS_ROUTING_EIGRP_H
#define QUILLON_PRINTERS_ROUTING_EIGRP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

// One EIGRP packet of `length` bytes (header and TLVs).
void eigrp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// Table row: IP protocol 88.
void eigrp_protocol_print(print_context *ctx, const ip_payload *p);

#endif
