// EGP (IP protocol 8).
#ifndef QUILLON_PRINTERS_ROUTING_EGP_H
#define QUILLON_PRINTERS_ROUTING_EGP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

void egp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
// The gateway blocks of an update message of `length` bytes.
void egpnrprint(print_context *ctx, const uint8_t *egp, uint32_t length);

// Table row: IP protocol 8.
void egp_protocol_print(print_context *ctx, const ip_payload *p);

#endif
