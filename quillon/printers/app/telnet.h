// Telnet option negotiation (TCP 23) and TFTP (UDP 69, -T tftp).
#ifndef QUILLON_PRINTERS_APP_TELNET_H
#define QUILLON_PRINTERS_APP_TELNET_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

extern const value_name tftp_opcode_names[];
extern const value_name tftp_error_names[];

// The one command at bytes within `length`, printed when `print` is set:
// its size, or -1 when the bytes are no complete command.
int telnet_parse(print_context *ctx, const uint8_t *bytes, uint32_t length, int print);
void telnet_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void tftp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// Dispatch rows.
void telnet_tcp_print(print_context *ctx, const port_payload *p);
void tftp_udp_print(print_context *ctx, const port_payload *p);

#endif
