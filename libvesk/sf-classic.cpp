// The classic capture-file format: a 24-byte file header, then records of a
// 16-byte header (24 in the modified variant) and the captured bytes. Read in
// either byte order, with micro- or nanosecond time stamps; written and
// appended in the host's byte order.
#include <errno.h>
#include <limits.h>
#include <stdio_ext.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <new>

#include "savefile-int.h"

namespace {

enum length_order_t {
    LENGTHS_IN_ORDER = 0,
    LENGTHS_EXCHANGED = 1,
    LENGTHS_EXCHANGED_IF_INVERTED = 2,
};

enum fraction_conversion_t {
    FRACTION_AS_IS = 0,
    FRACTION_TIMES_1000 = 1,
    FRACTION_DIV_1000 = 2,
};

struct classic_priv {
    sf_reader reader;             // first: the records are read through it
    uint32_t record_header_bytes; // 16, or 24 in the modified format
    uint32_t caplen_limit;        // the link type's largest packet
    int length_order;
    int fraction_conversion;
};

constexpr size_t file_header_size = 24;
constexpr uint32_t initial_buffer_size = 2048;

uint32_t swap32(uint32_t v)
{
    return __builtin_bswap32(v);
}

uint16_t swap16(uint16_t v)
{
    return __builtin_bswap16(v);
}

uint32_t load32(const unsigned char *p)
{
    uint32_t v;
    memcpy(&v, p, sizeof v);
    return v;
}

uint16_t load16(const unsigned char *p)
{
    uint16_t v;
    memcpy(&v, p, sizeof v);
    return v;
}

// The fields of a file header, in host order.
struct file_header {
    uint32_t magic;
    uint16_t version_major;
    uint16_t version_minor;
    int32_t thiszone;
    uint32_t sigfigs;
    uint32_t snaplen;
    uint32_t linktype;
};

void decode_file_header(const unsigned char *raw, bool swapped, file_header *h)
{
    h->magic = load32(raw);
    h->version_major = load16(raw + 4);
    h->version_minor = load16(raw + 6);
    h->thiszone = (int32_t)load32(raw + 8);
    h->sigfigs = load32(raw + 12);
    h->snaplen = load32(raw + 16);
    h->linktype = load32(raw + 20);
    if (swapped) {
        h->magic = swap32(h->magic);
        h->version_major = swap16(h->version_major);
        h->version_minor = swap16(h->version_minor);
        h->thiszone = (int32_t)swap32((uint32_t)h->thiszone);
        h->sigfigs = swap32(h->sigfigs);
        h->snaplen = swap32(h->snaplen);
        h->linktype = swap32(h->linktype);
    }
}

size_t read_stream(FILE *stream, void *buffer, size_t count)
{
    return fread(buffer, 1, count, stream);
}

void report_read_error(char *errbuf, int err)
{
    format_errno_message(errbuf, VESK_ERRBUF_SIZE, err, "error reading dump file");
}

uint32_t lowest_power_of_two_at_least(uint32_t n)
{
    uint32_t p = 1;
    while (p < n && p <= UINT32_MAX / 2)
        p <<= 1;
    return p < n ? n : p;
}

} // namespace

int grow_read_buffer(vesk_t *handle, uint32_t size)
{
    void *grown = realloc(handle->buffer, size ? size : 1);
    if (grown == nullptr) {
        snprintf(handle->errbuf, VESK_ERRBUF_SIZE, "out of memory");
        return 0;
    }
    handle->buffer = (unsigned char *)grown;
    handle->bufsize = size;
    return 1;
}

