// TSP, the BSD time daemon's protocol: type, version and sequence number,
// the time of the time-setting messages, a LOOP message's hop count, and
// the host name. Every field lies within the datagram and the capture.
#ifndef QUILLON_PRINTERS_APP_TIMED_H
#define QUILLON_PRINTERS_APP_TIMED_H

#include <stdint.h>

#include "engine/dispatch.h"

extern const char *const tsp_type_names[];       // types 0 to 24

// One TSP message of `length` bytes.
void timed_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// Dispatch rows.
void timed_udp_print(print_context *ctx, const port_payload *p);

#endif
