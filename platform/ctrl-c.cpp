// Ctrl-C handled in signal context.
#include "platform/ctrl-c.h"

#include <signal.h>
#include <string.h>

extern "C" int platform_install_interrupt_handler(platform_interrupt_handler handler)
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGINT, &action, nullptr) != 0)
        return -1;
    // A SIGINT blocked by whoever started us would never arrive.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    return sigprocmask(SIG_UNBLOCK, &set, nullptr);
}
