// The one-second timer, Ctrl-C and the capture statistics.
#include "timers.h"

#include <errno.h>
#include <sched.h>
#include <stdio.h>

#include "airvesk-controls.h"
#include "callbacks.h"
#include "cmdline.h"
#include "platform/console-title.h"
#include "platform/timer-queue.h"
#include "quillon.h"

std::mutex capture_handle_lock;
std::atomic<bool> interrupt_requested{false};

namespace {

// The handle Ctrl-C breaks, null while there is none, and the number of
// Ctrl-C handlers using it right now. The handler runs in signal context,
// where no lock may be taken: the main thread takes the handle away and
// waits for the count to drop before it closes the handle.
std::atomic<vesk_t *> interruptible_handle{nullptr};
std::atomic<int> interrupts_running{0};

// Set by Ctrl-C: no tick shows anything after it.
std::atomic<bool> ticks_silenced{false};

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

// AirVesk channel hopping (only the timer thread touches these): the
// channel last tuned (0 before the first hop), the ticks so far, and per
// channel 1 to 14 the count of its last tick as the requested channel and
// the count when it was last left.
int hop_channel = 0;
uint32_t hop_ticks = 0;
uint32_t channel_now[15];
uint32_t channel_left[15];

void write_title(uint32_t count)
{
    char title[300];
    int n = snprintf(title, sizeof title, "%u packet%s captured", count, plural(count));
    if (initial_channel != -1 && n >= 0 && static_cast<size_t>(n) < sizeof title) {
        int ch = hop_channel >= 1 && hop_channel <= 14 ? hop_channel : 0;
        uint32_t first = ch != 0 ? channel_now[ch] : 0, second = ch != 0 ? channel_left[ch] : 0;
        snprintf(title + n, sizeof title - static_cast<size_t>(n), " (channel: %d, %u/%u packet%s captured)",
                 hop_channel, first, second, plural(first));
    }
    platform_set_console_title(title);
    last_title_count.store(packets_captured.load(std::memory_order_relaxed));
}

} // namespace

void progress_timer_tick(void *, int)
{
    if (ticks_silenced.load())
        return;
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
    if (ticks_silenced.load())
        return;
    uint32_t count = packets_captured.load(std::memory_order_relaxed);
    const int requested = settings.requested_channel;
    if (requested < 1 || requested > 14) {
        if (count == last_title_count.load())
            return;
        write_title(count);
        return;
    }
    if (hop_channel == 0 && hop_ticks == 0) {
        for (int i = 0; i < 15; i++)
            channel_now[i] = channel_left[i] = 0;
        channel_now[requested] = channel_left[requested] = count;
    }
    hop_ticks++;
    channel_left[requested] = channel_now[requested];
    channel_now[requested] = count;
    if (hop_ticks % 2 == 0) {
        int leaving = hop_channel != 0 ? hop_channel : requested;
        int next = leaving + 1 > 14 ? 1 : leaving + 1;
        channel_left[leaving] = count;
        hop_channel = next;
        {
            std::lock_guard<std::mutex> guard(capture_handle_lock);
            if (capture_handle != nullptr)
                set_airvesk_channel(capture_handle, next, nullptr, nullptr);
        }
        write_title(packets_captured.load(std::memory_order_relaxed));
        return;
    }
    if (hop_ticks == 1 || count != last_title_count.load())
        write_title(count);
}

void start_timer(bool progress)
{
    // Without a terminal there is no title to keep; only hopping needs the
    // title timer then. Not starting it keeps the run on one thread.
    if (!progress && !platform_console_has_title() &&
        (settings.requested_channel < 1 || settings.requested_channel > 14))
        return;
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

void set_interruptible_handle(vesk_t *handle)
{
    interruptible_handle.store(handle);
    if (handle != nullptr) {
        // A Ctrl-C that came while there was no handle ends this one's loop.
        if (interrupt_requested.load())
            vesk_breakloop(handle);
        return;
    }
    // A handler that found the old handle is still breaking its loop.
    while (interrupts_running.load() != 0)
        sched_yield();
}

void interrupt_capture(int)
{
    // Signal context: atomics and the break flag only. The timer itself is
    // deleted by the main thread when the handle is closed.
    ticks_silenced.store(true);
    interrupt_requested.store(true);
    interrupts_running.fetch_add(1);
    if (vesk_t *handle = interruptible_handle.load())
        vesk_breakloop(handle);
    interrupts_running.fetch_sub(1);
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
