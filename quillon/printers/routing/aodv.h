// AODV (UDP 654 and -T aodv); the IPv6 flag comes from the enclosing IP
// header's version. OLSR is in olsr.h.
#ifndef QUILLON_PRINTERS_ROUTING_AODV_H
#define QUILLON_PRINTERS_ROUTING_AODV_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

// `length`: the UDP payload length.
void aodv_print(print_context *ctx, const uint8_t *bytes, uint32_t length, int is_ipv6);
void aodv_udp_print(print_context *ctx, const port_payload *p);

#endif
