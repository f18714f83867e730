#include "platform/system-dir.h"

#include <stdio.h>
#include <stdlib.h>

#ifndef PLATFORM_SYSTEM_DIR_DEFAULT
#define PLATFORM_SYSTEM_DIR_DEFAULT "/usr/local/lib/vesk/system"
#endif

extern "C" int platform_system_dir(char *buf, size_t size)
{
    const char *dir = getenv(PLATFORM_SYSTEM_DIR_VARIABLE);
    if (dir == nullptr || dir[0] != '/')
        dir = PLATFORM_SYSTEM_DIR_DEFAULT;
    int n = snprintf(buf, size, "%s", dir);
    return (n < 0 || static_cast<size_t>(n) >= size) ? -1 : 0;
}
