// Link-layer discovery and switch-management protocols: LLDP with its
// organisation TLVs, CDP and spanning-tree BPDUs.
#ifndef QUILLON_PRINTERS_LINK_SWITCH_PROTOCOLS_H
#define QUILLON_PRINTERS_LINK_SWITCH_PROTOCOLS_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

// Spanning tree.
extern const value_name stp_protocol_version_names[];
extern const value_name stp_bpdu_type_names[];
extern const value_name stp_flag_names[];
extern const value_name stp_port_role_names[];

void stp_print(print_context *ctx, const uint8_t *bpdu, uint32_t length);
int stp_print_config_bpdu(print_context *ctx, const uint8_t *bpdu, uint32_t length);
int stp_print_mstp_bpdu(print_context *ctx, const uint8_t *bpdu, uint32_t length);
int stp_print_spb_bpdu(print_context *ctx, const uint8_t *bpdu, uint32_t offset);
// "pppp.aa:bb:cc:dd:ee:ff" of an 8-byte bridge identifier, in one static
// buffer.
const char *stp_bridge_id_string(const uint8_t *id);

bool stp_llc_print(print_context *ctx, const llc_payload *p);
void stp_snap_print(print_context *ctx, const snap_payload *p);

// CDP.
extern const value_name cdp_tlv_names[];
extern const value_name cdp_capability_names[];

void cdp_print(print_context *ctx, const uint8_t *pdu, uint32_t length, uint32_t caplen);
// An address list value; -1 when a part is not captured or runs past it.
int cdp_print_addr(print_context *ctx, const uint8_t *value, uint32_t length);
// A prefix list value; -1 when its length is not a multiple of 5.
int cdp_print_prefixes(print_context *ctx, const uint8_t *value, uint32_t length);
void cdp_snap_print(print_context *ctx, const snap_payload *p);

#endif
