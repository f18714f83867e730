// The capture header of Juniper routers (magic "MGC", flags, extension
// TLVs, the PIC cookie) and the fifteen Juniper link types.
#ifndef QUILLON_PRINTERS_LINK_JUNIPER_H
#define QUILLON_PRINTERS_LINK_JUNIPER_H

#include <stdint.h>

#include "engine/names.h"
#include "engine/print-context.h"

// What the capture header of one packet says; zeroed for each packet.
struct juniper_l2_info {
    uint32_t length;     // wire length, less everything consumed
    uint32_t caplen;     // captured length, likewise
    uint32_t pictype;    // the link type
    uint8_t direction;   // flags bit 0x01: received
    uint8_t header_len;  // capture header, cookie and what follows it
    uint8_t cookie_len;  // PIC cookie bytes
    uint8_t cookie_type; // 0x54 LS cookie, 0x47 AS cookie, else 0
    uint8_t cookie[8];   // the first cookie bytes (the rest stay 0)
    uint8_t bundle;      // bundle number from the cookie
    uint16_t proto;      // word after the cookie (or from an AS cookie)
    uint8_t flags;       // capture-header flags
};

// {link type, cookie length, PIC name}
struct juniper_cookie_row {
    uint32_t pictype;
    uint8_t cookie_len;
    const char *name;
};

extern const value_name juniper_flag_names[];
extern const value_name juniper_direction_names[];
extern const value_name juniper_extension_tlv_names[];
extern const value_name juniper_media_type_names[];
extern const value_name juniper_encapsulation_names[];
extern const value_name juniper_ipsec_type_names[];
extern const value_name juniper_ggsn_protocol_names[];
extern const juniper_cookie_row juniper_pic_cookie_table[];

// Parses (and with -e prints) the capture header: 1 to go on with the
// payload at bytes + info->header_len, 0 to stop. `info->pictype` is set
// by the caller.
int juniper_parse_header(print_context *ctx, const uint8_t *bytes, const vesk_packet_header *h,
                         juniper_l2_info *info);

// IPv4 or IPv6 by the first byte: 1 when printed, else 0.
int juniper_ip_guess(print_context *ctx, const uint8_t *bytes, uint32_t length);
// PPP by a known protocol word: 1 when printed, else 0.
int juniper_ppp_guess(print_context *ctx, const uint8_t *bytes, uint32_t length);
// An extension TLV's value of 1 to 4 bytes (little-endian for types below
// 128), or -1. The bytes are captured.
int64_t juniper_tlv_value(const uint8_t *bytes, unsigned type, unsigned length);

uint32_t juniper_mlppp_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t juniper_mlfr_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t juniper_es_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t juniper_ggsn_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t juniper_mfr_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t juniper_atm2_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t juniper_services_if_print(print_context *ctx, const vesk_packet_header *h,
                                   const uint8_t *bytes);
uint32_t juniper_atm1_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t juniper_monitor_if_print(print_context *ctx, const vesk_packet_header *h,
                                  const uint8_t *bytes);
uint32_t juniper_pppoe_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t juniper_pppoe_atm_if_print(print_context *ctx, const vesk_packet_header *h,
                                    const uint8_t *bytes);
uint32_t juniper_ether_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t juniper_ppp_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
uint32_t juniper_frelay_if_print(print_context *ctx, const vesk_packet_header *h,
                                 const uint8_t *bytes);
uint32_t juniper_chdlc_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);

#endif
