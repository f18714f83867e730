// Linux cooked capture.
#ifndef QUILLON_PRINTERS_CORE_SLL_H
#define QUILLON_PRINTERS_CORE_SLL_H

#include <stdint.h>

#include "engine/names.h"
#include "engine/print-context.h"

extern const value_name sll_pkttype_names[];

uint32_t sll_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
void sll_print(print_context *ctx, const uint8_t *header, uint32_t length);

#endif
