// RIP versions 1 and 2 (UDP 520) and RIPng (UDP 521).
#ifndef QUILLON_PRINTERS_ROUTING_RIP_H
#define QUILLON_PRINTERS_ROUTING_RIP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

extern const value_name rip_cmd_names[];

// `length`: the UDP payload length.
void rip_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void ripng_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
// One version 2 entry of which `left` bytes remain (at least 20, all
// captured): the bytes it used.
uint32_t rip_entry_print_v2(print_context *ctx, const uint8_t *entry, uint32_t left);
// One RIPng entry (20 captured bytes); the metric only when non-zero.
void rip6_entry_print(print_context *ctx, const uint8_t *entry, int metric);

void rip_udp_print(print_context *ctx, const port_payload *p);
void ripng_udp_print(print_context *ctx, const port_payload *p);

#endif
