// The analyser's short-option string and long-option table.
#include "cmdline-table.h"

const char short_options[] = "aAbB:c:C:dDeE:fF:G:hHi:Ij:JKlLm:M:nNOpqQ:r:s:StT:uUvV:w:W:xXy:Yz:Z:#";

const struct long_option long_option_table[] = {
    {"buffer-size", required_argument, nullptr, 'B'},
    {"color", no_argument, nullptr, LONGOPT_COLOR},
    {"list-interfaces", no_argument, nullptr, 'D'},
    {"list-remote-interfaces", required_argument, nullptr, LONGOPT_LIST_REMOTE_INTERFACES},
    {"help", no_argument, nullptr, 'h'},
    {"interface", required_argument, nullptr, 'i'},
    {"monitor-mode", no_argument, nullptr, 'I'},
    {"time-stamp-type", required_argument, nullptr, 'j'},
    {"list-time-stamp-types", no_argument, nullptr, 'J'},
    {"dont-verify-checksums", no_argument, nullptr, 'K'},
    {"list-data-link-types", no_argument, nullptr, 'L'},
    {"no-optimize", no_argument, nullptr, 'O'},
    {"no-promiscuous-mode", no_argument, nullptr, 'p'},
    {"direction", required_argument, nullptr, 'Q'},
    {"snapshot-length", required_argument, nullptr, 's'},
    {"absolute-tcp-sequence-numbers", no_argument, nullptr, 'S'},
    {"packet-buffered", no_argument, nullptr, 'U'},
    {"linktype", required_argument, nullptr, 'y'},
    {"immediate-mode", no_argument, nullptr, LONGOPT_IMMEDIATE_MODE},
    {"debug-filter-parser", no_argument, nullptr, 'Y'},
    {"relinquish-privileges", required_argument, nullptr, 'Z'},
    {"number", no_argument, nullptr, '#'},
    {"print", no_argument, nullptr, LONGOPT_PRINT},
    {"version", no_argument, nullptr, LONGOPT_VERSION},
    {nullptr, 0, nullptr, 0},
};
