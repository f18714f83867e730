// RSVP and RSVP-TE (IP protocol 46): the common header, the object walk
// with every object class, IntServ parameters and the integrity check.
#ifndef QUILLON_PRINTERS_ROUTING_RSVP_H
#define QUILLON_PRINTERS_ROUTING_RSVP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

void rsvp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
// The objects of a message (`objects_length` bytes at `objects`), each
// line led by `prefix`; `integrity_msg` and `msg_length` are the message
// the Integrity object covers. 0 when walked, -1 when the walk stopped on
// an error or a short capture.
int rsvp_obj_print(print_context *ctx, const uint8_t *msg, uint32_t msg_length,
                   const uint8_t *objects, const char *prefix, uint32_t objects_length,
                   const uint8_t *integrity_msg);
// One IntServ parameter with `left` bytes from it: the bytes it takes, or 0.
uint32_t rsvp_intserv_print(print_context *ctx, const uint8_t *param, uint32_t left);
// The clear function of the integrity check: zeroes the checksum of the
// message copy at `msg`.
void rsvp_clear_checksum(uint8_t *msg);

// Table row: IP protocol 46.
void rsvp_protocol_print(print_context *ctx, const ip_payload *p);

#endif
