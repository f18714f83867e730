// DCCP: the generic header, the checksum under -v, the packet types and
// the options.
#ifndef QUILLON_PRINTERS_CORE_DCCP_H
#define QUILLON_PRINTERS_CORE_DCCP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

// One DCCP packet of `length` bytes carried by the IPv4 or IPv6 header at
// ip_header; `fragmented` is non-zero when the datagram is a fragment (its
// checksum is then not checked).
void dccp_print(print_context *ctx, const uint8_t *bytes, const uint8_t *ip_header,
                uint32_t length, int fragmented);

// Bytes the checksum covers (CsCov).
uint32_t dccp_csum_coverage(print_context *ctx, const uint8_t *bytes, uint32_t length);
const char *dccp_reset_code(uint8_t code);

// Table row: IP protocol 33.
void dccp_protocol_print(print_context *ctx, const ip_payload *p);

#endif
