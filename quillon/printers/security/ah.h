// IPsec AH, IPComp and the enc link type.
#ifndef QUILLON_PRINTERS_SECURITY_AH_H
#define QUILLON_PRINTERS_SECURITY_AH_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

// The AH header at bp: its length 4 x L + 8 when all of it is captured,
// else -1. The caller reads the next header itself.
int ah_print(print_context *ctx, const uint8_t *bp);
// The row of the IPv4 and IPv6 walks (security header 51).
int ah_ip_print(print_context *ctx, const ip_payload *p, int *next_header, int *trailer);

// The IPComp header; the compressed payload is not decoded.
void ipcomp_print(print_context *ctx, const uint8_t *bp);
void ipcomp_protocol_print(print_context *ctx, const ip_payload *p);

// Link type 109: the 12-byte enc header and the IP packet after it.
uint32_t enc_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);

#endif
