// ATA over Ethernet (ethertype 0x88a2).
#ifndef QUILLON_PRINTERS_SECURITY_AOE_H
#define QUILLON_PRINTERS_SECURITY_AOE_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

// The frame body at bp, `length` bytes on the wire.
void aoe_print(print_context *ctx, const uint8_t *bp, uint32_t length);
void aoev1_print(print_context *ctx, const uint8_t *bp, uint32_t length);
// The argument after the 10-byte version-1 header.
void aoev1_issue_print(print_context *ctx, const uint8_t *arg, uint32_t length);
void aoev1_query_print(print_context *ctx, const uint8_t *arg, uint32_t length);
void aoev1_mac_print(print_context *ctx, const uint8_t *arg, uint32_t length);
void aoev1_reserve_print(print_context *ctx, const uint8_t *arg, uint32_t length);

void aoe_ethertype_print(print_context *ctx, const ethertype_payload *p);

#endif
