// SMB: the message printer, from the header through its AndX chain. The
// field-template interpreter that the SMB and NetBIOS printers describe
// their messages with, and the NetBIOS name and SMB time helpers, are in
// smb-template.h; the status texts in smb-status.h.
#ifndef QUILLON_PRINTERS_SECURITY_SMB_H
#define QUILLON_PRINTERS_SECURITY_SMB_H

#include <stdint.h>
#include <time.h>

#include "engine/print-context.h"

// One SMB message from its header (FF 'S' 'M' 'B') and its AndX chain;
// `limit` is the end of the message as the transport knows it.
void print_smb(print_context *ctx, const uint8_t *header, const uint8_t *limit);

#endif
