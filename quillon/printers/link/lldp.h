// LLDP: the TLV walk and the base TLVs. The organisation TLVs are in
// lldp-org.h.
#ifndef QUILLON_PRINTERS_LINK_LLDP_H
#define QUILLON_PRINTERS_LINK_LLDP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

extern const value_name lldp_tlv_names[];
extern const value_name lldp_chassis_subtype_names[];
extern const value_name lldp_port_subtype_names[];
extern const value_name lldp_capability_names[];
extern const value_name lldp_interface_numbering_names[];

void lldp_print(print_context *ctx, const uint8_t *pdu, uint32_t length);
void lldp_ethertype_print(print_context *ctx, const ethertype_payload *p);

// "AFI %s (%u): %s" of an address-family byte and the address after it
// (`length` counts both, all captured); null when the address is short.
// One static buffer, overwritten by the next call.
const char *lldp_network_address_string(print_context *ctx, const uint8_t *bytes, uint32_t length);
// 1 when the management address value printed whole, 0 for the marker.
int lldp_mgmt_addr_tlv_print(print_context *ctx, const uint8_t *value, uint32_t length);

#endif
