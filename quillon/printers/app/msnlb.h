// The heartbeat frame of a network load-balancing cluster (ethertype
// 0x886f).
#ifndef QUILLON_PRINTERS_APP_MSNLB_H
#define QUILLON_PRINTERS_APP_MSNLB_H

#include <stdint.h>

#include "engine/dispatch.h"

// Bounded by the capture alone.
void msnlb_print(print_context *ctx, const uint8_t *bytes);
void msnlb_ethertype_print(print_context *ctx, const ethertype_payload *p);

#endif
