// BSD null and loopback links, raw IP, Linux cooked capture.
#ifndef QUILLON_PRINTERS_CORE_NULL_H
#define QUILLON_PRINTERS_CORE_NULL_H

#include <stdint.h>

#include "engine/names.h"
#include "engine/print-context.h"

extern const value_name bsd_af_names[];
// The same table under the name the RIP printer uses.
extern const value_name *const bsd_address_family_names;
extern const value_name sll_pkttype_names[];

uint32_t null_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
void null_hdr_print(print_context *ctx, uint32_t family, uint32_t length);

uint32_t raw_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
// An IP datagram of either version, by its version nibble.
void ipN_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

uint32_t sll_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
void sll_print(print_context *ctx, const uint8_t *header, uint32_t length);

#endif
