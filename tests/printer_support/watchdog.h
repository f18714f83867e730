// A time limit on one print: a printer that loops ends the test program
// within seconds, naming the test and showing what it printed so far,
// rather than running until ctest's time-out.
//
//     captured_context c;
//     ...
//     print_watchdog watch(c); // for the scope: the print under way
//     pretty_print_packet(&c.ctx, ...);
//
// While armed, the context's output goes through a hook that stops the
// program once the time is up, or at once past a million output calls or
// 16 MiB of text (a loop that keeps printing); a timer thread stops it
// when the printer has gone quiet (a loop that prints nothing). Prints do
// not nest.
#ifndef TESTS_PRINTER_SUPPORT_WATCHDOG_H
#define TESTS_PRINTER_SUPPORT_WATCHDOG_H

#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "printer_support/capture.h"

class print_watchdog {
  public:
    static constexpr int LIMIT_SECONDS = 5;
    static constexpr size_t TEXT_LIMIT = 16u << 20;
    static constexpr unsigned CALL_LIMIT = 1000000; // output calls in one print

    explicit print_watchdog(captured_context &c)
    {
        state &s = the_state();
        s.context = &c;
        s.hook = c.ctx.printf_hook;
        c.ctx.printf_hook = watched_printf;
        s.print++;
        s.calls = 0;
        s.armed = true;
        if (s.timer_made) {
            itimerspec due = {};
            due.it_value.tv_sec = LIMIT_SECONDS;
            timer_settime(s.timer, 0, &due, nullptr);
        }
    }
    ~print_watchdog()
    {
        state &s = the_state();
        s.armed = false;
        if (s.timer_made) {
            itimerspec off = {};
            timer_settime(s.timer, 0, &off, nullptr);
        }
        s.context->ctx.printf_hook = s.hook;
        s.context = nullptr;
    }
    print_watchdog(const print_watchdog &) = delete;
    print_watchdog &operator=(const print_watchdog &) = delete;

  private:
    struct state {
        captured_context *context = nullptr;
        printf_hook_fn hook = nullptr;
        std::atomic<bool> armed{false};
        std::atomic<unsigned> print{0}; // the number of the print under way
        std::atomic<unsigned> late{0};  // the print the timer found late
        unsigned calls = 0;             // output calls of the print under way
        timer_t timer{};
        bool timer_made = false;
    };

    // Made once and never freed: the timer thread may outlive static
    // destruction.
    static state &the_state()
    {
        static state *s = [] {
            state *made = new state;
            sigevent ev = {};
            ev.sigev_notify = SIGEV_THREAD;
            ev.sigev_notify_function = time_is_up;
            made->timer_made = timer_create(CLOCK_MONOTONIC, &ev, &made->timer) == 0;
            return made;
        }();
        return *s;
    }

    [[noreturn]] static void stop_program(const std::string &why)
    {
        state &s = the_state();
        const testing::TestInfo *t = testing::UnitTest::GetInstance()->current_test_info();
        std::string text = s.context != nullptr ? s.context->text : std::string();
        if (text.size() > 4096)
            text = text.substr(0, 4096) + "...";
        fprintf(stderr, "\n%s.%s: a print %s (a printer that loops?); printed so far:\n%s\n",
                t != nullptr ? t->test_suite_name() : "?", t != nullptr ? t->name() : "?", why.c_str(),
                text.c_str());
        fflush(nullptr);
        _exit(1);
    }

    static std::string late_text() { return "has not ended within " + std::to_string(LIMIT_SECONDS) + " s"; }

    // The timer thread: marks the print late, then gives a printer that
    // still prints a moment to stop in the hook; one that stays quiet
    // leaves the text as it is, and it is shown from here.
    static void time_is_up(sigval)
    {
        state &s = the_state();
        unsigned print = s.print;
        if (!s.armed)
            return;
        s.late = print;
        usleep(200 * 1000);
        if (s.armed && s.print == print)
            stop_program(late_text());
    }

    static int watched_printf(print_context *ctx, const char *format, ...)
    {
        state &s = the_state();
        if (s.late == s.print && s.armed)
            stop_program(late_text());
        if (++s.calls > CALL_LIMIT || (s.context != nullptr && s.context->text.size() > TEXT_LIMIT))
            stop_program("has made more than a million output calls or 16 MiB of text");
        char buf[8192];
        va_list ap;
        va_start(ap, format);
        int n = vsnprintf(buf, sizeof buf, format, ap);
        va_end(ap);
        if (n > 0)
            s.hook(ctx, "%s", buf);
        return n;
    }
};

#endif
