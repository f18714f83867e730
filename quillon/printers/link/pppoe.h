// PPP over Ethernet: discovery frames with their tags, and session frames
// whose payload is a PPP frame.
#ifndef QUILLON_PRINTERS_LINK_PPPOE_H
#define QUILLON_PRINTERS_LINK_PPPOE_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

// Returns the header bytes it took: `length` when below the header, 6
// after "[|pppoe]", 0 for discovery, 6 plus the PPP header for a session.
uint32_t pppoe_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// Link type 51 (PPP_ETHER).
uint32_t pppoe_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);

// Ethertypes 0x8863, 0x8864, 0x3c12, 0x3c13 (PPPoE) and 0x880b (PPP).
void pppoe_ethertype_print(print_context *ctx, const ethertype_payload *p);
void ppp_ethertype_print(print_context *ctx, const ethertype_payload *p);

#endif
