// The analyser's front end: entry point and the run-wide helpers.
#ifndef QUILLON_QUILLON_H
#define QUILLON_QUILLON_H

// The program's name (the executable's file name): the prefix of every
// error, warning and usage line.
extern const char *program_name;

int quillon_main(int argc, char **argv);

#endif
