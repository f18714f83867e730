// The analyser's command line: each option, its checks and messages.
#include "cmdline.h"
#include "win32-stuff.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <openssl/crypto.h>

#include "cmdline-table.h"
#include "engine/print-packet.h"
#include "getopt.h"
#include "quillon.h"
#include "vesk.h"

run_settings settings;

namespace {

// Payload types forced with -T, in the order they are compared.
struct packet_type_name {
    const char *name;
    int value;
};

const packet_type_name packet_type_names[] = {
    {"vat", 1},    {"wb", 2},      {"rpc", 3},     {"rtp", 4},        {"rtcp", 5},
    {"snmp", 6},   {"cnfp", 7},    {"tftp", 8},    {"aodv", 9},       {"carp", 10},
    {"radius", 11}, {"zmtp1", 12}, {"vxlan", 13},  {"pgm", 14},       {"pgm_zmtp1", 15},
    {"lmp", 16},   {"resp", 17},
};

int ascii_tolower(int c)
{
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

bool ascii_equal_nocase(const char *a, const char *b)
{
    for (; *a != '\0' && *b != '\0'; a++, b++) {
        if (ascii_tolower(static_cast<unsigned char>(*a)) !=
            ascii_tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    return *a == *b;
}

// atoi(): leading white space, a sign and digits; anything after them is
// ignored. Out-of-range values saturate instead of wrapping.
int int_of(const char *text)
{
    long long v = strtoll(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Copies a secret and wipes it from the argument word, so that it cannot
// be read from the process's command line afterwards.
char *take_secret(char *argument)
{
    char *copy = strdup(argument);
    if (copy == nullptr)
        fatal_error("strdup: %s", vesk_strerror(errno));
    memset(argument, 0, strlen(argument));
    return copy;
}

void set_device(const char *argument)
{
    char *device = strdup(argument);
    if (device == nullptr)
        fatal_error("strdup: %s", vesk_strerror(errno));
    int channel = 0;
    if (sscanf(device, "%*[^/]/%d", &channel) == 1) {
        if (channel < 1 || channel > 14)
            fatal_error("Channel must be in range [%d - %d]", 1, 14);
        settings.requested_channel = channel;
        char *slash = strrchr(device, '/');
        if (slash != nullptr)
            *slash = '\0';
    }
    free(settings.device_name);
    settings.device_name = device;
}

void set_link_type(const char *argument)
{
    const char *name = argument;
    settings.link_type_name = argument;
    if (ascii_equal_nocase(argument, "?")) {
        settings.list_link_types++;
    } else if (strcmp(argument, "0") == 0) {
        name = "NULL";
    } else {
        long number = strtol(argument, nullptr, 10);
        if (number != 0) {
            const char *known = number >= INT_MIN && number <= INT_MAX
                                    ? vesk_datalink_val_to_name(static_cast<int>(number))
                                    : nullptr;
            if (known == nullptr)
                fatal_error("invalid data link type %s", argument);
            name = known;
        }
    }
    settings.link_type_name = name;
    settings.link_type = vesk_datalink_name_to_val(name);
    if (settings.link_type < 0 && settings.list_link_types == 0)
        fatal_error("invalid data link type %s", name);
}

void set_file_size(const char *argument)
{
    char *end = nullptr;
    errno = 0;
    long long n = strtoll(argument, &end, 10);
    if (end == argument || *end != '\0' || errno != 0 || n <= 0)
        fatal_error("invalid file size %s", argument);
    if (n > INT64_MAX / 1000000)
        fatal_error("file size %s is too large", argument);
    settings.file_size_limit = static_cast<int64_t>(n) * 1000000;
}

void set_snaplen(print_context *context, const char *argument)
{
    char *end = nullptr;
    long n = strtol(argument, &end, 0);
    if (end == argument || *end != '\0' || n < 0 || n > 262144)
        fatal_error("invalid snaplen %s", argument);
    context->snaplen = static_cast<int>(n);
}

void set_max_files(const char *argument)
{
    int n = int_of(argument);
    if (n <= 0)
        fatal_error("invalid number of output files %s", argument);
    settings.max_files = n;
    int digits = 0;
    for (int rest = n - 1; rest > 0; rest /= 10)
        digits++;
    settings.file_number_digits = digits;
}

void set_rotation_seconds(const char *argument)
{
    int n = int_of(argument);
    if (n < 0)
        fatal_error("invalid number of seconds %s", argument);
    settings.rotation_seconds = n;
    settings.rotation_file_count = 0;
    time_t now = time(nullptr);
    if (now == static_cast<time_t>(-1))
        fatal_error("main: can't get current time: %s", vesk_strerror(errno));
    settings.rotation_start_time = static_cast<int64_t>(now);
}

void set_buffer_size(const char *argument)
{
    // In 64 bits, so that a large count is refused instead of wrapping.
    long long kib = strtoll(argument, nullptr, 10);
    long long bytes = kib > 0 && kib <= INT_MAX / 1024 ? kib * 1024 : 0;
    if (bytes <= 0)
        fatal_error("invalid packet buffer size %s", argument);
    settings.kernel_buffer_size = static_cast<int>(bytes);
}

void set_direction(const char *argument)
{
    if (ascii_equal_nocase(argument, "in"))
        settings.capture_direction = 1;
    else if (ascii_equal_nocase(argument, "out"))
        settings.capture_direction = 2;
    else if (ascii_equal_nocase(argument, "inout"))
        settings.capture_direction = 0;
    else
        fatal_error("unknown capture direction `%s'", argument);
}

void set_packet_type(print_context *context, const char *argument)
{
    for (const packet_type_name &row : packet_type_names) {
        if (ascii_equal_nocase(argument, row.name)) {
            context->packet_type = row.value;
            return;
        }
    }
    fatal_error("unknown packet type `%s'", argument);
}

} // namespace

int packet_type_count(void)
{
    return (int)(sizeof packet_type_names / sizeof packet_type_names[0]);
}

const char *packet_type_name_at(int index)
{
    return index >= 0 && index < packet_type_count() ? packet_type_names[index].name : nullptr;
}

int packet_type_at(int index)
{
    return index >= 0 && index < packet_type_count() ? packet_type_names[index].value : 0;
}

void show_version(void)
{
    fprintf(stderr, "%s version 1.0.0\n", program_name);
    const char *library = vesk_lib_version();
    fprintf(stderr, "%s\n", library != nullptr ? library : "");
    show_driver_versions();
    fprintf(stderr, "%s\n", OpenSSL_version(0));
    const char *mib = dissector_mib_version();
    if (mib != nullptr && *mib != '\0')
        fprintf(stderr, "SMI-library: %s\n", mib);
}

void show_usage(void)
{
    show_version();
    fprintf(stderr, "Usage: %s [-aAbdDefhHIJKlLnNOpqStuUvxX#] [ -B size ] [ -c count ]\n",
            program_name);
    fputs("\t\t[ -C file_size ] [ -E algo:secret ] [ -F file ] [ -G seconds ]\n", stderr);
    fputs("\t\t[ -i interface ] [ --immediate-mode ] [ -j tstamptype ]\n", stderr);
    fputs("\t\t[ --list-remote-interfaces remote-source  ]\n", stderr);
    fputs("\t\t[ -M secret ] [ --number ] [ --print ] [ -Q in|out|inout ]\n", stderr);
    fputs("\t\t[ -r file ] [ -s snaplen ]\n", stderr);
    fputs("\t\t[ -T type ] [ --version ] [ -V file ] [ -w file ]\n", stderr);
    fputs("\t\t[ -W filecount ] [ -y datalinktype ]\n", stderr);
    fputs("\t\t[ -z postrotate-command ] [ -Z user ] [ expression ]\n", stderr);
}

int parse_command_line(int argc, char **argv, print_context *context)
{
    quillon_optind = 0;
    int op;
    while ((op = quillon_getopt_long(argc, argv, short_options, long_option_table, nullptr)) !=
           -1) {
        char *arg = quillon_optarg;
        switch (op) {
        case '#': context->packet_number = 1; break;
        case 'a': break;
        case 'A': context->ascii_dump++; break;
        case 'b': context->asdot++; break;
        case 'B': set_buffer_size(arg); break;
        case 'c':
            settings.packet_count = int_of(arg);
            if (settings.packet_count <= 0)
                fatal_error("invalid packet count %s", arg);
            break;
        case 'C': set_file_size(arg); break;
        case 'd': settings.filter_dump_level++; break;
        case 'D': settings.list_devices++; break;
        case 'e': context->print_link_header++; break;
        case 'E':
            free(context->esp_secret);
            context->esp_secret = take_secret(arg);
            break;
        case 'f': context->no_foreign_names++; break;
        case 'F': settings.filter_file = arg; break;
        case 'G': set_rotation_seconds(arg); break;
        case 'h':
            show_usage();
            cleanup_and_exit(0);
            break;
        case 'H': context->mesh_header++; break;
        case 'i': set_device(arg); break;
        case 'I': settings.monitor_mode++; break;
        case 'j':
            settings.time_stamp_type = vesk_tstamp_type_name_to_val(arg);
            if (settings.time_stamp_type < 0)
                fatal_error("invalid time stamp type %s", arg);
            break;
        case 'J': settings.list_tstamp_types++; break;
        case 'K': context->no_checksum_verify++; break;
        case 'l': setvbuf(stdout, nullptr, _IONBF, 0); break;
        case 'L': settings.list_link_types++; break;
        case 'm': {
            char buffer[256];
            if (dissector_load_mib_module(arg, buffer, sizeof buffer) == -1)
                fatal_error("%s", buffer);
            break;
        }
        case 'M':
            free(context->sig_secret);
            context->sig_secret = take_secret(arg);
            break;
        case 'n': context->numeric++; break;
        case 'N': context->strip_domain++; break;
        case 'O': settings.optimize_compiled_filter = 0; break;
        case 'p': settings.no_promiscuous++; break;
        case 'q':
            context->quiet++;
            context->suppress_default_print++;
            break;
        case 'Q': set_direction(arg); break;
        case 'r': settings.read_file = arg; break;
        case 's': set_snaplen(context, arg); break;
        case 'S': context->absolute_tcp_seq++; break;
        case 't': context->timestamp_mode++; break;
        case 'T': set_packet_type(context, arg); break;
        case 'u': context->nfs_raw_handles++; break;
        case 'U': settings.flush_each_packet++; break;
        case 'v': context->verbose++; break;
        case 'V': settings.file_list = arg; break;
        case 'w': settings.write_file = arg; break;
        case 'W': set_max_files(arg); break;
        case 'x':
            context->hex_dump++;
            context->suppress_default_print++;
            break;
        case 'X':
            context->hex_ascii_dump++;
            context->suppress_default_print++;
            break;
        case 'y': set_link_type(arg); break;
        case 'Y': vesk_set_parser_debug(1); break;
        case 'z': settings.post_rotate_command = arg; break;
        case 'Z': break;
        case LONGOPT_COLOR: context->color = 1; break;
        case LONGOPT_IMMEDIATE_MODE: settings.immediate_delivery = 1; break;
        case LONGOPT_PRINT: settings.print_while_writing = 1; break;
        case LONGOPT_LIST_REMOTE_INTERFACES: settings.remote_list_source = arg; break;
        case LONGOPT_VERSION:
            show_version();
            cleanup_and_exit(0);
            break;
        default:
            show_usage();
            cleanup_and_exit(1);
            break;
        }
    }
    return quillon_optind;
}
