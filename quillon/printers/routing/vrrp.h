// First-hop router redundancy: VRRP and CARP (IP protocol 112, CARP with
// -T carp) and HSRP (UDP destination port 1985).
#ifndef QUILLON_PRINTERS_ROUTING_VRRP_H
#define QUILLON_PRINTERS_ROUTING_VRRP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

extern const value_name vrrp_type_names[];
extern const value_name vrrp_auth_type_names[];
extern const char *const hsrp_opcode_names[3];
extern const value_name hsrp_state_names[];

// `fragmented`: the datagram is a fragment, whose checksum is not verified.
void vrrp_print(print_context *ctx, const uint8_t *bytes, uint32_t length, const uint8_t *ip_header, uint8_t ttl,
                bool fragmented);
void carp_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint8_t ttl, bool fragmented);
void hsrp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// Table rows: IP protocol 112 (CARP under -T carp, else VRRP); UDP 1985.
void vrrp_carp_protocol_print(print_context *ctx, const ip_payload *p);
void hsrp_udp_print(print_context *ctx, const port_payload *p);

#endif
