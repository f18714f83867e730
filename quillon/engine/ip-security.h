// The security headers that the IPv4 and IPv6 walks step over to reach the
// protocol they protect: AH (51) and ESP (50). Their printers tell the walk
// how far to step, so they have a table of their own beside the protocol
// table of dispatch.h; a printer joins it with one row in its
// registration file:
//
//     add_ip_security_header(r, 51, "ah", ah_ip_print);
//
// A printer returns the bytes to step over to reach the next header, or 0
// or less to end the walk. AH leaves the out-parameters alone (the walk
// takes the next protocol from the AH header's first byte); ESP, after
// decrypting, sets the next protocol and the padding length of the
// decrypted payload (left unset otherwise).
#ifndef QUILLON_ENGINE_IP_SECURITY_H
#define QUILLON_ENGINE_IP_SECURITY_H

#include <stdint.h>

#include "engine/dispatch.h"

typedef int (*ip_security_fn)(print_context *ctx, const ip_payload *p, int *next_protocol,
                              int *padding_length);

void add_ip_security_header(printer_registry *r, uint8_t protocol, const char *name,
                            ip_security_fn fn);

// The printer of a security header, or null.
ip_security_fn find_ip_security_printer(uint8_t protocol);

#endif
