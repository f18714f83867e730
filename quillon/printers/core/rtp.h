// Media over UDP: RTP (versions 1 and 2), RTCP reports and vat/vt.
#ifndef QUILLON_PRINTERS_CORE_RTP_H
#define QUILLON_PRINTERS_CORE_RTP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

void rtp_print(print_context *ctx, const uint8_t *payload, uint32_t len,
               const uint8_t *udp_header);
// One RTCP packet; returns the start of the next one, or `end` after a
// truncation.
const uint8_t *rtcp_print(print_context *ctx, const uint8_t *packet, const uint8_t *end);
void vat_print(print_context *ctx, const uint8_t *payload, const uint8_t *udp_header);

// Rows of the IP protocol table (6 and 17).
void vat_udp_print(print_context *ctx, const port_payload *p);

#endif
