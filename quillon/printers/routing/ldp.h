// LDP (TCP and UDP port 646): PDUs, their messages and TLVs.
#ifndef QUILLON_PRINTERS_ROUTING_LDP_H
#define QUILLON_PRINTERS_ROUTING_LDP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

// The PDUs of one segment or datagram.
void ldp_print_pdus(print_context *ctx, const uint8_t *bytes, uint32_t length);
// One PDU with `left` bytes of the segment from it: the bytes it takes
// (PDU length + 4), or 0 when the walk must stop.
uint32_t ldp_pdu_print(print_context *ctx, const uint8_t *pdu, uint32_t left);
// One TLV with `left` bytes of its message from it: the bytes it takes,
// or 0 when not captured or past the message.
uint32_t ldp_tlv_print(print_context *ctx, const uint8_t *tlv, uint32_t left);

// Table rows: TCP and UDP port 646.
void ldp_port_print(print_context *ctx, const port_payload *p);

#endif
