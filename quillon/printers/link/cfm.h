// IEEE 802.1ag connectivity fault management: continuity checks, linktrace
// messages and replies, and their TLVs.
#ifndef QUILLON_PRINTERS_LINK_CFM_H
#define QUILLON_PRINTERS_LINK_CFM_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

// CFM.
extern const value_name cfm_opcode_names[];
extern const value_name cfm_ltm_flag_names[];
extern const value_name cfm_ltr_flag_names[];
extern const value_name cfm_relay_action_names[];
extern const value_name cfm_md_name_format_names[];
extern const value_name cfm_ma_name_format_names[];
extern const value_name cfm_tlv_names[];
extern const value_name cfm_port_status_names[];
extern const value_name cfm_interface_status_names[];
extern const value_name cfm_chassis_id_subtype_names[];

void cfm_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
// A network address (family byte, address); 1 when it is not decoded.
int cfm_network_addr_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void cfm_ethertype_print(print_context *ctx, const ethertype_payload *p);

#endif
