// The one-second timer, Ctrl-C and the capture statistics.
#include "timers.h"

#include <errno.h>
#include <stdio.h>

#include "callbacks.h"
#include "platform/console-title.h"
#include "platform/timer-queue.h"
#include "quillon.h"

std::mutex capture_handle_lock;
std::atomic<bool> interrupt_requested{false};

namespace {

// The running timer, null when none.
std::mutex timer_lock;
platform_timer *timer_handle = nullptr;

// Progress line: nothing shown yet, and the count last shown.
std::atomic<bool> progress_first_tick{true};
std::atomic<uint32_t> progress_last_count{0};

// Title: the count last shown.
std::atomic<uint32_t> last_title_count{0};

const char *plural(uint32_t n)
{
    return n == 1 ? "" : "s";
}

} // namespace

void progress_timer_tick(void *, int)
{
    if (callback_busy.load(std::memory_order_relaxed) != 0)
        return; // a packet is being handled
    uint32_t count = packets_captured.load(std::memory_order_relaxed);
    if (progress_first_tick.load() || count != progress_last_count.load()) {
        fprintf(stderr, "Got %u\r", count);
        progress_first_tick.store(false);
        progress_last_count.store(count);
    }
}

void title_timer_tick(void *, int)
{
    uint32_t count = packets_captured.load(std::memory_order_relaxed);
    if (count == last_title_count.load())
        return;
    char title[300];
    snprintf(title, sizeof title, "%u packet%s captured", count, plural(count));
    platform_set_console_title(title);
    last_title_count.store(packets_captured.load(std::memory_order_relaxed));
}

void start_timer(bool progress)
{
    std::lock_guard<std::mutex> guard(timer_lock);
    if (timer_handle != nullptr)
        return;
    timer_handle = platform_timer_create(progress ? progress_timer_tick : title_timer_tick,
                                         nullptr, 1000, 1000);
    if (timer_handle == nullptr)
        fatal_error("can't start the timer: %s", vesk_strerror(errno));
}

void stop_timer(void)
{
    platform_timer *timer;
    {
        std::lock_guard<std::mutex> guard(timer_lock);
        timer = timer_handle;
        timer_handle = nullptr;
    }
    platform_timer_delete(timer);
}

void interrupt_capture(int)
{
    stop_timer();
    interrupt_requested.store(true);
    std::lock_guard<std::mutex> guard(capture_handle_lock);
    if (capture_handle != nullptr)
        vesk_breakloop(capture_handle);
}

void print_capture_statistics(void)
{
    vesk_stat stats{};
    stats.ps_ifdrop = 0;
    if (vesk_stats(capture_handle, &stats) < 0) {
        fprintf(stderr, "vesk_stats: %s\n", vesk_geterr(capture_handle));
        return;
    }
    uint32_t captured = packets_captured.load(std::memory_order_relaxed);
    fprintf(stderr, "%u packet%s captured", captured, plural(captured));
    fputc('\n', stderr);
    fprintf(stderr, "%u packet%s received by filter", stats.ps_recv, plural(stats.ps_recv));
    fputc('\n', stderr);
    fprintf(stderr, "%u packet%s dropped by kernel", stats.ps_drop, plural(stats.ps_drop));
    if (stats.ps_ifdrop != 0)
        fprintf(stderr, "\n%u packet%s dropped by interface\n", stats.ps_ifdrop,
                plural(stats.ps_ifdrop));
    else
        fputc('\n', stderr);
}
