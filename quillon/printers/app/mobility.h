// Mobile IPv4's minimal forwarding header (IP protocol 55) and the IPv6
// Mobility Header with its options (next header 135, and 62, its old
// number).
#ifndef QUILLON_PRINTERS_APP_MOBILITY_H
#define QUILLON_PRINTERS_APP_MOBILITY_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

// Message type names (fallback "type-#%u") and the shortest header of
// each type 0..7, where its options start.
extern const value_name mobility_type_names[];
extern const uint8_t mobility_min_header_lengths[8];

void mobile_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
// The header length in bytes, or -1 after a truncation. `ip6` is not read.
int mobility_print(print_context *ctx, const uint8_t *bytes, const uint8_t *ip6);
// 0 when every option of the `length` bytes was printed, 1 when cut short.
int mobility_opt_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// Table rows: IP protocol 55; IPv6 next headers 135 and 62.
void mobile_protocol_print(print_context *ctx, const ip_payload *p);
void mobility_protocol_print(print_context *ctx, const ip_payload *p);

#endif
