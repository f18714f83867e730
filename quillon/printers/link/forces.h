// ForCES messages between control and forwarding elements, carried by
// SCTP (ports 6704-6706, payload protocols 21-23): the header, the
// top-level TLVs by message type, LFB selectors, operations and path data.
#ifndef QUILLON_PRINTERS_LINK_FORCES_H
#define QUILLON_PRINTERS_LINK_FORCES_H

#include <stdint.h>

#include "engine/names.h"
#include "engine/print-context.h"

extern const value_name forces_tlv_names[];
extern const value_name forces_validity_names[];

void forces_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// The TLV and ILV validity tests: 0, or the forces_validity_names code.
int forces_tlv_valid(uint32_t length, uint32_t remaining);
int forces_ilv_valid(uint32_t length, uint32_t remaining);

// The shared indentation: `level` spaces, or with `newline` a newline and
// level - 1 spaces; one static buffer, rebuilt by each call.
const char *forces_indent(int level, bool newline);

// LFB selectors and what they hold (the Config, Query and response
// messages' TLV printer): the selector value, its TLV length, the
// message's operation mask and the nesting level; 0 or -1.
int lfbselect_print(print_context *ctx, const uint8_t *value, uint32_t length, uint16_t op_mask, int level);

#endif
