// The analyser's front end: entry point and the run-wide helpers.
#ifndef QUILLON_QUILLON_H
#define QUILLON_QUILLON_H

#include <atomic>

#include "vesk.h"

// The program's name (the executable's file name): the prefix of every
// error, warning and usage line.
extern const char *program_name;

// The open capture source. Written by the main thread; read by the timer
// under capture_handle_lock (Ctrl-C reaches it through
// set_interruptible_handle).
extern vesk_t *capture_handle;

// The whole run; returns only through cleanup_and_exit().
int quillon_main(int argc, char **argv);

// "%s: " with the program name, the message and a newline (unless the
// format is empty or ends in one) to standard error, then exit with 1.
[[noreturn]] void fatal_error(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The same with "WARNING: ", without ending the run.
void print_warning(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Stops the timer, closes the output file (a failed write turns status 0
// into 1, with its message), flushes standard output, shuts the engine
// down and ends the process.
[[noreturn]] void cleanup_and_exit(int status);

#endif
