// The Marvell EDSA switch tag and the frame behind it.
#ifndef QUILLON_PRINTERS_LINK_MEDSA_H
#define QUILLON_PRINTERS_LINK_MEDSA_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

// A MEDSA tag at `bytes` (just after the 0xdada ethertype), then the frame
// behind it by its ethertype or as LLC.
void medsa_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint32_t caplen,
                 const link_address_info *src, const link_address_info *dst);

// Ethertypes 0x8847, 0x8848 (MPLS) and 0xdada (MEDSA).
void medsa_ethertype_print(print_context *ctx, const ethertype_payload *p);

#endif
