// ForCES below the top level: LFB selectors, operation TLVs, path data
// with its IDs, table ranges and keys, and the content TLVs (full and
// sparse data, results, key info, nested path data). Path data nests
// through recpdoptlv_print under a nesting guard.
#ifndef QUILLON_PRINTERS_LINK_FORCES_PATH_H
#define QUILLON_PRINTERS_LINK_FORCES_PATH_H

#include <stdint.h>

#include "engine/names.h"
#include "engine/print-context.h"

// LFB selectors and what they hold (the Config, Query and response
// messages' TLV printer): the selector value, its TLV length, the
// message's operation mask and the nesting level; 0 or -1.
int lfbselect_print(print_context *ctx, const uint8_t *value, uint32_t length, uint16_t op_mask, int level);

#endif
