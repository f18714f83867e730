// The system's etc directory.
#include "platform/etc-dir.h"

#include <stdio.h>
#include <stdlib.h>

extern "C" const char *platform_etc_variable(const char **value)
{
    static const char *const names[] = {"SYSTEMROOT", "SystemRoot", "WinDir"};
    for (const char *name : names) {
        const char *v = getenv(name);
        if (v != nullptr && *v != '\0') {
            if (value != nullptr)
                *value = v;
            return name;
        }
    }
    if (value != nullptr)
        *value = nullptr;
    return nullptr;
}

extern "C" int platform_etc_path(const char *file, char *buf, size_t size)
{
    const char *root;
    int n;
    if (platform_etc_variable(&root) != nullptr)
        n = snprintf(buf, size, "%s/System32/drivers/etc/%s", root, file);
    else
        n = snprintf(buf, size, "/etc/%s", file);
    return (n < 0 || (size_t)n >= size) ? -1 : 0;
}
