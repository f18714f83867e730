// ForCES messages between control and forwarding elements, carried by
// SCTP (ports 6704-6706, payload protocols 21-23): the header and the
// top-level TLVs by message type. LFB selectors, operations and path data
// are in forces-path.h.
#ifndef QUILLON_PRINTERS_LINK_FORCES_H
#define QUILLON_PRINTERS_LINK_FORCES_H

#include <stdint.h>

#include "engine/names.h"
#include "engine/print-context.h"

extern const value_name forces_tlv_names[];
extern const value_name forces_validity_names[];

void forces_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// The validity test of a TLV (header 4) or ILV (header 8) of `length`
// bytes where `remaining` are left: 0, or the forces_validity_names code.
int forces_xlv_valid(uint32_t length, uint32_t remaining, uint32_t header);
inline int forces_tlv_valid(uint32_t length, uint32_t remaining) { return forces_xlv_valid(length, remaining, 4); }
inline int forces_ilv_valid(uint32_t length, uint32_t remaining) { return forces_xlv_valid(length, remaining, 8); }

// A length aligned up to 4 bytes.
inline uint32_t forces_aligned(uint32_t n) { return (n + 3) & ~3u; }

// The TLV types a message may carry at its top level.
bool forces_top_tlv_accepted(uint16_t type);

// The shared indentation: `level` spaces, or with `newline` a newline and
// level - 1 spaces; one static buffer, rebuilt by each call.
const char *forces_indent(int level, bool newline);

#endif
