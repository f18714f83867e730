// Packet time stamps in the -t styles, and relative times.
#ifndef QUILLON_ENGINE_TIMESTAMP_H
#define QUILLON_ENGINE_TIMESTAMP_H

#include <stddef.h>
#include <stdint.h>

#include "engine/print-context.h"

// Prints the time stamp of `h` (only its seconds and fraction are read) in
// the style of ctx->timestamp_mode, followed by a blank (style 1: nothing).
void ts_print(print_context *ctx, const vesk_packet_header *h);

// A time stamp read from inside a packet, in the same style, that leaves
// the delta base of the run's later lines alone (the delta styles print it
// against the base as it stands).
void ts_print_time(print_context *ctx, uint32_t seconds, uint32_t microseconds);

// "%02d:%02d:%02d.%06u" of a count of seconds (hours may exceed 99) and a
// fraction, into a 21-byte buffer; returns buf.
#define TS_CLOCK_TEXT_SIZE 21
char *ts_clock_text(print_context *ctx, int64_t seconds, uint32_t fraction, char *buf);

// Seconds east of UTC at time t (0: now).
int local_utc_offset(int64_t t);

// "1y2w3d4h5m6s" forms; 0 prints "0s".
void unsigned_relts_print(print_context *ctx, uint32_t seconds);
void signed_relts_print(print_context *ctx, int32_t seconds);

// The delta base of styles 3 and 5 is kept between packets for the whole
// run; this forgets it (for tests that print several runs in one process).
void ts_reset_delta_base(void);

// Offset of local time from UTC, in seconds, added in styles 0 and 4; set by
// init_printing.
extern int local_zone_offset;

#endif
