// NetFlow export datagrams of versions 1, 5 and 6 (-T cnfp).
#ifndef QUILLON_PRINTERS_APP_CNFP_H
#define QUILLON_PRINTERS_APP_CNFP_H

#include <stdint.h>

#include "engine/dispatch.h"

// One datagram of `length` bytes (the UDP payload).
void cnfp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void cnfp_udp_print(print_context *ctx, const port_payload *p);

#endif
