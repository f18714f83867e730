// MPLS LSP ping and traceroute echo requests and replies (UDP port 3503).
#ifndef QUILLON_PRINTERS_LINK_LSPPING_H
#define QUILLON_PRINTERS_LINK_LSPPING_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

extern const value_name lspping_msg_type_names[];
extern const value_name lspping_reply_mode_names[];
extern const value_name lspping_return_code_names[];
extern const value_name lspping_tlv_names[];
extern const value_name lspping_fec_subtlv_names[];
extern const value_name lspping_dsmap_addr_type_names[];

void lspping_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// Table row: UDP port 3503.
void lspping_udp_print(print_context *ctx, const port_payload *p);

#endif
