// PIM version 2 (IP protocol 103), PIM version 1 inside IGMP (the payload
// printer "pimv1") and auto-RP announcements (UDP 496).
#ifndef QUILLON_PRINTERS_ROUTING_PIM_H
#define QUILLON_PRINTERS_ROUTING_PIM_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

extern const value_name pimv2_type_names[];
extern const value_name pimv2_hello_option_names[];
extern const value_name pimv2_register_flag_names[];
extern const value_name pimv1_type_names[];

// Kinds of pimv2_addr_print.
enum { PIMV2_UNICAST = 0, PIMV2_GROUP = 1, PIMV2_SOURCE = 2 };

void pim_print(print_context *ctx, const uint8_t *bytes, uint32_t length, const uint8_t *ip_header);
void pimv2_print(print_context *ctx, const uint8_t *bytes, uint32_t length, const uint8_t *ip_header);
// The bytes the address takes, or -1 when it is malformed, longer than
// `left` or not captured. `addr_len` 0: the encoded form; else 4 or 16.
int pimv2_addr_print(print_context *ctx, const uint8_t *bytes, uint32_t left, int kind, unsigned addr_len,
                     int silent);
// 0 verified, 1 wrong, 2 not computable.
int pimv2_checksum_verdict(print_context *ctx, const uint8_t *bytes, const uint8_t *ip_header, uint32_t length);
void pimv1_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void pimv1_join_prune_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void cisco_autorp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

void pim_protocol_print(print_context *ctx, const ip_payload *p);
void autorp_udp_print(print_context *ctx, const port_payload *p);

#endif
