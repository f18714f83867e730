// Frame Relay: the Q.922 address and the encapsulations behind it, FRF.15
// end-to-end fragments, FRF.16 multilink frames, and Q.933 / LMI
// signalling.
#ifndef QUILLON_PRINTERS_LINK_FR_H
#define QUILLON_PRINTERS_LINK_FR_H

#include <stdint.h>

#include "engine/print-context.h"

// A Q.922 address of 2 to 4 bytes: -1 when a byte it needs is not captured
// or not within `length`, 0 when it is malformed, 1 with the DLCI, the
// address length and the flag word.
int q922_address_parse(print_context *ctx, const uint8_t *bytes, uint32_t length, uint32_t *dlci,
                       unsigned *addr_len, uint32_t *flags);

// "DLCI %u", or empty text for an invalid address, in one static buffer
// that the next call overwrites.
const char *q922_dlci_string(print_context *ctx, const uint8_t *bytes, uint32_t length);

// Returns the header bytes it took, 0 after "[|fr]" or an invalid address.
uint32_t fr_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
// Returns the header length (3 control, 2 first or whole fragment, 0 other
// fragments), or `length` after "[|mfr]".
uint32_t mfr_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
// Q.933 signalling and LMI from the call-reference length byte on.
void q933_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// Link types 107 (FRELAY) and 182 (MFR).
uint32_t fr_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t mfr_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);

#endif
