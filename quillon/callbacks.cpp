// The capture callbacks and output-file rotation.
#include "callbacks.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "cmdline.h"
#include "engine/print-packet.h"
#include "quillon.h"
#include "timers.h"

std::atomic<uint32_t> packets_captured{0};
std::atomic<int> callback_busy{0};
int file_number = 0;
dumpinfo *active_dump = nullptr;

namespace {

// Both counters are written by the capture thread alone and only read by
// the timer: plain loads and stores, no locked read-modify-write per packet.

// Raises the busy count for the life of a callback.
struct busy_guard {
    busy_guard()
    {
        callback_busy.store(callback_busy.load(std::memory_order_relaxed) + 1,
                            std::memory_order_relaxed);
    }
    ~busy_guard()
    {
        callback_busy.store(callback_busy.load(std::memory_order_relaxed) - 1,
                            std::memory_order_relaxed);
    }
    busy_guard(const busy_guard &) = delete;
    busy_guard &operator=(const busy_guard &) = delete;
};

uint32_t count_packet()
{
    uint32_t number = packets_captured.load(std::memory_order_relaxed) + 1;
    packets_captured.store(number, std::memory_order_relaxed);
    return number;
}

void write_packet(dumpinfo *info, const vesk_packet_header *header, const unsigned char *bytes,
                  uint32_t number)
{
    vesk_dump(reinterpret_cast<unsigned char *>(info->Dumper), header, bytes);
    if (settings.flush_each_packet)
        vesk_dump_flush(info->Dumper);
    if (info->PrintContext != nullptr)
        pretty_print_packet(info->PrintContext, header, bytes, number);
}

// Replaces the current-name buffer with a fresh one.
void renew_name_buffer(dumpinfo *info)
{
    free(info->CurrentFileName);
    info->CurrentFileName = static_cast<char *>(malloc(DUMP_NAME_SIZE));
    if (info->CurrentFileName == nullptr)
        fatal_error("dump_packet_and_trunc: malloc");
}

void open_next_file(dumpinfo *info)
{
    info->Dumper = vesk_dump_open(info->CaptureHandle, info->CurrentFileName);
    if (info->Dumper == nullptr)
        fatal_error("%s", vesk_geterr(info->CaptureHandle));
}

} // namespace

void close_output_file(dumpinfo *info)
{
    if (info == nullptr || info->Dumper == nullptr)
        return;
    vesk_dumper *dumper = info->Dumper;
    info->Dumper = nullptr;
    errno = 0;
    int flushed = vesk_dump_flush(dumper);
    int error = errno;
    vesk_dump_close(dumper);
    if (flushed == -1)
        fatal_error("Unable to write output file %s: %s", info->CurrentFileName,
                    vesk_strerror(error != 0 ? error : EIO));
}

void print_captured_packet(unsigned char *user, const vesk_packet_header *header,
                           const unsigned char *bytes)
{
    busy_guard busy;
    uint32_t number = count_packet();
    pretty_print_packet(reinterpret_cast<print_context *>(user), header, bytes, number);
}

void save_captured_packet(unsigned char *user, const vesk_packet_header *header,
                          const unsigned char *bytes)
{
    uint32_t number = count_packet();
    busy_guard busy;
    write_packet(reinterpret_cast<dumpinfo *>(user), header, bytes, number);
}

void dump_and_trunc_packet(unsigned char *user, const vesk_packet_header *header,
                           const unsigned char *bytes)
{
    dumpinfo *info = reinterpret_cast<dumpinfo *>(user);
    uint32_t number = count_packet();
    busy_guard busy;

    if (settings.rotation_seconds != 0) {
        time_t now = time(nullptr);
        if (now == static_cast<time_t>(-1))
            fatal_error("dump_and_trunc_packet: can't get current_time: %s", vesk_strerror(errno));
        if (static_cast<int64_t>(now) - settings.rotation_start_time >= settings.rotation_seconds) {
            settings.rotation_file_count++;
            settings.rotation_start_time = static_cast<int64_t>(now);
            close_output_file(info);
            if (settings.post_rotate_command != nullptr)
                fputs("compress_savefile failed. Functionality not implemented under your "
                      "system\n",
                      stderr);
            if (settings.file_size_limit == 0 && settings.max_files > 0 &&
                settings.rotation_file_count >= settings.max_files) {
                fprintf(stderr, "Maximum file limit reached: %d\n", settings.max_files);
                print_capture_statistics();
                cleanup_and_exit(0);
            }
            renew_name_buffer(info);
            file_number = 0;
            MakeTimedFilename(info->CurrentFileName, info->BaseFileName, 0,
                              settings.file_size_limit != 0 ? settings.file_number_digits : 0);
            open_next_file(info);
        }
    }

    if (settings.file_size_limit != 0) {
        int64_t size = vesk_dump_ftell64(info->Dumper);
        if (size == -1)
            fatal_error("ftell fails on output file");
        if (size > settings.file_size_limit) {
            close_output_file(info);
            if (settings.post_rotate_command != nullptr)
                compress_savefile(info->CurrentFileName);
            file_number++;
            if (settings.max_files > 0 && file_number >= settings.max_files)
                file_number = 0;
            renew_name_buffer(info);
            MakeTimedFilename(info->CurrentFileName, info->BaseFileName, file_number,
                              settings.file_number_digits);
            open_next_file(info);
        }
    }

    write_packet(info, header, bytes, number);
}

void MakeTimedFilename(char *destination, const char *pattern, int number, int digits)
{
    char *work = static_cast<char *>(malloc(DUMP_NAME_SIZE));
    if (work == nullptr)
        fatal_error("Makefilename: malloc");
    if (settings.rotation_seconds != 0) {
        time_t start = static_cast<time_t>(settings.rotation_start_time);
        struct tm local;
        if (localtime_r(&start, &local) == nullptr) {
            free(work);
            fatal_error("MakeTimedFilename: localtime");
        }
        // strftime gives 0 (and leaves the buffer undefined) when the
        // expansion does not fit.
        size_t n = strftime(work, DUMP_NAME_SIZE, pattern, &local);
        if (n == 0 && *pattern != '\0') {
            free(work);
            fatal_error("MakeTimedFilename: strftime: the expansion of %s is empty or longer "
                        "than %d characters",
                        pattern, DUMP_NAME_MAX);
        }
        work[n] = '\0';
    } else {
        // A name that would be cut would name another file.
        if (strlen(pattern) > DUMP_NAME_MAX) {
            free(work);
            fatal_error("too many output files or filename is too long (> %d)", DUMP_NAME_MAX);
        }
        snprintf(work, DUMP_NAME_SIZE, "%s", pattern);
    }

    if (number == 0 && digits == 0) {
        snprintf(destination, DUMP_NAME_SIZE, "%s", work);
    } else {
        int n = snprintf(destination, DUMP_NAME_SIZE, "%s%0*d", work, digits, number);
        if (n < 0 || n > DUMP_NAME_MAX) {
            free(work);
            fatal_error("too many output files or filename is too long (> %d)", DUMP_NAME_MAX);
        }
    }
    free(work);
}

void compress_savefile(const char *file_name)
{
    (void)file_name;
    fputs("compress_savefile failed. Functionality not implemented under your system\n", stderr);
}
