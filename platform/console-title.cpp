// The terminal title, set with the operating-system-command escape.
#include "platform/console-title.h"

#include <string.h>
#include <unistd.h>

#include <string>

extern "C" int platform_set_console_title(const char *title)
{
    if (title == nullptr || !platform_console_has_title())
        return 0;
    std::string sequence = "\033]0;";
    // Control characters would end or garble the sequence.
    for (const char *p = title; *p != '\0'; p++)
        sequence += (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7f) ? ' ' : *p;
    sequence += '\a';
    // One write, straight to the descriptor, so that it cannot land in the
    // middle of a line buffered by another thread.
    ssize_t n = write(STDOUT_FILENO, sequence.data(), sequence.size());
    return n == static_cast<ssize_t>(sequence.size()) ? 1 : 0;
}

extern "C" int platform_console_has_title(void)
{
    return isatty(STDOUT_FILENO) == 1 ? 1 : 0;
}
