// Hex and ASCII dumps of packet bytes. Each dump first cuts the length to
// the bytes captured before ctx->snapend.
#ifndef QUILLON_ENGINE_DUMP_H
#define QUILLON_ENGINE_DUMP_H

#include <stdint.h>

#include "engine/print-context.h"

// Hex and ASCII, 16 bytes a line: "%s0x%04x: %-40s  %s".
void hex_and_ascii_print_with_offset(print_context *ctx, const char *prefix, const uint8_t *bytes,
                                     uint32_t length, uint32_t offset);
void hex_and_ascii_print_from_start(print_context *ctx, const char *prefix, const uint8_t *bytes,
                                    uint32_t length);

// Hex only, 16 bytes a line; the last line is left open.
void hex_print_with_offset(print_context *ctx, const char *prefix, const uint8_t *bytes,
                           uint32_t length, uint32_t offset);
void hex_print_from_start(print_context *ctx, const char *prefix, const uint8_t *bytes,
                          uint32_t length);

// ASCII only, after a newline.
void ascii_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

#endif
