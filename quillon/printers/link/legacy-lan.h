// LAN media besides Ethernet and 802.11: FDDI, Token Ring, ARCNET, IP over
// Fibre Channel and IP over IEEE 1394.
#ifndef QUILLON_PRINTERS_LINK_LEGACY_LAN_H
#define QUILLON_PRINTERS_LINK_LEGACY_LAN_H

#include <stdint.h>

#include <array>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

// Each byte value with its eight bits in reverse order (FDDI addresses go
// on the wire that way).
extern const std::array<uint8_t, 256> fddi_bit_reverse_table;

extern const value_name arcnet_type_names[];
extern const char *const token_broadcast_names[8];
extern const char *const token_direction_names[2];
extern const char *const token_largest_frame_names[8];

// One FDDI or Token Ring frame: the link-header bytes consumed (the MAC
// header, the routing field, and the LLC header when it was decoded).
uint32_t fddi_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint32_t caplen);
uint32_t token_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint32_t caplen);

// The payload of an ARCNET frame by its system code: 1 when a printer took
// it, else 0.
int arcnet_encap_print(print_context *ctx, uint8_t code, const uint8_t *bytes, uint32_t length,
                       uint32_t caplen);

uint32_t fddi_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t token_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t arcnet_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t arcnet_linux_if_print(print_context *ctx, const vesk_packet_header *h,
                               const uint8_t *bytes);
uint32_t ipfc_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t ap1394_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);

// Bridged Token Ring (0x0080c2 / 0x0003, 0x0009) and FDDI (0x0004, 0x000a)
// frames inside SNAP.
void bridged_token_snap_print(print_context *ctx, const snap_payload *p);
void bridged_fddi_snap_print(print_context *ctx, const snap_payload *p);

#endif