vesk_t *classic_check_header(uint32_t magic, FILE *stream, unsigned precision, char *errbuf, int *failed)
{
    bool swapped;
    switch (magic) {
    case CLASSIC_MAGIC_MICRO:
    case CLASSIC_MAGIC_NANO:
    case CLASSIC_MAGIC_MODIFIED:
        swapped = false;
        break;
    default:
        switch (swap32(magic)) {
        case CLASSIC_MAGIC_MICRO:
        case CLASSIC_MAGIC_NANO:
        case CLASSIC_MAGIC_MODIFIED:
            swapped = true;
            break;
        default:
            return nullptr;
        }
    }
    *failed = 1;

    unsigned char raw[file_header_size];
    memcpy(raw, &magic, sizeof magic);
    size_t want = file_header_size - sizeof magic;
    size_t got = read_stream(stream, raw + sizeof magic, want);
    if (got < want) {
        if (ferror(stream))
            report_read_error(errbuf, errno);
        else
            snprintf(errbuf, VESK_ERRBUF_SIZE,
                     "truncated dump file; tried to read %lu file header bytes, only got %lu",
                     (unsigned long)file_header_size, (unsigned long)got);
        return nullptr;
    }
    file_header h;
    decode_file_header(raw, swapped, &h);

    if (h.version_major < 2) {
        snprintf(errbuf, VESK_ERRBUF_SIZE, "archaic vesk savefile format");
        return nullptr;
    }
    bool known_version = (h.version_major == 2 && h.version_minor <= 4) ||
                         (h.version_major == 543 && h.version_minor == 0);
    if (!known_version) {
        snprintf(errbuf, VESK_ERRBUF_SIZE, "unsupported vesk savefile version %u.%u", h.version_major,
                 h.version_minor);
        return nullptr;
    }

    vesk_t *handle = create_file_handle(errbuf, sizeof(classic_priv));
    if (handle == nullptr)
        return nullptr;
    // From here on discard_file_handle() undoes everything but the stream.
    handle->cleanup_op = classic_cleanup_op;
    handle->savefile = stream;
    auto *priv = (classic_priv *)handle->priv;

    handle->swapped = swapped;
    handle->major_version = h.version_major;
    handle->minor_version = h.version_minor;
    handle->tz_offset = h.thiszone;
    handle->snapshot = (int)h.snaplen;
    if (handle->snapshot < 1)
        handle->snapshot = (int)snaplen_limit_for_linktype((int)h.linktype);
    handle->linktype = file_linktype_to_datalink((int)(h.linktype & CLASSIC_LINKTYPE_MASK));
    handle->linktype_ext = (int)(h.linktype & CLASSIC_LINKTYPE_EXT_MASK);
    handle->next_packet_op = classic_next_packet_op;
    priv->caplen_limit = snaplen_limit_for_linktype(handle->linktype);

    switch (precision) {
    case VESK_TSTAMP_PRECISION_MICRO:
        priv->fraction_conversion = h.magic == CLASSIC_MAGIC_NANO ? FRACTION_DIV_1000 : FRACTION_AS_IS;
        break;
    case VESK_TSTAMP_PRECISION_NANO:
        priv->fraction_conversion = h.magic == CLASSIC_MAGIC_NANO ? FRACTION_AS_IS : FRACTION_TIMES_1000;
        break;
    default:
        snprintf(errbuf, VESK_ERRBUF_SIZE, "unknown time stamp resolution %u", precision);
        discard_file_handle(handle);
        return nullptr;
    }
    handle->opt.tstamp_precision = (int)precision;

    if (h.version_major == 2 && h.version_minor <= 2)
        priv->length_order = LENGTHS_EXCHANGED;
    else if (h.version_major == 2 && h.version_minor == 3)
        priv->length_order = LENGTHS_EXCHANGED_IF_INVERTED;
    else if (h.version_major == 543)
        priv->length_order = LENGTHS_EXCHANGED;
    else
        priv->length_order = LENGTHS_IN_ORDER;

    if (h.magic == CLASSIC_MAGIC_MODIFIED) {
        priv->record_header_bytes = 24;
        if (handle->linktype == 1 && handle->snapshot <= INT_MAX - 14)
            handle->snapshot += 14;
    } else {
        priv->record_header_bytes = 16;
    }

    uint32_t size = (uint32_t)handle->snapshot < initial_buffer_size ? (uint32_t)handle->snapshot
                                                                      : initial_buffer_size;
    if (!grow_read_buffer(handle, size)) {
        snprintf(errbuf, VESK_ERRBUF_SIZE, "out of memory");
        discard_file_handle(handle);
        return nullptr;
    }
    *failed = 0;
    return handle;
}

