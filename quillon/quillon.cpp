// The analyser's main flow: start-up, the command line, the capture source,
// the filter, the capture loop and the exit status.
#include "quillon.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>

#include "airvesk-controls.h"
#include "callbacks.h"
#include "cmdline.h"
#include "engine/console-color.h"
#include "engine/print-packet.h"
#include "engine/timestamp.h"
#include "open-interface.h"
#include "platform/ctrl-c.h"
#include "platform/module-path.h"
#include "timers.h"

const char *program_name = "quillon";
vesk_t *capture_handle = nullptr;

namespace {

// Standard output's buffer when it is not a terminal (the C library would
// size one it allocates itself by the descriptor's block size).
char stdout_buffer[1 << 16];

// The one printer context of the run.
print_context context;

char module_path[260];

// The output file, when writing one.
dumpinfo dump_info;

// Whether any capture loop of the run failed.
bool loop_failed = false;

// The error of the first failed flush of standard output, 0 when none.
int stdout_error = 0;

void flush_standard_output()
{
    if (fflush(stdout) != 0 && stdout_error == 0)
        stdout_error = errno != 0 ? errno : EIO;
}

void write_message(const char *prefix, const char *format, va_list ap)
{
    fprintf(stderr, "%s: %s", program_name, prefix);
    vfprintf(stderr, format, ap);
    size_t n = strlen(format);
    if (n != 0 && format[n - 1] != '\n')
        fputc('\n', stderr);
}

void set_capture_handle(vesk_t *handle)
{
    {
        std::lock_guard<std::mutex> guard(capture_handle_lock);
        capture_handle = handle;
    }
    set_interruptible_handle(handle);
}

void close_capture_handle()
{
    // No timer tick or Ctrl-C may use the handle once it is closed.
    stop_timer();
    set_interruptible_handle(nullptr);
    std::lock_guard<std::mutex> guard(capture_handle_lock);
    if (capture_handle != nullptr)
        vesk_close(capture_handle);
    capture_handle = nullptr;
}

// Every exit, including the engine's error exit, closes the source, so
// that the capture layer's own clean-up runs before the process ends.
void close_source_at_exit()
{
    close_capture_handle();
}

void print_reading_from(const char *name, int link_type)
{
    const char *link_name = vesk_datalink_val_to_name(link_type);
    if (link_name != nullptr) {
        const char *description = vesk_datalink_val_to_description(link_type);
        fprintf(stderr, "reading from file %s, link-type %s (%s)\n", name, link_name,
                description != nullptr ? description : "");
    } else {
        fprintf(stderr, "reading from file %s, link-type %u\n", name,
                static_cast<unsigned>(link_type));
    }
}

vesk_t *open_capture_file(const char *name)
{
    char errbuf[VESK_ERRBUF_SIZE];
    errbuf[0] = '\0';
    vesk_t *handle = vesk_open_offline(name, errbuf);
    if (handle == nullptr)
        fatal_error("%s", errbuf);
    return handle;
}

// The next line of a -V list, without its newline; false at the end.
bool next_list_line(FILE *list, char *line, size_t size)
{
    if (fgets(line, static_cast<int>(size), list) == nullptr)
        return false;
    size_t n = strlen(line);
    if (n > 0 && line[n - 1] == '\n')
        line[n - 1] = '\0';
    return true;
}

// A -F file: its whole text, with every comment ('#' up to the end of the
// line) turned into spaces.
char *read_filter_file(const char *path)
{
    int fd = open(path, O_RDONLY);
    if (fd < 0)
        fatal_error("can't open %s: %s", path, vesk_strerror(errno));
    struct stat st;
    if (fstat(fd, &st) < 0)
        fatal_error("can't stat %s: %s", path, vesk_strerror(errno));
    size_t size = static_cast<size_t>(st.st_size);
    char *text = static_cast<char *>(malloc(size + 1));
    if (text == nullptr)
        fatal_error("malloc(%d) for %s: %s", static_cast<int>(size + 1), path,
                    vesk_strerror(errno));
    ssize_t got = read(fd, text, size);
    if (got < 0)
        fatal_error("read %s: %s", path, vesk_strerror(errno));
    if (static_cast<size_t>(got) != size)
        fatal_error("short read %s (%d != %d)", path, static_cast<int>(got),
                    static_cast<int>(size));
    close(fd);
    bool in_comment = false;
    for (size_t i = 0; i < size; i++) {
        if (text[i] == '#')
            in_comment = true;
        else if (text[i] == '\n')
            in_comment = false;
        if (in_comment)
            text[i] = ' ';
    }
    text[size] = '\0';
    return text;
}

// The operands joined with single spaces; null when there are none.
char *copy_argv(char **words)
{
    if (*words == nullptr)
        return nullptr;
    size_t length = 0;
    for (char **w = words; *w != nullptr; w++)
        length += strlen(*w) + 1;
    char *text = static_cast<char *>(malloc(length));
    if (text == nullptr)
        fatal_error("copy_argv: malloc");
    char *out = text;
    for (char **w = words; *w != nullptr; w++) {
        if (w != words)
            *out++ = ' ';
        size_t n = strlen(*w);
        memcpy(out, *w, n);
        out += n;
    }
    *out = '\0';
    return text;
}

void compile_filter(bpf_program *program, const char *filter_text, uint32_t netmask)
{
    if (vesk_compile(capture_handle, program, filter_text, settings.optimize_compiled_filter,
                     netmask) < 0)
        fatal_error("%s", vesk_geterr(capture_handle));
}

void install_filter(bpf_program *program)
{
    if (vesk_setfilter(capture_handle, program) < 0)
        fatal_error("%s", vesk_geterr(capture_handle));
}

void open_live_source(uint32_t *local_network, uint32_t *netmask, char *channel_banner)
{
    char errbuf[VESK_ERRBUF_SIZE];
    errbuf[0] = '\0';
    if (settings.device_name == nullptr) {
        vesk_device *devices = nullptr;
        if (vesk_findalldevs(&devices, errbuf) == -1)
            fatal_error("%s", errbuf);
        if (devices == nullptr)
            fatal_error("no interfaces available for capture");
        settings.device_name = strdup(devices->name);
        vesk_freealldevs(devices);
        if (settings.device_name == nullptr)
            fatal_error("strdup: %s", vesk_strerror(errno));
    }
    vesk_t *handle = open_interface(settings.device_name, &context, errbuf);
    trace_line(1, "quillon.cpp", __LINE__, "open_interface(\"%s\") -> %p.\n",
               settings.device_name, static_cast<void *>(handle));
    if (handle == nullptr) {
        // Perhaps a 1-based number into the device list.
        char *end = nullptr;
        long number = strtol(settings.device_name, &end, 10);
        if (end == settings.device_name || *end != '\0')
            fatal_error("%s", errbuf);
        trace_line(1, "quillon.cpp", __LINE__, "parse_interface_number(\"%s\"), devnum: %ld\n",
                   settings.device_name, number);
        if (number < 1)
            fatal_error("Invalid adapter index");
        vesk_device *devices = nullptr;
        char listbuf[VESK_ERRBUF_SIZE];
        if (vesk_findalldevs(&devices, listbuf) == -1)
            fatal_error("%s", listbuf);
        vesk_device *d = devices;
        for (long i = 1; d != nullptr && i < number; i++)
            d = d->next;
        trace_line(1, "quillon.cpp", __LINE__, "find_interface_by_number(%ld) -> %s.\n", number,
                   d != nullptr ? d->name : "<none>");
        if (d == nullptr) {
            vesk_freealldevs(devices);
            fatal_error("Invalid adapter index");
        }
        free(settings.device_name);
        settings.device_name = strdup(d->name);
        vesk_freealldevs(devices);
        if (settings.device_name == nullptr)
            fatal_error("strdup: %s", vesk_strerror(errno));
        errbuf[0] = '\0';
        handle = open_interface(settings.device_name, &context, errbuf);
        trace_line(1, "quillon.cpp", __LINE__, "open_interface(\"%s\") -> %p.\n",
                   settings.device_name, static_cast<void *>(handle));
        if (handle == nullptr)
            fatal_error("%s", errbuf);
    }
    set_capture_handle(handle);
    channel_banner[0] = '\0';
    if (strncmp(settings.device_name, "\\\\.\\airvesk", 11) == 0) {
        if (!set_airvesk_channel(handle, settings.requested_channel, &initial_channel, errbuf))
            fatal_error("%s: ", errbuf);
        if (settings.requested_channel != -1 &&
            !set_airvesk_fcs_validation(handle, context.verbose > 1, errbuf))
            fatal_error("%s: ", errbuf);
        snprintf(channel_banner, 20, " (channel: %d)",
                 settings.requested_channel != -1 ? settings.requested_channel : initial_channel);
    }

    if (settings.list_link_types)
        list_data_link_types_and_exit(handle, &context, settings.device_name);
    if (settings.link_type >= 0) {
        if (vesk_set_datalink(handle, settings.link_type) < 0)
            fatal_error("%s", vesk_geterr(handle));
        fprintf(stderr, "%s: data link type %s\n", program_name, settings.link_type_name);
        fflush(stderr);
    }
    int snapshot = vesk_snapshot(handle);
    if (context.snaplen < snapshot) {
        if (context.snaplen != 0)
            print_warning("snaplen raised from %d to %d", context.snaplen, snapshot);
        context.snaplen = snapshot;
    } else if (context.snaplen > snapshot) {
        print_warning("snaplen lowered from %d to %d", context.snaplen, snapshot);
        context.snaplen = snapshot;
    }
    if (context.no_foreign_names) {
        errbuf[0] = '\0';
        if (vesk_lookupnet(settings.device_name, local_network, netmask, errbuf) < 0)
            print_warning("foreign (-f) flag used but: %s", errbuf);
    }
}

} // namespace

