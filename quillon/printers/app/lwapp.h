// LWAPP: the control channel (UDP 12223: transport header, then control
// messages) and the data channel (UDP 12222: transport header, then the
// encapsulated frame in hex).
#ifndef QUILLON_PRINTERS_APP_LWAPP_H
#define QUILLON_PRINTERS_APP_LWAPP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

extern const value_name lwapp_header_bits[];
extern const value_name lwapp_msg_type_names[];

// `has_ap_identity`: the access point's MAC address precedes the header
// (the packet goes to port 12223). `length` is the UDP payload length.
void lwapp_control_print(print_context *ctx, const uint8_t *bytes, uint32_t length, int has_ap_identity);
void lwapp_data_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// Table rows: UDP 12223 and 12222.
void lwapp_control_udp_print(print_context *ctx, const port_payload *p);
void lwapp_data_udp_print(print_context *ctx, const port_payload *p);

#endif
