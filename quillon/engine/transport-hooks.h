// Printers the TCP and UDP printers reach without a port number to look
// up: the -T packet types, the RPC printers of the NFS detection and the
// MPTCP option printer. Like the tables of dispatch.h, a printer joins with
// one line in its registration file:
//
//     add_udp_packet_type(r, PACKET_TYPE_WB, "wb", wb_udp_print);
//     add_rpc_printer(r, "nfsreq_noaddr", nfsreq_noaddr_print);
//     set_mptcp_option_printer(r, mptcp_print);
//
// A -T printer gets the same port_payload as a port row (payload, its
// length, the network header, both ports). The RPC names are
// "nfsreq_noaddr", "nfsreply_noaddr" (NFS over TCP and UDP, after the
// caller's "NFS request/reply xid" text), "sunrpc" and "nfsreply" (-T rpc).
// When a printer has no row, the TCP and UDP printers take their
// not-decoded path (nothing more for TCP, the length line for UDP, an
// undecoded MPTCP option as hex).
#ifndef QUILLON_ENGINE_TRANSPORT_HOOKS_H
#define QUILLON_ENGINE_TRANSPORT_HOOKS_H

#include <stdint.h>

#include "engine/dispatch.h"

// An RPC message of `length` bytes, with the IPv4 or IPv6 header that
// carried it.
typedef void (*rpc_print_fn)(print_context *ctx, const uint8_t *message, uint32_t length,
                             const uint8_t *ip_header);

// The MPTCP option from its kind byte, `length` bytes (all captured), with
// the segment's TCP flags: 1 when well formed, 0 when not.
typedef int (*mptcp_option_fn)(print_context *ctx, const uint8_t *option, uint32_t length,
                               uint8_t tcp_flags);

void add_tcp_packet_type(printer_registry *r, int packet_type, const char *name, port_fn fn);
void add_udp_packet_type(printer_registry *r, int packet_type, const char *name, port_fn fn);
void add_rpc_printer(printer_registry *r, const char *name, rpc_print_fn fn);
void set_mptcp_option_printer(printer_registry *r, mptcp_option_fn fn);

// Lookups: null when nothing registered.
port_fn find_tcp_packet_type_printer(int packet_type);
port_fn find_udp_packet_type_printer(int packet_type);
rpc_print_fn find_rpc_printer(const char *name);
mptcp_option_fn find_mptcp_option_printer(void);

#endif
