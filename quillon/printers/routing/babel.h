// The Babel routing protocol (UDP 6696 and 6697), version 2.
#ifndef QUILLON_PRINTERS_ROUTING_BABEL_H
#define QUILLON_PRINTERS_ROUTING_BABEL_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

extern const value_name babel_diversity_channel_names[];

// `length`: the UDP payload length.
void babel_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void babel_print_v2(print_context *ctx, const uint8_t *bytes, uint32_t length);
// Sub-TLVs from `start` to `end` under a TLV of `parent_type`.
void subtlvs_print(print_context *ctx, const uint8_t *start, const uint8_t *end, uint8_t parent_type);
// A prefix of `plen` bits (negative: an address) in address encoding `ae`
// with `omitted` bytes taken from `default_prefix`, from `avail` bytes at
// `data`: the bytes used, or -1; `out` (16 bytes) is written on success.
int babel_read_prefix(print_context *ctx, uint8_t ae, int plen, uint8_t omitted, const uint8_t *data,
                      const uint8_t *default_prefix, uint32_t avail, uint8_t *out);

// Texts in static buffers of their own, overwritten by the next call.
const char *babel_interval_text(uint16_t centiseconds);
const char *babel_update_interval_text(uint16_t centiseconds);
const char *babel_timestamp_text(uint32_t microseconds);
// `id8`: 8 bytes already copied out of the packet.
const char *babel_router_id_text(const uint8_t *id8);
const char *babel_prefix_text(print_context *ctx, const uint8_t *value16, unsigned plen);
const char *babel_address_text(print_context *ctx, const uint8_t *value16);

void babel_udp_print(print_context *ctx, const port_payload *p);

#endif
