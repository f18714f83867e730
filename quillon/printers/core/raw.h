// Raw IP links, and the choice of IP printer by the version nibble.
#ifndef QUILLON_PRINTERS_CORE_RAW_H
#define QUILLON_PRINTERS_CORE_RAW_H

#include <stdint.h>

#include "engine/names.h"
#include "engine/print-context.h"

uint32_t raw_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
// An IP datagram of either version, by its version nibble.
void ipN_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

#endif
