// Serial-line IP with the pseudo-header that copies the link's RFC 1144
// (Van Jacobson) compressed header.
#ifndef QUILLON_PRINTERS_LINK_SLIP_H
#define QUILLON_PRINTERS_LINK_SLIP_H

#include <stdint.h>

#include "engine/print-context.h"

// The compressor state seen so far: the last connection number (255 at
// start) and the TCP data length last seen per direction and connection.
// Kept for the whole run; only header lines under -e without -n change it.
extern unsigned slip_last_connection;
extern uint32_t slip_last_length[2][256];

// Forgets the state (for tests that print several runs in one process).
void slip_state_reset(void);

uint32_t sl_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t sl_bsdos_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);

#endif
