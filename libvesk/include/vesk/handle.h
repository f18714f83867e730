/* Public interface of libvesk: the capture handle: creation, options,
   activation, packet delivery, statistics, device lists, link-type and
   time-stamp names, status and error texts, and the Windows extensions. */
#ifndef VESK_HANDLE_H
#define VESK_HANDLE_H

#include "vesk/types.h"

VESK_BEGIN_DECLS

/* "libvesk version 1.0.0 (adapter layer version %s)", built once. */
VESK_API const char *vesk_lib_version(void);

VESK_END_DECLS

#endif
