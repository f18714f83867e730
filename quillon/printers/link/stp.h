// Spanning-tree BPDUs: configuration and topology change (802.1D), rapid
// (802.1w), multiple (802.1s) with its MSTI records, and shortest path
// bridging (802.1aq).
#ifndef QUILLON_PRINTERS_LINK_STP_H
#define QUILLON_PRINTERS_LINK_STP_H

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

#endif
