// The block capture-file format, read only: a file of blocks, each with its
// type and length; sections, interfaces and packets are separate blocks, and
// each interface counts time in its own resolution and from its own offset.
// All interfaces of a file must share one link type and snapshot length,
// since a handle has one of each.
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "savefile-int.h"

namespace {

enum ts_conversion_t {
    TS_AS_IS = 0,
    TS_DEC_UP = 1,
    TS_DEC_DOWN = 2,
    TS_BIN_UP = 3,
    TS_BIN_DOWN = 4,
};

struct ng_interface {
    uint32_t units_per_second;
    int conversion;
    uint32_t conversion_factor;
    int64_t offset_seconds;
};

struct ng_priv {
    sf_reader reader; // first: the blocks are read through it
    uint32_t wanted_units;
    uint32_t block_size_limit;
    uint32_t interface_count;
    uint32_t interface_capacity;
    ng_interface *interfaces; // owned
};

// The body of the block just read: after its 8-byte header, without its
// trailing length.
struct block_cursor {
    unsigned char *data;
    uint32_t remaining;
    uint32_t block_type;
};

constexpr uint32_t block_interface = 1;
constexpr uint32_t block_packet = 2;
constexpr uint32_t block_simple_packet = 3;
constexpr uint32_t block_enhanced_packet = 6;

constexpr uint16_t opt_endofopt = 0;
constexpr uint16_t if_tsresol = 9;
constexpr uint16_t if_tsoffset = 14;

constexpr uint32_t minimum_block_size = 12;
constexpr uint32_t minimum_section_header_size = 28;
constexpr uint32_t initial_buffer_size = 2048;
constexpr uint32_t max_interfaces = 178956970; // entries whose size fits in 32 bits

uint32_t load32(const unsigned char *p, bool swapped)
{
    uint32_t v;
    memcpy(&v, p, sizeof v);
    return swapped ? __builtin_bswap32(v) : v;
}

uint16_t load16(const unsigned char *p, bool swapped)
{
    uint16_t v;
    memcpy(&v, p, sizeof v);
    return swapped ? __builtin_bswap16(v) : v;
}

int read_file_bytes(vesk_t *handle, void *buffer, size_t count, bool eof_is_error, char *errbuf)
{
    size_t got = sf_read(handle, buffer, count);
    if (got == count)
        return 1;
    int error = ((ng_priv *)handle->priv)->reader.error;
    if (error != 0) {
        format_errno_message(errbuf, VESK_ERRBUF_SIZE, error, "error reading dump file");
        return -1;
    }
    if (got == 0 && !eof_is_error)
        return 0;
    snprintf(errbuf, VESK_ERRBUF_SIZE, "truncated dump file; tried to read %lu bytes, only got %lu",
             (unsigned long)count, (unsigned long)got);
    return -1;
}

// The size checks every block passes, the section header included.
bool block_size_acceptable(uint32_t total_length, uint32_t minimum, uint32_t limit, char *errbuf)
{
    if (total_length > NG_MAX_BLOCK_SIZE) {
        snprintf(errbuf, VESK_ERRBUF_SIZE, "vesk-ng block size %u > maximum %u", total_length, NG_MAX_BLOCK_SIZE);
        return false;
    }
    if (total_length < minimum) {
        if (minimum == minimum_section_header_size)
            snprintf(errbuf, VESK_ERRBUF_SIZE,
                     "Section Header Block in vesk-ng dump file has a length of %u < %lu", total_length,
                     (unsigned long)minimum);
        else
            snprintf(errbuf, VESK_ERRBUF_SIZE, "block in vesk-ng dump file has a length of %u < %lu",
                     total_length, (unsigned long)minimum);
        return false;
    }
    if (total_length > limit) {
        snprintf(errbuf, VESK_ERRBUF_SIZE, "block is larger than maximum block size %u", limit);
        return false;
    }
    return true;
}

int read_next_block(vesk_t *handle, block_cursor *cursor, char *errbuf)
{
    auto *priv = (ng_priv *)handle->priv;
    unsigned char head[8];
    int status = read_file_bytes(handle, head, sizeof head, false, errbuf);
    if (status <= 0)
        return status;
    uint32_t type = load32(head, handle->swapped);
    uint32_t total_length = load32(head + 4, handle->swapped);

    uint32_t limit = total_length > handle->bufsize ? priv->block_size_limit : NG_MAX_BLOCK_SIZE;
    if (!block_size_acceptable(total_length, minimum_block_size, limit, errbuf))
        return -1;
    if (total_length > handle->bufsize && !grow_read_buffer(handle, total_length)) {
        snprintf(errbuf, VESK_ERRBUF_SIZE, "out of memory");
        return -1;
    }

    memcpy(handle->buffer, head, sizeof head);
    if (read_file_bytes(handle, handle->buffer + sizeof head, total_length - sizeof head, true, errbuf) != 1)
        return -1;
    cursor->data = handle->buffer + sizeof head;
    cursor->remaining = total_length - minimum_block_size;
    cursor->block_type = type;
    return 1;
}

const unsigned char *take_from_block(block_cursor *cursor, uint32_t count, char *errbuf)
{
    if (cursor->remaining < count) {
        snprintf(errbuf, VESK_ERRBUF_SIZE, "block of type %u in vesk-ng dump file is too short",
                 cursor->block_type);
        return nullptr;
    }
    const unsigned char *p = cursor->data;
    cursor->data += count;
    cursor->remaining -= count;
    return p;
}

struct option_header {
    uint16_t code;
    uint16_t length;
};

bool take_option_header(vesk_t *handle, block_cursor *cursor, option_header *opt, char *errbuf)
{
    const unsigned char *p = take_from_block(cursor, 4, errbuf);
    if (p == nullptr)
        return false;
    opt->code = load16(p, handle->swapped);
    opt->length = load16(p + 2, handle->swapped);
    return true;
}

const unsigned char *take_option_value(block_cursor *cursor, const option_header *opt, char *errbuf)
{
    uint32_t padded = ((uint32_t)opt->length + 3u) & ~3u;
    return take_from_block(cursor, padded, errbuf);
}

struct interface_options {
    uint32_t units_per_second = 1000000;
    bool binary = false;
    int64_t offset_seconds = 0;
};

bool read_interface_options(vesk_t *handle, block_cursor *cursor, interface_options *out, char *errbuf)
{
    bool have_tsresol = false, have_tsoffset = false;
    while (cursor->remaining > 0) {
        option_header opt;
        if (!take_option_header(handle, cursor, &opt, errbuf))
            return false;
        const unsigned char *value = take_option_value(cursor, &opt, errbuf);
        if (value == nullptr)
            return false;
        switch (opt.code) {
        case opt_endofopt:
            if (opt.length != 0) {
                snprintf(errbuf, VESK_ERRBUF_SIZE,
                         "Interface Description Block has opt_endofopt option with length %u != 0", opt.length);
                return false;
            }
            return true;
        case if_tsresol: {
            if (opt.length != 1) {
                snprintf(errbuf, VESK_ERRBUF_SIZE,
                         "Interface Description Block has if_tsresol option with length %u != 1", opt.length);
                return false;
            }
            if (have_tsresol) {
                snprintf(errbuf, VESK_ERRBUF_SIZE, "Interface Description Block has more than one if_tsresol option");
                return false;
            }
            have_tsresol = true;
            unsigned exponent = value[0] & 0x7Fu;
            if (value[0] & 0x80u) {
                if (exponent >= 32) {
                    snprintf(errbuf, VESK_ERRBUF_SIZE,
                             "Interface Description Block if_tsresol option resolution 2^-%u is too high", exponent);
                    return false;
                }
                out->units_per_second = 1u << exponent;
                out->binary = true;
            } else {
                exponent = value[0];
                if (exponent >= 10) {
                    snprintf(errbuf, VESK_ERRBUF_SIZE,
                             "Interface Description Block if_tsresol option resolution 10^-%u is too high", exponent);
                    return false;
                }
                uint32_t units = 1;
                for (unsigned i = 0; i < exponent; ++i)
                    units *= 10;
                out->units_per_second = units;
                out->binary = false;
            }
            break;
        }
        case if_tsoffset: {
            if (opt.length != 8) {
                snprintf(errbuf, VESK_ERRBUF_SIZE,
                         "Interface Description Block has if_tsoffset option with length %u != 8", opt.length);
                return false;
            }
            if (have_tsoffset) {
                snprintf(errbuf, VESK_ERRBUF_SIZE,
                         "Interface Description Block has more than one if_tsoffset option");
                return false;
            }
            have_tsoffset = true;
            uint64_t v;
            memcpy(&v, value, sizeof v);
            if (handle->swapped)
                v = __builtin_bswap64(v);
            out->offset_seconds = (int64_t)v;
            break;
        }
        default:
            break;
        }
    }
    return true;
}

int register_interface(vesk_t *handle, block_cursor *cursor, char *errbuf)
{
    auto *priv = (ng_priv *)handle->priv;
    uint32_t count = priv->interface_count + 1;
    if (count > priv->interface_capacity) {
        if (count > max_interfaces) {
            snprintf(errbuf, VESK_ERRBUF_SIZE, "more than %u interfaces in the file", max_interfaces);
            return 0;
        }
        uint32_t capacity = priv->interface_capacity == 0 ? 1 : priv->interface_capacity * 2;
        if (capacity > max_interfaces)
            capacity = max_interfaces;
        void *grown = realloc(priv->interfaces, (size_t)capacity * sizeof(ng_interface));
        if (grown == nullptr) {
            snprintf(errbuf, VESK_ERRBUF_SIZE, "out of memory for per-interface information (%u interfaces)", count);
            return 0;
        }
        priv->interfaces = (ng_interface *)grown;
        priv->interface_capacity = capacity;
    }

    interface_options options;
    if (!read_interface_options(handle, cursor, &options, errbuf))
        return 0;

    ng_interface *entry = &priv->interfaces[priv->interface_count];
    entry->units_per_second = options.units_per_second;
    entry->offset_seconds = options.offset_seconds;
    entry->conversion_factor = 1;
    if (options.units_per_second == priv->wanted_units) {
        entry->conversion = TS_AS_IS;
    } else if (options.units_per_second > priv->wanted_units) {
        if (options.binary) {
            entry->conversion = TS_BIN_DOWN;
        } else {
            entry->conversion = TS_DEC_DOWN;
            entry->conversion_factor = options.units_per_second / priv->wanted_units;
        }
    } else {
        if (options.binary) {
            entry->conversion = TS_BIN_UP;
        } else {
            entry->conversion = TS_DEC_UP;
            entry->conversion_factor = priv->wanted_units / options.units_per_second;
        }
    }
    priv->interface_count = count;
    return 1;
}

// The snapshot length an interface description stands for: 0 (or a value
// that reads as negative) means "no limit", which is the link type's.
int effective_snaplen(uint32_t snaplen, int linktype)
{
    if ((int)snaplen <= 0)
        return (int)snaplen_limit_for_linktype(linktype);
    return (int)snaplen;
}

} // namespace

