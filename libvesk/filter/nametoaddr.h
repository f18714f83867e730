/* Internal name and address-text conversions of the filter compiler (the
 * exported lookups are in vesk/compile.h).
 *
 * input: texts of the filter language; output: numbers; nothing here ends a
 * compilation: callers report failures. */
#ifndef VESK_FILTER_NAMETOADDR_H
#define VESK_FILTER_NAMETOADDR_H

#include <cstdint>

/* "area.node" as the 16-bit DECnet address ((area << 10) | node): returns
   32 and the address, or 0 when the text does not scan. */
int decnet_text_to_addr(const char *text, uint32_t *address);

/* A dotted decimal text of one to four parts ("10.1") as a number (10.1 is
   0x0a01): returns the number of bits given (8 per part), or -1 when a part
   is not decimal or above 255. */
int dotted_text_to_net(const char *text, uint32_t *number);

/* The two address bytes of a DECnet node name (decnet.conf): 1, or 0 when
   the name is unknown. */
int decnet_name_to_addr(const char *name, unsigned char address[2]);

#endif
