// Cisco HDLC frames (link type 104) and the serial line address
// resolution protocol SLARP that they carry.
#ifndef QUILLON_PRINTERS_LINK_CHDLC_H
#define QUILLON_PRINTERS_LINK_CHDLC_H

#include <stdint.h>

#include "engine/print-context.h"

// Returns 4, or after "[|chdlc]" the bytes captured from `bytes` on.
uint32_t chdlc_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
uint32_t chdlc_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);

void chdlc_slarp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

#endif
