// IEEE 802.11 MAC frames: the frame printer that the radio headers and the
// capture pseudo-headers hand their frames to and the header-line
// printers. The management-frame bodies are in ieee802_11-mgmt.h.
#ifndef QUILLON_PRINTERS_LINK_IEEE802_11_H
#define QUILLON_PRINTERS_LINK_IEEE802_11_H

#include <stdint.h>

#include "engine/names.h"
#include "engine/print-context.h"

// Frame-control word (little-endian at offset 0).
#define FC_TYPE(fc) (((fc) >> 2) & 0x3)
#define FC_SUBTYPE(fc) (((fc) >> 4) & 0xf)
#define FC_TO_DS 0x0100
#define FC_FROM_DS 0x0200
#define FC_MORE_FRAG 0x0400
#define FC_RETRY 0x0800
#define FC_POWER_MGMT 0x1000
#define FC_MORE_DATA 0x2000
#define FC_PROTECTED 0x4000
#define FC_ORDER 0x8000

#define T_MGMT 0 // management
#define T_CTRL 1 // control
#define T_DATA 2 // data

// Control subtypes.
#define CTRL_CONTROL_WRAPPER 7
#define CTRL_BAR 8
#define CTRL_BA 9
#define CTRL_PS_POLL 10
#define CTRL_RTS 11
#define CTRL_CTS 12
#define CTRL_ACK 13
#define CTRL_CF_END 14
#define CTRL_END_ACK 15

// Flag bits of a data subtype.
#define DATA_CF_ACK 0x1
#define DATA_CF_POLL 0x2
#define DATA_NODATA 0x4
#define DATA_QOS 0x8

extern const value_name ctrl_subtype_names[];

// Header length of a frame by its frame-control word; 0 (after the text
// for a reserved type or control subtypes 0 to 6) when there is none.
uint32_t extract_header_length(print_context *ctx, uint16_t fc);

// One 802.11 frame. `pad` non-zero: the header is filled up to a multiple
// of 4 bytes; `fcslen`: FCS bytes at the end of the frame (0 or 4), which
// are cut from the captured data for the rest of the packet. Returns the
// bytes taken as header.
uint32_t ieee802_11_print(print_context *ctx, const uint8_t *bytes, uint32_t length,
                          uint32_t caplen, int pad, uint32_t fcslen);

uint32_t ieee802_11_if_print(print_context *ctx, const vesk_packet_header *h,
                             const uint8_t *bytes);

// The -e header line: flags and duration with -v, the mesh control, the
// addresses.
void ieee_802_11_hdr_print(print_context *ctx, uint16_t fc, const uint8_t *bytes,
                           uint32_t hdrlen, uint32_t meshdrlen);

// Control-frame body from the frame start; 0 when it is not captured.
int ctrl_body_print(print_context *ctx, uint16_t fc, const uint8_t *bytes);

// " IV:%3x Pad %x KeyID %x" of a protected body; 0 when not captured.
int wep_print(print_context *ctx, const uint8_t *bytes);

#endif
