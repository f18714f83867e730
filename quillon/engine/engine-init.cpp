// Engine start-up and clean-up: the MIB library.
#include "engine/print-packet.h"

#include <stdio.h>

#include "engine/smi-include.h"

int mib_module_loaded;

namespace {

// The MIB library starts (reading its configuration and searching its
// path for the modules it loads by default, several hundred file tests)
// when the first module is asked for: without -m nothing reads it.
bool mib_library_started;

void start_mib_library()
{
    if (!mib_library_started) {
        smiInit("quillon");
        mib_library_started = true;
    }
}

} // namespace

int dissector_init(char *errbuf, size_t size)
{
    // The socket layer needs no start-up here, and the MIB library starts
    // with its first module.
    if (size != 0)
        errbuf[0] = '\0';
    return 0;
}

void dissector_cleanup(void)
{
    if (mib_library_started) {
        smiExit();
        mib_library_started = false;
    }
}

int dissector_has_mib_support(void) { return 1; }

int dissector_load_mib_module(const char *module, char *errbuf, size_t size)
{
    start_mib_library();
    if (smiLoadModule(module) != nullptr) {
        mib_module_loaded = 1;
        return 0;
    }
    if (size != 0)
        snprintf(errbuf, size, "could not load MIB module %s", module);
    return -1;
}

const char *dissector_mib_version(void) { return smi_version_string; }