void fatal_error(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    write_message("", format, ap);
    va_end(ap);
    cleanup_and_exit(1);
}

void print_warning(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    write_message("WARNING: ", format, ap);
    va_end(ap);
}

void cleanup_and_exit(int status)
{
    stop_timer();
    if (active_dump != nullptr) {
        // A failed write of the output file must not end as success.
        dumpinfo *info = active_dump;
        active_dump = nullptr;
        close_output_file(info); // on failure: its message, then status 1
    }
    flush_standard_output();
    if ((stdout_error != 0 || ferror(stdout)) && status == 0) {
        fprintf(stderr, "%s: Unable to write output: %s\n", program_name,
                vesk_strerror(stdout_error != 0 ? stdout_error : EIO));
        status = 1;
    }
    dissector_cleanup();
    exit(status);
}

int quillon_main(int argc, char **argv)
{
    char errbuf[VESK_ERRBUF_SIZE];
    // Output to a file or a pipe goes out in large writes (-l, parsed
    // later, still makes it unbuffered).
    if (!isatty(STDOUT_FILENO))
        setvbuf(stdout, stdout_buffer, _IOFBF, sizeof stdout_buffer);
    atexit(close_source_at_exit);
    if (dissector_init(errbuf, sizeof errbuf) != 0)
        fatal_error("%s", errbuf);
    memset(&context, 0, sizeof context);
    set_output_hooks(&context);

    size_t path_length = platform_module_path(module_path, sizeof module_path);
    if (vesk_wsockinit() != 0)
        fatal_error("Attempting to initialize Winsock failed");
    const char *path = path_length != 0 ? module_path : (argc > 0 ? argv[0] : "quillon");
    const char *slash = strrchr(path, '/');
    program_name = slash != nullptr ? slash + 1 : path;
    context.program_name = program_name;

    int first_operand = parse_command_line(argc, argv, &context);

    if (settings.list_devices)
        show_devices_and_exit(&context, settings.list_devices > 1, nullptr);
    if (settings.remote_list_source != nullptr)
        list_remote_interfaces_and_exit();
    if (context.timestamp_mode > 5)
        fatal_error("only -t, -tt, -ttt, -tttt and -ttttt are supported");
    int zone_offset = 0;
    if (context.timestamp_mode == 0 || context.timestamp_mode == 4)
        zone_offset = local_utc_offset(0);
    if (context.no_foreign_names && (settings.file_list != nullptr || settings.read_file != nullptr))
        fatal_error("-f can not be used with -V or -r");
    if (settings.file_list != nullptr && settings.read_file != nullptr)
        fatal_error("-V and -r are mutually exclusive.");
    if ((settings.write_file == nullptr || settings.print_while_writing) && isatty(STDOUT_FILENO))
        settings.immediate_delivery = 1;

    // The source.
    uint32_t local_network = 0;
    uint32_t netmask = 0;
    char channel_banner[20] = "";
    bool from_file = settings.read_file != nullptr || settings.file_list != nullptr;
    FILE *list = nullptr;
    char list_line[1024];
    const char *file_name = nullptr;
    if (settings.read_file != nullptr) {
        file_name = settings.read_file;
    } else if (settings.file_list != nullptr) {
        if (strcmp(settings.file_list, "-") == 0)
            list = stdin;
        else
            list = fopen(settings.file_list, "r");
        if (list == nullptr)
            fatal_error("Unable to open file: %s\n", vesk_strerror(errno));
        if (!next_list_line(list, list_line, sizeof list_line))
            fatal_error("Nothing in %s\n", settings.file_list);
        file_name = list_line;
    }
    if (from_file) {
        set_capture_handle(open_capture_file(file_name));
        print_reading_from(file_name, vesk_datalink(capture_handle));
    } else {
        open_live_source(&local_network, &netmask, channel_banner);
    }

    // The filter.
    char *filter_text = settings.filter_file != nullptr ? read_filter_file(settings.filter_file)
                                                        : copy_argv(argv + first_operand);
    bpf_program program{};
    vesk_set_optimizer_debug(settings.filter_dump_level);
    compile_filter(&program, filter_text, netmask);
    if (settings.filter_dump_level > 0) {
        bpf_dump(&program, settings.filter_dump_level);
        close_capture_handle();
        free(filter_text);
        vesk_freecode(&program);
        cleanup_and_exit(0);
    }
    init_printing(&context, local_network, netmask, zone_offset);
    if (platform_install_interrupt_handler(interrupt_capture) != 0)
        fatal_error("can't install the Ctrl-C handler: %s", vesk_strerror(errno));
    install_filter(&program);

    // What happens to each packet.
    vesk_handler callback;
    unsigned char *user;
    bool writing = settings.write_file != nullptr;
    if (writing) {
        dump_info.CurrentFileName = static_cast<char *>(malloc(DUMP_NAME_SIZE));
        if (dump_info.CurrentFileName == nullptr)
            fatal_error("malloc of dumpinfo.CurrentFileName");
        MakeTimedFilename(dump_info.CurrentFileName, settings.write_file, 0,
                          settings.file_size_limit != 0 ? settings.file_number_digits : 0);
        dump_info.Dumper = vesk_dump_open(capture_handle, dump_info.CurrentFileName);
        if (dump_info.Dumper == nullptr)
            fatal_error("%s", vesk_geterr(capture_handle));
        dump_info.BaseFileName = settings.write_file;
        dump_info.CaptureHandle = capture_handle;
        dump_info.PrintContext = nullptr;
        active_dump = &dump_info;
        if (settings.print_while_writing) {
            context.link_printer = get_link_printer(&context, vesk_datalink(capture_handle));
            dump_info.PrintContext = &context;
        }
        if (settings.flush_each_packet)
            vesk_dump_flush(dump_info.Dumper);
        callback = settings.file_size_limit != 0 || settings.rotation_seconds != 0
                       ? dump_and_trunc_packet
                       : save_captured_packet;
        user = reinterpret_cast<unsigned char *>(&dump_info);
    } else {
        context.link_printer = get_link_printer(&context, vesk_datalink(capture_handle));
        callback = print_captured_packet;
        user = reinterpret_cast<unsigned char *>(&context);
    }

    // The timer and the banner.
    bool progress = context.verbose >= 1 && writing && !settings.print_while_writing;
    if (progress)
        setvbuf(stderr, nullptr, _IONBF, 0);
    if (!from_file) {
        if (context.verbose == 0 && !writing)
            fprintf(stderr,
                    "%s: verbose output suppressed, use -v or -vv for full protocol decode\n",
                    program_name);
        else
            fprintf(stderr, "%s: ", program_name);
        int link_type = vesk_datalink(capture_handle);
        const char *link_name = vesk_datalink_val_to_name(link_type);
        if (link_name != nullptr) {
            const char *description = vesk_datalink_val_to_description(link_type);
            fprintf(stderr, "listening on %s%s, link-type %s (%s), capture size %u bytes\n",
                    settings.device_name, channel_banner, link_name,
                    description != nullptr ? description : "",
                    static_cast<unsigned>(context.snaplen));
        } else {
            fprintf(stderr, "listening on %s%s, link-type %u, capture size %u bytes\n",
                    settings.device_name, channel_banner, static_cast<unsigned>(link_type),
                    static_cast<unsigned>(context.snaplen));
        }
        fflush(stderr);
    }
    start_timer(progress);

    // The loop, once per file of a -V list.
    for (;;) {
        int rc = vesk_loop(capture_handle, settings.packet_count, callback, user);
        if (!writing) {
            if (rc == VESK_ERROR_BREAK)
                putchar('\n');
            flush_standard_output();
        }
        if (rc == VESK_ERROR) {
            fprintf(stderr, "%s: vesk_loop: %s\n", program_name, vesk_geterr(capture_handle));
            loop_failed = true; // an earlier failure still counts at the end
        }
        if (!from_file)
            print_capture_statistics();
        free(settings.device_name);
        settings.device_name = nullptr;
        int previous_link_type = vesk_datalink(capture_handle);
        if (initial_channel != -1) {
            // The AirVesk adapter gets its channel back.
            set_airvesk_channel(capture_handle, initial_channel, nullptr, nullptr);
            initial_channel = -1;
        }
        close_capture_handle();

        if (list == nullptr || rc == VESK_ERROR_BREAK || interrupt_requested.load())
            break;
        if (!next_list_line(list, list_line, sizeof list_line))
            break;
        set_capture_handle(open_capture_file(list_line));
        int link_type = vesk_datalink(capture_handle);
        if (link_type != previous_link_type) {
            if (writing)
                fatal_error("%s: new dlt does not match original", list_line);
            context.link_printer = get_link_printer(&context, link_type);
            vesk_freecode(&program);
            compile_filter(&program, filter_text, netmask);
        }
        install_filter(&program);
        print_reading_from(list_line, link_type);
        // Rotation opens its next files through the handle now in use.
        dump_info.CaptureHandle = capture_handle;
        start_timer(progress);
    }

    free(filter_text);
    vesk_freecode(&program);
    cleanup_and_exit(loop_failed ? 1 : 0);
}
