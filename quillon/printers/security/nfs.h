// Sun RPC and NFS: the generic RPC call printer, the NFS call and reply
// printers with the table of recent calls that lets a reply be decoded.
// The file-handle printer is in nfs-handle.h.
//
// The TCP and UDP printers reach the entry points by name through
// find_rpc_printer (engine/transport-hooks.h): "sunrpc", "nfsreq_noaddr",
// "nfsreply_noaddr" and "nfsreply".
#ifndef QUILLON_PRINTERS_SECURITY_NFS_H
#define QUILLON_PRINTERS_SECURITY_NFS_H

#include <stdint.h>

#include "engine/print-context.h"

// One RPC call on any port (-T rpc): address line, procedure, program.
void sunrpc_print(print_context *ctx, const uint8_t *msg, uint32_t length, const uint8_t *ip);
// "#%u" of a program number, in one static buffer.
const char *rpc_program_text(uint32_t program);

// An NFS call; an NFS reply (its call looked up by xid and addresses);
// a reply with an address line first.
void nfsreq_noaddr_print(print_context *ctx, const uint8_t *msg, uint32_t length,
                         const uint8_t *ip);
void nfsreply_noaddr_print(print_context *ctx, const uint8_t *msg, uint32_t length,
                           const uint8_t *ip);
void nfsreply_print(print_context *ctx, const uint8_t *msg, uint32_t length, const uint8_t *ip);

// What guess_handle_layout makes of a handle.
struct handle_fsid {
    uint32_t minor;
    uint32_t major;
    char text[68]; // NUL-ended
};

#endif
