// Novell IPX: the 30-byte header, RIP and SAP, and the hand-off of
// NetBIOS and EIGRP payloads by destination socket.
#ifndef QUILLON_PRINTERS_APP_IPX_H
#define QUILLON_PRINTERS_APP_IPX_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

// One IPX packet (from the link printers, PPP, ARCNET and GRE).
void ipx_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
// The payload of the header at `header` (captured), by destination socket.
void ipx_decode(print_context *ctx, const uint8_t *header, const uint8_t *payload,
                uint32_t length);
void ipx_rip_print(print_context *ctx, const uint8_t *payload, uint32_t length);
void ipx_sap_print(print_context *ctx, const uint8_t *payload, uint32_t length);
// "%08x.%02x:%02x:%02x:%02x:%02x:%02x" in one static buffer; `node` is
// six captured bytes.
const char *ipx_address_string(uint32_t network, const uint8_t *node);

// Table rows: ethertype 0x8137, LLC SAP 0xe0 (only UI frames).
void ipx_ethertype_print(print_context *ctx, const ethertype_payload *p);
bool ipx_llc_print(print_context *ctx, const llc_payload *p);

#endif
