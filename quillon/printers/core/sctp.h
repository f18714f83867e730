// SCTP: the common header, ForCES channel marks and the chunk walk.
#ifndef QUILLON_PRINTERS_CORE_SCTP_H
#define QUILLON_PRINTERS_CORE_SCTP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

// One SCTP packet of `length` bytes carried by the IPv4 or IPv6 header at
// ip_header.
void sctp_print(print_context *ctx, const uint8_t *bytes, const uint8_t *ip_header,
                uint32_t length);

// Table row: IP protocol 132.
void sctp_protocol_print(print_context *ctx, const ip_payload *p);

#endif
