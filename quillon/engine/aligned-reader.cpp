// The aligned field reader. Positions are kept as offsets from start, so
// no pointer is formed past the buffer.
#include "engine/aligned-reader.h"

namespace {

uint32_t offset_of(const aligned_reader *r) { return (uint32_t)(r->cur - r->start); }

// Offset of the next field of `size` bytes aligned to its size, or -1.
int64_t reserve_offset(const aligned_reader *r, uint32_t size)
{
    uint64_t off = offset_of(r);
    if (size > 1 && off % size != 0)
        off += size - off % size;
    if (off > r->length || size > r->length - off)
        return -1;
    return (int64_t)off;
}

uint64_t le(const uint8_t *p, unsigned n)
{
    uint64_t v = 0;
    for (unsigned i = n; i-- > 0;)
        v = v << 8 | p[i];
    return v;
}

template <typename T> int read_aligned(aligned_reader *r, T *out)
{
    int64_t off = reserve_offset(r, sizeof(T));
    if (off < 0)
        return -1;
    *out = (T)le(r->start + off, sizeof(T));
    r->cur = r->start + off + sizeof(T);
    return 0;
}

} // namespace

int aligned_reader_init(aligned_reader *r, const uint8_t *buffer, uint32_t length)
{
    r->start = r->cur = buffer;
    r->length = length;
    return 0;
}

int aligned_reader_advance(aligned_reader *r, uint32_t n)
{
    uint32_t off = offset_of(r);
    if (n > r->length - off)
        return -1;
    r->cur += n;
    return 0;
}

const uint8_t *aligned_reader_reserve(aligned_reader *r, uint32_t size)
{
    int64_t off = reserve_offset(r, size);
    return off < 0 ? nullptr : r->start + off;
}

const uint8_t *aligned_boundary(const uint8_t *base, const uint8_t *position, uint32_t alignment)
{
    uint64_t off = (uint64_t)(position - base);
    if (alignment > 1 && off % alignment != 0)
        position += alignment - off % alignment;
    return position;
}

int aligned_read_u8(aligned_reader *r, uint8_t *out)
{
    if (offset_of(r) >= r->length)
        return -1;
    *out = *r->cur++;
    return 0;
}

int aligned_read_u16(aligned_reader *r, uint16_t *out) { return read_aligned(r, out); }
int aligned_read_u32(aligned_reader *r, uint32_t *out) { return read_aligned(r, out); }
int aligned_read_u64(aligned_reader *r, uint64_t *out) { return read_aligned(r, out); }
