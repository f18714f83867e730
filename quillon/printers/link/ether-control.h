// Small protocols straight over Ethernet: Realtek's remote control protocol
// (RRCP), the EPON multi-point control protocol (MPCP) and the Ethernet
// configuration testing (loopback) protocol.
#ifndef QUILLON_PRINTERS_LINK_ETHER_CONTROL_H
#define QUILLON_PRINTERS_LINK_ETHER_CONTROL_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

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

#endif
