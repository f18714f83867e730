// BEEP: the frame type named by the keyword that starts the segment.
#ifndef QUILLON_PRINTERS_APP_BEEP_H
#define QUILLON_PRINTERS_APP_BEEP_H

#include <stdint.h>

#include "engine/dispatch.h"

// True when `keyword_length` bytes are captured at bytes, `length` holds
// them, and they equal the keyword.
bool beep_prefix_match(print_context *ctx, const char *keyword, uint32_t keyword_length,
                       const uint8_t *bytes, uint32_t length);
void beep_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// Dispatch rows.
void beep_tcp_print(print_context *ctx, const port_payload *p);

#endif
