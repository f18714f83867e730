// NTP (UDP 123). TSP, the BSD time daemon's protocol, is in timed.h.
#ifndef QUILLON_PRINTERS_APP_NTP_H
#define QUILLON_PRINTERS_APP_NTP_H

#include <stdint.h>

#include "engine/dispatch.h"

// A 64-bit NTP time stamp: seconds since 1900 and a fraction of 2^-32 s.
struct ntp_timestamp {
    uint32_t seconds;
    uint32_t fraction;
};

extern const struct value_name ntp_mode_names[];
extern const struct value_name ntp_leap_names[];  // keyed by the bits 0xc0
extern const struct value_name ntp_stratum_names[];
const int TSP_TYPE_COUNT = 25;

void ntp_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
// The time header of modes 0 to 5, and the control header of mode 6.
void ntp_time_print(print_context *ctx, const uint8_t *bytes, uint32_t length);
void ntp_control_print(print_context *ctx, const uint8_t *bytes, uint32_t length);

void p_ntp_time(print_context *ctx, ntp_timestamp t);
// second - first, signed.
void p_ntp_delta(print_context *ctx, ntp_timestamp first, ntp_timestamp second);
// A short fixed-point value: 16-bit integer part, 16-bit fraction.
void p_sfix(print_context *ctx, uint32_t value);
// A poll interval exponent from -31 to 31.
void p_poll(print_context *ctx, int exponent);

// Dispatch rows.
void ntp_udp_print(print_context *ctx, const port_payload *p);

#endif
