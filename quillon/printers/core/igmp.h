// IGMP: queries, reports and leaves of versions 1 to 3, multicast
// traceroute, and the DVMRP and PIMv1 messages IGMP carries.
#ifndef QUILLON_PRINTERS_CORE_IGMP_H
#define QUILLON_PRINTERS_CORE_IGMP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

void igmp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void print_igmpv3_query(print_context *ctx, const uint8_t *bytes, uint32_t length);
void print_igmpv3_report(print_context *ctx, const uint8_t *bytes, uint32_t length);

// Table row: IP protocol 2.
void igmp_protocol_print(print_context *ctx, const ip_payload *p);

#endif
