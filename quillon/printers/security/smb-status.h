// SMB status texts: NT status names and the DOS error classes with their
// codes and messages.
#ifndef QUILLON_PRINTERS_SECURITY_SMB_STATUS_H
#define QUILLON_PRINTERS_SECURITY_SMB_STATUS_H

#include <stdint.h>
#include <time.h>

#include "engine/print-context.h"

// Status texts: an NT status name (or "0x%08x"), a DOS error class and code.
const char *smb_ntstatus_text(uint32_t status);
const char *smb_dos_error_text(uint8_t error_class, uint16_t code);

#endif
