// Cisco switch protocols: VLAN trunking (VTP), dynamic trunking (DTP),
// unidirectional link detection (UDLD) and the VLAN query protocol (VQP).
#ifndef QUILLON_PRINTERS_LINK_CISCO_VLAN_H
#define QUILLON_PRINTERS_LINK_CISCO_VLAN_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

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

#endif
