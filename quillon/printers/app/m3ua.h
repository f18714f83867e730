// M3UA (SIGTRAN MTP3 user adaptation) messages in SCTP DATA chunks of
// payload protocol 3, printed at -vv through the payload printer "m3ua".
#ifndef QUILLON_PRINTERS_APP_M3UA_H
#define QUILLON_PRINTERS_APP_M3UA_H

#include <stdint.h>

#include "engine/names.h"
#include "engine/print-context.h"

extern const value_name m3ua_msg_class_names[];
extern const value_name m3ua_param_names[];

// `size`: the chunk's user-data length.
void m3ua_print(print_context *ctx, const uint8_t *bytes, uint32_t size);
// The parameters of the `size`-byte area after the common header.
void m3ua_tags_print(print_context *ctx, const uint8_t *area, uint32_t size);

#endif
