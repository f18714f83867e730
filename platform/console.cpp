#include "platform/console.h"

#include <unistd.h>

namespace {
// Console colour bits are blue 1, green 2, red 4; ANSI colour numbers are
// red 1, green 2, blue 4.
int ansi_colour(unsigned bits)
{
    return ((bits & 4u) ? 1 : 0) | ((bits & 2u) ? 2 : 0) | ((bits & 1u) ? 4 : 0);
}
}

extern "C" int console_is_terminal(FILE *stream)
{
    if (stream == nullptr)
        return 0;
    int fd = fileno(stream);
    return fd >= 0 && isatty(fd) ? 1 : 0;
}

extern "C" int console_get_attributes(FILE *stream, uint16_t *attributes)
{
    if (!console_is_terminal(stream))
        return -1;
    if (attributes != nullptr)
        *attributes = CONSOLE_DEFAULT_ATTRIBUTES;
    return 0;
}

extern "C" char *console_attribute_sequence(uint16_t attributes, char *buf, size_t size)
{
    if (size == 0)
        return buf;
    if (attributes == CONSOLE_DEFAULT_ATTRIBUTES) {
        snprintf(buf, size, "\x1b[0m");
        return buf;
    }
    unsigned fg = attributes & 7u;
    unsigned bg = (attributes >> 4) & 7u;
    int fg_code = ((attributes & CONSOLE_FOREGROUND_INTENSITY) ? 90 : 30) + ansi_colour(fg);
    int bg_code;
    if (bg == 0 && !(attributes & CONSOLE_BACKGROUND_INTENSITY))
        bg_code = 49; // the terminal's own background
    else
        bg_code = ((attributes & CONSOLE_BACKGROUND_INTENSITY) ? 100 : 40) + ansi_colour(bg);
    snprintf(buf, size, "\x1b[0;%d;%dm", fg_code, bg_code);
    return buf;
}

extern "C" int console_set_attributes(FILE *stream, uint16_t attributes)
{
    if (!console_is_terminal(stream))
        return -1;
    char seq[32];
    console_attribute_sequence(attributes, seq, sizeof seq);
    fputs(seq, stream);
    return 0;
}
