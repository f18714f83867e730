// LMP (UDP port 701 and -T lmp): the common header, objects by class and
// class type, and the subobjects of Data Link objects.
#ifndef QUILLON_PRINTERS_ROUTING_LMP_H
#define QUILLON_PRINTERS_ROUTING_LMP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

// One message; `length` is the UDP payload length.
void lmp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
// The subobjects of a Data Link object body, from `offset` on, `remaining`
// bytes to the object's end: 1 when it stopped at a type it does not
// decode, else 0.
int lmp_print_data_link_subobjs(print_context *ctx, const uint8_t *body, int remaining,
                                int offset);

// Table rows: UDP port 701 and the -T lmp type.
void lmp_udp_print(print_context *ctx, const port_payload *p);

#endif
