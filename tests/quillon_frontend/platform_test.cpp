// The timer thread: due time, period, and a delete that waits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/timer-queue.h"

namespace {

struct tick_state {
    std::chrono::steady_clock::time_point first_call{};
    std::atomic<int> calls{0};
    std::atomic<int> running{0};
    std::atomic<bool> finished_after_delete{false};
    int sleep_ms = 0;
};

void count_tick(void *parameter, int fired)
{
    auto *s = static_cast<tick_state *>(parameter);
    EXPECT_EQ(fired, 1);
    s->running++;
    if (s->calls++ == 0)
        s->first_call = std::chrono::steady_clock::now();
    if (s->sleep_ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(s->sleep_ms));
    s->running--;
}

TEST(TimerQueue, FirstTickAfterDueTimeThenPeriodic)
{
    tick_state s;
    auto start = std::chrono::steady_clock::now();
    platform_timer *t = platform_timer_create(count_tick, &s, 150, 30);
    ASSERT_NE(t, nullptr);
    while (s.calls.load() < 4 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    platform_timer_delete(t);
    EXPECT_GE(s.calls.load(), 4);
    EXPECT_GE(s.first_call - start, std::chrono::milliseconds(150)) << "ticked before its due time";
    int after = s.calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(s.calls.load(), after) << "ticked after delete";
}

TEST(TimerQueue, DeleteWaitsForARunningCallback)
{
    tick_state s;
    s.sleep_ms = 200;
    platform_timer *t = platform_timer_create(count_tick, &s, 10, 10);
    ASSERT_NE(t, nullptr);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (s.running.load() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bool ran = s.running.load() != 0;
    platform_timer_delete(t);
    ASSERT_TRUE(ran) << "the callback never ran";
    EXPECT_EQ(s.running.load(), 0) << "delete returned while the callback ran";
    EXPECT_EQ(s.calls.load(), 1);
    platform_timer_delete(nullptr);
}

} // namespace
