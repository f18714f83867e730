/* Public interface of libvesk: the adapter layer over the packet driver. */
#ifndef VESK_PACKET_H
#define VESK_PACKET_H

#include "vesk/types.h"

VESK_BEGIN_DECLS

/* The library's own file version, 64 bytes; empty when it cannot be read. */
VESK_API extern char PacketLibraryVersion[64];

/* The adapter layer's version text ("1.0.0.0" when the file version is
   unknown). */
VESK_API const char *PacketGetVersion(void);

VESK_END_DECLS

#endif
