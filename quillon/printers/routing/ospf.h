// OSPF version 2 (IPv4 protocol 89): packets and link-local signalling,
// and the IP protocol row that serves both versions. The LSAs are in
// ospf-lsa.h, OSPF version 3 (IPv6 next header 89) in ospf6.h.
#ifndef QUILLON_PRINTERS_ROUTING_OSPF_H
#define QUILLON_PRINTERS_ROUTING_OSPF_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

// Version 2 name tables.
extern const value_name ospf_packet_type_names[];
extern const value_name ospf_auth_type_names[];
extern const value_name ospf_option_names[];
extern const value_name ospf_dd_flag_names[];
extern const value_name ospf_lsa_type_names[];
extern const value_name ospf_opaque_type_names[];
extern const value_name ospf_lls_tlv_names[];
extern const value_name ospf_lls_eo_option_names[];

// `length`: the IP payload length.
void ospf_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
// The body of the packet at `bytes` up to `end`: 1 when a field was
// missing (the caller prints the marker), else 0.
int ospf_decode_v2(print_context *ctx, const uint8_t *bytes, const uint8_t *end);
// The LLS block that follows the packet (and its digest) up to `length`
// bytes from `bytes`: 1 when it is cut, else 0.
int ospf_decode_lls(print_context *ctx, const uint8_t *bytes, uint32_t length);

// Table row: IP protocol 89, version 2 over IPv4 and version 3 over IPv6.
void ospf_protocol_print(print_context *ctx, const ip_payload *p);

#endif
