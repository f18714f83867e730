// Error texts: run-time library and platform error numbers rendered into
// fixed-size buffers, and the exported error functions.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <inttypes.h>

#include "platform/error-text.h"
#include "vesk-int.h"

int parser_debug_level = 0;
int optimizer_debug_level = 0;

namespace {
char strerror_buffer[256];
}

extern "C" void vesk_copy_text(char *buffer, size_t size, const char *text)
{
    if (buffer == nullptr || size == 0)
        return;
    if (text == nullptr)
        text = "";
    size_t n = strnlen(text, size - 1);
    memmove(buffer, text, n);
    buffer[n] = '\0';
}

namespace {

// vsnprintf that leaves an empty text, not an undefined one, when the
// formatting fails.
void format_into(char *buffer, size_t size, const char *format, va_list args)
{
    if (vsnprintf(buffer, size, format, args) < 0)
        buffer[0] = '\0';
}

} // namespace

extern "C" void vesk_format(char *buffer, size_t size, const char *format, ...)
{
    if (buffer == nullptr || size == 0)
        return;
    va_list args;
    va_start(args, format);
    format_into(buffer, size, format, args);
    va_end(args);
}

extern "C" void format_errno_message(char *buffer, size_t size, int errnum, const char *format, ...)
{
    if (buffer == nullptr || size == 0)
        return;
    va_list args;
    va_start(args, format);
    format_into(buffer, size, format, args);
    va_end(args);
    size_t len = strlen(buffer);
    size_t left = size - len;
    if (left < 3)
        return;
    char text[256];
    if (platform_has_error_text(errnum))
        platform_error_text(errnum, text, sizeof text);
    else
        snprintf(text, sizeof text, "Error %d", errnum);
    snprintf(buffer + len, left, ": %s", text);
}

extern "C" void format_win32_error(uint32_t code, char *buffer)
{
    const size_t size = VESK_ERRBUF_SIZE + 1;
    char text[VESK_ERRBUF_SIZE + 1];
    text[0] = '\0';
    if (platform_has_error_text(static_cast<int>(code)))
        platform_error_text(static_cast<int>(code), text, VESK_ERRBUF_SIZE);
    // System texts may end with a line end; it does not belong in a message.
    size_t len = strlen(text);
    while (len > 0 && (text[len - 1] == '\n' || text[len - 1] == '\r'))
        text[--len] = '\0';
    // Room is kept for the code: a long text is cut, the number never is.
    char number[16];
    snprintf(number, sizeof number, " (%" PRIu32 ")", code);
    const size_t room = size - 1 - strlen(number);
    if (len > room)
        len = room;
    memcpy(buffer, text, len);
    memcpy(buffer + len, number, strlen(number) + 1);
}

extern "C" const char *vesk_strerror(int errnum)
{
    platform_error_text(errnum, strerror_buffer, sizeof strerror_buffer);
    if (strerror_buffer[0] == '\0')
        snprintf(strerror_buffer, sizeof strerror_buffer, "strerror_s() error");
    return strerror_buffer;
}

extern "C" char *vesk_geterr(vesk_t *p)
{
    return p->errbuf;
}

extern "C" void vesk_perror(vesk_t *p, const char *prefix)
{
    fprintf(stderr, "%s: %s\n", prefix, p->errbuf);
}

extern "C" void vesk_set_parser_debug(int level)
{
    parser_debug_level = level;
}

extern "C" void vesk_set_optimizer_debug(int level)
{
    optimizer_debug_level = level;
}
