// PPP: the frame printer other printers call for PPP inside their payloads,
// the payload dispatch by protocol number, HDLC un-stuffing, the multilink
// fragment header and the three PPP link types. The control protocols
// with PAP and CHAP are in ppp-ctrl.h.
#ifndef QUILLON_PRINTERS_LINK_PPP_H
#define QUILLON_PRINTERS_LINK_PPP_H

#include <stdint.h>

#include "engine/names.h"
#include "engine/print-context.h"

// PPP protocol numbers and their names.
extern const value_name ppp_protocol_names[];

// One PPP frame from its address (or direction) field or its protocol
// field; returns the header bytes it took (address pair and protocol), 0
// after "[|ppp]".
uint32_t ppp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// The payload of a frame of `protocol`; `bytes` is just after the protocol
// field and `length` (which may be 0 or below) counts from there.
void handle_ppp(print_context *ctx, uint16_t protocol, const uint8_t *bytes, int length);

// An HDLC byte-stuffed frame: un-stuffed into a copy, then printed.
void ppp_hdlc(print_context *ctx, const uint8_t *bytes, int length);

// A multilink fragment header.
void handle_mlppp(print_context *ctx, const uint8_t *bytes, int length);

// Link types 9 (PPP), 16 (PPP_BSDOS) and 50 (PPP_SERIAL).
uint32_t ppp_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t ppp_bsdos_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t ppp_hdlc_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);

#endif
