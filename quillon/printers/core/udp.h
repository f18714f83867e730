// UDP datagrams: length checks, the address line, the checksum check and
// the hand-on of the payload by -T type or by the well-known ports.
#ifndef QUILLON_PRINTERS_CORE_UDP_H
#define QUILLON_PRINTERS_CORE_UDP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

// One datagram of `length` bytes (the UDP length as the network layer
// computed it).
void udp_print(print_context *ctx, const uint8_t *bytes, uint32_t length,
               const uint8_t *ip_header, int fragmented);
// The address line; a source port of -1 prints the addresses alone.
void udpipaddr_print(print_context *ctx, const uint8_t *ip_header, int sport, int dport);

// Rows of the IP protocol table (6 and 17).
void udp_protocol_print(print_context *ctx, const ip_payload *p);

#endif
