// TIPC message headers (ethertype 0x88ca).
#ifndef QUILLON_PRINTERS_CORE_TIPC_H
#define QUILLON_PRINTERS_CORE_TIPC_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

void tipc_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint32_t caplen);

// Table row: ethertype 0x88ca.
void tipc_ethertype_print(print_context *ctx, const ethertype_payload *p);

#endif
