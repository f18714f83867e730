// AFS Rx services: the calls and replies of the fileserver, the cache
// manager's callback service, the protection, authentication and volume
// location databases (with the ubik replication protocol they share), the
// basic overseer and the volume server.
//
// Every printer prints the operation's name and then its fields in order;
// the first field that is not captured ends the output with the printer's
// marker.
#ifndef QUILLON_PRINTERS_SECURITY_RX_SERVICES_H
#define QUILLON_PRINTERS_SECURITY_RX_SERVICES_H

#include <stddef.h>
#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

void fs_print(print_context *ctx, const uint8_t *data, uint32_t length);
void cb_print(print_context *ctx, const uint8_t *data, uint32_t length);
void prot_print(print_context *ctx, const uint8_t *data, uint32_t length);
void kauth_print(print_context *ctx, const uint8_t *data, uint32_t length);
void bos_print(print_context *ctx, const uint8_t *data, uint32_t length);
void vldb_print(print_context *ctx, const uint8_t *data, uint32_t length);
void vol_print(print_context *ctx, const uint8_t *data, uint32_t length);
void ubik_print(print_context *ctx, const uint8_t *data);

void fs_reply_print(print_context *ctx, const uint8_t *data, uint32_t length, uint32_t opcode);
void cb_reply_print(print_context *ctx, const uint8_t *data, uint32_t length, uint32_t opcode);
void prot_reply_print(print_context *ctx, const uint8_t *data, uint32_t length, uint32_t opcode);
void kauth_reply_print(print_context *ctx, const uint8_t *data, uint32_t length, uint32_t opcode);
void bos_reply_print(print_context *ctx, const uint8_t *data, uint32_t length, uint32_t opcode);
void vldb_reply_print(print_context *ctx, const uint8_t *data, uint32_t length, uint32_t opcode);
void vol_reply_print(print_context *ctx, const uint8_t *data, uint32_t length, uint32_t opcode);
void ubik_reply_print(print_context *ctx, const uint8_t *data, uint32_t length, uint32_t opcode);

bool is_ubik_opcode(uint32_t opcode);

// An access control list text ending at `end` (NUL-ended); `maximum` is
// the size of a name.
void acl_print(print_context *ctx, const char *text, size_t maximum, const char *end);

#endif
