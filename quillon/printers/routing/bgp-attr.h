// BGP path attributes: the classic ones, multiprotocol reach and unreach
// (next hops, SNPAs and prefixes of each supported address family),
// extended and large communities, PMSI tunnels, AIGP and attribute sets.
// Every length is tested against the value that holds it before a field is
// read, and every field against the capture.
#ifndef QUILLON_PRINTERS_ROUTING_BGP_ATTR_H
#define QUILLON_PRINTERS_ROUTING_BGP_ATTR_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

// One path attribute's value: 1 when printed (also when its length is
// invalid), 0 when a byte it needs is not captured.
int bgp_attr_print(print_context *ctx, uint8_t type, const uint8_t *value, uint32_t length);

// ", Flags [OTPE+x]: " of an attribute's flags (nothing for 0).
void bgp_attr_flags_print(print_context *ctx, uint8_t flags);

// Path attribute type names.
extern const value_name bgp_attr_names[];

#endif
