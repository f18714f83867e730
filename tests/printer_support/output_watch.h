// The watch every captured_context keeps over its prints: a printer that
// loops ends the test program within seconds, naming the test and showing
// what the context had printed so far, rather than running until ctest's
// time-out.
//
// A context may live for long (a table of cases, a load test printing
// thousands of packets through one context), so the watch asks for
// progress, not for an end:
//  - a printer that goes quiet: no output call for QUIET_SECONDS while a
//    context is alive; every output call, every new packet and the
//    context's creation count as progress;
//  - a printer that keeps printing: more than CALL_LIMIT output calls or
//    TEXT_LIMIT bytes of text for one packet. A packet is new when the
//    test bounds one with packet(), when the end of the captured bytes
//    (ctx.snapend) differs from the one of the last output call, or when
//    the test has emptied the text.
#ifndef TESTS_PRINTER_SUPPORT_OUTPUT_WATCH_H
#define TESTS_PRINTER_SUPPORT_OUTPUT_WATCH_H

#include <signal.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include <gtest/gtest.h>

class output_watch {
  public:
    static constexpr int QUIET_SECONDS = 5;
    static constexpr unsigned CALL_LIMIT = 1000000; // output calls for one packet
    static constexpr size_t TEXT_LIMIT = 16u << 20; // bytes of text for one packet

    // A context begins to be watched; `text` is what it has printed.
    static void watch(const std::string *text)
    {
        state &s = the_state();
        s.text = text;
        s.progress++;
        s.alive++;
    }
    // The context whose text is `text` ends; `previous` is watched again
    // (the context made before it, or null).
    static void unwatch(const std::string *previous)
    {
        state &s = the_state();
        s.alive--;
        s.progress++;
        s.text = previous;
    }
    static void progress() { the_state().progress++; }

    // Called at each output call of a context, after its text has grown
    // by `added` bytes; `calls` and `bytes` count the ones of the packet.
    static void output_call(unsigned &calls, size_t &bytes, size_t added)
    {
        state &s = the_state();
        if (s.late.load())
            stop_program(quiet_text());
        s.progress++;
        bytes += added;
        if (++calls > CALL_LIMIT || bytes > TEXT_LIMIT)
            stop_program("has made more than a million output calls or 16 MiB of text for one packet");
    }

    // Stops the program, naming the running test and showing the text
    // printed so far.
    [[noreturn]] static void stop_program(const std::string &why)
    {
        state &s = the_state();
        const testing::TestInfo *t = testing::UnitTest::GetInstance()->current_test_info();
        const std::string *watched = s.text.load();
        std::string text = watched != nullptr ? *watched : std::string();
        if (text.size() > 4096)
            text = text.substr(0, 4096) + "...";
        fprintf(stderr, "\n%s.%s: a print %s (a printer that loops?); printed so far:\n%s\n",
                t != nullptr ? t->test_suite_name() : "?", t != nullptr ? t->name() : "?", why.c_str(),
                text.c_str());
        fflush(nullptr);
        _exit(1);
    }

  private:
    static constexpr int TICKS_PER_SECOND = 4;

    struct state {
        std::atomic<const std::string *> text{nullptr}; // of the context watched
        std::atomic<unsigned> alive{0};                 // contexts alive
        std::atomic<unsigned long> progress{0};
        std::atomic<bool> late{false};
        unsigned long seen = 0; // progress at the last tick (timer thread)
        int quiet_ticks = 0;    // ticks since it changed (timer thread)
        timer_t timer{};
    };

    // Made once and never freed: the timer thread may outlive static
    // destruction. The timer ticks for the program's whole life.
    static state &the_state()
    {
        static state *s = [] {
            state *made = new state;
            sigevent ev = {};
            ev.sigev_notify = SIGEV_THREAD;
            ev.sigev_notify_function = tick;
            ev.sigev_value.sival_ptr = made;
            if (timer_create(CLOCK_MONOTONIC, &ev, &made->timer) == 0) {
                itimerspec every = {};
                every.it_interval.tv_nsec = 1000000000L / TICKS_PER_SECOND;
                every.it_value = every.it_interval;
                timer_settime(made->timer, 0, &every, nullptr);
            }
            return made;
        }();
        return *s;
    }

    static std::string quiet_text()
    {
        return "has printed nothing for " + std::to_string(QUIET_SECONDS) + " s";
    }

    // The timer thread (one tick at a time: a tick that overruns makes
    // the next ones count as overruns, not as threads). A context that
    // has been quiet too long is marked late; a printer that then prints
    // stops in output_call(), one that stays quiet is stopped from here a
    // moment later, its text as it is.
    static void tick(sigval v)
    {
        state &s = *(state *)v.sival_ptr;
        unsigned long now = s.progress.load();
        if (s.alive.load() == 0 || now != s.seen) {
            s.seen = now;
            s.quiet_ticks = 0;
            return;
        }
        if (++s.quiet_ticks < QUIET_SECONDS * TICKS_PER_SECOND)
            return;
        s.late = true;
        usleep(200 * 1000);
        if (s.alive.load() != 0 && s.progress.load() == now)
            stop_program(quiet_text());
        s.late = false;
        s.quiet_ticks = 0;
    }
};

#endif
