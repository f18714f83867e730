// ICMP: the message text, the checksum, the datagram an error quotes and
// the extension objects after it.
#ifndef QUILLON_PRINTERS_CORE_ICMP_H
#define QUILLON_PRINTERS_CORE_ICMP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

// One ICMP message of `length` bytes (the length the IPv4 header gives).
// `fragmented` is non-zero when the enclosing datagram is a fragment; the
// enclosing header is not read.
void icmp_print(print_context *ctx, const uint8_t *bytes, uint32_t length,
                const uint8_t *ip_header, int fragmented);

// "hh:mm:ss.mmm" of milliseconds since midnight UT (hours not wrapped), in
// one static buffer that the next call overwrites.
const char *icmp_timestamp_string(uint32_t milliseconds);

// Table row: IP protocol 1.
void icmp_protocol_print(print_context *ctx, const ip_payload *p);

#endif
