// DHCPv6 messages (UDP ports 546 and 547), relay messages and nested
// options included.
#ifndef QUILLON_PRINTERS_APP_DHCP6_H
#define QUILLON_PRINTERS_APP_DHCP6_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

extern const value_name dhcp6_msg_type_names[];
extern const value_name dhcp6_option_names[];
extern const value_name dhcp6_status_names[];

// One message of `length` bytes.
void dhcp6_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// The options from `start` up to `end` (within the captured data).
void dhcp6opt_print(print_context *ctx, const uint8_t *start, const uint8_t *end);

// Dispatch row: UDP 546 and 547.
void dhcp6_udp_print(print_context *ctx, const port_payload *p);

#endif
