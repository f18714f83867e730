// Name tables and safe text output.
#include "engine/names.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "engine/addrtext.h"
#include "engine/dump.h"
#include "engine/reader.h"

namespace {

#define NAME_BUF_SIZE 128
#define BITS_BUF_SIZE 1025

char rotating[4][NAME_BUF_SIZE];
unsigned rotating_turn;
char index_buf[NAME_BUF_SIZE];
char bits_buf[BITS_BUF_SIZE];

const char *find_name(const value_name *table, uint32_t value)
{
    if (table == nullptr)
        return nullptr;
    for (; table->name != nullptr; table++)
        if (table->value == value)
            return table->name;
    return nullptr;
}

// The fallback text of a lookup; the formats take the value as a signed
// or unsigned int of 32 bits.
void print_fallback(char *buf, size_t size, const char *format, uint32_t value)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    snprintf(buf, size, format, value);
#pragma GCC diagnostic pop
}

} // namespace

const char *value_to_name(const value_name *table, const char *format, uint32_t value)
{
    char *buf = rotating[rotating_turn];
    rotating_turn = (rotating_turn + 1) % 4;
    const char *name = find_name(table, value);
    if (name != nullptr)
        return name;
    print_fallback(buf, NAME_BUF_SIZE, format != nullptr ? format : "#%d", value);
    return buf;
}

const char *value_to_name_buf(const value_name *table, const char *format, uint32_t value,
                              char *buf, size_t size)
{
    const char *name = find_name(table, value);
    if (name != nullptr)
        return name;
    if (size != 0)
        print_fallback(buf, size, format != nullptr ? format : "#%d", value);
    return buf;
}

const char *index_to_name(const char *const *names, int count, const char *format, int index)
{
    if (index >= 0 && index < count && names[index] != nullptr)
        return names[index];
    print_fallback(index_buf, sizeof index_buf, format != nullptr ? format : "#%d",
                   (uint32_t)index);
    return index_buf;
}

const char *bits_to_names_sep(const value_name *table, const char *format, uint32_t value,
                              const char *separator)
{
    size_t room = BITS_BUF_SIZE;
    char *p = bits_buf;
    const char *pending = "";
    bits_buf[0] = '\0';
    bool any = false;
    // Appends text, bounded; false when it did not fit whole.
    auto append = [&](const char *text) {
        size_t n = strlcpy(p, text, room);
        if (n >= room) {
            p += room - 1;
            room = 1;
            return false;
        }
        p += n;
        room -= n;
        return true;
    };
    for (const value_name *row = table; row != nullptr && row->name != nullptr; row++) {
        // A row matches when one bit of value, masked out alone, equals its
        // value: a row of one bit when value has that bit, a row of 0 when
        // value has a clear bit, never a row of several bits.
        uint32_t bit = row->value;
        bool match = bit == 0 ? value != UINT32_MAX : (bit & (bit - 1)) == 0 && (value & bit) != 0;
        if (!match)
            continue;
        if (room <= 1)
            return bits_buf;
        any = true;
        if (!append(pending))
            return bits_buf;
        if (room <= 1)
            return bits_buf;
        if (!append(row->name))
            return bits_buf;
        pending = separator;
    }
    if (!any)
        print_fallback(bits_buf, sizeof bits_buf, format != nullptr ? format : "#%08x", value);
    return bits_buf;
}

const char *bits_to_names(const value_name *table, const char *format, uint32_t value)
{
    return bits_to_names_sep(table, format, value, ", ");
}

const char *bits_to_names_nosep(const value_name *table, const char *format, uint32_t value)
{
    return bits_to_names_sep(table, format, value, "");
}

namespace {

// Writes the escaped form of c through put: "M-" for bit 7 (then
// dropped), "^" and the byte XORed with 0x40 for a control byte or DEL,
// the byte itself otherwise (one to four characters).
template <typename Put> void escape_byte(uint8_t c, Put put)
{
    if (c & 0x80) {
        put('M');
        put('-');
        c &= 0x7f;
    }
    if (c < 0x20 || c > 0x7e) {
        put('^');
        c ^= 0x40;
    }
    put((char)c);
}

// Escaped text gathered and printed in pieces of up to a kilobyte: a byte
// that needs no escape is copied as it is, so that a name or a string
// costs one print call, not one a byte. Nothing else prints while one is
// alive; it prints what it holds when it ends.
class escaped_text {
public:
    explicit escaped_text(print_context *ctx, const char *name) : out_{ctx, name} {}
    ~escaped_text() { flush(); }
    escaped_text(const escaped_text &) = delete;
    escaped_text &operator=(const escaped_text &) = delete;

