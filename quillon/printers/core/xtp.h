// XTP (Xpress Transport Protocol), IP protocol 36.
#ifndef QUILLON_PRINTERS_CORE_XTP_H
#define QUILLON_PRINTERS_CORE_XTP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

void xtp_print(print_context *ctx, const uint8_t *bytes, uint32_t length, const uint8_t *ip_header);

// The packet-type letter and, in parentheses, the abbreviations of every
// command option bit set (bits 0 to 14, joined by ",").
void print_cmd_opt(print_context *ctx, char letter, uint16_t options);

// Table row: IP protocol 36.
void xtp_protocol_print(print_context *ctx, const ip_payload *p);

#endif