int classic_next_packet_op(vesk_t *handle, vesk_packet_header *header, unsigned char **data)
{
    auto *priv = (classic_priv *)handle->priv;
    sf_reader *ahead = &priv->reader;

    // The record header, in place in the read-ahead buffer when it is all
    // there, else gathered.
    unsigned char gathered[24];
    const unsigned char *raw;
    size_t got;
    if (ahead->len - ahead->pos >= priv->record_header_bytes) {
        raw = ahead->buffer + ahead->pos;
        ahead->pos += priv->record_header_bytes;
        got = priv->record_header_bytes;
    } else {
        raw = gathered;
        got = sf_read(handle, gathered, priv->record_header_bytes);
    }
    if (got != priv->record_header_bytes) {
        if (priv->reader.error != 0) {
            report_read_error(handle->errbuf, priv->reader.error);
            return -1;
        }
        if (got == 0)
            return 1;
        snprintf(handle->errbuf, VESK_ERRBUF_SIZE,
                 "truncated dump file; tried to read %lu header bytes, only got %lu",
                 (unsigned long)priv->record_header_bytes, (unsigned long)got);
        return -1;
    }

    uint32_t ts_seconds = load32(raw), fraction = load32(raw + 4);
    uint32_t caplen = load32(raw + 8), len = load32(raw + 12);
    if (handle->swapped) {
        ts_seconds = swap32(ts_seconds);
        fraction = swap32(fraction);
        caplen = swap32(caplen);
        len = swap32(len);
    }
    if (priv->fraction_conversion == FRACTION_TIMES_1000)
        fraction *= 1000;
    else if (priv->fraction_conversion == FRACTION_DIV_1000)
        fraction /= 1000;
    if (priv->length_order == LENGTHS_EXCHANGED ||
        (priv->length_order == LENGTHS_EXCHANGED_IF_INVERTED && caplen > len)) {
        uint32_t t = caplen;
        caplen = len;
        len = t;
    }

    uint32_t snapshot = (uint32_t)handle->snapshot;
    uint32_t limit = priv->caplen_limit;
    if (caplen > limit) {
        if (caplen > snapshot)
            snprintf(handle->errbuf, VESK_ERRBUF_SIZE, "invalid packet capture length %u, bigger than snaplen of %d",
                     caplen, handle->snapshot);
        else
            snprintf(handle->errbuf, VESK_ERRBUF_SIZE, "invalid packet capture length %u, bigger than maximum of %u",
                     caplen, limit);
        return -1;
    }

    size_t have;
    uint32_t keep;
    unsigned char *packet;
    if (caplen <= snapshot && ahead->len - ahead->pos >= caplen) {
        // All there: handed out where it lies, valid until the next read.
        packet = ahead->buffer + ahead->pos;
        ahead->pos += caplen;
        have = keep = caplen;
    } else if (caplen > snapshot) {
        // Longer than the file says any record is: keep the snapshot's worth
        // and step over the rest.
        if (handle->bufsize < caplen && handle->bufsize < snapshot && !grow_read_buffer(handle, snapshot))
            return -1;
        keep = handle->bufsize < caplen ? handle->bufsize : caplen;
        packet = handle->buffer;
        have = sf_read(handle, packet, keep);
        if (have == keep)
            have += sf_read(handle, nullptr, caplen - keep);
    } else {
        if (handle->bufsize < caplen) {
            uint32_t size = lowest_power_of_two_at_least(caplen);
            if (size > snapshot)
                size = snapshot;
            if (!grow_read_buffer(handle, size))
                return -1;
        }
        keep = caplen;
        packet = handle->buffer;
        have = sf_read(handle, packet, keep);
    }
    if (have != caplen) {
        if (priv->reader.error != 0)
            report_read_error(handle->errbuf, priv->reader.error);
        else
            snprintf(handle->errbuf, VESK_ERRBUF_SIZE,
                     "truncated dump file; tried to read %u captured bytes, only got %lu", caplen,
                     (unsigned long)have);
        return -1;
    }

    header->ts_seconds = ts_seconds;
    header->ts_microseconds = fraction;
    header->captured_length = keep;
    header->wire_length = len;
    if (handle->swapped)
        swap_link_pseudo_header(handle->linktype, header, packet);
    *data = packet;
    return 0;
}

