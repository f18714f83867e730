// LLDP organisation TLVs: IEEE 802.1 (with the data-centre bridging TLVs),
// IEEE 802.3, DCBX, ANSI/TIA LLDP-MED and IANA. The caller has checked that
// the whole value is captured; each printer tests only the value length.
#ifndef QUILLON_PRINTERS_LINK_LLDP_ORG_H
#define QUILLON_PRINTERS_LINK_LLDP_ORG_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

// Organisation TLVs: `value` starts at the OUI and its `length` bytes are
// captured. Each returns 1 when the caller should dump the value at -v.
int lldp_private_8021_print(print_context *ctx, const uint8_t *value, uint32_t length);
int lldp_private_8023_print(print_context *ctx, const uint8_t *value, uint32_t length);
int lldp_private_dcbx_print(print_context *ctx, const uint8_t *value, uint32_t length);
int lldp_private_tia_print(print_context *ctx, const uint8_t *value, uint32_t length);
int lldp_private_iana_print(print_context *ctx, const uint8_t *value, uint32_t length);

void print_ets_priority_assignment_table(print_context *ctx, const uint8_t *table);
void print_tc_bandwidth_table(print_context *ctx, const uint8_t *table);
void print_tsa_assignment_table(print_context *ctx, const uint8_t *table);

#endif
