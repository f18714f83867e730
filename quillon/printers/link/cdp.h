// Cisco Discovery Protocol: the header and its TLVs, address and prefix
// lists.
#ifndef QUILLON_PRINTERS_LINK_CDP_H
#define QUILLON_PRINTERS_LINK_CDP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

// CDP.
extern const value_name cdp_tlv_names[];
extern const value_name cdp_capability_names[];

void cdp_print(print_context *ctx, const uint8_t *pdu, uint32_t length, uint32_t caplen);
// An address list value; -1 when a part is not captured or runs past it.
int cdp_print_addr(print_context *ctx, const uint8_t *value, uint32_t length);
// A prefix list value; -1 when its length is not a multiple of 5.
int cdp_print_prefixes(print_context *ctx, const uint8_t *value, uint32_t length);
void cdp_snap_print(print_context *ctx, const snap_payload *p);

#endif