// Writing.

int write_file_header(vesk_t *handle, FILE *stream, int file_linktype, int thiszone, int snaplen)
{
    unsigned char raw[file_header_size];
    uint32_t magic = handle->opt.tstamp_precision == VESK_TSTAMP_PRECISION_NANO ? CLASSIC_MAGIC_NANO
                                                                               : CLASSIC_MAGIC_MICRO;
    uint16_t major = 2, minor = 4;
    uint32_t sigfigs = 0;
    uint32_t zone = (uint32_t)thiszone, snap = (uint32_t)snaplen, link = (uint32_t)file_linktype;
    memcpy(raw, &magic, 4);
    memcpy(raw + 4, &major, 2);
    memcpy(raw + 6, &minor, 2);
    memcpy(raw + 8, &zone, 4);
    memcpy(raw + 12, &sigfigs, 4);
    memcpy(raw + 16, &snap, 4);
    memcpy(raw + 20, &link, 4);
    return fwrite(raw, 1, sizeof raw, stream) == sizeof raw ? 0 : -1;
}

namespace {

vesk_dumper *new_dumper(vesk_t *handle, FILE *stream)
{
    auto *dumper = new (std::nothrow) vesk_dumper{};
    if (dumper == nullptr) {
        format_errno_message(handle->errbuf, VESK_ERRBUF_SIZE, ENOMEM, "malloc");
        return nullptr;
    }
    dumper->stream = stream;
    dumper->direct_fd = -1;
    return dumper;
}

// One write of the whole record, straight to the descriptor; false with
// errno when it fails.
bool write_fully(int fd, const unsigned char *data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= (size_t)n;
    }
    return true;
}

void close_unless_stdout(FILE *stream)
{
    if (stream != stdout)
        fclose(stream);
}

// Readies a stream for writing and writes the file header.
vesk_dumper *setup_dump(vesk_t *handle, int file_linktype, FILE *stream, const char *name)
{
    // Standard output has no text mode to leave here; files are written
    // unbuffered, so that each record is in the file when vesk_dump returns.
    if (stream != stdout)
        setvbuf(stream, nullptr, _IONBF, 0);
    if (write_file_header(handle, stream, file_linktype, handle->tz_offset, handle->snapshot) == -1) {
        format_errno_message(handle->errbuf, VESK_ERRBUF_SIZE, errno, "Can't write to %s", name);
        close_unless_stdout(stream);
        return nullptr;
    }
    vesk_dumper *dumper = new_dumper(handle, stream);
    if (dumper == nullptr)
        close_unless_stdout(stream);
    return dumper;
}

const char *shown(const char *name)
{
    return name ? name : "(null)";
}

} // namespace

extern "C" VESK_API vesk_dumper *vesk_dump_open(vesk_t *handle, const char *name)
{
    if (!handle->activated) {
        snprintf(handle->errbuf, VESK_ERRBUF_SIZE, "%s: not-yet-activated vesk_t passed to vesk_dump_open",
                 shown(name));
        return nullptr;
    }
    int file_linktype = datalink_to_file_linktype(handle->linktype);
    if (file_linktype == -1) {
        snprintf(handle->errbuf, VESK_ERRBUF_SIZE, "%s: link-layer type %d isn't supported in savefiles",
                 shown(name), handle->linktype);
        return nullptr;
    }
    file_linktype = (int)((uint32_t)file_linktype | (uint32_t)handle->linktype_ext);
    if (name == nullptr) {
        snprintf(handle->errbuf, VESK_ERRBUF_SIZE, "A null pointer was supplied as the file name");
        return nullptr;
    }
    if (strcmp(name, "-") == 0)
        return setup_dump(handle, file_linktype, stdout, "standard output");
    FILE *stream = fopen(name, "wb");
    if (stream == nullptr) {
        format_errno_message(handle->errbuf, VESK_ERRBUF_SIZE, errno, "%s", name);
        return nullptr;
    }
    vesk_dumper *dumper = setup_dump(handle, file_linktype, stream, name);
    // A stream opened here is unbuffered and has never been positioned, so
    // stdio keeps no position of its own that writes past it could make
    // stale: records may go to the descriptor without the stdio layers.
    if (dumper != nullptr)
        dumper->direct_fd = fileno(stream);
    return dumper;
}

