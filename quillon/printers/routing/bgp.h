// BGP-4 messages (TCP port 179). The path attributes are in bgp-attr.h,
// the item decoders and the route-distinguisher text in bgp-nlri.h.
#ifndef QUILLON_PRINTERS_ROUTING_BGP_H
#define QUILLON_PRINTERS_ROUTING_BGP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

// The messages of one TCP segment's payload, found by their markers.
void bgp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
// One message (the 19-byte header and its body): 1 when the caller may go
// on with the next message, 0 when it must stop.
int bgp_header_print(print_context *ctx, const uint8_t *msg, uint32_t length);
// Each gets the whole message, header included.
void bgp_open_print(print_context *ctx, const uint8_t *msg, uint32_t length);
void bgp_update_print(print_context *ctx, const uint8_t *msg, uint32_t length);
void bgp_notification_print(print_context *ctx, const uint8_t *msg, uint32_t length);
void bgp_route_refresh_print(print_context *ctx, const uint8_t *msg, uint32_t length);
// The capabilities of an OPEN parameter of type 2.
void bgp_capabilities_print(print_context *ctx, const uint8_t *caps, uint32_t length);

// Path attribute type names.
// Subsequent address family names.
extern const value_name bgp_safi_names[];

// Table row: TCP port 179.
void bgp_tcp_port_print(print_context *ctx, const port_payload *p);

#endif
