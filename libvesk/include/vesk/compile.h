/* Public interface of libvesk: the filter compiler and the host, network, port and protocol name lookups. */
#ifndef VESK_COMPILE_H
#define VESK_COMPILE_H

#include "vesk/types.h"

VESK_BEGIN_DECLS

VESK_END_DECLS

#endif
