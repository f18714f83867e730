// IPv4: the datagram printer, its options, the payload dispatch by
// protocol number (with AH and ESP stepped over in a loop), and the IPv4
// pseudo-header checksum of the transport printers.
#ifndef QUILLON_PRINTERS_CORE_IP_H
#define QUILLON_PRINTERS_CORE_IP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

// Names of the protocol numbers (also read by the IPv6 printer).
extern const value_name ip_protocol_names[];
extern const value_name ip_option_names[];
extern const value_name ip_flag_names[];

// A payload on its way through the protocol dispatch.
struct ip_demux_state {
    const uint8_t *ip_header; // the IPv4 header
    const uint8_t *cp;        // current payload
    uint32_t len;             // bytes of it left
    uint16_t off;             // flags and fragment offset
    uint8_t nh;               // next protocol
    int advance;              // what the last AH or ESP printer returned
};

// One IPv4 datagram of `length` bytes as delivered. Lowers ctx->snapend to
// the end of the datagram and leaves it there.
void ip_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// The payload by protocol number.
void ip_print_demux(print_context *ctx, ip_demux_state *state);

// A payload another printer has already reached (after ESP-in-UDP
// decryption, for one).
void ip_payload_demux_print(print_context *ctx, const uint8_t *payload, uint32_t length,
                            uint8_t protocol, const uint8_t *ip_header);

// Internet checksum of the pseudo-header (source, destination or a source
// route's final hop, protocol, `length`) and the first `covered` bytes of
// data; 0 when the checksum inside data is right. Callers check that the
// covered bytes are captured.
uint16_t ipv4_pseudo_header_checksum(print_context *ctx, const uint8_t *ip_header,
                                     const uint8_t *data, uint32_t length, uint32_t covered,
                                     uint8_t protocol);

// Table rows: IP inside IP or IPv6 (protocol 4), ethertype 0x0800.
void ipip_protocol_print(print_context *ctx, const ip_payload *p);
void ip_ethertype_print(print_context *ctx, const ethertype_payload *p);

#endif
