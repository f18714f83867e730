// BOOTP and DHCPv4 messages (UDP ports 67 and 68).
#ifndef QUILLON_PRINTERS_APP_BOOTP_H
#define QUILLON_PRINTERS_APP_BOOTP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

extern const value_name bootp_op_names[];
extern const value_name bootp_flag_names[];
extern const value_name dhcp_msg_type_names[];
extern const value_name netbios_node_names[];
extern const value_name option_overload_names[];
extern const value_name client_id_hardware_names[];
extern const value_name agent_suboption_names[];
extern const value_name rfc1048_xtag_names[];
// Each name is led by the letter of how the option's data prints.
extern const value_name rfc1048_tag_names[];

// One message of `length` bytes.
void bootp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// The vendor area at `bytes` up to `end` (the message's end): the option
// list after the magic cookie, or the CMU layout.
void rfc1048_print(print_context *ctx, const uint8_t *bytes, const uint8_t *end);
void cmu_print(print_context *ctx, const uint8_t *bytes, const uint8_t *end);

// Dispatch row: UDP 67 and 68.
void bootp_udp_print(print_context *ctx, const port_payload *p);

#endif
