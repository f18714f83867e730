// DVMRP, carried in IGMP type 0x13 (the by-name payload printer "dvmrp").
#ifndef QUILLON_PRINTERS_ROUTING_DVMRP_H
#define QUILLON_PRINTERS_ROUTING_DVMRP_H

#include <stdint.h>

#include "engine/print-context.h"

// `bytes`: the IGMP message of `length` bytes.
void dvmrp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

#endif
