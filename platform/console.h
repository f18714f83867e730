// Console text attributes.
//
// An attribute word holds a foreground colour in bits 0-2 (blue 1, green 2,
// red 4) with intensity in bit 3, and a background colour in bits 4-6 with
// intensity in bit 7. On a terminal the words become ANSI colour sequences;
// on anything else (a file, a pipe) setting them does nothing.
#ifndef PLATFORM_CONSOLE_H
#define PLATFORM_CONSOLE_H

#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CONSOLE_FOREGROUND_BLUE 0x0001u
#define CONSOLE_FOREGROUND_GREEN 0x0002u
#define CONSOLE_FOREGROUND_RED 0x0004u
#define CONSOLE_FOREGROUND_INTENSITY 0x0008u
#define CONSOLE_BACKGROUND_BLUE 0x0010u
#define CONSOLE_BACKGROUND_GREEN 0x0020u
#define CONSOLE_BACKGROUND_RED 0x0040u
#define CONSOLE_BACKGROUND_INTENSITY 0x0080u

// The attributes of a terminal before any change: light grey on black.
#define CONSOLE_DEFAULT_ATTRIBUTES 0x0007u

// 1 when the stream is a terminal (a console), else 0.
int console_is_terminal(FILE *stream);

// The attributes in force on the stream's console: 0 with the terminal's
// starting attributes in *attributes, or -1 when the stream is no console.
int console_get_attributes(FILE *stream, uint16_t *attributes);

// Text written to the stream from now on gets these attributes (the
// default attributes restore the terminal's own colours). 0 when the
// sequence was written, -1 when the stream is no console (nothing written).
int console_set_attributes(FILE *stream, uint16_t attributes);

// The ANSI sequence for an attribute word, into buf (at least 24 bytes);
// returns buf.
char *console_attribute_sequence(uint16_t attributes, char *buf, size_t size);

#ifdef __cplusplus
}
#endif

#endif
