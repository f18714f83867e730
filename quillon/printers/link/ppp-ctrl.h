// PPP control protocols: the packets of LCP, IPCP, IP6CP, CCP, BACP, OSICP
// and MPLSCP through one printer, the configuration options of the first
// five, and the authentication protocols PAP and CHAP.
//
// A packet's own length field and the bytes the frame has left both bound
// what is printed: bytes captured after the frame (padding, a trailer)
// never show as part of it.
#ifndef QUILLON_PRINTERS_LINK_PPP_CTRL_H
#define QUILLON_PRINTERS_LINK_PPP_CTRL_H

#include <stdint.h>

#include "engine/names.h"
#include "engine/print-context.h"

// The control protocols: `bytes` at the code byte, preceded in the packet
// by the two-byte protocol field; `length` counts from the code byte.
void handle_ctrl_proto(print_context *ctx, uint16_t protocol, const uint8_t *bytes, int length);
void handle_pap(print_context *ctx, const uint8_t *bytes, int length);
void handle_chap(print_context *ctx, const uint8_t *bytes, int length);

#endif
