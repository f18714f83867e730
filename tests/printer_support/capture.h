// A printer context whose output is collected in a string, for tests.
#ifndef TESTS_PRINTER_SUPPORT_CAPTURE_H
#define TESTS_PRINTER_SUPPORT_CAPTURE_H

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "engine/print-context.h"

struct captured_context {
    print_context ctx;
    std::string text;                 // everything printed
    std::vector<std::string> names;   // printer_name of each print call

    captured_context()
    {
        memset(&ctx, 0, sizeof ctx);
        set_output_hooks(&ctx);
        ctx.printf_hook = capture_printf;
        current() = this;
    }
    ~captured_context() { current() = nullptr; }

    // Bounds the current packet to `n` bytes at p.
    void packet(const uint8_t *p, size_t n) { ctx.snapend = p + n; }

    static captured_context *&current()
    {
        static captured_context *c;
        return c;
    }

    static int capture_printf(print_context *ctx, const char *format, ...)
    {
        char buf[8192];
        va_list ap;
        va_start(ap, format);
        int n = vsnprintf(buf, sizeof buf, format, ap);
        va_end(ap);
        captured_context *c = current();
        if (c != nullptr && n > 0) {
            c->text.append(buf, (size_t)n < sizeof buf ? (size_t)n : sizeof buf - 1);
            c->names.push_back(ctx->printer_name != nullptr ? ctx->printer_name : "(null)");
        }
        return n;
    }
};

#endif