    // The byte escaped (escape_byte).
    void add(uint8_t c)
    {
        if (used_ + 4 >= sizeof buf_)
            flush();
        if (c >= 0x20 && c <= 0x7e) {
            buf_[used_++] = (char)c;
            return;
        }
        escape_byte(c, [this](char e) { buf_[used_++] = e; });
    }

    // "%c" for 0x20..0x7e, else "\\0x%02x".
    void add_safe(uint8_t c)
    {
        if (used_ + 6 >= sizeof buf_)
            flush();
        if (c >= 0x20 && c <= 0x7e) {
            buf_[used_++] = (char)c;
            return;
        }
        static const char hex[] = "0123456789abcdef";
        memcpy(buf_ + used_, "\\0x", 3);
        buf_[used_ + 3] = hex[c >> 4];
        buf_[used_ + 4] = hex[c & 15];
        used_ += 5;
    }

    // The count of characters printed so far.
    int printed() const { return printed_ + (int)used_; }

    void flush()
    {
        if (used_ == 0)
            return;
        // No byte of the text is a NUL: an escaped NUL reads "^@".
        buf_[used_] = '\0';
        printed_ += (int)used_;
        out_.text(buf_, used_);
        used_ = 0;
    }

private:
    printer_out out_;
    size_t used_ = 0;
    int printed_ = 0;
    char buf_[1024];
};

// The next byte may be read: no end, or start still before it.
bool before_end(const uint8_t *p, const uint8_t *end)
{
    return end == nullptr || (uintptr_t)p < (uintptr_t)end;
}

} // namespace

int fn_print(print_context *ctx, const uint8_t *start, const uint8_t *end)
{
    escaped_text text(ctx, "fn_print");
    for (;;) {
        if (!before_end(start, end))
            return 1;
        uint8_t c = *start++;
        if (c == '\0')
            return 0;
        text.add(c);
    }
}

int fn_print_char(print_context *ctx, uint8_t c)
{
    escaped_text text(ctx, "fn_print_char");
    text.add(c);
    return text.printed();
}

int fn_printn(print_context *ctx, const uint8_t *start, uint32_t n, const uint8_t *end)
{
    escaped_text text(ctx, "fn_printn");
    for (; n > 0; n--) {
        if (!before_end(start, end))
            return 1;
        text.add(*start++);
    }
    return 0;
}

int fn_printzp(print_context *ctx, const uint8_t *start, uint32_t n, const uint8_t *end)
{
    escaped_text text(ctx, "fn_printzp");
    for (; n > 0; n--) {
        if (!before_end(start, end))
            return 1;
        uint8_t c = *start++;
        if (c == '\0')
            return 0;
        text.add(c);
    }
    return 0;
}

uint32_t fn_printztn(print_context *ctx, const uint8_t *start, uint32_t n, const uint8_t *end)
{
    escaped_text text(ctx, "fn_printztn");
    uint32_t used = 0;
    for (;;) {
        if (used >= n || !before_end(start, end))
            return 0;
        uint8_t c = *start++;
        used++;
        if (c == '\0')
            return used;
        text.add(c);
    }
}

char *fn_escape(char *buf, size_t size, const char *text, size_t n)
{
    size_t used = 0;
    auto put = [&](char c) {
        if (used + 1 < size)
            buf[used++] = c;
    };
    for (size_t i = 0; i < n && text[i] != '\0'; i++)
        escape_byte((uint8_t)text[i], put);
    if (size != 0)
        buf[used] = '\0';
    return buf;
}

void safeputchar(print_context *ctx, uint8_t c)
{
    escaped_text text(ctx, "safeputchar");
    text.add_safe(c);
}

void safeputchar_n(print_context *ctx, const uint8_t *start, uint32_t n)
{
    escaped_text text(ctx, "safeputchar");
    for (uint32_t i = 0; i < n && start[i] != '\0'; i++)
        text.add_safe(start[i]);
}

int print_unknown_data(print_context *ctx, const uint8_t *start, const char *prefix, int length)
{
    printer_out out{ctx, "print_unknown_data"};
    if (length < 0) {
        out("%sDissector error: print_unknown_data called with negative length", prefix);
        return 0;
    }
    if (ctx->snapend == nullptr || start == nullptr ||
        (uintptr_t)start > (uintptr_t)ctx->snapend) {
        out("%sDissector error: print_unknown_data called with pointer past end of packet",
            prefix);
        return 0;
    }
    size_t avail = ctx_captured(ctx, start);
    uint32_t n = (size_t)length > avail ? (uint32_t)avail : (uint32_t)length;
    hex_print_from_start(ctx, prefix, start, n);
    return 1;
}

