// IEEE 802.11 management-frame bodies: the fixed fields of each subtype,
// the information elements after them, status, reason and action texts.
#ifndef QUILLON_PRINTERS_LINK_IEEE802_11_MGMT_H
#define QUILLON_PRINTERS_LINK_IEEE802_11_MGMT_H

#include <stdint.h>

#include "engine/names.h"
#include "engine/print-context.h"

extern const value_name mgmt_subtype_names[];
extern const char *const auth_algorithm_texts[];
extern const char *const status_texts[];
extern const char *const reason_texts[];
extern const int status_text_count;
extern const int reason_text_count;

// A rate in units of 500 kb/s as "%2.1f" prints half of it (always one
// decimal, 0 or 5), without the formatting.
void add_rate_text(text_out &text, unsigned half_mbits);

// A management-frame body; `src` is address 2 of the header. 0 when the
// body is truncated (the caller prints the marker).
int mgmt_body_print(print_context *ctx, uint16_t fc, const uint8_t *src, const uint8_t *body,
                    uint32_t length);

#endif
