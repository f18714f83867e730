// Opening capture files, and the handle that reads them: its operations
// (mostly polite refusals, since a file is no device) and the read loop that
// every offline read goes through.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "filter/bpf-int.h"
#include "savefile-int.h"

namespace {

// Header checkers, in the order they are tried.
const header_checker_t header_checkers[] = {
    classic_check_header,
    veskng_check_header,
};

void set_error(vesk_t *handle, const char *text)
{
    snprintf(handle->errbuf, VESK_ERRBUF_SIZE, "%s", text);
}

const char not_on_savefiles[] = "Sending packets isn't supported on savefiles";
const char no_stats[] = "Statistics aren't available from savefiles";
const char no_live_dump[] = "Live packet dumping cannot be performed when reading from a file";

int savefile_inject_op(vesk_t *handle, const void *, int)
{
    set_error(handle, not_on_savefiles);
    return -1;
}

int savefile_setdirection_op(vesk_t *handle, int)
{
    set_error(handle, "Setting direction is not supported on savefiles");
    return -1;
}

int savefile_getnonblock_op(vesk_t *)
{
    // A file never blocks, so it is never in non-blocking mode.
    return 0;
}

int savefile_setnonblock_op(vesk_t *handle, int)
{
    set_error(handle, "Savefiles cannot be put into non-blocking mode");
    return -1;
}

int savefile_stats_op(vesk_t *handle, vesk_stat *)
{
    set_error(handle, no_stats);
    return -1;
}

vesk_stat *savefile_stats_ex_op(vesk_t *handle, int *)
{
    set_error(handle, no_stats);
    return nullptr;
}

int savefile_setbuff_op(vesk_t *handle, int)
{
    set_error(handle, "The kernel buffer size cannot be set while reading from a file");
    return -1;
}

int savefile_setmode_op(vesk_t *handle, int)
{
    set_error(handle, "impossible to set mode while reading from a file");
    return -1;
}

int savefile_setmintocopy_op(vesk_t *handle, int)
{
    set_error(handle, "The mintocopy parameter cannot be set while reading from a file");
    return -1;
}

vesk_os_handle savefile_getevent_op(vesk_t *handle)
{
    set_error(handle, "The read event cannot be retrieved while reading from a file");
    return VESK_INVALID_HANDLE;
}

int savefile_oid_get_request_op(vesk_t *handle, uint32_t, void *, size_t *)
{
    set_error(handle, "An OID get request cannot be performed on a file");
    return -1;
}

int savefile_oid_set_request_op(vesk_t *handle, uint32_t, const void *, size_t *)
{
    set_error(handle, "An OID set request cannot be performed on a file");
    return -1;
}

unsigned savefile_sendqueue_transmit_op(vesk_t *handle, vesk_sendqueue *, int)
{
    set_error(handle, not_on_savefiles);
    return 0;
}

int savefile_setuserbuffer_op(vesk_t *handle, int)
{
    set_error(handle, "The user buffer cannot be set when reading from a file");
    return -1;
}

int savefile_live_dump_op(vesk_t *handle, char *, int, int)
{
    set_error(handle, no_live_dump);
    return -1;
}

int savefile_live_dump_ended_op(vesk_t *handle, int)
{
    set_error(handle, no_live_dump);
    return -1;
}

void *savefile_get_airvesk_handle_op(vesk_t *)
{
    return nullptr;
}

void install_savefile_ops(vesk_t *handle)
{
    handle->read_op = savefile_read_op;
    handle->inject_op = savefile_inject_op;
    handle->setfilter_op = install_filter_program;
    handle->setdirection_op = savefile_setdirection_op;
    handle->set_datalink_op = nullptr;
    handle->getnonblock_op = savefile_getnonblock_op;
    handle->setnonblock_op = savefile_setnonblock_op;
    handle->stats_op = savefile_stats_op;
    handle->stats_ex_op = savefile_stats_ex_op;
    handle->setbuff_op = savefile_setbuff_op;
    handle->setmode_op = savefile_setmode_op;
    handle->setmintocopy_op = savefile_setmintocopy_op;
    handle->getevent_op = savefile_getevent_op;
    handle->oid_get_request_op = savefile_oid_get_request_op;
    handle->oid_set_request_op = savefile_oid_set_request_op;
    handle->sendqueue_transmit_op = savefile_sendqueue_transmit_op;
    handle->setuserbuffer_op = savefile_setuserbuffer_op;
    handle->live_dump_op = savefile_live_dump_op;
    handle->live_dump_ended_op = savefile_live_dump_ended_op;
    handle->get_airvesk_handle_op = savefile_get_airvesk_handle_op;
    handle->single_packet_callback = store_single_packet;
}

// Streams this library opens for reading are unbuffered: the read-ahead of
// sf_read does the buffering, straight from the descriptor.
void make_unbuffered(FILE *stream)
{
    setvbuf(stream, nullptr, _IONBF, 0);
}

constexpr size_t read_ahead_size = 1 << 17;

// Refills an empty read-ahead buffer with at least one byte when there is
// any; `wanted` is what the caller still needs (all a stdio stream is asked
// for, so that a pipe is not waited on for more).
bool sf_refill(vesk_t *handle, sf_reader *r, size_t wanted)
{
    if (r->buffer == nullptr) {
        r->buffer = (unsigned char *)malloc(read_ahead_size);
        if (r->buffer == nullptr) {
            r->error = ENOMEM;
            return false;
        }
        r->capacity = read_ahead_size;
    }
    r->pos = r->len = 0;
    FILE *stream = handle->savefile;
    int fd = fileno(stream);
    if (stream == stdin || fd < 0) {
        size_t n = fread_unlocked(r->buffer, 1, wanted < r->capacity ? wanted : r->capacity, stream);
        if (n == 0 && ferror(stream))
            r->error = errno != 0 ? errno : EIO;
        r->len = n;
        return n > 0;
    }
    for (;;) {
        ssize_t n = read(fd, r->buffer, r->capacity);
        if (n >= 0) {
            r->len = (size_t)n;
            return n > 0;
        }
        if (errno != EINTR) {
            r->error = errno;
            return false;
        }
    }
}

} // namespace

