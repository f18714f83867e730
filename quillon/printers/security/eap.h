// IEEE 802.1X EAPOL and the EAP packet inside (ethertype 0x888e).
#ifndef QUILLON_PRINTERS_SECURITY_EAP_H
#define QUILLON_PRINTERS_SECURITY_EAP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

// The EAPOL header at bp; reads end at the captured data, and the EAP
// packet inside at the EAPOL body.
void eap_print(print_context *ctx, const uint8_t *bp);
void eap_ethertype_print(print_context *ctx, const ethertype_payload *p);

#endif
