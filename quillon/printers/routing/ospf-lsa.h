// OSPFv2 link-state advertisements: the 20-byte header, the bodies by LS
// type, and the TE, grace and router-information opaque bodies (the TE and
// grace walks serve OSPFv3 too). Every field is read against the capture,
// which the packet printer has lowered to the packet length.
#ifndef QUILLON_PRINTERS_ROUTING_OSPF_LSA_H
#define QUILLON_PRINTERS_ROUTING_OSPF_LSA_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

// Version 2 name tables.
extern const value_name ospf_router_lsa_flag_names[];
extern const value_name ospf_topology_names[];
extern const value_name ospf_ri_tlv_names[];
extern const value_name ospf_ri_capability_names[];
extern const value_name ospf_grace_tlv_names[];
extern const value_name ospf_grace_reason_names[];
extern const value_name ospf_te_tlv_names[];
extern const value_name ospf_te_link_subtlv_names[];
extern const value_name ospf_te_link_type_names[];

// The 20-byte LSA header: the LSA length, or -1.
int ospf_print_lshdr(print_context *ctx, const uint8_t *lsa);
// The whole LSA: the byte after it, or null when a field was not captured.
const uint8_t *ospf_print_lsa(print_context *ctx, const uint8_t *lsa);
// LSA bodies of `length` bytes: 0 when the TLVs covered them, -1 when one
// was malformed or not captured.
int ospf_print_te_lsa(print_context *ctx, const uint8_t *bytes, uint32_t length);
int ospf_print_grace_lsa(print_context *ctx, const uint8_t *bytes, uint32_t length);

#endif
