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

int printer_out::operator()(const char *format, ...) const
{
    char small[512];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(small, sizeof small, format, ap);
    va_end(ap);
    ctx->printer_name = name;
    if (n < 0)
        return n;
    if ((size_t)n < sizeof small)
        return ctx->printf_hook(ctx, "%s", small);
    std::string big((size_t)n + 1, '\0');
    va_start(ap, format);
    vsnprintf(big.data(), big.size(), format, ap);
    va_end(ap);
    return ctx->printf_hook(ctx, "%s", big.c_str());
}
