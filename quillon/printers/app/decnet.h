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

#endif
