// Packet time stamps and relative times.
//
// All arithmetic is on 64-bit seconds with floor division, so time stamps
// after 2038 and negative zone offsets print as real times of day.
#include "engine/timestamp.h"

#include "engine/addrtext.h"

#include <inttypes.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

int local_zone_offset;

namespace {

// The delta base: no base while both words are 0.
uint32_t base_seconds;
uint32_t base_fraction;

int64_t floor_mod(int64_t a, int64_t m)
{
    int64_t r = a % m;
    return r < 0 ? r + m : r;
}

} // namespace

void ts_reset_delta_base(void)
{
    base_seconds = 0;
    base_fraction = 0;
}

char *ts_clock_text(print_context *ctx, int64_t seconds, uint32_t fraction, char *buf)
{
    // The common case, under 100 hours and a fraction of six digits, is
    // written by hand: it is one of the texts of every line.
    if (seconds >= 0 && seconds < 100 * 3600 && fraction < 1000000) {
        uint32_t s = (uint32_t)seconds;
        uint32_t parts[3] = {s / 3600, s % 3600 / 60, s % 60};
        char *p = buf;
        for (uint32_t v : parts) {
            *p++ = (char)('0' + v / 10);
            *p++ = (char)('0' + v % 10);
            *p++ = ':';
        }
        p[-1] = '.';
        for (int i = 5; i >= 0; i--) {
            p[i] = (char)('0' + fraction % 10);
            fraction /= 10;
        }
        p[6] = '\0';
        return buf;
    }
    // Up to 2^32 seconds the text fits 21 bytes; longer ones are cut.
    char text[64];
    snprintf(text, sizeof text, "%02" PRId64 ":%02d:%02d.%06u", seconds / 3600,
             (int)((seconds % 3600) / 60), (int)(seconds % 60), fraction);
    strlcpy(buf, text, TS_CLOCK_TEXT_SIZE);
    return buf;
}

int local_utc_offset(int64_t t)
{
    time_t when = t != 0 ? (time_t)t : time(nullptr);
    struct tm utc, local;
    if (gmtime_r(&when, &utc) == nullptr || localtime_r(&when, &local) == nullptr)
        return 0;
    int off = (local.tm_min - utc.tm_min) * 60 + (local.tm_hour - utc.tm_hour) * 3600;
    int d = local.tm_year != utc.tm_year ? local.tm_year - utc.tm_year : local.tm_yday - utc.tm_yday;
    return off + 86400 * d;
}

namespace {

// One time stamp in the run's style; `update_base` lets it set the delta
// base of styles 3 and 5 as a packet's own time stamp does.
void ts_format(print_context *ctx, uint32_t s, uint32_t f, bool update_base)
{
    printer_out out{ctx, "ts_print"};
    char text[TS_CLOCK_TEXT_SIZE];
    switch (ctx->timestamp_mode) {
    case 0: {
        int64_t t = (int64_t)s + local_zone_offset;
        text_out line(out);
        line.add(ts_clock_text(ctx, floor_mod(t, 86400), f, text));
        line.add(' ');
        break;
    }
    case 1:
        break;
    case 2:
        snprintf(text, sizeof text, "%u.%06u", s, f);
        out("%s ", text);
        break;
    case 3:
    case 5: {
        if (update_base && base_seconds == 0 && base_fraction == 0) {
            base_seconds = s;
            base_fraction = f;
        }
        bool earlier = s < base_seconds || (s == base_seconds && f < base_fraction);
        int64_t ds, df;
        if (earlier) {
            ds = (int64_t)base_seconds - s;
            df = (int64_t)base_fraction - f;
        } else {
            ds = (int64_t)s - base_seconds;
            df = (int64_t)f - base_fraction;
        }
        if (df < 0) {
            ds -= 1;
            df += 1000000;
        }
        out("%s", earlier ? "-" : " ");
        out("%s ", ts_clock_text(ctx, ds, (uint32_t)df, text));
        if (update_base && ctx->timestamp_mode == 3) {
            base_seconds = s;
            base_fraction = f;
        }
        break;
    }
    case 4: {
        int64_t t = (int64_t)s + local_zone_offset;
        int64_t r = floor_mod(t, 86400);
        time_t midnight = (time_t)(t - r);
        struct tm tm;
        if (gmtime_r(&midnight, &tm) == nullptr) {
            out("Date fail  ");
            break;
        }
        out("%04d-%02d-%02d %s ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
            ts_clock_text(ctx, r, f, text));
        break;
    }
    default:
        break;
    }
}

} // namespace

void ts_print(print_context *ctx, const vesk_packet_header *h)
{
    ts_format(ctx, h->ts_seconds, h->ts_microseconds, true);
}

void ts_print_time(print_context *ctx, uint32_t seconds, uint32_t microseconds)
{
    ts_format(ctx, seconds, microseconds, false);
}

namespace {

struct relts_unit {
    uint32_t seconds;   // length of the unit
    const char *letter; // its letter
};

const relts_unit RELTS_UNITS[] = {
    {31536000, "y"}, {604800, "w"}, {86400, "d"}, {3600, "h"}, {60, "m"}, {1, "s"},
};

} // namespace

void unsigned_relts_print(print_context *ctx, uint32_t seconds)
{
    printer_out out{ctx, "unsigned_relts_print"};
    if (seconds == 0) {
        out("0s");
        return;
    }
    for (const relts_unit &u : RELTS_UNITS) {
        if (seconds == 0)
            break;
        if (seconds >= u.seconds) {
            out("%u%s", seconds / u.seconds, u.letter);
            seconds %= u.seconds;
        }
    }
}

void signed_relts_print(print_context *ctx, int32_t seconds)
{
    if (seconds < 0) {
        printer_out out{ctx, "signed_relts_print"};
        out("-");
        unsigned_relts_print(ctx, 0u - (uint32_t)seconds);
        return;
    }
    unsigned_relts_print(ctx, (uint32_t)seconds);
}
