// IEEE 802.2 LLC and the SNAP header after it: dispatch by SAP and by
// organisation code and protocol identifier, and bridged frames.
#ifndef QUILLON_PRINTERS_CORE_LLC_H
#define QUILLON_PRINTERS_CORE_LLC_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

extern const value_name llc_sap_names[];
extern const value_name llc_cmd_names[];
extern const value_name llc_flag_names[];
extern const value_name llc_ig_flag_names[];
extern const value_name llc_supervisory_names[];
extern const value_name cisco_pid_names[];
extern const value_name bridged_pid_names[];

// One LLC frame: the header bytes consumed with the payload decoded, or
// minus the header length when the caller should print the payload raw
// (0 for raw 802.3 IPX; the captured length or the length after a short
// header's marker).
int llc_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint32_t caplen,
              const link_address_info *src, const link_address_info *dst);

// A SNAP header and its payload: 1 when a printer took the payload or the
// header was short, 0 when none is known (the header has been printed and
// the caller dumps the payload). `bridge_pad` bytes lie between the SNAP
// header and a bridged frame.
int snap_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint32_t caplen,
               const link_address_info *src, const link_address_info *dst, uint32_t bridge_pad);

// Table rows: IP over LLC (SAP 0x06), bridged Ethernet (0x0080c2, 1 and 7).
bool ip_llc_print(print_context *ctx, const llc_payload *p);
void bridged_ether_snap_print(print_context *ctx, const snap_payload *p);

#endif
