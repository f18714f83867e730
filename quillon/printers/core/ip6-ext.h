// IPv6 extension headers: hop-by-hop and destination options (with their
// option and sub-option lists), routing and fragment headers.
#ifndef QUILLON_PRINTERS_CORE_IP6_EXT_H
#define QUILLON_PRINTERS_CORE_IP6_EXT_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

// Extension headers: each returns the header's length in bytes, or -1
// after its marker when it is short (or, for a fragment, when it is not
// the first).
int hbhopt_print(print_context *ctx, const uint8_t *header);
int dstopt_print(print_context *ctx, const uint8_t *header);
int rt6_print(print_context *ctx, const uint8_t *header, const uint8_t *ip6_header);
int frag6_print(print_context *ctx, const uint8_t *header, const uint8_t *ip6_header);

// The options of a hop-by-hop or destination header: `length` bytes at
// bytes, wholly captured.
void ip6_opt_print(print_context *ctx, const uint8_t *bytes, int length);

#endif