vesk_t *veskng_check_header(uint32_t magic, FILE *stream, unsigned precision, char *errbuf, int *failed)
{
    if (magic != NG_BLOCK_SECTION_HEADER)
        return nullptr;

    unsigned char head[8];
    size_t got = fread(head, 1, sizeof head, stream);
    if (got < sizeof head) {
        if (ferror(stream)) {
            format_errno_message(errbuf, VESK_ERRBUF_SIZE, errno, "error reading dump file");
            *failed = 1;
        }
        return nullptr;
    }
    uint32_t total_length, byte_order_magic;
    memcpy(&total_length, head, 4);
    memcpy(&byte_order_magic, head + 4, 4);
    bool swapped;
    if (byte_order_magic == NG_BYTE_ORDER_MAGIC) {
        swapped = false;
    } else if (byte_order_magic == __builtin_bswap32(NG_BYTE_ORDER_MAGIC)) {
        swapped = true;
        total_length = __builtin_bswap32(total_length);
    } else {
        return nullptr;
    }

    *failed = 1;
    // The section header is a block like any other: the same size limits
    // apply, so that a short file cannot ask for a huge buffer.
    if (!block_size_acceptable(total_length, minimum_section_header_size, NG_INITIAL_BLOCK_SIZE_LIMIT, errbuf))
        return nullptr;
    if (precision != VESK_TSTAMP_PRECISION_MICRO && precision != VESK_TSTAMP_PRECISION_NANO) {
        snprintf(errbuf, VESK_ERRBUF_SIZE, "unknown time stamp resolution %u", precision);
        return nullptr;
    }

    vesk_t *handle = create_file_handle(errbuf, sizeof(ng_priv));
    if (handle == nullptr)
        return nullptr;
    // From here on discard_file_handle() undoes everything but the stream.
    handle->cleanup_op = veskng_cleanup_op;
    handle->savefile = stream;
    auto *priv = (ng_priv *)handle->priv;
    handle->swapped = swapped;
    priv->wanted_units = precision == VESK_TSTAMP_PRECISION_NANO ? 1000000000u : 1000000u;
    handle->opt.tstamp_precision = (int)precision;
    priv->block_size_limit = NG_INITIAL_BLOCK_SIZE_LIMIT;
    if (!grow_read_buffer(handle, total_length > initial_buffer_size ? total_length : initial_buffer_size)) {
        snprintf(errbuf, VESK_ERRBUF_SIZE, "out of memory");
        discard_file_handle(handle);
        return nullptr;
    }

    memcpy(handle->buffer, &magic, 4);
    memcpy(handle->buffer + 4, head, 8);
    if (read_file_bytes(handle, handle->buffer + 12, total_length - 12, true, errbuf) != 1) {
        discard_file_handle(handle);
        return nullptr;
    }
    uint16_t major = load16(handle->buffer + 12, swapped);
    uint16_t minor = load16(handle->buffer + 14, swapped);
    if (major != 1 || minor != 0) {
        snprintf(errbuf, VESK_ERRBUF_SIZE, "unsupported vesk-ng savefile version %u.%u", major, minor);
        discard_file_handle(handle);
        return nullptr;
    }
    handle->major_version = major;
    handle->minor_version = minor;

    // Up to the first interface description.
    block_cursor cursor;
    for (;;) {
        int status = read_next_block(handle, &cursor, errbuf);
        if (status == 0)
            snprintf(errbuf, VESK_ERRBUF_SIZE, "the capture file has no Interface Description Blocks");
        if (status <= 0) {
            discard_file_handle(handle);
            return nullptr;
        }
        uint32_t type = cursor.block_type;
        if (type == block_packet || type == block_simple_packet || type == block_enhanced_packet) {
            snprintf(errbuf, VESK_ERRBUF_SIZE,
                     "the capture file has a packet block before any Interface Description Blocks");
            discard_file_handle(handle);
            return nullptr;
        }
        if (type == block_interface)
            break;
    }

    const unsigned char *fixed = take_from_block(&cursor, 8, errbuf);
    if (fixed == nullptr || !register_interface(handle, &cursor, errbuf)) {
        discard_file_handle(handle);
        return nullptr;
    }
    int file_linktype = load16(fixed, swapped);
    uint32_t snaplen = load32(fixed + 4, swapped);
    handle->tz_offset = 0;
    handle->snapshot = effective_snaplen(snaplen, file_linktype);
    handle->linktype = file_linktype_to_datalink(file_linktype);
    handle->linktype_ext = 0;
    uint32_t wanted_limit = snaplen_limit_for_linktype(handle->linktype) + 131104u;
    if (wanted_limit > priv->block_size_limit)
        priv->block_size_limit = wanted_limit;
    handle->next_packet_op = veskng_next_packet_op;
    *failed = 0;
    return handle;
}

