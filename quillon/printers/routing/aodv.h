// AODV (UDP 654 and -T aodv) and OLSR (UDP 698); the IPv6 flag of each
// comes from the enclosing IP header's version.
#ifndef QUILLON_PRINTERS_ROUTING_AODV_H
#define QUILLON_PRINTERS_ROUTING_AODV_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

// `length`: the UDP payload length.
void aodv_print(print_context *ctx, const uint8_t *bytes, uint32_t length, int is_ipv6);
void aodv_udp_print(print_context *ctx, const port_payload *p);

extern const value_name olsr_msg_type_names[];
extern const value_name olsr_link_type_names[];
extern const value_name olsr_neighbor_type_names[];

void olsr_print(print_context *ctx, const uint8_t *bytes, uint32_t length, int is_ipv6);
void olsr_udp_print(print_context *ctx, const port_payload *p);

#endif
