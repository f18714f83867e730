// BGP routing-information items as text: plain, labelled and VPN prefixes
// of IPv4, IPv6 and NSAP, MDT, multicast-VPN and layer-2 VPN routes,
// route-target constraints, and the route distinguisher. Shared with the
// LDP, HNCP and LSP ping printers.
//
//     char buf[164];
//     int n = format_ipv4_prefix(ctx, p, left, buf, sizeof buf);
//     if (n > 0) { out("%s", buf); p += n; left -= n; }
//
// Every decoder takes the bytes of the item bound (what is left of the
// enclosing field) and returns the bytes the item takes, or:
#ifndef QUILLON_PRINTERS_ROUTING_BGP_NLRI_H
#define QUILLON_PRINTERS_ROUTING_BGP_NLRI_H

#include <stddef.h>
#include <stdint.h>

#include "engine/print-context.h"

#define NLRI_ILLEGAL_LENGTH -1 // the item's length is not allowed
#define NLRI_NOT_CAPTURED -2   // a byte the item needs is not captured
#define NLRI_PAST_BOUND -3     // the item runs past the bound given

// Labelled and VPN items show their MPLS label (the top 20 bits of the 3
// label bytes) and "(bottom)" or "(BOGUS: Bottom of Stack NOT set!)".
// The VPN, NSAP, MDT, multicast-VPN, layer-2 VPN and route-target
// decoders take the bound as the plain ones do.
int format_ipv4_prefix(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf,
                       size_t size);
int format_ipv6_prefix(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf,
                       size_t size);
int format_labeled_ipv4_prefix(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf,
                               size_t size);
int format_labeled_ipv6_prefix(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf,
                               size_t size);
int format_vpn_ipv4_prefix(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf,
                           size_t size);
int format_vpn_ipv6_prefix(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf,
                           size_t size);
int format_nsap_prefix(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf,
                       size_t size);
int format_vpn_nsap_prefix(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf,
                           size_t size);
int format_mdt_vpn_nlri(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf,
                        size_t size);
int format_mvpn_nlri(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf, size_t size);
int format_l2vpn_nlri(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf,
                      size_t size);
int format_rt_constraint_nlri(print_context *ctx, const uint8_t *p, uint32_t bound, char *buf,
                              size_t size);

// An 8-byte route distinguisher (type 0, 1 or 2) as text, in one static
// buffer valid until the next call. The caller has tested that the 8 bytes
// are captured (bytes that are not read as 0). Type 2 renders its AS
// through the shared AS buffer (bgp_as_string), overwriting its text.
const char *bgp_rd_string(print_context *ctx, const uint8_t *rd);

// An address of 32 or 128 bits as a name or address text (empty when not
// captured), "bogus address length %u" for other lengths; one static
// buffer.
const char *bgp_vpn_address_string(print_context *ctx, const uint8_t *p, uint32_t bits);

// An AS number: "%u", or "%u.%u" under -b for numbers above 65535.
const char *as_number_string(print_context *ctx, char *buf, size_t size, uint32_t as);
// The same into the one 20-byte buffer the BGP printers share.
const char *bgp_as_string(print_context *ctx, uint32_t as);

#endif
