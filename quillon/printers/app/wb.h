// The shared-whiteboard protocol over UDP (destination port 4567, or any
// UDP packet with -T wb).
#ifndef QUILLON_PRINTERS_APP_WB_H
#define QUILLON_PRINTERS_APP_WB_H

#include <stdint.h>

#include "engine/dispatch.h"

// Draw-operation names, by operation type 0 to 15.
extern const char *const wb_dop_names[16];

void wb_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// Table rows: UDP destination 4567 and the -T wb packet type.
void wb_udp_print(print_context *ctx, const port_payload *p);

#endif
