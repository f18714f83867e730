/* Internal interface of the etc-file readers (the exported ones are in
 * vesk/compile.h).
 *
 * input: the services, networks and decnet.conf files of the etc folder;
 * output: entries and numbers; nothing here ends a compilation. */
#ifndef VESK_FILTER_ETC_FILES_H
#define VESK_FILTER_ETC_FILES_H

#include <cstdint>
#include <netdb.h>

#include "vesk.h"

/* Network number of a text of up to four parts ("10", "10.1", "0x7f"),
   each part at most 255; -1 when malformed. */
int64_t net_text_to_number(const char *text);

/* Port (host order) of a service name or alias for "tcp"/"udp" in the
   services file; false when it is not listed. Does not disturb the
   vesk_getservent stream. */
bool lookup_service(const char *name, const char *protocol, int *port);

/* DECnet node entry for a node name or an "area.node" text: address type
   12, length 2; a static entry, NULL when not found (reasons on standard
   error). */
struct hostent *getnodebyname(const char *name);

#endif
