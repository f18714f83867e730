// Time stamps and relative times.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "printer_support/capture.h"
#include "engine/timestamp.h"

namespace {

std::string stamp(captured_context &c, uint32_t s, uint32_t f)
{
    c.text.clear();
    vesk_packet_header h = {s, f, 0, 0};
    ts_print(&c.ctx, &h);
    return c.text;
}

struct zone_guard {
    zone_guard(const char *tz)
    {
        setenv("TZ", tz, 1);
        tzset();
    }
    ~zone_guard() { local_zone_offset = 0; }
};

} // namespace

TEST(TimeStamp, TimeOfDayAndDate)
{
    zone_guard tz("UTC");
    struct {
        int mode;           // -t count
        int offset;         // local_zone_offset
        uint32_t s, f;      // time stamp
        const char *expect; // text
    } cases[] = {
        {0, 3600, 86399, 5, "00:59:59.000005 "},
        {0, 0, 1700000000, 123456, "22:13:20.123456 "},
        {0, -3600, 1800, 0, "23:30:00.000000 "},        // negative offset before midnight
        {0, 0, 4102444800u + 3661, 7, "01:01:01.000007 "}, // 2100-01-01, past 2038
        {1, 0, 1700000000, 123456, ""},
        {2, 0, 1700000000, 42, "1700000000.000042 "},
        {4, 0, 1700000000, 1, "2023-11-14 22:13:20.000001 "},
        {4, 0, 4102444800u + 3661, 7, "2100-01-01 01:01:01.000007 "},
        {4, -3600, 1800, 0, "1969-12-31 23:30:00.000000 "},
        {4, 7200, 86400 - 3600, 0, "1970-01-02 01:00:00.000000 "},
        {6, 0, 1, 1, ""},
    };
    for (const auto &k : cases) {
        captured_context c;
        c.ctx.timestamp_mode = k.mode;
        local_zone_offset = k.offset;
        EXPECT_EQ(stamp(c, k.s, k.f), k.expect) << k.mode << " " << k.s;
        if (*k.expect != '\0') {
            EXPECT_EQ(c.names.front(), "ts_print");
        }
    }
}

TEST(TimeStamp, DeltaFromPrevious)
{
    ts_reset_delta_base();
    captured_context c;
    c.ctx.timestamp_mode = 3;
    EXPECT_EQ(stamp(c, 100, 200000), " 00:00:00.000000 ");
    EXPECT_EQ(stamp(c, 101, 700000), " 00:00:01.500000 ");
    EXPECT_EQ(stamp(c, 101, 600000), "-00:00:00.100000 ");
    EXPECT_EQ(stamp(c, 101 + 360000, 600000), " 100:00:00.000000 ");
    // Past 2038 the seconds do not turn negative.
    EXPECT_EQ(stamp(c, 0x80000005u, 600000), " 596423:12:32.000000 ");
    ts_reset_delta_base();
}

TEST(TimeStamp, DeltaFromFirstAndEmptyBase)
{
    ts_reset_delta_base();
    captured_context c;
    c.ctx.timestamp_mode = 5;
    EXPECT_EQ(stamp(c, 0, 0), " 00:00:00.000000 ");
    // A first packet at exactly 0.0 leaves the base empty: the next one sets it.
    EXPECT_EQ(stamp(c, 50, 1), " 00:00:00.000000 ");
    EXPECT_EQ(stamp(c, 52, 0), " 00:00:01.999999 ");
    EXPECT_EQ(stamp(c, 53, 1), " 00:00:03.000000 ");
    ts_reset_delta_base();
}

TEST(TimeStamp, RelativeTimes)
{
    struct {
        int64_t v;          // seconds
        bool is_signed;     // through signed_relts_print
        const char *expect; // text
    } cases[] = {
        {0, false, "0s"},
        {90061, false, "1d1h1m1s"},
        {3600, false, "1h"},
        {3601, false, "1h1s"},
        {31536000, false, "1y"},
        {59, false, "59s"},
        {4294967295LL, false, "136y10w6h28m15s"},
        {-90061, true, "-1d1h1m1s"},
        {-2147483648LL, true, "-68y5w3h14m8s"},
        {7, true, "7s"},
    };
    for (const auto &k : cases) {
        captured_context c;
        if (k.is_signed)
            signed_relts_print(&c.ctx, (int32_t)k.v);
        else
            unsigned_relts_print(&c.ctx, (uint32_t)k.v);
        EXPECT_EQ(c.text, k.expect) << k.v;
    }
}

TEST(TimeStamp, LocalUtcOffset)
{
    {
        zone_guard tz("UTC");
        EXPECT_EQ(local_utc_offset(1700000000), 0);
    }
    {
        zone_guard tz("Asia/Kolkata");
        EXPECT_EQ(local_utc_offset(1700000000), 19800);
    }
    {
        zone_guard tz("America/New_York");
        EXPECT_EQ(local_utc_offset(1700000000), -18000); // November: EST
        EXPECT_EQ(local_utc_offset(1690000000), -14400); // July: EDT
    }
    zone_guard tz("UTC");
}

// The clock text against the plain format, around each field's carry and
// the edges of the short form (100 hours, seven-digit fractions).
TEST(TimeStamp, ClockTextMatchesTheFormat)
{
    captured_context c;
    const int64_t seconds[] = {0, 1, 59, 60, 3599, 3600, 86399, 86400, 359999, 360000, 360001,
                               4294967295LL, -1, -3600};
    const uint32_t fractions[] = {0, 1, 9, 10, 999999, 1000000, 4294967295u};
    for (int64_t s : seconds)
        for (uint32_t f : fractions) {
            char want[64], got[TS_CLOCK_TEXT_SIZE];
            snprintf(want, sizeof want, "%02lld:%02d:%02d.%06u", (long long)(s / 3600),
                     (int)((s % 3600) / 60), (int)(s % 60), f);
            want[TS_CLOCK_TEXT_SIZE - 1] = '\0';
            EXPECT_STREQ(ts_clock_text(&c.ctx, s, f, got), want) << s << " " << f;
        }
}
