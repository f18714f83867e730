// L2TP version 2 on UDP port 1701: the header, then a control message's
// AVPs or a data message's PPP frame.
#ifndef QUILLON_PRINTERS_APP_L2TP_H
#define QUILLON_PRINTERS_APP_L2TP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

extern const value_name l2tp_message_type_names[];
extern const value_name l2tp_proxy_auth_type_names[];
extern const value_name l2tp_direction_names[];
extern const value_name l2tp_avp_names[];

void l2tp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
// The AVPs of a control message, `length` bytes after the header.
void l2tp_avp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// Value printers; the caller has checked that the bytes are captured.
void l2tp_call_errors_print(print_context *ctx, const uint8_t *bytes, uint32_t n);
void print_16bits_val(print_context *ctx, const uint8_t *bytes);
void print_octets(print_context *ctx, const uint8_t *bytes, uint32_t count);
void print_string(print_context *ctx, const uint8_t *bytes, uint32_t count);

// Table row: UDP port 1701.
void l2tp_udp_print(print_context *ctx, const port_payload *p);

#endif
