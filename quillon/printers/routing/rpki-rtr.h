// The RPKI-to-router protocol, version 0 (TCP 323).
#ifndef QUILLON_PRINTERS_ROUTING_RPKI_RTR_H
#define QUILLON_PRINTERS_ROUTING_RPKI_RTR_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

extern const value_name rpki_rtr_pdu_type_names[];
extern const value_name rpki_rtr_error_code_names[];

// `length`: the TCP payload length.
void rpki_rtr_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
// One PDU of the `length` bytes left: the bytes to step over. An Error
// Report's encapsulated PDU is printed only when `encapsulated_ok`.
uint32_t rpki_rtr_pdu_print(print_context *ctx, const uint8_t *bytes, uint32_t length, int encapsulated_ok,
                            unsigned indent);
// "\n", indent / 8 tabs and indent % 8 blanks (empty past 20 characters);
// the next call overwrites it.
const char *rpki_rtr_indent_text(unsigned indent);

void rpki_rtr_tcp_print(print_context *ctx, const port_payload *p);

#endif
