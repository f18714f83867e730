// Name tables and safe text output: value_name lookups, flag-bit names,
// escaped packet text, undecoded bytes, line-oriented text protocols and
// netmask prefix lengths.
//
// Result buffers (single-threaded use only): value_to_name rotates through
// four 128-byte buffers, so up to four fallback texts may appear in one
// print call; index_to_name has one 128-byte buffer; the bit-name functions
// share one 1025-byte buffer. A name found in a table is the table's text.
#ifndef QUILLON_ENGINE_NAMES_H
#define QUILLON_ENGINE_NAMES_H

#include <stddef.h>
#include <stdint.h>

#include "engine/print-context.h"

// One row of a name table; a table ends with a row whose name is null.
struct value_name {
    uint32_t value;   // the number
    const char *name; // its text
};

const char *value_to_name(const value_name *table, const char *format, uint32_t value);
const char *value_to_name_buf(const value_name *table, const char *format, uint32_t value,
                              char *buf, size_t size);
const char *index_to_name(const char *const *names, int count, const char *format, int index);

const char *bits_to_names(const value_name *table, const char *format, uint32_t value);
const char *bits_to_names_nosep(const value_name *table, const char *format, uint32_t value);
const char *bits_to_names_sep(const value_name *table, const char *format, uint32_t value,
                              const char *separator);

// Escaped packet text: a byte with bit 7 set prints "M-" and loses the bit;
// then a byte below 0x20 or above 0x7e prints "^" and is XORed with 0x40.
// `end` bounds the bytes read; for packet bytes always pass ctx->snapend.
// fn_print with a null end reads to a NUL: only for our own texts.
int fn_print(print_context *ctx, const uint8_t *start, const uint8_t *end);
int fn_print_char(print_context *ctx, uint8_t c);
int fn_printn(print_context *ctx, const uint8_t *start, uint32_t n, const uint8_t *end);
int fn_printzp(print_context *ctx, const uint8_t *start, uint32_t n, const uint8_t *end);
uint32_t fn_printztn(print_context *ctx, const uint8_t *start, uint32_t n, const uint8_t *end);

// The same escaping into `buf` (always terminated, cut to fit) for text
// already copied out of a packet: at most n bytes, ending at a NUL.
// Returns buf.
char *fn_escape(char *buf, size_t size, const char *text, size_t n);

// "%c" for 0x20..0x7e, else "\\0x%02x".
void safeputchar(print_context *ctx, uint8_t c);
// safeputchar for at most n bytes, stopping at a NUL; the caller has
// checked that the n bytes are captured.
void safeputchar_n(print_context *ctx, const uint8_t *start, uint32_t n);

// Hex dump of undecoded bytes, cut to what is captured; 1, or 0 after a
// "Dissector error" text.
int print_unknown_data(print_context *ctx, const uint8_t *start, const char *prefix,
                       int length);

// Line-oriented text protocols (FTP, HTTP, RTSP, SIP, SMTP...). Flags bit 0:
// a response has its three-digit code as the second word.
#define TXTPROTO_RESP_CODE_SECOND_TOKEN 0x00000001
void txtproto_print(print_context *ctx, const uint8_t *start, uint32_t length,
                    const char *protoname, const char *const *commands, uint32_t flags);
uint32_t print_txt_line(print_context *ctx, const char *protoname, const char *prefix,
                        const uint8_t *start, uint32_t index, uint32_t length);
uint32_t txtproto_fetch_token(print_context *ctx, const uint8_t *start, uint32_t index,
                              uint32_t length, char *token, size_t size);

// Prefix length of a contiguous mask (host order), or -1.
int netmask_to_prefix_len(uint32_t mask);
int ip6_netmask_to_prefix_len(const uint8_t *mask);

#endif
