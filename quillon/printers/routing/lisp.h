// LISP control messages: the 16-byte header, and for Map-Register and
// Map-Notify the authentication data, the EID records with their locators
// and the optional xTR-ID and site id.
#ifndef QUILLON_PRINTERS_ROUTING_LISP_H
#define QUILLON_PRINTERS_ROUTING_LISP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

extern const value_name lisp_type_names[];
extern const value_name lisp_map_register_flag_names[];
extern const value_name lisp_map_notify_flag_names[];
extern const value_name lisp_key_id_names[];
extern const value_name lisp_action_names[];
extern const value_name lisp_locator_flag_names[];

// `length`: the UDP payload length.
void lisp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void lisp_udp_print(print_context *ctx, const port_payload *p);

#endif
