// Ethernet with VLAN tags, the ethertype dispatch, and the netANALYZER
// links.
#ifndef QUILLON_PRINTERS_CORE_ETHER_H
#define QUILLON_PRINTERS_CORE_ETHER_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

// The ethertype names (first row wins for a value listed twice).
extern const value_name ethertype_names[];

// Prints a tunnel's or encapsulation's own header before the Ethernet
// header line.
typedef void (*encap_header_fn)(print_context *ctx, const void *arg);

// One Ethernet frame and its payload; returns the link-header length.
uint32_t ether_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint32_t caplen,
                     encap_header_fn encap, const void *encap_arg);

// The payload printer of an ethertype: 1 when one ran, 0 when there is none
// (nothing printed; the caller prints its header and the payload).
int ethertype_print(print_context *ctx, uint16_t ethertype, const uint8_t *bytes, uint32_t length,
                    uint32_t caplen, const link_address_info *src, const link_address_info *dst);

// "src > dst, ethertype NAME (0x....), length N: "
void ether_hdr_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// "vlan %u, p %u%s", in one static buffer.
const char *vlan_tci_string(uint16_t tci);

uint32_t ether_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t netanalyzer_if_print(print_context *ctx, const vesk_packet_header *h,
                              const uint8_t *bytes);
uint32_t netanalyzer_transparent_if_print(print_context *ctx, const vesk_packet_header *h,
                                          const uint8_t *bytes);

#endif
