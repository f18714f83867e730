// Capture pseudo-headers: PPI, PKTAP, NFLOG, ipnet, Symantec firewall and
// Bluetooth H4 with its direction header.
#ifndef QUILLON_PRINTERS_LINK_CAPTURE_HEADERS_H
#define QUILLON_PRINTERS_LINK_CAPTURE_HEADERS_H

#include <stdint.h>

#include "engine/names.h"
#include "engine/print-context.h"

extern const value_name nflog_family_names[];
extern const value_name ipnet_family_names[];

uint32_t ppi_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t pktap_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t nflog_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t ipnet_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t symantec_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t bt_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);

#endif