namespace {

bool captured_at(const print_context *ctx, const uint8_t *start, uint32_t index)
{
    return ctx_readable(ctx, start, (size_t)index + 1);
}

} // namespace

uint32_t txtproto_fetch_token(print_context *ctx, const uint8_t *start, uint32_t index,
                              uint32_t length, char *token, size_t size)
{
    if (index >= length)
        return 0;
    size_t n = 0;
    while (index < length) {
        if (!captured_at(ctx, start, index))
            return 0;
        uint8_t c = start[index];
        if (c & 0x80)
            return 0;
        if (isspace(c))
            break;
        if (!isprint(c))
            return 0;
        if (n + 2 > size)
            return 0;
        token[n++] = (char)c;
        index++;
    }
    if (n == 0)
        return 0;
    token[n] = '\0';
    while (index < length && captured_at(ctx, start, index)) {
        uint8_t c = start[index];
        if ((c & 0x80) || c == '\r' || c == '\n' || !isprint(c) || !isspace(c))
            break;
        index++;
    }
    return index;
}

uint32_t print_txt_line(print_context *ctx, const char *protoname, const char *prefix,
                        const uint8_t *start, uint32_t index, uint32_t length)
{
    printer_out out{ctx, "print_txt_line"};
    uint32_t first = index;
    uint32_t linelen;
    while (index < length) {
        if (!captured_at(ctx, start, index))
            goto trunc;
        uint8_t c = start[index];
        if (c == '\n') {
            linelen = index - first;
            index += 1;
            goto print;
        }
        if (c == '\r') {
            if (index + 1 >= length)
                return 0; // no room for its line feed
            if (!captured_at(ctx, start, index + 1)) {
                goto trunc;
            }
            if (start[index + 1] != '\n')
                return 0;
            linelen = index - first;
            index += 2;
            goto print;
        }
        if (!((c < 0x80 && isprint(c)) || c == '\t'))
            return 0;
        index++;
    }
trunc:
    out("%s%.*s[!%s]", prefix, (int)(index - first), (const char *)start + first, protoname);
    return 0;
print:
    out("%s%.*s", prefix, (int)linelen, (const char *)start + first);
    return index;
}

void txtproto_print(print_context *ctx, const uint8_t *start, uint32_t length,
                    const char *protoname, const char *const *commands, uint32_t flags)
{
    bool print_line = true;
    if (commands != nullptr) {
        print_line = false;
        char token[129];
        uint32_t idx = txtproto_fetch_token(ctx, start, 0, length, token, sizeof token);
        if (idx != 0) {
            for (const char *const *cmd = commands; *cmd != nullptr; cmd++)
                if (ascii_nocase_compare(token, *cmd) == 0) {
                    print_line = true;
                    break;
                }
            bool have = true;
            if (flags & TXTPROTO_RESP_CODE_SECOND_TOKEN)
                have = txtproto_fetch_token(ctx, start, idx, length, token, sizeof token) != 0;
            if (have && strlen(token) == 3 && isdigit((unsigned char)token[0]) &&
                isdigit((unsigned char)token[1]) && isdigit((unsigned char)token[2]))
                print_line = true;
        }
    }
    {
        printer_out out{ctx, "txtproto_print"};
        {
            text_out name(out);
            for (const char *p = protoname; *p != '\0'; p++)
                name.add((char)toupper((unsigned char)*p));
        }
        if (!print_line)
            return;
        if (ctx->verbose == 0) {
            print_txt_line(ctx, protoname, ": ", start, 0, length);
            return;
        }
        out(", length: %u", length);
    }
    for (uint32_t idx = 0; idx < length;) {
        idx = print_txt_line(ctx, protoname, "\n\t", start, idx, length);
        if (idx == 0)
            break;
    }
}

int netmask_to_prefix_len(uint32_t mask)
{
    int len = 0;
    while (len < 32 && (mask & (UINT32_C(0x80000000) >> len)) != 0)
        len++;
    if (len < 32 && (mask << len) != 0)
        return -1;
    return len;
}

int ip6_netmask_to_prefix_len(const uint8_t *mask)
{
    int len = 0;
    int i = 0;
    for (; i < 16 && mask[i] == 0xff; i++)
        len += 8;
    if (i < 16) {
        switch (mask[i]) {
        case 0xfe: len += 7; break;
        case 0xfc: len += 6; break;
        case 0xf8: len += 5; break;
        case 0xf0: len += 4; break;
        case 0xe0: len += 3; break;
        case 0xc0: len += 2; break;
        case 0x80: len += 1; break;
        default: break;
        }
    }
    return len;
}
