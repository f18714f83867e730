// ARP, RARP, inverse ARP and ATM ARP.
#ifndef QUILLON_PRINTERS_CORE_ARP_H
#define QUILLON_PRINTERS_CORE_ARP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

// One ARP packet: `length` bytes on the wire, `caplen` of them captured.
// Hardware type 19 goes to atmarp_print.
void arp_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint32_t caplen);
void atmarp_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint32_t caplen);

// Table row: ethertypes 0x0806 and 0x8035.
void arp_ethertype_print(print_context *ctx, const ethertype_payload *p);

#endif
