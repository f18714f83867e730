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

// RRCP, MPCP and Ethernet loopback.
extern const value_name rrcp_protocol_names[];
extern const value_name rrcp_opcode_names[];
extern const value_name mpcp_opcode_names[];
extern const value_name mpcp_gate_flag_names[];
extern const value_name mpcp_report_bitmap_names[];
extern const value_name mpcp_reg_req_flag_names[];
extern const value_name mpcp_reg_flag_names[];
extern const value_name mpcp_reg_ack_flag_names[];
extern const value_name loopback_function_names[];

void rrcp_print(print_context *ctx, const uint8_t *bytes, uint32_t length,
                const link_address_info *src, const link_address_info *dst);
void mpcp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void loopback_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void loopback_message_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void rrcp_ethertype_print(print_context *ctx, const ethertype_payload *p);
void mpcp_ethertype_print(print_context *ctx, const ethertype_payload *p);
void loopback_ethertype_print(print_context *ctx, const ethertype_payload *p);

// Slow protocols: LACP, Marker, OAM.
extern const value_name slow_subtype_names[];
extern const value_name lacp_marker_tlv_names[];
extern const value_name lacp_state_flag_names[];
extern const value_name oam_flag_names[];
extern const value_name oam_code_names[];
extern const value_name oam_info_type_names[];
extern const value_name oam_link_event_names[];
extern const value_name oam_parser_action_names[];
extern const value_name oam_mux_action_names[];
extern const value_name oam_config_flag_names[];
extern const value_name oam_loopback_command_names[];

void slow_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void slow_marker_lacp_print(print_context *ctx, const uint8_t *bytes, uint32_t length,
                            unsigned subtype);
void slow_oam_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void slow_ethertype_print(print_context *ctx, const ethertype_payload *p);

// VTP, DTP, UDLD, VQP.
extern const value_name vtp_message_names[];
extern const value_name vtp_header_field_names[];
extern const value_name vtp_vlan_type_names[];
extern const value_name vtp_vlan_status_names[];
extern const value_name vtp_vlan_tlv_names[];
extern const value_name vtp_stp_type_names[];
extern const value_name dtp_tlv_names[];
extern const value_name udld_code_names[];
extern const value_name udld_flag_names[];
extern const value_name udld_tlv_names[];
extern const value_name vqp_msg_type_names[];
extern const value_name vqp_error_names[];
extern const value_name vqp_obj_names[];

void vtp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void dtp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void udld_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void vqp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void vtp_snap_print(print_context *ctx, const snap_payload *p);
void dtp_snap_print(print_context *ctx, const snap_payload *p);
void udld_snap_print(print_context *ctx, const snap_payload *p);
void vqp_udp_print(print_context *ctx, const port_payload *p);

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
