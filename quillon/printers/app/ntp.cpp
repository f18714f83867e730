// NTP: version and mode; with -v the leap indicator and the time header
// (modes 0 to 5) or the control-message header (mode 6), with the key id
// and digest that follow a time header.
#include "printers/app/ntp.h"

#include <inttypes.h>
#include <time.h>

#include "engine/addrtoname.h"
#include "engine/names.h"
#include "engine/reader.h"

const value_name ntp_mode_names[] = {
    {0, "unspecified"}, {1, "symmetric active"}, {2, "symmetric passive"}, {3, "Client"},
    {4, "Server"},      {5, "Broadcast"},        {6, "Control Message"},   {7, "Reserved"},
    {0, nullptr},
};

const value_name ntp_leap_names[] = {
    {0, ""}, {64, "+1s"}, {128, "-1s"}, {192, "clock unsynchronized"}, {0, nullptr},
};

const value_name ntp_stratum_names[] = {
    {0, "unspecified"}, {1, "primary reference"}, {0, nullptr},
};

namespace {

const char TRUNC[] = " [|ntp]";
const char INVALID[] = " (invalid)";

const uint32_t NTP_HEADER = 48;      // the time header
const uint32_t CONTROL_HEADER = 12;  // the control-message header
const int64_t UNIX_EPOCH = 2208988800; // 1970-01-01 in seconds since 1900

const char *stratum_name(uint8_t stratum)
{
    return value_to_name(ntp_stratum_names,
                         stratum <= 15 ? "secondary reference" : "reserved", stratum);
}

// A fraction of 2^-32 s as nanoseconds, cut towards zero.
uint32_t nanoseconds(uint32_t fraction)
{
    return (uint32_t)(((uint64_t)fraction * 1000000000) >> 32);
}

bool read_timestamp(const packet_reader &r, size_t off, ntp_timestamp *t)
{
    return rd_be32_at(&r, off, &t->seconds) && rd_be32_at(&r, off + 4, &t->fraction);
}

// The reference id by stratum; false when nothing more is to be printed.
bool reference_id(print_context *ctx, const printer_out &out, const packet_reader &r,
                  uint8_t stratum, bool *cut)
{
    const uint8_t *id;
    if (!rd_bytes_at(&r, 12, 4, &id)) {
        *cut = true;
        return false;
    }
    switch (stratum) {
    case 0:
        out("(unspec)");
        return true;
    case 1:
        if (fn_printn(ctx, id, 4, ctx->snapend)) {
            *cut = true;
            return false;
        }
        return true;
    case 62:
        out("%s INFO_QUERY", getname(ctx, id));
        return false;
    case 63:
        out("%s INFO_REPLY", getname(ctx, id));
        return false;
    default: {
        uint32_t v;
        rd_be32_at(&r, 12, &v);
        out("0x%08x", v);
        return true;
    }
    }
}

} // namespace

void p_sfix(print_context *ctx, uint32_t value)
{
    printer_out out{ctx, "p_sfix"};
    uint32_t integer = value >> 16;
    uint32_t fraction = (uint32_t)(((uint64_t)(value & 0xffff) * 1000000) / 65536);
    out("%d.%06d", (int)integer, (int)fraction);
}

void p_poll(print_context *ctx, int exponent)
{
    printer_out out{ctx, "p_poll"};
    if (exponent < -31 || exponent > 31)
        return;
    if (exponent >= 0)
        out(" (%us)", 1u << exponent);
    else
        out(" (1/%us)", 1u << -exponent);
}

void p_ntp_time(print_context *ctx, ntp_timestamp t)
{
    printer_out out{ctx, "p_ntp_time"};
    out("%u.%09d", t.seconds, (int)nanoseconds(t.fraction));
    if (t.seconds == 0)
        return;
    int64_t unix_seconds = (int64_t)t.seconds - UNIX_EPOCH;
    time_t when = (time_t)unix_seconds;
    struct tm tm;
    char text[64];
    if (unix_seconds < 0 || (int64_t)when != unix_seconds || gmtime_r(&when, &tm) == nullptr ||
        strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm) == 0) {
        out(" (unrepresentable)");
        return;
    }
    out(" (%s)", text);
}

void p_ntp_delta(print_context *ctx, ntp_timestamp first, ntp_timestamp second)
{
    if (first.seconds == 0 && first.fraction == 0) {
        p_ntp_time(ctx, second);
        return;
    }
    printer_out out{ctx, "p_ntp_delta"};
    // The seconds differ by up to 2^32 - 1 either way: taken in 64 bits and
    // printed as an unsigned magnitude.
    int64_t d = (int64_t)second.seconds - (int64_t)first.seconds;
    bool negative;
    uint64_t whole;
    uint32_t fraction;
    if (d > 0) {
        negative = false;
        whole = (uint64_t)d;
        fraction = second.fraction - first.fraction;
        if (first.fraction > second.fraction)
            whole--;
    } else if (d < 0) {
        negative = true;
        whole = (uint64_t)-d;
        fraction = first.fraction - second.fraction;
        if (second.fraction > first.fraction)
            whole--;
    } else if (second.fraction > first.fraction) {
        negative = false;
        whole = 0;
        fraction = second.fraction - first.fraction;
    } else {
        negative = true;
        whole = 0;
        fraction = first.fraction - second.fraction;
    }
    out("%s%" PRIu64 ".%09d", negative ? "-" : "+", whole, (int)nanoseconds(fraction));
}

