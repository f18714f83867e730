// Zephyr notices (UDP 2103, 2104). The lightweight resolver is in lwres.h.
#ifndef QUILLON_PRINTERS_APP_ZEPHYR_H
#define QUILLON_PRINTERS_APP_ZEPHYR_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

extern const value_name zephyr_kind_names[];

void zephyr_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// Dispatch rows.
void zephyr_udp_print(print_context *ctx, const port_payload *p);

#endif
