// TCP: the segment printer with relative sequence numbers, options, the
// checksum check and the hand-on by -T type or port. UDP is in udp.h, its
// media printers (RTP, RTCP, vat) in rtp.h.
#ifndef QUILLON_PRINTERS_CORE_TCP_H
#define QUILLON_PRINTERS_CORE_TCP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

#define TCP_RST_DATA_MAX 30
#define TCP_FASTOPEN_MAGIC 0xf989

extern const value_name tcp_flag_names[];
extern const value_name tcp_option_names[];

// One segment of `length` bytes (header and payload, as the network layer
// computed it) carried by the IPv4 or IPv6 header at ip_header.
void tcp_print(print_context *ctx, const uint8_t *bytes, uint32_t length,
               const uint8_t *ip_header, int fragmented);
void print_tcp_rst_data(print_context *ctx, const uint8_t *bytes, uint32_t length);
// The body of a Fast Open option, already known to be captured.
void print_tcp_fastopen_option(print_context *ctx, const uint8_t *bytes, uint32_t length,
                               int experimental);

// Rows of the IP protocol table (6 and 17).
void tcp_protocol_print(print_context *ctx, const ip_payload *p);
// Port rows: NFS over TCP (2049), vat (UDP, destination 3456).
void nfs_tcp_print(print_context *ctx, const port_payload *p);

#endif
