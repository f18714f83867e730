// Ctrl-C (SIGINT) delivered to a handler that runs on a thread of its own,
// outside signal context, so that it may take locks and call anything.
#ifndef PLATFORM_CTRL_C_H
#define PLATFORM_CTRL_C_H

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*platform_interrupt_handler)(int signal_number);

// Blocks SIGINT in the calling thread (and so in every thread it starts
// afterwards) and starts a thread that waits for it and calls `handler`
// with SIGINT each time it arrives. Call it before other threads exist;
// a second call only replaces the handler. Returns 0, or -1 with errno.
int platform_install_interrupt_handler(platform_interrupt_handler handler);

#ifdef __cplusplus
}
#endif

#endif
