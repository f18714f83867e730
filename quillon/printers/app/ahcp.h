// AHCP version 1 (UDP 5359): the fixed header, one message and its
// options, each printed by a decoder chosen by option type.
#ifndef QUILLON_PRINTERS_APP_AHCP_H
#define QUILLON_PRINTERS_APP_AHCP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

// A decoder of one option value [start, end): 0, or -1 after the
// truncation marker.
typedef int (*ahcp_opt_decoder)(print_context *ctx, const uint8_t *start, const uint8_t *end);

extern const value_name ahcp1_msg_names[];
extern const value_name ahcp1_opt_names[];
// Indexed by option type; a null slot has no decoder.
extern const ahcp_opt_decoder ahcp1_opt_decoders[14];

void ahcp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
int ahcp1_body_print(print_context *ctx, const uint8_t *start, const uint8_t *end);
int ahcp1_options_print(print_context *ctx, const uint8_t *start, const uint8_t *end);

void ahcp_udp_print(print_context *ctx, const port_payload *p);

#endif
