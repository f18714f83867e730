// IEEE 802.15.4 low-rate wireless MAC headers.
#ifndef QUILLON_PRINTERS_LINK_IEEE802_15_4_H
#define QUILLON_PRINTERS_LINK_IEEE802_15_4_H

#include <stdint.h>

#include "engine/print-context.h"

// Frame-type names, by the low three bits of the frame control.
extern const char *const ieee802_15_4_frame_type_names[8];

// Link types 195 and 230: the header bytes consumed.
uint32_t ieee802_15_4_if_print(print_context *ctx, const vesk_packet_header *h,
                               const uint8_t *bytes);

#endif
