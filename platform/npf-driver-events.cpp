// The packet driver's events: what a reader waits on for the driver
// buffer to fill (an eventfd), and the monotonic clock the waits and the
// synchronised sends count in.
#include "platform/npf-driver.h"

#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "platform/npf-driver-device.h"

int64_t npf_driver::now_microseconds()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

using namespace npf_driver;

extern "C" int npf_event_create(void)
{
    int event = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (event < 0)
        platform_set_last_error(errno);
    return event;
}

extern "C" int npf_event_set(int event)
{
    uint64_t one = 1;
    if (write(event, &one, sizeof one) != sizeof one && errno != EAGAIN)
        return fail(errno);
    return 1;
}

extern "C" int npf_event_reset(int event)
{
    uint64_t value;
    if (read(event, &value, sizeof value) < 0 && errno != EAGAIN)
        return fail(errno);
    return 1;
}

extern "C" int npf_event_wait(int event, uint32_t timeout_ms)
{
    pollfd wait = {event, POLLIN, 0};
    int64_t deadline = timeout_ms == NPF_WAIT_FOREVER ? -1 : now_microseconds() + int64_t{timeout_ms} * 1000;
    for (;;) {
        int left = -1;
        if (deadline >= 0) {
            int64_t rest = deadline - now_microseconds();
            left = rest <= 0 ? 0 : static_cast<int>(std::min<int64_t>((rest + 999) / 1000, 0x7FFFFFFF));
        }
        int ready = poll(&wait, 1, left);
        if (ready > 0)
            return (wait.revents & POLLIN) != 0 ? 1 : (platform_set_last_error(EBADF), -1);
        if (ready == 0)
            return 0;
        if (errno != EINTR) {
            platform_set_last_error(errno);
            return -1;
        }
    }
}

extern "C" void npf_event_close(int event)
{
    if (event >= 0)
        close(event);
}
