/* Public interface of libvesk: capture files: opening them for reading, and writing and appending classic capture files. */
#ifndef VESK_SAVEFILE_H
#define VESK_SAVEFILE_H

#include <stdint.h>
#include <stdio.h>

#include "vesk/types.h"

VESK_BEGIN_DECLS

/* Opening a capture file (classic or block format) for reading. The name
   "-" is standard input. `precision` is VESK_TSTAMP_PRECISION_MICRO or
   VESK_TSTAMP_PRECISION_NANO: the unit of ts_microseconds in the packet
   headers delivered. NULL on failure, with the message in errbuf
   (VESK_ERRBUF_SIZE bytes). */
VESK_API vesk_t *vesk_open_offline_with_tstamp_precision(const char *name, unsigned precision, char *errbuf);
VESK_API vesk_t *vesk_open_offline(const char *name, char *errbuf);
/* The same on an open operating-system file handle (a file descriptor);
   the handle is owned by the capture from then on, and closed with it. */
VESK_API vesk_t *vesk_hopen_offline_with_tstamp_precision(intptr_t os_handle, unsigned precision, char *errbuf);
VESK_API vesk_t *vesk_hopen_offline(intptr_t os_handle, char *errbuf);

/* Of an open capture file: written in the other byte order, and the
   format's version (-3 on a handle that is not activated). */
VESK_API int vesk_is_swapped(vesk_t *handle);
VESK_API int vesk_major_version(vesk_t *handle);
VESK_API int vesk_minor_version(vesk_t *handle);
/* The stream of a capture file being read; NULL for other handles. */
VESK_API FILE *vesk_file(vesk_t *handle);

/* Writing a classic capture file with the handle's link type, snapshot
   length and time-stamp precision. NULL on failure, with the message in the
   handle's error text. The name "-" is standard output. */
VESK_API vesk_dumper *vesk_dump_open(vesk_t *handle, const char *name);
/* The same on a stream the caller opened for writing. */
VESK_API vesk_dumper *vesk_dump_fopen(vesk_t *handle, FILE *stream);
/* Opens an existing classic capture file written with the same link type,
   snapshot length, precision and byte order for adding records at its end;
   an empty file gets a header. */
VESK_API vesk_dumper *vesk_dump_open_append(vesk_t *handle, const char *name);

/* Writes one record; shaped as a vesk_handler, with the dumper as the user
   pointer. The record is in the file when the call returns (except on
   standard output, which is buffered). A failed write is kept and reported
   by vesk_dump_flush(); nothing more is written after it. */
VESK_API void vesk_dump(unsigned char *user, const vesk_packet_header *header, const unsigned char *bytes);
VESK_API FILE *vesk_dump_file(vesk_dumper *dumper);
/* Position in the output: -1 on error (or, for the 32-bit form, when the
   position does not fit). */
VESK_API long vesk_dump_ftell(vesk_dumper *dumper);
VESK_API int64_t vesk_dump_ftell64(vesk_dumper *dumper);
/* 0, or -1 when the flush fails or any earlier write failed (errno tells
   the cause). */
VESK_API int vesk_dump_flush(vesk_dumper *dumper);
VESK_API void vesk_dump_close(vesk_dumper *dumper);

VESK_END_DECLS

#endif
