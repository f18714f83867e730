// The executable's path, from /proc/self/exe.
#include "platform/module-path.h"

#include <unistd.h>

extern "C" size_t platform_module_path(char *buf, size_t size)
{
    if (buf == nullptr || size == 0)
        return 0;
    ssize_t n = readlink("/proc/self/exe", buf, size - 1);
    if (n <= 0) {
        buf[0] = '\0';
        return 0;
    }
    buf[n] = '\0';
    return static_cast<size_t>(n);
}
