// ATM: RFC 1483 LLC/SNAP and NLPID frames, Classical IP, the Sun raw-ATM
// pseudo-header, UNI signalling, ILMI, OAM cells and LAN Emulation.
#ifndef QUILLON_PRINTERS_LINK_ATM_H
#define QUILLON_PRINTERS_LINK_ATM_H

#include <stdint.h>

#include "engine/names.h"
#include "engine/print-context.h"

extern const value_name q2931_message_names[];
extern const value_name oam_f4_names[];
extern const value_name atm_payload_type_names[];
extern const value_name oam_cell_type_names[];
extern const value_name *const oam_function_type_names[16];
extern const value_name oam_loopback_indicator_names[];
extern const value_name lane_opcode_names[];

// Traffic types of atm_print.
#define ATM_TRAFFIC_UNKNOWN 0
#define ATM_TRAFFIC_LANE 1
#define ATM_TRAFFIC_LLC 2

// One AAL5 frame on a VPI/VCI: signalling, ILMI and OAM on their VCs of
// VPI 0, else LANE or LLC by the traffic type.
void atm_print(print_context *ctx, unsigned vpi, unsigned vci, unsigned traffic_type,
               const uint8_t *bytes, uint32_t length, uint32_t caplen);

// An LLC-encapsulated frame: the LLC header length (the payload dumped when
// it was not decoded).
uint32_t atm_llc_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint32_t caplen);

// One OAM cell; its cell-type byte lies 4 + hec bytes in. Returns 1.
int oam_print(print_context *ctx, const uint8_t *bytes, uint32_t length, unsigned hec);

// A UNI signalling PDU (Q.2931 over SSCOP).
void sig_print(print_context *ctx, const uint8_t *bytes);

// A LAN Emulation frame: an LE control frame or a LEC id and an Ethernet
// frame.
void lane_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint32_t caplen);

uint32_t atm_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t cip_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t sunatm_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);

#endif
