// OLSR: a 4-byte packet header and messages of 12 (IPv4) or 24 (IPv6)
// header bytes. A message is valid only when its size fits in what is left
// of the packet from its own start.
#ifndef QUILLON_PRINTERS_ROUTING_OLSR_H
#define QUILLON_PRINTERS_ROUTING_OLSR_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

extern const value_name olsr_msg_type_names[];
extern const value_name olsr_link_type_names[];
extern const value_name olsr_neighbor_type_names[];

void olsr_print(print_context *ctx, const uint8_t *bytes, uint32_t length, int is_ipv6);
void olsr_udp_print(print_context *ctx, const port_payload *p);

#endif
