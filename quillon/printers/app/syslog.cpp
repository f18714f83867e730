// BSD syslog: the priority as facility and severity; with -v the message
// text, with -vv also its hex dump.
#include "printers/app/syslog.h"
#include "printers/app/textproto.h"

#include "engine/names.h"
#include "engine/reader.h"

const value_name syslog_severity_names[] = {
    {0, "emergency"}, {1, "alert"},  {2, "critical"}, {3, "error"},
    {4, "warning"},   {5, "notice"}, {6, "info"},     {7, "debug"},
    {0, nullptr},
};

const value_name syslog_facility_names[] = {
    {0, "kernel"},    {1, "user"},    {2, "mail"},     {3, "daemon"},   {4, "auth"},
    {5, "syslog"},    {6, "lpr"},     {7, "news"},     {8, "uucp"},     {9, "cron"},
    {10, "authpriv"}, {11, "ftp"},    {12, "ntp"},     {13, "security"}, {14, "console"},
    {15, "cron"},     {16, "local0"}, {17, "local1"},  {18, "local2"},  {19, "local3"},
    {20, "local4"},   {21, "local5"}, {22, "local6"},  {23, "local7"},  {0, nullptr},
};

namespace {

const unsigned MAX_PRIORITY_DIGITS = 3;

} // namespace

void syslog_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "syslog_print"};
    // The priority "<N>" lies within the message and the capture.
    packet_reader r = reader_of(ctx, bytes, length);
    uint8_t c;
    if (!rd_u8(&r, &c) || c != '<') {
        out("%s", "[|syslog]");
        return;
    }
    uint32_t priority = 0;
    unsigned digits = 0;
    for (;;) {
        if (!rd_u8(&r, &c)) {
            out("%s", "[|syslog]");
            return;
        }
        if (c == '>')
            break;
        if (c < '0' || c > '9' || digits == MAX_PRIORITY_DIGITS) {
            out("%s", "[|syslog]");
            return;
        }
        priority = priority * 10 + (uint32_t)(c - '0');
        digits++;
    }
    uint32_t facility = (priority >> 3) & 0x7f;
    uint32_t severity = priority & 7;
    const char *facility_name = value_to_name(syslog_facility_names, "unknown (%u)", facility);
    const char *severity_name = value_to_name(syslog_severity_names, "unknown (%u)", severity);
    if (ctx->verbose == 0) {
        out("SYSLOG %s.%s, length: %u", facility_name, severity_name, length);
        return;
    }
    out("SYSLOG, length: %u\n\tFacility %s (%u), Severity %s (%u)\n\tMsg: ", length,
        facility_name, facility, severity_name, severity);
    // The message: every byte after '>' up to the end of the datagram.
    size_t offset = (size_t)(r.cur - bytes);
    packet_reader all = reader_of_captured(ctx, bytes);
    for (size_t i = offset; i < length; i++) {
        if (!rd_u8_at(&all, i, &c)) {
            out("%s", "[|syslog]");
            return;
        }
        safeputchar(ctx, c);
    }
    if (ctx->verbose > 1)
        print_unknown_data(ctx, bytes, "\n\t", (int)length);
}

void syslog_udp_print(print_context *ctx, const port_payload *p)
{
    syslog_print(ctx, p->bytes, p->length);
}
