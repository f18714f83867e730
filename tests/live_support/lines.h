// Small helpers of the live tests: whether a program is installed, and
// searching the printed lines of the captured frames.
#ifndef TESTS_LIVE_SUPPORT_LINES_H
#define TESTS_LIVE_SUPPORT_LINES_H

#include <stdlib.h>

#include <string>
#include <vector>

// `program` is found on PATH.
inline bool have_program(const char *program)
{
    std::string cmd = std::string("command -v ") + program + " >/dev/null 2>&1";
    return system(cmd.c_str()) == 0;
}

// Some line holds `text`.
inline bool has(const std::vector<std::string> &lines, const std::string &text)
{
    for (const auto &l : lines)
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

// All lines, for failure messages.
inline std::string joined(const std::vector<std::string> &lines)
{
    std::string all;
    for (const auto &l : lines)
        all += l;
    return all;
}

#endif
