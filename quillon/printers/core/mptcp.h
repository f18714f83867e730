// The Multipath TCP option (TCP option kind 30).
#ifndef QUILLON_PRINTERS_CORE_MPTCP_H
#define QUILLON_PRINTERS_CORE_MPTCP_H

#include <stdint.h>

#include "engine/print-context.h"

// The option from its kind byte, `length` bytes, all captured, with the
// segment's TCP flags: 1 when well formed, 0 when not (the TCP printer then
// prints "[bad opt]").
int mptcp_print(print_context *ctx, const uint8_t *option, uint32_t length, uint8_t tcp_flags);

#endif
