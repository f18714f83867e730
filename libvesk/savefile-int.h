/* Capture files, inside the library: the offline handle, the two header
 * checkers and their readers, and the dump writer's record. */
#ifndef VESK_SAVEFILE_INT_H
#define VESK_SAVEFILE_INT_H

#include <stdint.h>
#include <stdio.h>

#include "filter/bpf-int.h"
#include "vesk-int.h"

/* An open capture file being written: the stream, and the first write
   error met on it (an errno value; 0 while every write has succeeded).
   Once a write has failed nothing more is written, so the file ends at the
   last whole record before the failure. */
struct vesk_dumper {
    FILE *stream;
    int write_error;
    unsigned char *record;     /* header and bytes of one record, written at once */
    size_t record_capacity;
    int direct_fd;             /* the stream's descriptor when records may be written
                                  to it straight, without stdio; else -1 */
};

/* Read-ahead over a capture file's stream, for the records after the file
   header: large reads instead of many small ones. Files this library opens
   itself are unbuffered streams, read here straight from their descriptor
   (a read returns what is there, so a pipe is not waited on for more than
   a record needs); standard input, which the caller may have read from
   already, is read through its stdio buffer. The private record of each
   capture-file format starts with one. */
typedef struct sf_reader {
    unsigned char *buffer; /* owned; allocated on first use */
    size_t capacity, pos, len;
    int error;             /* errno of a failed read; 0 while none */
} sf_reader;

/* Copies up to count bytes to dst (NULL: skips them); returns how many,
   fewer at the end of the file or on an error (then reader->error is
   set). */
size_t sf_read(vesk_t *handle, void *dst, size_t count);
/* Frees the reader's buffer. */
void sf_reader_release(vesk_t *handle);

/* A header checker: given the first four bytes of a file (as read, in host
   order), the stream positioned behind them and the time-stamp precision,
   returns a handle; or NULL with *failed 0 when the file is not of its
   format; or NULL with *failed 1 and a message in errbuf when it is of its
   format but unusable. */
typedef vesk_t *(*header_checker_t)(uint32_t magic, FILE *stream, unsigned precision, char *errbuf,
                                    int *failed);

vesk_t *classic_check_header(uint32_t magic, FILE *stream, unsigned precision, char *errbuf, int *failed);
vesk_t *veskng_check_header(uint32_t magic, FILE *stream, unsigned precision, char *errbuf, int *failed);

int classic_next_packet_op(vesk_t *handle, vesk_packet_header *header, unsigned char **data);
int veskng_next_packet_op(vesk_t *handle, vesk_packet_header *header, unsigned char **data);
void classic_cleanup_op(vesk_t *handle);
void veskng_cleanup_op(vesk_t *handle);

/* Reallocates the handle's read buffer to `size` bytes: 1, or 0 with
   "out of memory". */
int grow_read_buffer(vesk_t *handle, uint32_t size);

/* The offline read loop: the offline handle's read_op. */
int savefile_read_op(vesk_t *handle, int count, vesk_handler callback, unsigned char *user);

/* Frees a capture-file handle that is not handed out: its cleanup_op, then
   the handle itself. The stream is left open. */
void discard_file_handle(vesk_t *handle);

/* Opens a capture file on a stream positioned at its start. */
vesk_t *open_offline_common(FILE *stream, unsigned precision, char *errbuf);

/* Writes one 24-byte classic file header; 0, or -1 when the write fails. */
int write_file_header(vesk_t *handle, FILE *stream, int file_linktype, int thiszone, int snaplen);

/* Classic file magics. */
#define CLASSIC_MAGIC_MICRO 0xA1B2C3D4u
#define CLASSIC_MAGIC_NANO 0xA1B23C4Du
#define CLASSIC_MAGIC_MODIFIED 0xA1B2CD34u
#define CLASSIC_LINKTYPE_MASK 0x03FFFFFFu
#define CLASSIC_LINKTYPE_EXT_MASK 0xFC000000u

/* Block-format constants. */
#define NG_BLOCK_SECTION_HEADER 0x0A0D0D0Au
#define NG_BYTE_ORDER_MAGIC 0x1A2B3C4Du
#define NG_MAX_BLOCK_SIZE 16777216u
#define NG_INITIAL_BLOCK_SIZE_LIMIT 393248u /* 262144 + 131072 + 32 */

#endif
