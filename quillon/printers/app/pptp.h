// PPTP control messages on TCP port 1723.
#ifndef QUILLON_PRINTERS_APP_PPTP_H
#define QUILLON_PRINTERS_APP_PPTP_H

#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/names.h"

extern const char *const pptp_message_type_names[16];
extern const value_name pptp_bearer_type_names[];
extern const value_name pptp_framing_type_names[];
extern const value_name pptp_error_code_names[];
extern const value_name pptp_sccrp_result_names[];
extern const value_name pptp_echorp_result_names[];
extern const value_name pptp_ocrp_result_names[];
extern const value_name pptp_icrp_result_names[];
extern const value_name pptp_cdn_result_names[];

// One control message; `length` bounds it (the TCP payload).
void pptp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// Table row: TCP port 1723.
void pptp_tcp_print(print_context *ctx, const port_payload *p);

#endif
