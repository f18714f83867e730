// The analyser's own option scanner.
#include "getopt.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "quillon.h"

int quillon_optind = 0;
char *quillon_optarg = nullptr;
int quillon_optopt = 0;
int quillon_opterr = 1;

namespace {

constexpr int FLAG_PERMUTE = 0x01;  // move operands behind the options
constexpr int FLAG_ALLARGS = 0x02;  // return operands as option 1
constexpr int FLAG_LONGONLY = 0x04; // a single '-' may start a long option

constexpr int BADCH = '?';

const char EMPTY[] = "";

// Where in the current word the next short option stands.
const char *scan_position = EMPTY;
// The run of skipped operands waiting to be moved behind the options.
int first_skipped = -1;
int last_skipped = -1;
// How the current long option was introduced, for messages.
const char *dash_prefix = "--";

void scanner_warn(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    fprintf(stderr, "%s: ", program_name != nullptr ? program_name : "");
    vfprintf(stderr, format, ap);
    fputc('\n', stderr);
    va_end(ap);
}

int gcd(int a, int b)
{
    int c = a % b;
    while (c != 0) {
        a = b;
        b = c;
        c = a % b;
    }
    return b;
}

// The operands at [start, end) and the options at [end, stop) change
// places: the block is rotated left by the number of operands, in cycles.
void move_operands_behind(int start, int end, int stop, char *const *argv)
{
    char **words = const_cast<char **>(argv);
    int operands = end - start;
    int options = stop - end;
    if (operands <= 0 || options <= 0)
        return;
    int cycles = gcd(operands, options);
    int cycle_length = (stop - start) / cycles;
    for (int i = 0; i < cycles; i++) {
        int cycle_start = end + i;
        int pos = cycle_start;
        for (int j = 0; j < cycle_length; j++) {
            if (pos >= end)
                pos -= operands;
            else
                pos += options;
            char *swap = words[pos];
            words[pos] = words[cycle_start];
            words[cycle_start] = swap;
        }
    }
}

int missing_argument_result(const char *options)
{
    return *options == ':' ? ':' : '?';
}

// Matches the text at the scan position against the long-option table.
int parse_long_option(int argc, char *const *argv, const char *options,
                      const long_option *table, int *index, bool short_too,
                      int flags, bool print_errors)
{
    const char *text = scan_position;
    size_t text_length;
    const char *equals = strchr(text, '=');
    quillon_optind++;
    if (equals != nullptr) {
        text_length = static_cast<size_t>(equals - text);
        equals++;
    } else {
        text_length = strlen(text);
    }

    int match = -1;
    bool exact = false;
    bool ambiguous = false;
    for (int i = 0; table[i].name != nullptr; i++) {
        if (strncmp(text, table[i].name, text_length) != 0)
            continue;
        if (strlen(table[i].name) == text_length) {
            match = i;
            exact = true;
            break;
        }
        // A single character may be a short option instead.
        if (short_too && text_length == 1)
            continue;
        if (match == -1)
            match = i;
        else if ((flags & FLAG_LONGONLY) != 0 || table[i].has_arg != table[match].has_arg ||
                 table[i].flag != table[match].flag || table[i].val != table[match].val)
            ambiguous = true;
    }
    if (!exact && ambiguous) {
        if (print_errors)
            scanner_warn("option `%s%.*s' is ambiguous", dash_prefix, static_cast<int>(text_length),
                         text);
        quillon_optopt = 0;
        return BADCH;
    }
    if (match == -1) {
        if (short_too) {
            quillon_optind--;
            return -1;
        }
        if (print_errors)
            scanner_warn("unrecognized option `%s%s'", dash_prefix, text);
        quillon_optopt = 0;
        return BADCH;
    }

    const long_option &row = table[match];
    if (row.has_arg == no_argument && equals != nullptr) {
        if (print_errors)
            scanner_warn("option `%s%.*s' doesn't allow an argument", dash_prefix,
                         static_cast<int>(text_length), text);
        quillon_optopt = row.flag == nullptr ? row.val : 0;
        return BADCH;
    }
    if (row.has_arg == required_argument || row.has_arg == optional_argument) {
        if (equals != nullptr)
            quillon_optarg = const_cast<char *>(equals);
        else if (row.has_arg == required_argument && quillon_optind < argc)
            quillon_optarg = argv[quillon_optind++];
    }
    if (row.has_arg == required_argument && quillon_optarg == nullptr) {
        if (print_errors)
            scanner_warn("option `%s%s' requires an argument", dash_prefix, text);
        quillon_optopt = row.flag == nullptr ? row.val : 0;
        quillon_optind--;
        return missing_argument_result(options);
    }
    if (index != nullptr)
        *index = match;
    if (row.flag != nullptr) {
        *row.flag = row.val;
        return 0;
    }
    return row.val;
}

int scan(int argc, char *const *argv, const char *options, const long_option *table, int *index,
         int flags)
{
    if (options == nullptr)
        return -1;

    bool posixly_correct = getenv("POSIXLY_CORRECT") != nullptr;
    if (*options == '-')
        flags |= FLAG_ALLARGS;
    else if (posixly_correct || *options == '+')
        flags &= ~FLAG_PERMUTE;
    if (*options == '+' || *options == '-')
        options++;
    bool print_errors = quillon_opterr != 0 && *options != ':';

    quillon_optarg = nullptr;
    bool fresh = false;
    if (quillon_optind == 0) {
        quillon_optind = 1;
        fresh = true;
    }
    if (fresh) {
        scan_position = EMPTY;
        first_skipped = last_skipped = -1;
    }

    if (*scan_position == '\0') {
        for (;;) {
            if (quillon_optind >= argc) {
                scan_position = EMPTY;
                if (last_skipped != -1) {
                    move_operands_behind(first_skipped, last_skipped, quillon_optind, argv);
                    quillon_optind -= last_skipped - first_skipped;
                } else if (first_skipped != -1) {
                    quillon_optind = first_skipped;
                }
                first_skipped = last_skipped = -1;
                return -1;
            }
            const char *word = argv[quillon_optind];
            if (word[0] != '-' || word[1] == '\0') {
                // An operand.
                scan_position = EMPTY;
                if ((flags & FLAG_ALLARGS) != 0) {
                    quillon_optarg = argv[quillon_optind++];
                    return 1;
                }
                if ((flags & FLAG_PERMUTE) == 0)
                    return -1;
                if (first_skipped == -1) {
                    first_skipped = quillon_optind;
                } else if (last_skipped != -1) {
                    move_operands_behind(first_skipped, last_skipped, quillon_optind, argv);
                    first_skipped = quillon_optind - (last_skipped - first_skipped);
                    last_skipped = -1;
                }
                quillon_optind++;
                continue;
            }
            if (first_skipped != -1 && last_skipped == -1)
                last_skipped = quillon_optind;
            scan_position = word + 1;
            if (scan_position[0] == '-' && scan_position[1] == '\0') {
                // "--" ends the options.
                quillon_optind++;
                scan_position = EMPTY;
                if (last_skipped != -1) {
                    move_operands_behind(first_skipped, last_skipped, quillon_optind, argv);
                    quillon_optind -= last_skipped - first_skipped;
                }
                first_skipped = last_skipped = -1;
                return -1;
            }
            break;
        }
    }

    // Long options: "--name", a '-' inside a cluster, or long-only mode.
    if (table != nullptr && scan_position != argv[quillon_optind] &&
        (*scan_position == '-' || (flags & FLAG_LONGONLY) != 0)) {
        bool short_too = false;
        dash_prefix = "-";
        if (*scan_position == '-') {
            scan_position++;
            dash_prefix = "--";
        } else if (*scan_position != ':' && strchr(options, *scan_position) != nullptr) {
            short_too = true;
        }
        int result = parse_long_option(argc, argv, options, table, index, short_too, flags,
                                       print_errors);
        if (result != -1) {
            scan_position = EMPTY;
            return result;
        }
    }

    int c = static_cast<unsigned char>(*scan_position++);
    const char *spec = c == ':' ? nullptr : strchr(options, c);
    if (spec == nullptr || (c == '-' && *scan_position != '\0')) {
        if (c == '-' && *scan_position == '\0')
            return -1;
        if (*scan_position == '\0')
            quillon_optind++;
        if (print_errors)
            scanner_warn(posixly_correct ? "illegal option -- %c" : "invalid option -- %c", c);
        quillon_optopt = c;
        return BADCH;
    }

    if (table != nullptr && c == 'W' && spec[1] == ';') {
        // -W name: the long option of that name.
        if (*scan_position == '\0') {
            if (++quillon_optind >= argc) {
                scan_position = EMPTY;
                if (print_errors)
                    scanner_warn("option requires an argument -- %c", c);
                quillon_optopt = c;
                return missing_argument_result(options);
            }
            scan_position = argv[quillon_optind];
        }
        dash_prefix = "-W ";
        int result = parse_long_option(argc, argv, options, table, index, false, flags,
                                       print_errors);
        scan_position = EMPTY;
        return result;
    }

    if (spec[1] != ':') {
        if (*scan_position == '\0')
            quillon_optind++;
        return c;
    }
    if (*scan_position != '\0') {
        quillon_optarg = const_cast<char *>(scan_position);
    } else if (spec[2] != ':') {
        // A required argument in the next word.
        if (++quillon_optind >= argc) {
            scan_position = EMPTY;
            if (print_errors)
                scanner_warn("option requires an argument -- %c", c);
            quillon_optopt = c;
            return missing_argument_result(options);
        }
        quillon_optarg = argv[quillon_optind];
    }
    scan_position = EMPTY;
    quillon_optind++;
    return c;
}

} // namespace

int quillon_getopt_long(int argc, char *const *argv, const char *options,
                        const struct long_option *long_options, int *index)
{
    return scan(argc, argv, options, long_options, index, FLAG_PERMUTE);
}

int quillon_getopt_long_only(int argc, char *const *argv, const char *options,
                             const struct long_option *long_options, int *index)
{
    return scan(argc, argv, options, long_options, index, FLAG_PERMUTE | FLAG_LONGONLY);
}
