// DECnet Phase IV routing layer and NSP.
#ifndef QUILLON_PRINTERS_APP_DECNET_H
#define QUILLON_PRINTERS_APP_DECNET_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

extern const value_name decnet_reason_names[];
extern const char *const decnet_node_type_names[4];
extern const char *const decnet_nsp_version_names[4];

void decnet_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint32_t caplen);
// 1 when printed, 0 when cut short (the caller prints the marker).
int print_decnet_ctlmsg(print_context *ctx, const uint8_t *msg, uint32_t length, uint32_t caplen);
int print_nsp(print_context *ctx, const uint8_t *msg, uint32_t length);
void decnet_ethertype_print(print_context *ctx, const ethertype_payload *p);

// Services of the DECnet printer that the engine's address cache reaches
// through its hook: the area.node text of an address, as a new heap text
// of 8 bytes; decnet_name_string gives the same (there is no DECnet name
// database).
char *dnnum_string(print_context *ctx, uint16_t addr);
char *decnet_name_string(print_context *ctx, uint16_t addr);

#endif
