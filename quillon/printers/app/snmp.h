// SNMP versions 1, 2c and 3 on UDP 161 and 162 and -T snmp; names and
// values through the MIB library while a -m module is loaded.
#ifndef QUILLON_PRINTERS_APP_SNMP_H
#define QUILLON_PRINTERS_APP_SNMP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

struct ber_element;
struct SmiNode;
struct SmiType;

void snmp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void snmp_udp_print(print_context *ctx, const port_payload *p);

// The MIB library's side, used while a -m module is loaded: an identifier
// as at most `size` sub-identifiers (0, or -1 after "[|snmp]"); a
// variable's name (the node found, or null; *status -1 to stop); a value
// with the MIB's access, type and range checks; whether a value lies in
// the ranges of a type and of its parents.
int smi_decode_oid(print_context *ctx, const ber_element *elem, unsigned *oid, unsigned size,
                   unsigned *count);
SmiNode *smi_print_variable(print_context *ctx, const ber_element *elem, int *status);
int smi_print_value(print_context *ctx, SmiNode *node, int pduid, const ber_element *elem);
bool smi_check_range(SmiType *type, const ber_element *elem);

#endif