size_t sf_read(vesk_t *handle, void *dst, size_t count)
{
    auto *r = (sf_reader *)handle->priv;
    r->error = 0;
    size_t done = 0;
    while (done < count) {
        if (r->pos == r->len && !sf_refill(handle, r, count - done))
            break;
        size_t take = r->len - r->pos;
        if (take > count - done)
            take = count - done;
        if (dst != nullptr)
            memcpy((unsigned char *)dst + done, r->buffer + r->pos, take);
        r->pos += take;
        done += take;
    }
    return done;
}

void sf_reader_release(vesk_t *handle)
{
    auto *r = (sf_reader *)handle->priv;
    if (r == nullptr)
        return;
    free(r->buffer);
    r->buffer = nullptr;
    r->capacity = r->pos = r->len = 0;
}

vesk_t *open_offline_common(FILE *stream, unsigned precision, char *errbuf)
{
    uint32_t magic;
    size_t got = fread(&magic, 1, sizeof magic, stream);
    if (got < sizeof magic) {
        if (ferror(stream))
            format_errno_message(errbuf, VESK_ERRBUF_SIZE, errno, "error reading dump file");
        else
            snprintf(errbuf, VESK_ERRBUF_SIZE,
                     "truncated dump file; tried to read %lu file header bytes, only got %lu",
                     (unsigned long)sizeof magic, (unsigned long)got);
        return nullptr;
    }

    vesk_t *handle = nullptr;
    for (header_checker_t check : header_checkers) {
        int failed = 0;
        handle = check(magic, stream, precision, errbuf, &failed);
        if (handle != nullptr)
            break;
        if (failed)
            return nullptr;
    }
    if (handle == nullptr) {
        snprintf(errbuf, VESK_ERRBUF_SIZE, "unknown file format");
        return nullptr;
    }

    handle->savefile = stream;
    handle->fddi_header_pad = 0;
    install_savefile_ops(handle);
    handle->activated = 1;
    return handle;
}

