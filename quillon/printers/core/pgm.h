// PGM (Pragmatic General Multicast), in IP or forced out of UDP by -T.
#ifndef QUILLON_PRINTERS_CORE_PGM_H
#define QUILLON_PRINTERS_CORE_PGM_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

#define PGM_NLA_TEXT_SIZE 65

// One PGM packet of `length` bytes (as the IP or UDP layer gives it)
// inside the IPv4 or IPv6 header at ip_header.
void pgm_print(print_context *ctx, const uint8_t *bytes, uint32_t length, const uint8_t *ip_header);

// Table rows: IP protocol 113; -T pgm and -T pgm_zmtp1 over UDP.
void pgm_protocol_print(print_context *ctx, const ip_payload *p);
void pgm_udp_print(print_context *ctx, const port_payload *p);

#endif
