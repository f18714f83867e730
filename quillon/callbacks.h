// The capture callbacks (print, write, write with rotation) and the names
// of output files.
#ifndef QUILLON_CALLBACKS_H
#define QUILLON_CALLBACKS_H

#include <stdint.h>

#include <atomic>

#include "vesk.h"

struct print_context;

#define DUMP_NAME_SIZE 1025 // bytes of a file-name buffer
#define DUMP_NAME_MAX 1024  // characters of a file name

// Packets handed to a callback so far (the packet number and the
// "captured" count), and whether a callback is at work; both read by the
// timer thread.
extern std::atomic<uint32_t> packets_captured;
extern std::atomic<int> callback_busy;

// The state of the writing callbacks.
struct dumpinfo {
    const char *BaseFileName;   // the -w text; with -G a strftime pattern
    char *CurrentFileName;      // DUMP_NAME_SIZE bytes: the file being written
    vesk_t *CaptureHandle;      // the source (to open the next file)
    vesk_dumper *Dumper;        // the open output file
    print_context *PrintContext; // with --print, else null
};

// Number of the current size-rotated file.
extern int file_number;

// The record being written, closed by cleanup_and_exit(); null when none.
extern dumpinfo *active_dump;

void print_captured_packet(unsigned char *user, const vesk_packet_header *header,
                           const unsigned char *bytes);
void save_captured_packet(unsigned char *user, const vesk_packet_header *header,
                          const unsigned char *bytes);
void dump_and_trunc_packet(unsigned char *user, const vesk_packet_header *header,
                           const unsigned char *bytes);

// The name of an output file: the pattern (strftime-expanded at
// rotation_start_time when -G is on), then the number padded to `digits`
// when either is non-zero. Ends the run when it does not fit.
void MakeTimedFilename(char *destination, const char *pattern, int number, int digits);

void compress_savefile(const char *file_name);

// Flushes, checks and closes the current output file; a failed write
// ends the run with its error. Leaves info->Dumper null.
void close_output_file(dumpinfo *info);

#endif
