// IS-IS: the five PDU kinds with their TLVs and sub-TLVs, and the
// HMAC-MD5 check of the authentication TLV.
#ifndef QUILLON_PRINTERS_ROUTING_ISIS_H
#define QUILLON_PRINTERS_ROUTING_ISIS_H

#include <stdint.h>

#include "engine/print-context.h"

// A PDU from its NLPID byte: 1 when it was printed (also after
// " [|isis]"), 0 when its header was rejected (the caller dumps it).
int isis_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// A system, LAN or LSP identifier of `count` bytes ("1921.6800.1001.00-00"),
// in one static buffer that the next call overwrites.
const char *isis_id_string(const uint8_t *bytes, unsigned count);

// The signature check's clear function: `position` is offset 8 of the
// copy of the PDU.
void isis_clear_lsp_fields(uint8_t *position);

#endif
