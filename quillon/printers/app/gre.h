// GRE versions 0 and 1 (the enhanced GRE of PPTP) on IP protocol 47.
#ifndef QUILLON_PRINTERS_APP_GRE_H
#define QUILLON_PRINTERS_APP_GRE_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

extern const value_name gre_flag_values[];

void gre_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void gre_print_0(print_context *ctx, const uint8_t *bytes, uint32_t length);
void gre_print_1(print_context *ctx, const uint8_t *bytes, uint32_t length);

// One source-route entry's address list (`bytes` after the entry header,
// `length` the GRE bytes left there): 1 when printed or judged malformed,
// 0 when the capture or the length ended inside it.
int gre_sre_print(print_context *ctx, uint16_t af, uint8_t sreoff, uint8_t srelen,
                  const uint8_t *bytes, uint32_t length);

// Table row: IP protocol 47.
void gre_protocol_print(print_context *ctx, const ip_payload *p);

#endif
