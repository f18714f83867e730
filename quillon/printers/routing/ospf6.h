// OSPF version 3: the 16-byte common header, the five bodies, the LSAs
// (TE and grace bodies through the version 2 walks), and what may follow
// the packet: an LLS block, whose length counts 32-bit words, and the
// authentication trailer.
#ifndef QUILLON_PRINTERS_ROUTING_OSPF6_H
#define QUILLON_PRINTERS_ROUTING_OSPF6_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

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

#endif
