// Periodic timers on threads of their own.
#include "platform/timer-queue.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

struct platform_timer {
    platform_timer_callback callback = nullptr;
    void *parameter = nullptr;
    std::chrono::milliseconds due{0};
    std::chrono::milliseconds period{0};
    std::mutex lock;
    std::condition_variable wake;
    bool cancelled = false;
    std::thread thread;
};

namespace {

void run_timer(platform_timer *timer)
{
    auto next = std::chrono::steady_clock::now() + timer->due;
    std::unique_lock<std::mutex> guard(timer->lock);
    for (;;) {
        if (timer->wake.wait_until(guard, next, [timer] { return timer->cancelled; }))
            return;
        // The callback runs unlocked, so that a delete can wait for it.
        guard.unlock();
        timer->callback(timer->parameter, 1);
        guard.lock();
        if (timer->period.count() == 0 || timer->cancelled)
            return;
        next += timer->period;
        auto now = std::chrono::steady_clock::now();
        if (next < now)
            next = now; // a late tick does not cause a burst
    }
}

} // namespace

extern "C" platform_timer *platform_timer_create(platform_timer_callback callback, void *parameter,
                                                 unsigned due_ms, unsigned period_ms)
{
    if (callback == nullptr)
        return nullptr;
    platform_timer *timer = new (std::nothrow) platform_timer;
    if (timer == nullptr)
        return nullptr;
    timer->callback = callback;
    timer->parameter = parameter;
    timer->due = std::chrono::milliseconds(due_ms);
    timer->period = std::chrono::milliseconds(period_ms);
    try {
        timer->thread = std::thread(run_timer, timer);
    } catch (const std::system_error &) {
        delete timer;
        return nullptr;
    }
    return timer;
}

extern "C" void platform_timer_delete(platform_timer *timer)
{
    if (timer == nullptr)
        return;
    {
        std::lock_guard<std::mutex> guard(timer->lock);
        timer->cancelled = true;
    }
    timer->wake.notify_all();
    if (timer->thread.joinable())
        timer->thread.join();
    delete timer;
}
