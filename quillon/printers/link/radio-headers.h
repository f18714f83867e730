// Radio pseudo-headers in front of 802.11 frames: radiotap (with its
// vendor namespaces), AVS and Prism.
#ifndef QUILLON_PRINTERS_LINK_RADIO_HEADERS_H
#define QUILLON_PRINTERS_LINK_RADIO_HEADERS_H

#include <stdint.h>

#include "engine/aligned-reader.h"
#include "engine/print-context.h"

#define HT_RATE_COUNT 77 // MCS 0 to 76
extern const float ht_rate_table[HT_RATE_COUNT][4];
extern const char *const ht_bandwidth_names[4];
extern const char *const vht_bandwidth_names[32];

// A radiotap header and the frame after it: the radiotap length plus what
// the frame printer took, or the captured length for an unusable header.
uint32_t ieee802_11_radio_print(print_context *ctx, const uint8_t *bytes, uint32_t length,
                                uint32_t caplen);
// The fields of one presence word; non-zero stops the walk.
int radiotap_namespace_print(print_context *ctx, aligned_reader *r, uint8_t *flags,
                             uint32_t presentflags, uint32_t bit0);
// One field; non-zero when it does not fit or has no known size. The
// Flags byte is stored in *flags.
int print_radiotap_field(print_context *ctx, aligned_reader *r, uint32_t bit, uint8_t *flags,
                         uint32_t presentflags);
void print_chaninfo(print_context *ctx, uint16_t freq, uint32_t flags, uint32_t presentflags);

uint32_t ieee802_11_avs_radio_print(print_context *ctx, const uint8_t *bytes, uint32_t length,
                                    uint32_t caplen);

uint32_t ieee802_11_radio_if_print(print_context *ctx, const vesk_packet_header *h,
                                   const uint8_t *bytes);
uint32_t ieee802_11_radio_avs_if_print(print_context *ctx, const vesk_packet_header *h,
                                       const uint8_t *bytes);
uint32_t prism_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);

#endif
