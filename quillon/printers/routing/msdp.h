// Multicast Source Discovery Protocol (TCP 639). LISP is in lisp.h.
#ifndef QUILLON_PRINTERS_ROUTING_MSDP_H
#define QUILLON_PRINTERS_ROUTING_MSDP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

// `length`: the TCP payload length.
void msdp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void msdp_tcp_print(print_context *ctx, const port_payload *p);

#endif
