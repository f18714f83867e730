// RPL control messages (ICMPv6 type 155).
#ifndef QUILLON_PRINTERS_CORE_RPL_H
#define QUILLON_PRINTERS_CORE_RPL_H

#include <stdint.h>

#include "engine/print-context.h"

// The body of an RPL message: `body` is 4 bytes into the ICMPv6 message
// at `icmp6_header`, `length` the ICMPv6 length minus 4.
void rpl_print(print_context *ctx, const uint8_t *icmp6_header, const uint8_t *body,
               uint32_t length);

// The options of a DIO, DAO or DAO-ACK base, `length` bytes of them.
void rpl_dio_printopt(print_context *ctx, const uint8_t *options, int length);

#endif
