// BSD syslog: the priority as facility and severity; with -v the message
// text, with -vv also its hex dump.
#ifndef QUILLON_PRINTERS_APP_SYSLOG_H
#define QUILLON_PRINTERS_APP_SYSLOG_H

#include <stdint.h>

#include "engine/dispatch.h"

extern const struct value_name syslog_severity_names[];
extern const struct value_name syslog_facility_names[];
void syslog_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

// Dispatch rows.
void syslog_udp_print(print_context *ctx, const port_payload *p);

#endif
