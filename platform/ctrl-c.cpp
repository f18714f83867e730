// Ctrl-C handled on a thread that waits for SIGINT.
#include "platform/ctrl-c.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>

namespace {

std::atomic<platform_interrupt_handler> current_handler{nullptr};
bool waiter_started = false;

void *wait_for_interrupt(void *)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    for (;;) {
        int signal_number = 0;
        if (sigwait(&set, &signal_number) != 0)
            continue;
        platform_interrupt_handler handler = current_handler.load();
        if (handler != nullptr)
            handler(signal_number);
    }
    return nullptr;
}

} // namespace

extern "C" int platform_install_interrupt_handler(platform_interrupt_handler handler)
{
    current_handler.store(handler);
    if (waiter_started)
        return 0;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    int rc = pthread_sigmask(SIG_BLOCK, &set, nullptr);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    pthread_t thread;
    rc = pthread_create(&thread, nullptr, wait_for_interrupt, nullptr);
    if (rc != 0) {
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        errno = rc;
        return -1;
    }
    pthread_detach(thread);
    waiter_started = true;
    return 0;
}
