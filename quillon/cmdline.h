// The analyser's command line: run settings, option parsing, usage and
// version texts.
#ifndef QUILLON_CMDLINE_H
#define QUILLON_CMDLINE_H

#include <stdint.h>

struct print_context;

// Run settings, filled by parse_command_line().
struct run_settings {
    char *device_name = nullptr;     // -i, without a channel suffix
    int requested_channel = -1;      // -i name/channel
    int kernel_buffer_size = 0;      // -B, bytes; 0: library default
    int packet_count = -1;           // -c; -1: no limit
    int64_t file_size_limit = 0;     // -C, bytes; 0: no size rotation
    int filter_dump_level = 0;       // -d count
    int list_devices = 0;            // -D count
    const char *remote_list_source = nullptr; // --list-remote-interfaces
    const char *filter_file = nullptr;        // -F
    int rotation_seconds = 0;        // -G; 0: no time rotation
    int rotation_file_count = 0;     // files closed by time rotation
    int64_t rotation_start_time = 0; // when the current time-rotated file began
    int monitor_mode = 0;            // -I count
    int time_stamp_type = -1;        // -j; -1: not chosen
    int list_tstamp_types = 0;       // -J count
    int list_link_types = 0;         // -L, -y ?
    int optimize_compiled_filter = 1; // -O clears it
    int no_promiscuous = 0;          // -p count
    int capture_direction = -1;      // -Q; -1: not chosen
    const char *read_file = nullptr; // -r
    int flush_each_packet = 0;       // -U count
    const char *file_list = nullptr; // -V
    const char *write_file = nullptr; // -w
    int max_files = 0;               // -W; 0: no limit
    int file_number_digits = 0;      // digits of max_files - 1
    const char *link_type_name = nullptr; // -y
    int link_type = -1;              // -y
    const char *post_rotate_command = nullptr; // -z
    int immediate_delivery = 0;      // --immediate-mode
    int print_while_writing = 0;     // --print
};

extern run_settings settings;

// Parses the whole command line, applying each option as it comes (some of
// them act at once: -h, --version, -m, -Y, -l, and every refused argument
// ends the run). Returns the index of the first operand.
int parse_command_line(int argc, char **argv, print_context *context);

// The names -T accepts, in the order they are compared, and the packet
// type of each: how many, and the one at `index` (null and 0 past the last).
int packet_type_count(void);
const char *packet_type_name_at(int index);
int packet_type_at(int index);

// The version lines, then the usage lines, to standard error.
void show_usage(void);
// The version lines to standard error.
void show_version(void);

#endif