extern "C" VESK_API vesk_dumper *vesk_dump_fopen(vesk_t *handle, FILE *stream)
{
    int file_linktype = datalink_to_file_linktype(handle->linktype);
    if (file_linktype == -1) {
        snprintf(handle->errbuf, VESK_ERRBUF_SIZE, "stream: link-layer type %d isn't supported in savefiles",
                 handle->linktype);
        return nullptr;
    }
    file_linktype = (int)((uint32_t)file_linktype | (uint32_t)handle->linktype_ext);
    if (stream == nullptr) {
        format_errno_message(handle->errbuf, VESK_ERRBUF_SIZE, EINVAL, "Can't write to %s", "stream");
        return nullptr;
    }
    return setup_dump(handle, file_linktype, stream, "stream");
}

extern "C" VESK_API vesk_dumper *vesk_dump_open_append(vesk_t *handle, const char *name)
{
    int file_linktype = datalink_to_file_linktype(handle->linktype);
    if (file_linktype == -1) {
        snprintf(handle->errbuf, VESK_ERRBUF_SIZE, "%s: link-layer type %d isn't supported in savefiles",
                 shown(name), handle->linktype);
        return nullptr;
    }
    if (name == nullptr) {
        snprintf(handle->errbuf, VESK_ERRBUF_SIZE, "A null pointer was supplied as the file name");
        return nullptr;
    }
    if (strcmp(name, "-") == 0)
        return setup_dump(handle, file_linktype, stdout, "standard output");

    FILE *stream = fopen(name, "rb+");
    if (stream == nullptr) {
        format_errno_message(handle->errbuf, VESK_ERRBUF_SIZE, errno, "%s", name);
        return nullptr;
    }
    setvbuf(stream, nullptr, _IONBF, 0);

    unsigned char raw[file_header_size];
    size_t got = fread(raw, 1, sizeof raw, stream);
    if (ferror(stream)) {
        format_errno_message(handle->errbuf, VESK_ERRBUF_SIZE, errno, "%s", name);
        fclose(stream);
        return nullptr;
    }
    if (got > 0 && got < sizeof raw) {
        snprintf(handle->errbuf, VESK_ERRBUF_SIZE, "%s: truncated vesk file header", name);
        fclose(stream);
        return nullptr;
    }

    if (got == 0) {
        // An empty file: start it as a new one.
        if (fseek(stream, 0, SEEK_SET) != 0 ||
            write_file_header(handle, stream, file_linktype, handle->tz_offset, handle->snapshot) == -1) {
            format_errno_message(handle->errbuf, VESK_ERRBUF_SIZE, errno, "Can't write to %s", name);
            fclose(stream);
            return nullptr;
        }
    } else {
        file_header h;
        decode_file_header(raw, false, &h);
        const char *refusal = nullptr;
        switch (h.magic) {
        case CLASSIC_MAGIC_MODIFIED:
        case 0x34CDB2A1u:
        case 0xA12B3C4Du:
        case 0x4D3C2BA1u:
            refusal = "%s: not a vesk file to which we can append";
            break;
        case 0x4D3CB2A1u:
        case 0xD4C3B2A1u:
            refusal = "%s: different byte order, cannot append to file";
            break;
        case CLASSIC_MAGIC_NANO:
            if (handle->opt.tstamp_precision != VESK_TSTAMP_PRECISION_NANO)
                refusal = "%s: different time stamp precision, cannot append to file";
            break;
        case CLASSIC_MAGIC_MICRO:
            if (handle->opt.tstamp_precision != VESK_TSTAMP_PRECISION_MICRO)
                refusal = "%s: different time stamp precision, cannot append to file";
            break;
        default:
            refusal = "%s: not a vesk file";
            break;
        }
        if (refusal != nullptr) {
            snprintf(handle->errbuf, VESK_ERRBUF_SIZE, refusal, name);
            fclose(stream);
            return nullptr;
        }
        if (h.version_major != 2 || h.version_minor != 4) {
            snprintf(handle->errbuf, VESK_ERRBUF_SIZE, "%s: version is %u.%u, cannot append to file", name,
                     h.version_major, h.version_minor);
            fclose(stream);
            return nullptr;
        }
        // The writer stores the extension bits beside the link type; the
        // link type is what must match.
        if ((h.linktype & CLASSIC_LINKTYPE_MASK) != (uint32_t)file_linktype) {
            snprintf(handle->errbuf, VESK_ERRBUF_SIZE, "%s: different linktype, cannot append to file", name);
            fclose(stream);
            return nullptr;
        }
        if (h.snaplen != (uint32_t)handle->snapshot) {
            snprintf(handle->errbuf, VESK_ERRBUF_SIZE, "%s: different snaplen, cannot append to file", name);
            fclose(stream);
            return nullptr;
        }
        if (fseek(stream, 0, SEEK_END) != 0) {
            format_errno_message(handle->errbuf, VESK_ERRBUF_SIZE, errno, "Can't seek to end of %s", name);
            fclose(stream);
            return nullptr;
        }
    }

    vesk_dumper *dumper = new_dumper(handle, stream);
    if (dumper == nullptr)
        fclose(stream);
    return dumper;
}

