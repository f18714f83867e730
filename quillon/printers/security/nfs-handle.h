// NFS file handles: the raw words under -u, else a device number and an
// inode number after guessing which server layout built the handle.
#ifndef QUILLON_PRINTERS_SECURITY_NFS_HANDLE_H
#define QUILLON_PRINTERS_SECURITY_NFS_HANDLE_H

#include <stdint.h>

#include "engine/print-context.h"
#include "printers/security/nfs.h"

// A handle of `words` 32-bit words, all captured.
void nfs_printfh(print_context *ctx, const uint8_t *handle, uint32_t words);
// `handle` holds at least 4 * words bytes (the guess reads at most the
// first 64). The file-system name is set by the VMS and Unknown layouts
// only (null otherwise); the Unknown layout also writes the handle to
// standard error.
void guess_handle_layout(const uint8_t *handle, uint32_t words, handle_fsid *fsid, uint32_t *inode,
                         const char **fsname);

#endif
