/* Public interface of libvesk: capture-source strings, remote sources and active mode. */
#ifndef VESK_REMOTE_H
#define VESK_REMOTE_H

#include "vesk/types.h"

VESK_BEGIN_DECLS

VESK_END_DECLS

#endif
