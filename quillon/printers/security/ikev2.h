// IKEv2: the message after the ISAKMP header, its payload chain, and the
// encrypted payload decrypted with an "ikev2" -E line.
#ifndef QUILLON_PRINTERS_SECURITY_IKEV2_H
#define QUILLON_PRINTERS_SECURITY_IKEV2_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"
#include "printers/security/isakmp.h"

// An attribute map: per attribute type its name and the names of its
// values 0 to n - 1.
extern const ike_attr_map ikev2_encr_attr_map[15];

// IKEv2 (ikev2.cpp).
void ikev2_print(print_context *ctx, const uint8_t *bp, uint32_t length,
                 const uint8_t *ip_header, const isakmp_header *base);
const uint8_t *ikev2_sub_print(print_context *ctx, const isakmp_header *base, uint8_t np,
                               const uint8_t *ext, const uint8_t *end, uint32_t phase,
                               uint32_t doi, uint32_t proto, int depth);
const uint8_t *ikev2_e_print(print_context *ctx, const isakmp_header *base, uint8_t type,
                             const uint8_t *ext, uint32_t item_len, const uint8_t *end,
                             uint32_t phase, uint32_t doi, uint32_t proto, int depth);
// The IKEv2 slots of the payload printer table (33 to 48; 46 is null,
// the encrypted payload goes to ikev2_e_print directly).
isakmp_payload_fn ikev2_payload_printer(uint32_t type);

#endif