extern "C" VESK_API void vesk_dump(unsigned char *user, const vesk_packet_header *header, const unsigned char *bytes)
{
    auto *dumper = (vesk_dumper *)user;
    if (dumper->write_error != 0)
        return;

    // Header and bytes go out in one write, so that an unbuffered file
    // never holds half a record because of us.
    size_t size = sizeof *header + header->captured_length;
    if (dumper->record_capacity < size) {
        void *grown = realloc(dumper->record, size);
        if (grown == nullptr) {
            dumper->write_error = ENOMEM;
            return;
        }
        dumper->record = (unsigned char *)grown;
        dumper->record_capacity = size;
    }
    memcpy(dumper->record, header, sizeof *header);
    if (header->captured_length > 0)
        memcpy(dumper->record + sizeof *header, bytes, header->captured_length);
    errno = 0;
    // Straight to the descriptor, unless the caller has given the stream a
    // buffer that holds output not yet written.
    if (dumper->direct_fd >= 0 && __fpending(dumper->stream) == 0) {
        if (!write_fully(dumper->direct_fd, dumper->record, size))
            dumper->write_error = errno != 0 ? errno : EIO;
        return;
    }
    if (fwrite(dumper->record, 1, size, dumper->stream) != size || ferror(dumper->stream))
        dumper->write_error = errno != 0 ? errno : EIO;
}

extern "C" VESK_API FILE *vesk_dump_file(vesk_dumper *dumper)
{
    return dumper->stream;
}

extern "C" VESK_API int64_t vesk_dump_ftell64(vesk_dumper *dumper)
{
    return (int64_t)ftello(dumper->stream);
}

extern "C" VESK_API long vesk_dump_ftell(vesk_dumper *dumper)
{
    int64_t position = vesk_dump_ftell64(dumper);
    if (position > INT32_MAX) {
        errno = EOVERFLOW;
        return -1;
    }
    return (long)position;
}

extern "C" VESK_API int vesk_dump_flush(vesk_dumper *dumper)
{
    if (fflush(dumper->stream) == EOF) {
        if (dumper->write_error == 0)
            dumper->write_error = errno != 0 ? errno : EIO;
        return -1;
    }
    if (dumper->write_error != 0) {
        errno = dumper->write_error;
        return -1;
    }
    return 0;
}

extern "C" VESK_API void vesk_dump_close(vesk_dumper *dumper)
{
    if (dumper == nullptr)
        return;
    fclose(dumper->stream);
    free(dumper->record);
    delete dumper;
}
