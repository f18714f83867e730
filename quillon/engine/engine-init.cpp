// Engine start-up and clean-up: the MIB library.
#include "engine/print-packet.h"

#include <stdio.h>

#include "engine/smi-include.h"

int mib_module_loaded;

int dissector_init(char *errbuf, size_t size)
{
    // The socket layer needs no start-up here; the MIB library does.
    smiInit("quillon");
    if (size != 0)
        errbuf[0] = '\0';
    return 0;
}

void dissector_cleanup(void) { smiExit(); }

int dissector_has_mib_support(void) { return 1; }

int dissector_load_mib_module(const char *module, char *errbuf, size_t size)
{
    if (smiLoadModule(module) != nullptr) {
        mib_module_loaded = 1;
        return 0;
    }
    if (size != 0)
        snprintf(errbuf, size, "could not load MIB module %s", module);
    return -1;
}

const char *dissector_mib_version(void) { return smi_version_string; }

