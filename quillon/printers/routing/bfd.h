// Bidirectional Forwarding Detection (UDP destination 3784 control, 3785
// echo).
#ifndef QUILLON_PRINTERS_ROUTING_BFD_H
#define QUILLON_PRINTERS_ROUTING_BFD_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

extern const value_name bfd_port_names[];
extern const value_name bfd_diag_names[];
extern const value_name bfd_v0_flag_names[];
extern const value_name bfd_v1_flag_names[];
extern const value_name bfd_state_names[];
extern const value_name bfd_auth_type_names[];

// `length`: the UDP payload length; `port` the destination port.
void bfd_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint32_t port);
// The authentication section at `bytes`: 1 when a field is not captured.
int auth_print(print_context *ctx, const uint8_t *bytes);

void bfd_udp_print(print_context *ctx, const port_payload *p);

#endif