int veskng_next_packet_op(vesk_t *handle, vesk_packet_header *header, unsigned char **data)
{
    auto *priv = (ng_priv *)handle->priv;
    bool swapped = handle->swapped;
    char *errbuf = handle->errbuf;
    block_cursor cursor;
    uint32_t interface_id, caplen, len;
    uint64_t t;

    for (;;) {
        int status = read_next_block(handle, &cursor, errbuf);
        if (status == 0)
            return 1;
        if (status < 0)
            return -1;

        const unsigned char *p;
        switch (cursor.block_type) {
        case NG_BLOCK_SECTION_HEADER: {
            if ((p = take_from_block(&cursor, 16, errbuf)) == nullptr)
                return -1;
            uint32_t byte_order_magic = load32(p, swapped);
            uint16_t major = load16(p + 4, swapped);
            if (byte_order_magic == __builtin_bswap32(NG_BYTE_ORDER_MAGIC)) {
                snprintf(errbuf, VESK_ERRBUF_SIZE, "the file has sections with different byte orders");
                return -1;
            }
            if (byte_order_magic != NG_BYTE_ORDER_MAGIC) {
                snprintf(errbuf, VESK_ERRBUF_SIZE, "the file has a section with a bad byte order magic field");
                return -1;
            }
            if (major != 1) {
                snprintf(errbuf, VESK_ERRBUF_SIZE, "unknown vesk-ng savefile major version number %u", major);
                return -1;
            }
            // The new section's interfaces follow.
            priv->interface_count = 0;
            continue;
        }
        case block_interface: {
            if ((p = take_from_block(&cursor, 8, errbuf)) == nullptr)
                return -1;
            int file_linktype = load16(p, swapped);
            uint32_t snaplen = load32(p + 4, swapped);
            // Compared as the handle holds them: in handle numbering, and
            // with "no limit" turned into the link type's limit.
            if (file_linktype_to_datalink(file_linktype) != handle->linktype) {
                snprintf(errbuf, VESK_ERRBUF_SIZE,
                         "an interface has a type %u different from the type of the first interface",
                         (unsigned)file_linktype);
                return -1;
            }
            if (effective_snaplen(snaplen, file_linktype) != handle->snapshot) {
                snprintf(errbuf, VESK_ERRBUF_SIZE,
                         "an interface has a snapshot length %u different from the type of the first interface",
                         snaplen);
                return -1;
            }
            if (!register_interface(handle, &cursor, errbuf))
                return -1;
            continue;
        }
        case block_enhanced_packet:
            if ((p = take_from_block(&cursor, 20, errbuf)) == nullptr)
                return -1;
            interface_id = load32(p, swapped);
            t = (uint64_t)load32(p + 4, swapped) << 32 | load32(p + 8, swapped);
            caplen = load32(p + 12, swapped);
            len = load32(p + 16, swapped);
            break;
        case block_packet:
            if ((p = take_from_block(&cursor, 20, errbuf)) == nullptr)
                return -1;
            interface_id = load16(p, swapped);
            t = (uint64_t)load32(p + 4, swapped) << 32 | load32(p + 8, swapped);
            caplen = load32(p + 12, swapped);
            len = load32(p + 16, swapped);
            break;
        case block_simple_packet:
            if ((p = take_from_block(&cursor, 4, errbuf)) == nullptr)
                return -1;
            interface_id = 0;
            len = load32(p, swapped);
            caplen = len < (uint32_t)handle->snapshot ? len : (uint32_t)handle->snapshot;
            t = 0;
            break;
        default:
            continue;
        }

        if (interface_id >= priv->interface_count) {
            snprintf(errbuf, VESK_ERRBUF_SIZE,
                     "a packet arrived on interface %u, but there's no Interface Description Block for that interface",
                     interface_id);
            return -1;
        }
        if (caplen > (uint32_t)handle->snapshot) {
            snprintf(errbuf, VESK_ERRBUF_SIZE, "invalid packet capture length %u, bigger than snaplen of %d", caplen,
                     handle->snapshot);
            return -1;
        }
        break;
    }

    const ng_interface *iface = &priv->interfaces[interface_id];
    uint64_t units = iface->units_per_second;
    uint64_t seconds = t / units + (uint64_t)iface->offset_seconds;
    uint64_t fraction = t % units;
    switch (iface->conversion) {
    case TS_DEC_UP:
        fraction *= iface->conversion_factor;
        break;
    case TS_DEC_DOWN:
        fraction /= iface->conversion_factor;
        break;
    case TS_BIN_UP:
    case TS_BIN_DOWN:
        fraction = fraction * priv->wanted_units / units;
        break;
    default:
        break;
    }

    unsigned char *packet = cursor.data;
    if (take_from_block(&cursor, caplen, errbuf) == nullptr)
        return -1;
    header->ts_seconds = (uint32_t)seconds;
    header->ts_microseconds = (uint32_t)fraction;
    header->captured_length = caplen;
    header->wire_length = len;
    if (swapped)
        swap_link_pseudo_header(handle->linktype, header, packet);
    *data = packet;
    return 0;
}

void veskng_cleanup_op(vesk_t *handle)
{
    auto *priv = (ng_priv *)handle->priv;
    free(priv->interfaces);
    priv->interfaces = nullptr;
    priv->interface_count = priv->interface_capacity = 0;
    classic_cleanup_op(handle);
}
