// The default output hooks of the printer context.
#include "engine/print-context.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "engine/console-color.h"
#include "engine/dump.h"
#include "engine/print-packet.h"
#include "vesk.h"

void set_output_hooks(print_context *ctx)
{
    ctx->default_print_hook = default_payload_print;
    ctx->printf_hook = output_printf;
    ctx->error_hook = output_error_exit;
    ctx->warning_hook = output_warning;
}

void default_payload_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    hex_and_ascii_print_from_start(ctx, "\n\t", bytes, length);
}

int output_printf(print_context *ctx, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    int n;
    if (ctx->color)
        n = console_color_vprintf(ctx, format, ap);
    else
        n = vfprintf(stdout, format, ap);
    va_end(ap);
    if (n < 0) {
        output_error_exit(ctx, "Unable to write output: %s", vesk_strerror(errno));
    }
    return n;
}

int output_text(print_context *ctx, const char *text)
{
    size_t n = strlen(text);
    if (fwrite(text, 1, n, stdout) != n)
        output_error_exit(ctx, "Unable to write output: %s", vesk_strerror(errno));
    return (int)n;
}

namespace {

// The newline rule of error and warning lines: one is added unless the
// format is empty or already ends in a newline.
void finish_line(const char *format)
{
    size_t n = strlen(format);
    if (n != 0 && format[n - 1] != '\n')
        fputc('\n', stderr);
}

} // namespace

void output_error_vexit(print_context *ctx, const char *format, va_list ap)
{
    fflush(stdout);
    if (ctx != nullptr && ctx->program_name != nullptr)
        fprintf(stderr, "%s: ", ctx->program_name);
    vfprintf(stderr, format, ap);
    finish_line(format);
    fflush(stderr);
    dissector_cleanup();
    exit(1);
}

void output_error_exit(print_context *ctx, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    output_error_vexit(ctx, format, ap);
}

void output_vwarning(print_context *ctx, const char *format, va_list ap)
{
    if (ctx != nullptr && ctx->program_name != nullptr)
        fprintf(stderr, "%s: ", ctx->program_name);
    fputs("WARNING: ", stderr);
    vfprintf(stderr, format, ap);
    finish_line(format);
}

void output_warning(print_context *ctx, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    output_vwarning(ctx, format, ap);
    va_end(ap);
}

namespace {

// How a format may be printed by the default hook without colours.
enum class format_kind {
    plain,      // no conversion at all: the format is the text
    strings,    // conversions "%s" and "%%" only: texts written as they are
    direct,     // formatted straight onto standard output
    text_first, // a conversion that may print a NUL byte (%c) or may fail on
                // its argument (wide characters and strings): through "%s"
                // the first would cut the text, the second print nothing
};

format_kind classify(const char *format, size_t *plain_length)
{
    const char *p = format;
    format_kind kind = format_kind::plain;
    bool strings_only = true;
    while (*p != '\0') {
        if (*p++ != '%')
            continue;
        kind = format_kind::direct;
        const char *conversion = p;
        bool wide = false;
        for (;; p++) {
            switch (*p) {
            case '-': case '+': case ' ': case '#': case '\'': case '.': case '*': case '$':
            case '0': case '1': case '2': case '3': case '4':
            case '5': case '6': case '7': case '8': case '9':
            case 'h': case 'L': case 'q': case 'j': case 'z': case 't':
                continue;
            case 'l':
                wide = true;
                continue;
            case '\0':
                return kind;
            case 'c': case 'C': case 'S':
                return format_kind::text_first;
            case 's':
                if (wide)
                    return format_kind::text_first;
                break;
            default:
                break;
            }
            break;
        }
        if (p != conversion || (*p != 's' && *p != '%'))
            strings_only = false;
        p++; // past the conversion, "%%" included
    }
    *plain_length = (size_t)(p - format);
    return kind == format_kind::direct && strings_only ? format_kind::strings : kind;
}

bool direct_output(const print_context *ctx)
{
    return ctx->printf_hook == output_printf && !ctx->color;
}

// Standard output's stream is written by the printing thread alone (the
// terminal title goes to the descriptor), so it needs no lock.
int write_direct(print_context *ctx, const char *text, size_t length)
{
    // A few bytes (a separator, a bracket) go into the stream's buffer a
    // byte at a time, cheaper than the general write for so few.
    if (length <= 8) {
        for (size_t i = 0; i < length; i++)
            if (putc_unlocked(text[i], stdout) == EOF)
                output_error_exit(ctx, "Unable to write output: %s", vesk_strerror(errno));
        return (int)length;
    }
    if (fwrite_unlocked(text, 1, length, stdout) != length)
        output_error_exit(ctx, "Unable to write output: %s", vesk_strerror(errno));
    return (int)length;
}

// A format of texts and "%s" conversions alone, written piece by piece as
// vfprintf would print it (a null text as "(null)").
int write_strings(print_context *ctx, const char *format, va_list ap)
{
    int n = 0;
    for (const char *p = format;;) {
        const char *percent = strchr(p, '%');
        size_t literal = percent != nullptr ? (size_t)(percent - p) : strlen(p);
        if (literal != 0)
            n += write_direct(ctx, p, literal);
        if (percent == nullptr)
            return n;
        if (percent[1] == '%') {
            n += write_direct(ctx, "%", 1);
        } else {
            const char *text = va_arg(ap, const char *);
            if (text == nullptr)
                text = "(null)";
            n += write_direct(ctx, text, strlen(text));
        }
        p = percent + 2;
    }
}

} // namespace

