// OSPF version 2 (IPv4 protocol 89): packets, link-local signalling and
// LSAs; OSPF version 3 (IPv6 next header 89) with its LLS block and
// authentication trailer. The OSPFv3 printer reuses the version 2 TE and
// grace LSA bodies.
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
extern const value_name ospf_router_lsa_flag_names[];
extern const value_name ospf_topology_names[];
extern const value_name ospf_ri_tlv_names[];
extern const value_name ospf_ri_capability_names[];
extern const value_name ospf_grace_tlv_names[];
extern const value_name ospf_grace_reason_names[];
extern const value_name ospf_te_tlv_names[];
extern const value_name ospf_te_link_subtlv_names[];
extern const value_name ospf_te_link_type_names[];

// Version 3 name tables.
extern const value_name ospf6_packet_type_names[];
extern const value_name ospf6_option_names[];
extern const value_name ospf6_dd_flag_names[];
extern const value_name ospf6_auth_type_names[];
extern const value_name ospf6_lsa_type_names[];
extern const value_name ospf6_lsa_scope_names[];
extern const value_name ospf6_rla_flag_names[];
extern const value_name ospf6_asla_flag_names[];
extern const value_name ospf6_prefix_option_names[];

// `length`: the IP payload length.
void ospf_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
// The body of the packet at `bytes` up to `end`: 1 when a field was
// missing (the caller prints the marker), else 0.
int ospf_decode_v2(print_context *ctx, const uint8_t *bytes, const uint8_t *end);
// The LLS block that follows the packet (and its digest) up to `length`
// bytes from `bytes`: 1 when it is cut, else 0.
int ospf_decode_lls(print_context *ctx, const uint8_t *bytes, uint32_t length);

// The 20-byte LSA header: the LSA length, or -1.
int ospf_print_lshdr(print_context *ctx, const uint8_t *lsa);
// The whole LSA: the byte after it, or null when a field was not captured.
const uint8_t *ospf_print_lsa(print_context *ctx, const uint8_t *lsa);
// LSA bodies of `length` bytes: 0 when the TLVs covered them, -1 when one
// was malformed or not captured.
int ospf_print_te_lsa(print_context *ctx, const uint8_t *bytes, uint32_t length);
int ospf_print_grace_lsa(print_context *ctx, const uint8_t *bytes, uint32_t length);

void ospf6_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
// Each: 1 when data was missing or malformed, else 0.
int ospf6_decode_v3(print_context *ctx, const uint8_t *bytes, const uint8_t *end);
int ospf6_trailer_print(print_context *ctx, const uint8_t *bytes, const uint8_t *trailer,
                        uint32_t trailer_length);
int ospf6_decode_at(print_context *ctx, const uint8_t *trailer, uint32_t length);
int ospf6_print_lshdr(print_context *ctx, const uint8_t *lsa, const uint8_t *end);
int ospf6_print_lsa(print_context *ctx, const uint8_t *lsa, const uint8_t *end);
// The bytes the prefix occupies, or -1.
int ospf6_print_lsaprefix(print_context *ctx, const uint8_t *prefix, uint32_t left);
// `id` points at a captured 4-byte link state ID.
void ospf6_print_ls_type(print_context *ctx, uint16_t ls_type, const uint8_t *id);

// Table row: IP protocol 89, version 2 over IPv4 and version 3 over IPv6.
void ospf_protocol_print(print_context *ctx, const ip_payload *p);

#endif
