// GeoNetworking (ethertypes 0x8947 and 0x0707: basic and common headers,
// the source position, BTP and the ITS PDU header) and CALM FAST
// (ethertype 0x1111: the two network references).
#ifndef QUILLON_PRINTERS_APP_GEONET_H
#define QUILLON_PRINTERS_APP_GEONET_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

extern const value_name its_message_names[];

// `src` may be null.
void geonet_print(print_context *ctx, const uint8_t *bytes, uint32_t length, const link_address_info *src);
void calm_fast_print(print_context *ctx, const uint8_t *bytes, uint32_t length, const link_address_info *src);

void geonet_ethertype_print(print_context *ctx, const ethertype_payload *p);
void calm_fast_ethertype_print(print_context *ctx, const ethertype_payload *p);

#endif