void ntp_time_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "ntp_time_print"};
    if (length < NTP_HEADER) {
        out(" %s", INVALID);
        if (!ctx_readable(ctx, bytes, length))
            out(" %s", TRUNC);
        return;
    }
    packet_reader r = reader_of(ctx, bytes, length);
    uint8_t stratum;
    int8_t poll, precision;
    uint32_t root_delay, root_dispersion;
    if (!rd_u8_at(&r, 1, &stratum)) {
        out(" %s", TRUNC);
        return;
    }
    out(", Stratum %u (%s)", stratum, stratum_name(stratum));
    if (!rd_s8_at(&r, 2, &poll)) {
        out(" %s", TRUNC);
        return;
    }
    out(", poll %d", poll);
    p_poll(ctx, poll);
    if (!rd_s8_at(&r, 3, &precision)) {
        out(" %s", TRUNC);
        return;
    }
    out(", precision %d", precision);
    if (!rd_be32_at(&r, 4, &root_delay)) {
        out(" %s", TRUNC);
        return;
    }
    out("\n\tRoot Delay: ");
    p_sfix(ctx, root_delay);
    if (!rd_be32_at(&r, 8, &root_dispersion)) {
        out(" %s", TRUNC);
        return;
    }
    out(", Root dispersion: ");
    p_sfix(ctx, root_dispersion);
    out(", Reference-ID: ");
    bool cut = false;
    if (!reference_id(ctx, out, r, stratum, &cut)) {
        if (cut)
            out(" %s", TRUNC);
        return;
    }

    static const struct {
        const char *label;
        size_t offset;
    } stamps[] = {
        {"\n\t  Reference Timestamp:  ", 16},
        {"\n\t  Originator Timestamp: ", 24},
        {"\n\t  Receive Timestamp:    ", 32},
        {"\n\t  Transmit Timestamp:   ", 40},
    };
    ntp_timestamp t[4];
    for (size_t i = 0; i < 4; i++) {
        out("%s", stamps[i].label);
        if (!read_timestamp(r, stamps[i].offset, &t[i])) {
            out(" %s", TRUNC);
            return;
        }
        p_ntp_time(ctx, t[i]);
    }
    out("\n\t    Originator - Receive Timestamp:  ");
    p_ntp_delta(ctx, t[1], t[2]);
    out("\n\t    Originator - Transmit Timestamp: ");
    p_ntp_delta(ctx, t[1], t[3]);

    // What follows the header: a key id, and a digest of 16 or 20 bytes.
    if (length == 52 || length == 68 || length == 72) {
        uint32_t key_id;
        if (!rd_be32_at(&r, 48, &key_id)) {
            out(" %s", TRUNC);
            return;
        }
        out("\n\tKey id: %u", key_id);
        if (length == 52)
            return;
        uint32_t w[5];
        size_t words = length == 68 ? 4 : 5;
        for (size_t i = 0; i < words; i++)
            if (!rd_be32_at(&r, 52 + 4 * i, &w[i])) {
                out(" %s", TRUNC);
                return;
            }
        if (words == 4)
            out("\n\tAuthentication: %08x%08x%08x%08x", w[0], w[1], w[2], w[3]);
        else
            out("\n\tAuthentication: %08x%08x%08x%08x%08x", w[0], w[1], w[2], w[3], w[4]);
    } else if (length > NTP_HEADER) {
        out("\n\t(%u more bytes after the header)", length - NTP_HEADER);
    }
}

void ntp_control_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "ntp_control_print"};
    auto invalid = [&]() {
        out(" %s", INVALID);
        if (!ctx_readable(ctx, bytes, length))
            out(" %s", TRUNC);
    };
    if (length < CONTROL_HEADER) {
        invalid();
        return;
    }
    packet_reader r = reader_of(ctx, bytes, length);
    uint8_t control;
    if (!rd_u8_at(&r, 1, &control)) {
        out(" %s", TRUNC);
        return;
    }
    out(", %s, %s, %s, OpCode=%u\n", (control & 0x80) ? "Response" : "Request",
        (control & 0x40) ? "Error" : "OK", (control & 0x20) ? "More" : "Last", control & 0x1f);
    static const char *const fields[] = {"\tSequence=%hu", ", Status=%#hx", ", Assoc.=%hu",
                                         ", Offset=%hu", ", Count=%hu"};
    uint16_t v = 0;
    for (size_t i = 0; i < 5; i++) {
        if (!rd_be16_at(&r, 2 + 2 * i, &v)) {
            out(" %s", TRUNC);
            return;
        }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        out(fields[i], v);
#pragma GCC diagnostic pop
    }
    uint32_t count = v;
    if (count + CONTROL_HEADER > length) {
        invalid();
        return;
    }
    if (count == 0)
        return;
    if (ctx_readable(ctx, bytes + CONTROL_HEADER, count))
        out("\n\tTO-BE-DONE: data not interpreted");
    else
        out(" %s", TRUNC);
}

void ntp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "ntp_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t first;
    if (!rd_u8(&r, &first)) {
        out(" %s", TRUNC);
        return;
    }
    uint32_t mode = first & 0x07;
    uint32_t leap = first & 0xc0;
    out("NTPv%d", (first & 0x38) >> 3);
    if (ctx->verbose == 0) {
        out(", %s, length %u", value_to_name(ntp_mode_names, "Unknown mode", mode), length);
        return;
    }
    out(", %s, length %u\n", value_to_name(ntp_mode_names, "Unknown mode", mode), length);
    out("\tLeap indicator: %s (%u)", value_to_name(ntp_leap_names, "Unknown", leap), leap);
    if (mode <= 5)
        ntp_time_print(ctx, bytes, length);
    else if (mode == 6)
        ntp_control_print(ctx, bytes, length);
}

void ntp_udp_print(print_context *ctx, const port_payload *p) { ntp_print(ctx, p->bytes, p->length); }
