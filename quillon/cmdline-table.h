// The analyser's short-option string and long-option table.
#ifndef QUILLON_CMDLINE_TABLE_H
#define QUILLON_CMDLINE_TABLE_H

#include "getopt.h"

// Values of the long options that have no short form.
#define LONGOPT_VERSION 128
#define LONGOPT_IMMEDIATE_MODE 130
#define LONGOPT_PRINT 131
#define LONGOPT_LIST_REMOTE_INTERFACES 132
#define LONGOPT_COLOR 133

extern const char short_options[];
extern const struct long_option long_option_table[];

#endif
