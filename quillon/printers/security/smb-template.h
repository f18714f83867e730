// The SMB field-template interpreter and the helpers its letters use:
// string reading, NetBIOS names, DOS and NT times, bit names and the
// hexadecimal dump.
//
// Letters of a field list (between '[' and ']'):
//   a A          attribute bits of a byte / 16-bit word
//   b B d w D W  byte, 16-bit and 32-bit numbers
//   L M          64-bit numbers (M: high word first)
//   lb ld lD     a length, remembered for c and C
//   c sN hN PN   counted text, fixed text, hex bytes, skipped bytes
//   r            network byte order for the rest of the list
//   R S C Y Z    strings (ASCII, message charset, counted, buffer-format)
//   n1 n2        encoded and raw NetBIOS names
//   T1 T2 T3     DOS time, DOS time with halves swapped, NT time
//   {names}      bit names of a byte
// Outside brackets: '|' and '*' stop at the limit ('*' repeats the rest),
// '%' jumps to the limit, '#' ends without the trailing data dump.
//
// A template mixes literal text with bracketed field lists of format
// letters; each letter reads one field and prints it:
//
//     p = smb_fdata(ctx, p, "Handle=[d]\nOffset=[D]\n", limit, unicode);
//     if (p == nullptr) return;   // short capture: the warning is printed
//
// Reading is bounded by `limit` (the end of what the template may consume,
// never past the message) and by the captured data.
#ifndef QUILLON_PRINTERS_SECURITY_SMB_TEMPLATE_H
#define QUILLON_PRINTERS_SECURITY_SMB_TEMPLATE_H

#include <stdint.h>
#include <time.h>

#include "engine/print-context.h"

// Module state shared by the SMB and NetBIOS printers, for the whole run.
extern const uint8_t *smb_buffer_start; // message being printed: name-pointer and alignment base
extern uint32_t smb_counted_length;     // set by the l letters, read by c and C
extern int smb_repeat_depth;            // nesting of * repetition

// A whole template: the position after what it consumed, or null when a
// field was not captured.
const uint8_t *smb_fdata(print_context *ctx, const uint8_t *pos, const char *fmt,
                         const uint8_t *limit, int unicode);
// One bracketed field list (the text between '[' and ']').
const uint8_t *smb_fdata1(print_context *ctx, const uint8_t *pos, const char *fmt,
                          const uint8_t *limit, int unicode);

// Hex and ASCII dump, 16 bytes a line.
void smb_print_data(print_context *ctx, const uint8_t *bytes, int32_t length);
// The names of the set bits; `names` holds one name per bit, each ended by '|'.
void write_bits(print_context *ctx, uint32_t value, const char *names);

// The string at pos as text (valid until the next string read), or null
// when it runs past the captured data. *length 0: NUL-ended, and *length
// becomes its size in bytes with the terminator; otherwise the exact byte
// length of a counted string. A Unicode string at an odd offset from
// smb_buffer_start has one alignment byte before it, not counted in
// *length; `align`, when given, receives that count (0 or 1).
const char *smb_string_text(print_context *ctx, const uint8_t *pos, uint32_t *length, int unicode,
                            uint32_t *align = nullptr);

// The encoded NetBIOS name at base + offset into out (33 bytes or more):
// the name type 0..255, or -1 when the name or its pointer lies beyond the
// limit or the captured data.
int netbios_decode_name(print_context *ctx, const uint8_t *base, uint32_t offset,
                        const uint8_t *limit, char *out);
const char *netbios_name_type_text(int type);

// Calendar seconds of a DOS date (high half) and time (low half), and of
// an NT FILETIME (8 bytes little-endian); 0 for no time.
int64_t dos_datetime_to_time(uint32_t value);
int64_t nt_filetime_to_time(const uint8_t *filetime);

// The message starts with FF 'S' 'M' 'B' (all four captured and before end).
bool smb_header_at(print_context *ctx, const uint8_t *p, const uint8_t *end);

// Bytes from p up to end (0 when p is at or past end).
uint32_t smb_left(const uint8_t *p, const uint8_t *end);
// p + n, but not past end.
const uint8_t *smb_clip(const uint8_t *p, uint32_t n, const uint8_t *end);

#endif
