// The lightweight resolver protocol: the header, the opcode with a request
// mark, and the names, addresses and data of the three lookups.
#ifndef QUILLON_PRINTERS_APP_LWRES_H
#define QUILLON_PRINTERS_APP_LWRES_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

extern const value_name lwres_opcode_names[];

void lwres_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// Dispatch rows.
void lwres_udp_print(print_context *ctx, const port_payload *p);

#endif
