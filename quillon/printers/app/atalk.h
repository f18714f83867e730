// AppleTalk: LocalTalk (LLAP), DDP with its short and long headers, AARP,
// ATP and NBP.
#ifndef QUILLON_PRINTERS_APP_ATALK_H
#define QUILLON_PRINTERS_APP_ATALK_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

extern const value_name ddp_type_names[];
extern const value_name ddp_socket_names[];

// Link type 114.
uint32_t ltalk_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes);
// An LLAP frame: the header bytes taken, the length when none could be
// decoded, 0 when the header was not captured.
uint32_t llap_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
// A long-header DDP datagram (ethertype 0x809b, the null link, GRE).
void atalk_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void aarp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void ddp_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint8_t type,
               uint16_t snet, uint8_t snode, uint8_t skt);
void atp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void atp_bitmap_print(print_context *ctx, uint8_t bitmap);
void nbp_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint16_t snet,
               uint8_t snode, uint8_t skt);
// Object, type and zone of a tuple at `bytes`; the position after them, or
// null when one did not fit.
const uint8_t *nbp_name_print(print_context *ctx, const uint8_t *bytes, const uint8_t *end);
// One length-prefixed NBP string; the position after it, or null.
const uint8_t *print_cstring(print_context *ctx, const uint8_t *bytes, const uint8_t *end);
const char *ddp_socket_string(print_context *ctx, uint8_t socket);

// Table rows: ethertypes 0x809b and 0x80f3, payload printers "atalk" and
// "llap".
void atalk_ethertype_print(print_context *ctx, const ethertype_payload *p);
void aarp_ethertype_print(print_context *ctx, const ethertype_payload *p);
void llap_payload_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

#endif