int savefile_read_op(vesk_t *handle, int count, vesk_handler callback, unsigned char *user)
{
    int delivered = 0;
    for (;;) {
        if (handle->break_loop) {
            if (delivered == 0) {
                handle->break_loop = 0;
                return VESK_ERROR_BREAK;
            }
            // Leave the flag set: the next call returns -2 at once.
            return delivered;
        }

        vesk_packet_header header;
        unsigned char *data;
        int status = handle->next_packet_op(handle, &header, &data);
        if (status == 1)
            return 0;
        if (status < 0)
            return -1;

        if (handle->fcode.instructions != nullptr &&
            run_filter_program(handle, data, header.wire_length, header.captured_length) == 0)
            continue;

        callback(user, &header, data);
        ++delivered;
        if (count > 0 && delivered >= count)
            return delivered;
    }
}

void discard_file_handle(vesk_t *handle)
{
    handle->savefile = nullptr; // still the opener's, who closes it
    if (handle->cleanup_op != nullptr)
        handle->cleanup_op(handle);
    free(handle);
}

void classic_cleanup_op(vesk_t *handle)
{
    if (handle->savefile != nullptr && handle->savefile != stdin)
        fclose(handle->savefile);
    handle->savefile = nullptr;
    free(handle->buffer);
    handle->buffer = nullptr;
    handle->bufsize = 0;
    release_filter_program(handle);
    sf_reader_release(handle);
}

extern "C" VESK_API vesk_t *vesk_open_offline_with_tstamp_precision(const char *name, unsigned precision,
                                                                    char *errbuf)
{
    if (name == nullptr) {
        snprintf(errbuf, VESK_ERRBUF_SIZE, "A null pointer was supplied as the file name");
        return nullptr;
    }

    FILE *stream;
    if (strcmp(name, "-") == 0) {
        // Standard input; there is no text mode here to switch out of.
        stream = stdin;
    } else {
        stream = fopen(name, "rb");
        if (stream == nullptr) {
            format_errno_message(errbuf, VESK_ERRBUF_SIZE, errno, "%s", name);
            return nullptr;
        }
        make_unbuffered(stream);
    }

    vesk_t *handle = open_offline_common(stream, precision, errbuf);
    if (handle == nullptr && stream != stdin)
        fclose(stream);
    return handle;
}

extern "C" VESK_API vesk_t *vesk_open_offline(const char *name, char *errbuf)
{
    return vesk_open_offline_with_tstamp_precision(name, VESK_TSTAMP_PRECISION_MICRO, errbuf);
}

extern "C" VESK_API vesk_t *vesk_hopen_offline_with_tstamp_precision(intptr_t os_handle, unsigned precision,
                                                                     char *errbuf)
{
    // The operating-system handle is a file descriptor already; what the
    // conversion step can still find wrong is a value that names none.
    if (os_handle < 0 || os_handle > INT32_MAX || fcntl((int)os_handle, F_GETFD) == -1) {
        int err = os_handle < 0 || os_handle > INT32_MAX ? EBADF : errno;
        format_errno_message(errbuf, VESK_ERRBUF_SIZE, err, "_open_osfhandle");
        return nullptr;
    }
    int fd = (int)os_handle;
    FILE *stream = fdopen(fd, "rb");
    if (stream == nullptr) {
        format_errno_message(errbuf, VESK_ERRBUF_SIZE, errno, "_fdopen");
        return nullptr;
    }
    make_unbuffered(stream);

    vesk_t *handle = open_offline_common(stream, precision, errbuf);
    if (handle == nullptr)
        fclose(stream);
    return handle;
}

extern "C" VESK_API vesk_t *vesk_hopen_offline(intptr_t os_handle, char *errbuf)
{
    return vesk_hopen_offline_with_tstamp_precision(os_handle, VESK_TSTAMP_PRECISION_MICRO, errbuf);
}

extern "C" VESK_API int vesk_is_swapped(vesk_t *handle)
{
    return handle->activated ? handle->swapped : VESK_ERROR_NOT_ACTIVATED;
}

extern "C" VESK_API int vesk_major_version(vesk_t *handle)
{
    return handle->activated ? handle->major_version : VESK_ERROR_NOT_ACTIVATED;
}

extern "C" VESK_API int vesk_minor_version(vesk_t *handle)
{
    return handle->activated ? handle->minor_version : VESK_ERROR_NOT_ACTIVATED;
}

extern "C" VESK_API FILE *vesk_file(vesk_t *handle)
{
    return handle->savefile;
}
