/* Public interface of libvesk: the capture handle: creation, options,
   activation, packet delivery, statistics, device lists, link-type and
   time-stamp names, status and error texts, and the Windows extensions. */
#ifndef VESK_HANDLE_H
#define VESK_HANDLE_H

#include "vesk/types.h"

VESK_BEGIN_DECLS

/* Time-stamp types. */
#define VESK_TSTAMP_HOST 0
#define VESK_TSTAMP_HOST_LOWPREC 1
#define VESK_TSTAMP_HOST_HIPREC 2
#define VESK_TSTAMP_ADAPTER 3
#define VESK_TSTAMP_ADAPTER_UNSYNCED 4

/* "libvesk version 1.0.0 (adapter layer version %s)", built once. */
VESK_API const char *vesk_lib_version(void);

/* Text of a status code; unknown codes give "Unknown error: %d" in a buffer
   the next such call overwrites. */
VESK_API const char *vesk_statustostr(int status);
/* The C library's text for an error number, in a static buffer. */
VESK_API const char *vesk_strerror(int errnum);
/* The handle's last error text. */
VESK_API char *vesk_geterr(vesk_t *p);
/* "%s: %s\n" with the prefix and the handle's error text, to standard error. */
VESK_API void vesk_perror(vesk_t *p, const char *prefix);
VESK_API void vesk_set_parser_debug(int level);
VESK_API void vesk_set_optimizer_debug(int level);

/* Link-type names: the number, or -1; the name or description, or NULL. */
VESK_API int vesk_datalink_name_to_val(const char *name);
VESK_API const char *vesk_datalink_val_to_name(int dlt);
VESK_API const char *vesk_datalink_val_to_description(int dlt);
/* Time-stamp-type names. */
VESK_API int vesk_tstamp_type_name_to_val(const char *name);
VESK_API const char *vesk_tstamp_type_val_to_name(int type);
VESK_API const char *vesk_tstamp_type_val_to_description(int type);

VESK_END_DECLS

#endif
