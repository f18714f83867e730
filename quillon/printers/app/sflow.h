// sFlow version 5 datagrams (UDP 6343).
#ifndef QUILLON_PRINTERS_APP_SFLOW_H
#define QUILLON_PRINTERS_APP_SFLOW_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

extern const value_name sflow_sample_type_names[];
extern const value_name sflow_counter_record_names[];
extern const value_name sflow_flow_record_names[];
extern const value_name sflow_header_protocol_names[];
extern const value_name sflow_ifdirection_names[];

void sflow_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void sflow_udp_print(print_context *ctx, const port_payload *p);

#endif
