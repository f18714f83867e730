// Periodic timers, each run on a thread of its own (the stand-in for a
// timer queue with long-running callbacks).
#ifndef PLATFORM_TIMER_QUEUE_H
#define PLATFORM_TIMER_QUEUE_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct platform_timer platform_timer;

// Called on the timer's thread; `fired` is always 1 (the timer expired).
typedef void (*platform_timer_callback)(void *parameter, int fired);

// Starts a timer that calls `callback` first after `due_ms` milliseconds and
// then every `period_ms` milliseconds (0: once). Returns null when no thread
// can be started.
platform_timer *platform_timer_create(platform_timer_callback callback, void *parameter,
                                      unsigned due_ms, unsigned period_ms);

// Cancels the timer and waits until a callback that is running has
// returned; no callback runs after this returns. Must not be called from
// the timer's own callback. Null is ignored.
void platform_timer_delete(platform_timer *timer);

#ifdef __cplusplus
}
#endif

#endif
