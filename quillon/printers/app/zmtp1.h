// ZMTP/1.0 frames on a TCP stream and inside PGM data. Every field is
// checked against the end of what may be read by lengths, so a 64-bit
// length never moves a position past (or around) that end.
#ifndef QUILLON_PRINTERS_APP_ZMTP1_H
#define QUILLON_PRINTERS_APP_ZMTP1_H

#include <stdint.h>

#include "engine/dispatch.h"

void zmtp1_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void zmtp1_datagram_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// Dispatch rows.
void zmtp1_tcp_print(print_context *ctx, const port_payload *p);

#endif
