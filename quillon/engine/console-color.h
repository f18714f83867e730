// Console colours by printer name (--color), and the QUILLON_TRACE trace
// lines. Colours are console text attributes (11 bright cyan, 12 bright
// red, 13 bright magenta, 14 bright yellow, 15 bright white; 0 no change);
// the platform console turns them into terminal sequences and writes
// nothing when standard output is not a terminal.
#ifndef QUILLON_ENGINE_CONSOLE_COLOR_H
#define QUILLON_ENGINE_CONSOLE_COLOR_H

#include <stdarg.h>

#include "engine/print-context.h"

// The --color writer of output_printf.
int console_color_vprintf(print_context *ctx, const char *format, va_list ap);

// Colour of a printer's output; null names trace lines.
int color_for_printer_name(const char *name);

// Sets / restores the console colour (no effect for 0 or no console).
int console_color_set(int color);
void console_color_restore(int color);

// Finds whether standard output is a console; run on first use.
void init_console_output(void);
extern int stdout_redirected;

// QUILLON_TRACE's first character minus '0' (0 when unset); read once.
int get_trace_level(void);

// A trace line "%s(%u): " + message in bright white to standard output,
// when the trace level is at least `level`.
void trace_line(int level, const char *module, unsigned line, const char *format, ...)
    QUILLON_PRINTF(4, 5);

// Forgets what was found (for tests that change the environment or the
// standard output).
void console_color_reset(void);

#endif
