// Ctrl-C (SIGINT) delivered to a handler in signal context, with no thread
// of its own: a process that runs no other thread stays single-threaded,
// which keeps the kernel's and the C library's per-call paths cheap.
#ifndef PLATFORM_CTRL_C_H
#define PLATFORM_CTRL_C_H

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*platform_interrupt_handler)(int signal_number);

// Makes `handler` the SIGINT handler; it is called with SIGINT each time the
// signal arrives, on whichever thread takes it (threads that block SIGINT
// never do), and interrupts that thread. It runs in signal context, so it
// may only do what is safe there: lock-free atomics, setting flags such as
// a capture handle's break flag, write(2). Calls interrupted by it are
// restarted where the system allows. A second call replaces the handler.
// Returns 0, or -1 with errno.
int platform_install_interrupt_handler(platform_interrupt_handler handler);

#ifdef __cplusplus
}
#endif

#endif
