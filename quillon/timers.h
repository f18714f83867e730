// The one-second timer (console title or progress line), Ctrl-C and the
// capture statistics.
#ifndef QUILLON_TIMERS_H
#define QUILLON_TIMERS_H

#include <atomic>
#include <mutex>

#include "vesk.h"

// Held by the main thread while it closes or replaces capture_handle, and
// by the timer while it hops the channel of that handle.
extern std::mutex capture_handle_lock;

// Set by Ctrl-C; read by the main flow between the files of a -V list.
extern std::atomic<bool> interrupt_requested;

// Timer callbacks: the "Got %u\r" progress line, or the title with the
// packet count.
void progress_timer_tick(void *parameter, int fired);
void title_timer_tick(void *parameter, int fired);

// Starts the one-second timer with the progress line (true) or the title
// (false); the title timer only when there is a terminal title to set or
// channels to hop. Ends the run when no timer can be started.
void start_timer(bool progress);
// Cancels the timer and waits for a tick in progress; safe to call from
// any thread but the timer's own, and when no timer runs.
void stop_timer(void);

// The handle whose loop Ctrl-C breaks (null: none). Setting null waits
// until no Ctrl-C handler uses the previous one; after that it may be
// closed. Main thread only.
void set_interruptible_handle(vesk_t *handle);

// The SIGINT handler (signal context): silences the timer's ticks, notes the
// interrupt and breaks the capture loop.
void interrupt_capture(int signal_number);

// The captured, received-by-filter and dropped counts, to standard error.
void print_capture_statistics(void);

#endif
