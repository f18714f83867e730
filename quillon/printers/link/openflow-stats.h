// OpenFlow 1.0 statistics requests and replies, and the Big Switch
// Networks vendor messages and actions.
#ifndef QUILLON_PRINTERS_LINK_OPENFLOW_STATS_H
#define QUILLON_PRINTERS_LINK_OPENFLOW_STATS_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

const uint8_t *of10_stats_request_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep,
                                        uint16_t length);
const uint8_t *of10_stats_reply_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep,
                                      uint16_t length);
const uint8_t *of10_bsn_message_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep,
                                      uint32_t length);
const uint8_t *of10_bsn_actions_print(print_context *ctx, const uint8_t *cp, const uint8_t *ep,
                                      uint32_t length);

#endif
