// The MIB library's header names a parameter "class", which C++ reserves.
#ifndef QUILLON_ENGINE_SMI_INCLUDE_H
#define QUILLON_ENGINE_SMI_INCLUDE_H

extern "C" {
#define class smi_class
#include <smi.h>
#undef class
}

#endif
