// The OSI network layer: the NLPID demultiplexer, CLNP, ES-IS and the
// verdict of the OSI (Fletcher) checksum.
#ifndef QUILLON_PRINTERS_ROUTING_OSI_H
#define QUILLON_PRINTERS_ROUTING_OSI_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

// A PDU by its first byte, the NLPID.
void isoclns_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// 1 when the PDU was printed (also after a marker), 0 when its header is
// malformed (the caller then dumps it).
int clnp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void esis_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// " (correct)", " (incorrect should be 0x....)" or " (unverified)" for the
// checksum at `offset` of the `length` bytes from `pdu`.
void osi_print_cksum(print_context *ctx, const uint8_t *pdu, uint16_t checksum, int offset,
                     uint32_t length);

// The engine's rows: ethertype 0xfefe (one byte skipped) and LLC SAP 0xfe.
void osi_ethertype_print(print_context *ctx, const ethertype_payload *p);
bool osi_llc_print(print_context *ctx, const llc_payload *p);

#endif
