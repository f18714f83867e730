// IGRP (IP protocol 9).
#ifndef QUILLON_PRINTERS_ROUTING_IGRP_H
#define QUILLON_PRINTERS_ROUTING_IGRP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

void igrp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
// One 14-byte route entry, wholly captured.
void igrp_entry_print(print_context *ctx, const uint8_t *entry, bool interior, bool exterior);

// Table row: IP protocol 9.
void igrp_protocol_print(print_context *ctx, const ip_payload *p);

#endif
