// Kerberos: the version of a message on UDP 88 or 750, version 4 decoded.
#ifndef QUILLON_PRINTERS_SECURITY_KRB_H
#define QUILLON_PRINTERS_SECURITY_KRB_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

extern const value_name krb4_message_types[];
extern const value_name krb4_error_codes[];

// The message at bp; reads end at the captured data.
void krb_print(print_context *ctx, const uint8_t *bp);
void krb4_print(print_context *ctx, const uint8_t *bp);
// The principal (name.instance@realm) at offset 2: the position after it,
// or null after the marker.
const uint8_t *krb4_print_hdr(print_context *ctx, const uint8_t *message);
// A NUL-ended string with escapes: the position after the NUL, or null
// when `end` comes first.
const uint8_t *c_print(print_context *ctx, const uint8_t *s, const uint8_t *end);

void krb_udp_print(print_context *ctx, const port_payload *p);

#endif