int printer_out::operator()(const char *format, ...) const
{
    va_list ap;
    // The default hook without colours prints the text as it is: format it
    // straight onto standard output unless the text must be seen first.
    size_t plain_length = 0;
    format_kind kind = direct_output(ctx) ? classify(format, &plain_length) : format_kind::text_first;
    if (kind == format_kind::plain) {
        ctx->printer_name = name;
        return write_direct(ctx, format, plain_length);
    }
    if (kind == format_kind::strings) {
        ctx->printer_name = name;
        va_start(ap, format);
        int n = write_strings(ctx, format, ap);
        va_end(ap);
        return n;
    }
    if (kind == format_kind::direct) {
        ctx->printer_name = name;
        va_start(ap, format);
        int n = vfprintf(stdout, format, ap);
        va_end(ap);
        if (n < 0)
            output_error_exit(ctx, "Unable to write output: %s", vesk_strerror(errno));
        return n;
    }
    char small[512];
    va_start(ap, format);
    int n = vsnprintf(small, sizeof small, format, ap);
    va_end(ap);
    ctx->printer_name = name;
    if (n < 0)
        return n;
    if ((size_t)n < sizeof small) {
        // The default hook without colours would print the text through
        // "%s": write it directly, up to its first NUL as "%s" would.
        if (direct_output(ctx))
            return output_text(ctx, small);
        return ctx->printf_hook(ctx, "%s", small);
    }
    std::string big((size_t)n + 1, '\0');
    va_start(ap, format);
    vsnprintf(big.data(), big.size(), format, ap);
    va_end(ap);
    return ctx->printf_hook(ctx, "%s", big.c_str());
}

int printer_out::text(const char *text, size_t length) const
{
    ctx->printer_name = name;
    if (direct_output(ctx))
        return write_direct(ctx, text, length);
    return ctx->printf_hook(ctx, "%s", text);
}

void text_out::add(const char *text)
{
    add(text, strlen(text));
}

void text_out::add_long(const char *text, size_t length)
{
    flush();
    if (length < sizeof buf_) {
        memcpy(buf_, text, length);
        used_ = length;
        return;
    }
    out_.text(text, length); // longer than the buffer: as it is
}

void text_out::add_unsigned(uint32_t value)
{
    if (value < 10) {
        add((char)('0' + value));
        return;
    }
    char digits[10];
    size_t n = 0;
    do {
        digits[sizeof digits - ++n] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    add(digits + sizeof digits - n, n);
}

void text_out::add_hex(uint32_t value, int digits)
{
    char text[8];
    int n = 0;
    do {
        text[sizeof text - ++n] = "0123456789abcdef"[value & 15];
        value >>= 4;
    } while (value != 0);
    for (int zeros = digits - n; zeros > 0; zeros--)
        add('0');
    add(text + sizeof text - n, (size_t)n);
}

void text_out::flush()
{
    if (used_ == 0)
        return;
    size_t length = used_;
    buf_[length] = '\0';
    used_ = 0;
    out_.text(buf_, length);
}
