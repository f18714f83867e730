// ISAKMP/IKE: the common header on UDP 500, 7500 and 8500 and on 4500
// (NAT traversal), the IKEv1 payload chain and the tables and helpers it
// shares with the IKEv2 printer (ikev2.h).
#ifndef QUILLON_PRINTERS_SECURITY_ISAKMP_H
#define QUILLON_PRINTERS_SECURITY_ISAKMP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

// The 28-byte header, copied out of the packet.
struct isakmp_header {
    uint8_t initiator_cookie[8];
    uint8_t responder_cookie[8];
    uint8_t next_payload;
    uint8_t version;     // major << 4 | minor
    uint8_t exchange;
    uint8_t flags;
    uint32_t message_id;
    uint32_t length;
};

const uint32_t ISAKMP_HEADER_LENGTH = 28;

// Payload types that the printers name.
enum {
    ISAKMP_NPTYPE_NONE = 0,
    ISAKMP_NPTYPE_SA = 1,
    ISAKMP_NPTYPE_P = 2,
    ISAKMP_NPTYPE_T = 3,
    ISAKMP_NPTYPE_v2E = 46,
};

// A payload printer: the payload at `ext` (its generic header first) of
// `item_len` bytes, all captured, inside data ending at `end`. Returns the
// position after the payload, or null when the chain must stop.
typedef const uint8_t *(*isakmp_payload_fn)(print_context *ctx, const isakmp_header *base,
                                            uint8_t type, const uint8_t *ext, uint32_t item_len,
                                            const uint8_t *end, uint32_t phase, uint32_t doi,
                                            uint32_t proto, int depth);

// "#%d" of a number without a name (one buffer, valid until the next
// call), and a table's name for x or that text.
const char *ike_numstr(int x);
const char *ike_str_or_id(uint32_t x, const char *const *table, uint32_t n);
#define STR_OR_ID(x, table) ike_str_or_id((x), (table), sizeof(table) / sizeof((table)[0]))

// Name of a payload type ("#%d" above 48).
const char *isakmp_payload_name(uint32_t type);
// The printer of a payload type, or null.
isakmp_payload_fn isakmp_payload_printer(uint32_t type);
// Names of exchange types and protocol ids ("#%d" for others).
const char *isakmp_exchange_name(uint32_t type);
const char *isakmp_protoid_name(uint32_t id);

// Each byte as "%02x"; hexprint_captured prints only when all n bytes are
// captured (1), else nothing (0).
void hexprint(print_context *ctx, const uint8_t *bytes, uint32_t n);
int hexprint_captured(print_context *ctx, const uint8_t *bytes, uint32_t n);
// " data=(" the first 10 bytes "..." the last 20 ")"; 0 when not captured.
int ike_show_somedata(print_context *ctx, const uint8_t *from, const uint8_t *end);

// An attribute map: per attribute type its name and the names of its
// values 0 to n - 1.
struct ike_attr_map {
    const char *type;
    int nvalue;
    const char *value[20];
};

// One data attribute (TLV or fixed) at p, inside [p, end): the position
// after it, or null when it is not captured.
const uint8_t *ikev1_attr_print(print_context *ctx, const uint8_t *p, const uint8_t *end);
const uint8_t *ikev1_attrmap_print(print_context *ctx, const uint8_t *p, const uint8_t *end,
                                   const ike_attr_map *map, int nmap);

// UDP 500, 7500, 8500: `length` is the UDP payload's.
void isakmp_print(print_context *ctx, const uint8_t *bp, uint32_t length,
                  const uint8_t *ip_header);
// UDP 4500: ISAKMP behind four zero bytes, a keep-alive, or ESP.
void isakmp_rfc3948_print(print_context *ctx, const uint8_t *bp, uint32_t length,
                          const uint8_t *ip_header);
void isakmp_udp_print(print_context *ctx, const port_payload *p);
void isakmp_rfc3948_udp_print(print_context *ctx, const port_payload *p);

// A payload chain: each payload on its own line, indented by depth, in
// "(" and ")", printed by its type's printer or by its name. IKEv2 chains
// send the encrypted payload to ikev2_e_print.
struct ike_chain_names {
    const char *walker; // printer name of the chain's own text
    const char *sub0;   // of the names of payloads without a printer
    bool v2;
};
const uint8_t *ike_chain_print(print_context *ctx, const ike_chain_names &names,
                               const isakmp_header *base, uint8_t np, const uint8_t *ext,
                               const uint8_t *end, uint32_t phase, uint32_t doi, uint32_t proto,
                               int depth);

void ikev1_print(print_context *ctx, const uint8_t *bp, uint32_t length,
                 const uint8_t *ip_header, const isakmp_header *base);
const uint8_t *ikev1_sub_print(print_context *ctx, uint8_t np, const uint8_t *ext,
                               const uint8_t *end, uint32_t phase, uint32_t doi, uint32_t proto,
                               int depth);

// Empties the initiator-cookie cache (tests).
void isakmp_cookie_cache_reset(void);

#endif
