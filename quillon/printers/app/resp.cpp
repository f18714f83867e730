// RESP: every element of a TCP segment in turn, arrays of any depth under
// a nesting guard.
#include "printers/app/resp.h"

#include "engine/names.h"
#include "engine/nesting.h"
#include "engine/reader.h"

namespace {

const char TRUNC[] = " [|RESP]";

enum {
    RESP_NULL = -1,
    RESP_INCOMPLETE = -2,
    RESP_TOO_LARGE = -3,
    RESP_NEGATIVE = -4,
    RESP_INVALID = -5,
};

const char *verdict_text(int32_t v)
{
    switch (v) {
    case RESP_NULL: return " null";
    case RESP_TOO_LARGE: return " length too large";
    case RESP_NEGATIVE: return " length negative and not -1";
    default: return " invalid";
    }
}

bool is_crlf_byte(uint8_t c) { return c == '\r' || c == '\n'; }

// Looks for CR LF from offset `from` of r, each pair captured; the offset of
// the CR, or -1.
long find_crlf(const packet_reader &r, size_t from)
{
    for (size_t i = from; rd_left(&r) >= 2 && i <= rd_left(&r) - 2; i++) {
        uint8_t a, b;
        if (!rd_u8_at(&r, i, &a) || !rd_u8_at(&r, i + 1, &b))
            return -1;
        if (a == '\r' && b == '\n')
            return (long)i;
    }
    return -1;
}

// " \"", n bytes at p, "\""; false when the capture cut them.
bool quoted(print_context *ctx, const printer_out &out, const uint8_t *p, size_t n)
{
    out(" \"");
    if (fn_printn(ctx, p, (uint32_t)n, ctx->snapend))
        return false;
    fn_print_char(ctx, '"');
    return true;
}

// The element within r; the bytes it occupies or -1.
long element(print_context *ctx, const uint8_t *bytes, uint32_t length);

long string_error_integer(print_context *ctx, const packet_reader &r)
{
    printer_out out{ctx, "resp_print_string_error_integer"};
    if (rd_left(&r) < 3)
        return -1;
    long cr = find_crlf(r, 1);
    if (cr < 0)
        return -1;
    if (!quoted(ctx, out, r.cur + 1, (size_t)cr - 1))
        return -1;
    return cr + 2;
}

long bulk_string(print_context *ctx, const uint8_t *bytes, uint32_t length, const packet_reader &r)
{
    printer_out out{ctx, "resp_print_bulk_string"};
    const uint8_t *end;
    int32_t len = resp_read_length(ctx, bytes + 1, length - 1, &end);
    if (len == RESP_INCOMPLETE)
        return -1;
    size_t at = (size_t)(end - bytes);
    if (len < 0) {
        out("%s", verdict_text(len));
        return (long)at;
    }
    if (len == 0) {
        out(" empty");
    } else {
        if (!rd_has_at(&r, at, (size_t)len) || !quoted(ctx, out, bytes + at, (size_t)len))
            return -1;
        at += (size_t)len;
    }
    if (rd_left(&r) < at + 2)
        return -1;
    long cr = find_crlf(r, at);
    return cr < 0 ? -1 : cr + 2;
}

long array(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "resp_print_bulk_array"};
    const uint8_t *end;
    int32_t count = resp_read_length(ctx, bytes + 1, length - 1, &end);
    if (count == RESP_INCOMPLETE)
        return -1;
    size_t at = (size_t)(end - bytes);
    if (count == 0) {
        out(" empty");
        return (long)at;
    }
    if (count < 0) {
        out("%s", verdict_text(count));
        return (long)at;
    }
    for (int32_t i = 0; i < count; i++) {
        long n = element(ctx, bytes + at, length - (uint32_t)at);
        if (n < 0)
            return -1;
        at += (size_t)n;
    }
    return (long)at;
}

long inline_command(print_context *ctx, const packet_reader &r)
{
    printer_out out{ctx, "resp_print_inline"};
    size_t i = 0, left = rd_left(&r);
    uint8_t c;
    if (!rd_u8_at(&r, 0, &c))
        return -1;
    while (i < left && rd_u8_at(&r, i, &c) && is_crlf_byte(c))
        i++;
    size_t start = i;
    for (;; i++) {
        if (i >= left || !rd_u8_at(&r, i, &c))
            return -1;
        if (is_crlf_byte(c))
            break;
    }
    if (!quoted(ctx, out, r.cur + start, i - start))
        return -1;
    while (i < left && rd_u8_at(&r, i, &c) && is_crlf_byte(c))
        i++;
    return (long)i;
}

long element(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    nesting_guard depth;
    if (!depth.ok()) {
        printer_out{ctx, "resp_print"}("%s", nesting_marker);
        return -1;
    }
    // What may be read: the element's bytes of the segment, captured.
    packet_reader r = reader_of(ctx, bytes, length);
    uint8_t type;
    if (length < 1 || !rd_u8_at(&r, 0, &type))
        return -1;
    switch (type) {
    case '+':
    case '-':
    case ':':
        return string_error_integer(ctx, r);
    case '$':
        return bulk_string(ctx, bytes, length, r);
    case '*':
        return array(ctx, bytes, length);
    default:
        return inline_command(ctx, r);
    }
}

} // namespace

int32_t resp_read_length(print_context *ctx, const uint8_t *bytes, uint32_t length,
                         const uint8_t **end)
{
    packet_reader r = reader_of(ctx, bytes, length);
    size_t i = 0;
    uint8_t c;
    *end = bytes;
    if (length == 0 || !rd_u8_at(&r, 0, &c))
        return RESP_INCOMPLETE;
    bool negative = c == '-';
    if (negative)
        i++;
    int32_t value = 0;
    bool too_large = false, digits = false;
    for (;; i++) {
        if (!rd_u8_at(&r, i, &c)) {
            *end = bytes + i;
            return RESP_INCOMPLETE;
        }
        if (c >= '0' && c <= '9') {
            // 2147483647 is the largest length.
            if (value > 214748364 || (value == 214748364 && c > '7'))
                too_large = true;
            if (!too_large)
                value = value * 10 + (c - '0');
            digits = true;
            continue;
        }
        break;
    }
    if (c == '\r' && digits) {
        uint8_t next;
        if (!rd_u8_at(&r, i + 1, &next)) {
            *end = bytes + i + 1;
            return RESP_INCOMPLETE;
        }
        *end = bytes + i + 2;
        if (next != '\n')
            return RESP_INVALID;
        if (negative)
            return value == 1 && !too_large ? RESP_NULL : RESP_NEGATIVE;
        return too_large ? RESP_TOO_LARGE : value;
    }
    *end = bytes + i + 1;
    return RESP_INVALID;
}

int resp_print_element(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    long n = element(ctx, bytes, length);
    return n < 0 ? -1 : (int)n;
}

void resp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "resp_print"};
    if (bytes == nullptr || length == 0)
        return;
    out(": RESP");
    while (length > 0) {
        if (!ctx_readable(ctx, bytes, 1)) {
            out("%s", TRUNC);
            return;
        }
        long n = element(ctx, bytes, length);
        if (n <= 0 || (uint32_t)n > length) {
            out("%s", TRUNC);
            return;
        }
        bytes += n;
        length -= (uint32_t)n;
    }
}

void resp_tcp_print(print_context *ctx, const port_payload *p)
{
    resp_print(ctx, p->bytes, p->length);
}
