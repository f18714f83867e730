// The Home Networking Control Protocol (UDP 8231).
#ifndef QUILLON_PRINTERS_ROUTING_HNCP_H
#define QUILLON_PRINTERS_ROUTING_HNCP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

extern const value_name hncp_tlv_type_names[];
extern const value_name hncp_dhcpv4_option_names[];
extern const value_name hncp_dhcpv6_option_names[];

// `length`: the UDP payload length.
void hncp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
// The TLVs of `length` bytes at nesting `depth` (also the indent in tabs).
void hncp_print_rec(print_context *ctx, const uint8_t *bytes, uint32_t length, unsigned depth);
// One run of TLV names in the compact form; `first` belongs to the walk.
void print_type_in_line(print_context *ctx, uint32_t key, int count, unsigned depth, int *first);
// A length byte and prefix bytes within `bound`: the bytes used, or -1
// (illegal length), -3 (past the bound) or the prefix formatter's code.
int print_prefix(print_context *ctx, const uint8_t *bytes, uint32_t bound);
// A name in DNS labels within `length` bytes: the bytes up to and with its
// zero byte, or -1.
int print_dns_label(print_context *ctx, const uint8_t *bytes, uint32_t length, int print);
// The options of a DHCP-Data TLV: 0, or -1 for a malformed option.
int dhcpv4_print(print_context *ctx, const uint8_t *bytes, uint32_t length, unsigned depth);
int dhcpv6_print(print_context *ctx, const uint8_t *bytes, uint32_t length, unsigned depth);

void hncp_udp_print(print_context *ctx, const port_payload *p);

#endif
