// IPv6: the packet printer, the walk along the extension headers, the hand
// on by next header, and the IPv6 pseudo-header checksum of the transport
// and control printers. The extension-header printers are in ip6-ext.h.
#ifndef QUILLON_PRINTERS_CORE_IP6_H
#define QUILLON_PRINTERS_CORE_IP6_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

// One IPv6 packet of `length` bytes as delivered. Lowers ctx->snapend to
// the end the payload length gives and leaves it there.
void ip6_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// Internet checksum of the pseudo-header (source, destination or a routing
// header's last address, `length`, next header) and the first `covered`
// bytes of data; 0 when the checksum inside data is right. Callers check
// that the covered bytes are captured.
uint16_t ipv6_pseudo_header_checksum(print_context *ctx, const uint8_t *ip6_header,
                                     const uint8_t *data, uint32_t length, uint32_t covered,
                                     uint8_t next_header);

// Table rows: IPv6 inside IP or IPv6 (protocol 41), ethertype 0x86dd.
void ip6ip_protocol_print(print_context *ctx, const ip_payload *p);
void ip6_ethertype_print(print_context *ctx, const ethertype_payload *p);

#endif
