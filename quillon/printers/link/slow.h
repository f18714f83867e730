// IEEE 802.3 slow protocols (ethertype 0x8809): link aggregation control
// (LACP), the marker protocol and Ethernet OAM.
#ifndef QUILLON_PRINTERS_LINK_SLOW_H
#define QUILLON_PRINTERS_LINK_SLOW_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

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

#endif
