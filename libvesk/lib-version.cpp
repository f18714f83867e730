// The library's version text, built once and kept for the process.
#include <stdio.h>
#include <stdlib.h>

#include <mutex>

#include "vesk.h"

namespace {
std::mutex version_mutex;
char *version_text = nullptr;
}

extern "C" const char *vesk_lib_version(void)
{
    std::lock_guard<std::mutex> lock(version_mutex);
    if (version_text == nullptr) {
        const char *adapter = PacketGetVersion();
        int need = snprintf(nullptr, 0, "libvesk version 1.0.0 (adapter layer version %s)", adapter);
        char *text = static_cast<char *>(malloc(static_cast<size_t>(need) + 1));
        if (text == nullptr)
            return nullptr; // tried again on the next call
        snprintf(text, static_cast<size_t>(need) + 1, "libvesk version 1.0.0 (adapter layer version %s)",
                 adapter);
        version_text = text;
    }
    return version_text;
}
