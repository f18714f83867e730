// The library's trace lines: a level from VESK_TRACE, "file(line): " and a
// message in console colours, one whole line at a time. Trace output is
// diagnostic and goes to standard error, so that a capture written to
// standard output is never mixed with it.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>

#include "platform/console.h"
#include "vesk-int.h"

namespace {
std::once_flag trace_once;
int trace_level = 0;
FILE *trace_console = nullptr; // the trace stream when it is a console
uint16_t trace_saved_attributes = CONSOLE_DEFAULT_ATTRIBUTES;
std::recursive_mutex trace_lock;

void trace_setup()
{
    const char *env = getenv("VESK_TRACE");
    trace_level = (env != nullptr && env[0] != '\0') ? env[0] - '0' : 0;
    uint16_t attributes = CONSOLE_DEFAULT_ATTRIBUTES;
    if (console_get_attributes(stderr, &attributes) == 0) {
        trace_console = stderr;
        trace_saved_attributes = attributes;
    }
}
}

extern "C" int vesk_trace_level(void)
{
    std::call_once(trace_once, trace_setup);
    return trace_level;
}

extern "C" void trace_set_color(uint16_t attributes)
{
    vesk_trace_level();
    fflush(stdout);
    fflush(stderr);
    if (trace_console == nullptr)
        return;
    uint16_t value = attributes == 0 ? trace_saved_attributes
                                     : static_cast<uint16_t>(attributes | (trace_saved_attributes & 0xFFF8u));
    console_set_attributes(trace_console, value);
}

extern "C" const char *trace_file_basename(const char *path)
{
    if (path == nullptr || path[0] == '\0')
        return path;
    const char *start = path;
    if (start[1] == ':')
        start += 2;
    const char *base = start;
    for (const char *s = start; *s != '\0'; s++)
        if (*s == '\\' || *s == '/')
            base = s + 1;
    return base;
}

extern "C" void trace_lock_acquire(void)
{
    vesk_trace_level();
    trace_lock.lock();
}

extern "C" void trace_lock_release(void)
{
    trace_lock.unlock();
}

extern "C" void vesk_trace_vline(int level, const char *prefix, const char *file, unsigned line,
                                 const char *format, va_list args)
{
    if (vesk_trace_level() < level)
        return;
    std::lock_guard<std::recursive_mutex> hold(trace_lock);
    trace_set_color(10);
    const char *base = trace_file_basename(file);
    fprintf(stderr, "%s%s(%u): ", prefix != nullptr ? prefix : "", base != nullptr ? base : "", line);
    trace_set_color(15);
    vfprintf(stderr, format, args);
    trace_set_color(0);
    fflush(stderr);
}

extern "C" void vesk_trace_line(int level, const char *prefix, const char *file, unsigned line,
                                const char *format, ...)
{
    if (vesk_trace_level() < level)
        return;
    va_list args;
    va_start(args, format);
    vesk_trace_vline(level, prefix, file, line, format, args);
    va_end(args);
}
