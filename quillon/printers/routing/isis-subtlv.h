// The IS-IS entries that carry sub-TLVs or packed fields. Each takes the
// entry (or TLV value) and the prefix that starts its lines; `room` is
// what is left of the TLV from the entry on, which no entry passes.
#ifndef QUILLON_PRINTERS_ROUTING_ISIS_SUBTLV_H
#define QUILLON_PRINTERS_ROUTING_ISIS_SUBTLV_H

#include <stdint.h>

#include "engine/print-context.h"

// Bytes the entry took, 0 when it is not captured or passes its TLV.
int isis_print_ext_is_reach(print_context *ctx, const uint8_t *entry, const char *prefix,
                            int tlv_type, unsigned room);
int isis_print_is_reach_subtlv(print_context *ctx, const uint8_t *value, uint8_t type, uint8_t len,
                               const char *prefix);
// af: 2 IPv4, 23 IPv6.
int isis_print_extd_ip_reach(print_context *ctx, const uint8_t *entry, const char *prefix,
                             int af, unsigned room);
int isis_print_ip_reach_subtlv(print_context *ctx, const uint8_t *value, uint8_t type, uint8_t len,
                               const char *prefix);
// TLVs 128 and 130: 1, or 0 on a short value or capture.
int isis_print_tlv_ip_reach(print_context *ctx, const uint8_t *value, const char *prefix,
                            int length);
int isis_print_metric_block(print_context *ctx, const uint8_t *metrics);
int isis_print_mtid(print_context *ctx, const uint8_t *bytes, const char *prefix);
// 0 when done, 1 after printing the marker.
int isis_print_mt_capability_subtlv(print_context *ctx, const uint8_t *bytes, int length);
int isis_print_mt_port_cap_subtlv(print_context *ctx, const uint8_t *bytes, int length);
void isis_print_mcid(print_context *ctx, const uint8_t *bytes);

#endif
