// The analyser's own option scanner: short options clustered or separate,
// long options after "--" (unambiguous abbreviations accepted), arguments
// attached or in the next word, and operands anywhere (moved behind the
// options unless POSIXLY_CORRECT is set or the option string starts with
// '+').
//
// The state lives in globals of our own names, so that nothing here
// interposes the C library's scanner.
#ifndef QUILLON_GETOPT_H
#define QUILLON_GETOPT_H

// Argument kinds of a long option.
#ifndef no_argument
#define no_argument 0
#define required_argument 1
#define optional_argument 2
#endif

// One row of a long-option table; a row with a null name ends the table.
struct long_option {
    const char *name;
    int has_arg;   // no_argument, required_argument or optional_argument
    int *flag;     // null: the value is returned; else stored here, 0 returned
    int val;
};

extern int quillon_optind;    // next word to scan; then the first operand
extern char *quillon_optarg;  // argument of the option just returned
extern int quillon_optopt;    // the offending option character
extern int quillon_opterr;    // print messages when non-zero

// Returns the option character or value, 1 for an operand when the option
// string begins with '-', -1 at the end, '?' for an error, ':' for a missing
// argument when the option string begins with ':'. Setting quillon_optind
// to 0 starts a fresh scan.
int quillon_getopt_long(int argc, char *const *argv, const char *options,
                        const struct long_option *long_options, int *index);
// As quillon_getopt_long, but a word with a single '-' is tried as a long
// option first.
int quillon_getopt_long_only(int argc, char *const *argv, const char *options,
                             const struct long_option *long_options, int *index);

#endif
