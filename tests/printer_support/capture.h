// A printer context whose output is collected in a string, for tests.
// Every print through it is watched (printer_support/output_watch.h): a
// printer that loops ends the test program within seconds.
#ifndef TESTS_PRINTER_SUPPORT_CAPTURE_H
#define TESTS_PRINTER_SUPPORT_CAPTURE_H

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "engine/print-context.h"
#include "printer_support/output_watch.h"

struct captured_context {
    print_context ctx;
    std::string text;                 // everything printed
    std::vector<std::string> names;   // printer_name of each print call

    captured_context()
    {
        memset(&ctx, 0, sizeof ctx);
        set_output_hooks(&ctx);
        ctx.printf_hook = capture_printf;
        previous_ = current();
        current() = this;
        output_watch::watch(&text);
    }
    ~captured_context()
    {
        // The context made before this one, if it is still alive, captures
        // again.
        if (current() == this)
            current() = previous_;
        output_watch::unwatch(current() != nullptr ? &current()->text : nullptr);
    }
    captured_context(const captured_context &) = delete;
    captured_context &operator=(const captured_context &) = delete;

    // Bounds the current packet to `n` bytes at p.
    void packet(const uint8_t *p, size_t n)
    {
        ctx.snapend = p + n;
        new_packet();
    }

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
        if (c != nullptr) {
            if (ctx->snapend != c->snapend_seen_ || c->text.size() < c->size_seen_)
                c->new_packet(); // the test has moved on to another packet
            c->snapend_seen_ = ctx->snapend;
            size_t added = 0;
            if (n > 0) {
                added = (size_t)n < sizeof buf ? (size_t)n : sizeof buf - 1;
                c->text.append(buf, added);
                c->names.push_back(ctx->printer_name != nullptr ? ctx->printer_name : "(null)");
            }
            c->size_seen_ = c->text.size();
            output_watch::output_call(c->calls_, c->bytes_, added);
        }
        return n;
    }

  private:
    void new_packet()
    {
        calls_ = 0;
        bytes_ = 0;
        output_watch::progress();
    }

    captured_context *previous_ = nullptr;
    const uint8_t *snapend_seen_ = nullptr; // at the last output call
    size_t size_seen_ = 0;                  // of the text after it
    unsigned calls_ = 0;                    // output calls of this packet
    size_t bytes_ = 0;                      // text printed for it
};

#endif
