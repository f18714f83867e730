// BSD null and loopback links. Raw IP is in raw.h, Linux cooked capture
// in sll.h.
#ifndef QUILLON_PRINTERS_CORE_NULL_H
#define QUILLON_PRINTERS_CORE_NULL_H

#include <stdint.h>

#include "engine/names.h"
#include "engine/print-context.h"

extern const value_name bsd_af_names[];
// The same table under the name the RIP printer uses.
extern const value_name *const bsd_address_family_names;

uint32_t null_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
void null_hdr_print(print_context *ctx, uint32_t family, uint32_t length);

#endif
