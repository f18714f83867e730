#include "platform/error-text.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace {
thread_local int last_error = 0;

// strerror_r comes in two flavours; take whichever this C library offers.
[[maybe_unused]] const char *pick(int result, const char *buf) { return result == 0 ? buf : nullptr; }
[[maybe_unused]] const char *pick(const char *result, const char *) { return result; }
}

extern "C" char *platform_error_text(int code, char *buf, size_t size)
{
    if (size == 0)
        return buf;
    char tmp[256];
    tmp[0] = '\0';
    const char *text = pick(strerror_r(code, tmp, sizeof tmp), tmp);
    if (text == nullptr || text[0] == '\0')
        snprintf(buf, size, "Unknown error %d", code);
    else
        snprintf(buf, size, "%s", text);
    return buf;
}

extern "C" int platform_has_error_text(int code)
{
    return strerrorname_np(code) != nullptr ? 1 : 0;
}

extern "C" int platform_last_error(void) { return last_error; }
extern "C" void platform_set_last_error(int code) { last_error = code; }
