// RESP (TCP 6379, -T resp). ZMTP/1.0 is in zmtp1.h.
#ifndef QUILLON_PRINTERS_APP_RESP_H
#define QUILLON_PRINTERS_APP_RESP_H

#include <stdint.h>

#include "engine/dispatch.h"

void resp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
// The element at bytes within `length` bytes: the bytes it occupies, or -1
// when it is cut.
int resp_print_element(print_context *ctx, const uint8_t *bytes, uint32_t length);
// A length or count line: the value, or -1 null, -2 incomplete, -3 too
// large, -4 negative and not -1, -5 invalid; *end is where the next field
// begins.
int32_t resp_read_length(print_context *ctx, const uint8_t *bytes, uint32_t length,
                         const uint8_t **end);

// Dispatch rows.
void resp_tcp_print(print_context *ctx, const port_payload *p);

#endif
