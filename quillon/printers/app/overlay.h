// Overlay encapsulations: VXLAN, VXLAN-GPE, Geneve, NSH and OTV.
#ifndef QUILLON_PRINTERS_APP_OVERLAY_H
#define QUILLON_PRINTERS_APP_OVERLAY_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"
#include "engine/print-context.h"

extern const value_name vxlan_gpe_flag_values[];
extern const value_name geneve_flag_values[];
extern const value_name nsh_flag_values[];

// "Standard", "Linux" ... "Experimental" of a Geneve option class.
const char *geneve_option_class_name(uint16_t cls);

void vxlan_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void vxlan_gpe_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void geneve_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void geneve_opts_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void nsh_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void otv_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

void vxlan_udp_print(print_context *ctx, const port_payload *p);
void vxlan_gpe_udp_print(print_context *ctx, const port_payload *p);
void geneve_udp_print(print_context *ctx, const port_payload *p);
void otv_udp_print(print_context *ctx, const port_payload *p);
void nsh_ethertype_print(print_context *ctx, const ethertype_payload *p);

#endif
