// MPLS label stacks with a guess at the payload. The Marvell EDSA switch
// tag is in medsa.h.
#ifndef QUILLON_PRINTERS_LINK_MPLS_H
#define QUILLON_PRINTERS_LINK_MPLS_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

// A label stack, then its payload (IPv4, IPv6 or OSI) when the bottom
// label or the payload's first byte tells which.
void mpls_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// Ethertypes 0x8847, 0x8848 (MPLS) and 0xdada (MEDSA).
void mpls_ethertype_print(print_context *ctx, const ethertype_payload *p);

#endif
