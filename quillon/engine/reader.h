// The bounded packet reader: the one way printers read packet bytes.
//
// A reader is {cur, end}: the bytes from cur up to end may be read, end being
// at most the context's snapend. Every read checks lengths, never pointers
// past the end: n bytes at cur are there when n <= end - cur. A read that
// does not fit returns false and leaves the reader where it was; the printer
// then prints its truncation marker and returns.
//
//     packet_reader r = reader_of(ctx, bp, length);
//     uint16_t type;
//     if (!rd_be16_at(&r, 12, &type)) { out("[|ether]"); return; }
//
// `_at` forms read at an offset from cur without moving it; the others read
// at cur and move past what they read. `ctx_readable` is the bare test for
// callers that hold a pointer and a count.
#ifndef QUILLON_ENGINE_READER_H
#define QUILLON_ENGINE_READER_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "engine/print-context.h"

struct packet_reader {
    const uint8_t *cur; // next byte to read
    const uint8_t *end; // one past the last readable byte
};

// Bytes readable from p up to `end`: 0 when p lies at or past end (or before
// `start` when a start is known; see reader_of).
static inline size_t bytes_before(const uint8_t *p, const uint8_t *end)
{
    uintptr_t a = (uintptr_t)p, e = (uintptr_t)end;
    return (p != nullptr && end != nullptr && a < e) ? (size_t)(e - a) : 0;
}

// n bytes at p lie inside the captured data of the current packet.
static inline bool ctx_readable(const print_context *ctx, const uint8_t *p, size_t n)
{
    if (p == nullptr || ctx->snapend == nullptr)
        return false;
    uintptr_t a = (uintptr_t)p, e = (uintptr_t)ctx->snapend;
    return a <= e && e - a >= n;
}

// Captured bytes at p (0 when p is at or past snapend).
static inline size_t ctx_captured(const print_context *ctx, const uint8_t *p)
{
    return bytes_before(p, ctx->snapend);
}

// A reader over p for at most `length` bytes, further bounded by snapend.
static inline packet_reader reader_of(const print_context *ctx, const uint8_t *p, size_t length)
{
    size_t avail = ctx_captured(ctx, p);
    if (length > avail)
        length = avail;
    packet_reader r;
    r.cur = p;
    r.end = length == 0 ? p : p + length;
    return r;
}

// A reader over everything captured from p.
static inline packet_reader reader_of_captured(const print_context *ctx, const uint8_t *p)
{
    return reader_of(ctx, p, ctx_captured(ctx, p));
}

// Bytes left in the reader.
static inline size_t rd_left(const packet_reader *r)
{
    return bytes_before(r->cur, r->end);
}

// n more bytes are there (from an offset).
static inline bool rd_has(const packet_reader *r, size_t n) { return n <= rd_left(r); }
static inline bool rd_has_at(const packet_reader *r, size_t off, size_t n)
{
    size_t left = rd_left(r);
    return off <= left && n <= left - off;
}

// Moves past n bytes.
static inline bool rd_skip(packet_reader *r, size_t n)
{
    if (!rd_has(r, n))
        return false;
    r->cur += n;
    return true;
}

// A sub-reader of n bytes at an offset (cut to what is there); the parent
// does not move.
static inline packet_reader rd_sub(const packet_reader *r, size_t off, size_t n)
{
    size_t left = rd_left(r);
    if (off > left)
        off = left;
    size_t take = left - off < n ? left - off : n;
    packet_reader s;
    s.cur = take == 0 ? r->cur : r->cur + off;
    s.end = s.cur + take;
    return s;
}

// Byte-order extractors over bytes already known to be there. Only the
// reader functions below call them.
namespace reader_detail {
static inline uint64_t be(const uint8_t *p, unsigned n)
{
    uint64_t v = 0;
    for (unsigned i = 0; i < n; i++)
        v = (v << 8) | p[i];
    return v;
}
static inline uint64_t le(const uint8_t *p, unsigned n)
{
    uint64_t v = 0;
    for (unsigned i = n; i-- > 0;)
        v = (v << 8) | p[i];
    return v;
}
} // namespace reader_detail

#define QUILLON_READER_FIELD(name, type, width, order)                                  \
    static inline bool rd_##name##_at(const packet_reader *r, size_t off, type *out)   \
    {                                                                                   \
        if (!rd_has_at(r, off, width))                                                  \
            return false;                                                               \
        *out = (type)reader_detail::order(r->cur + off, width);                         \
        return true;                                                                    \
    }                                                                                   \
    static inline bool rd_##name(packet_reader *r, type *out)                          \
    {                                                                                   \
        if (!rd_##name##_at(r, 0, out))                                                 \
            return false;                                                               \
        r->cur += width;                                                                \
        return true;                                                                    \
    }

QUILLON_READER_FIELD(u8, uint8_t, 1, be)
QUILLON_READER_FIELD(be16, uint16_t, 2, be)
QUILLON_READER_FIELD(be24, uint32_t, 3, be)
QUILLON_READER_FIELD(be32, uint32_t, 4, be)
QUILLON_READER_FIELD(be40, uint64_t, 5, be)
QUILLON_READER_FIELD(be48, uint64_t, 6, be)
QUILLON_READER_FIELD(be56, uint64_t, 7, be)
QUILLON_READER_FIELD(be64, uint64_t, 8, be)
QUILLON_READER_FIELD(le16, uint16_t, 2, le)
QUILLON_READER_FIELD(le24, uint32_t, 3, le)
QUILLON_READER_FIELD(le32, uint32_t, 4, le)
QUILLON_READER_FIELD(le40, uint64_t, 5, le)
QUILLON_READER_FIELD(le48, uint64_t, 6, le)
QUILLON_READER_FIELD(le56, uint64_t, 7, le)
QUILLON_READER_FIELD(le64, uint64_t, 8, le)

#undef QUILLON_READER_FIELD

// Signed forms of the common widths.
static inline bool rd_s8_at(const packet_reader *r, size_t off, int8_t *out)
{
    uint8_t v;
    if (!rd_u8_at(r, off, &v))
        return false;
    *out = (int8_t)v;
    return true;
}
static inline bool rd_be16s_at(const packet_reader *r, size_t off, int16_t *out)
{
    uint16_t v;
    if (!rd_be16_at(r, off, &v))
        return false;
    *out = (int16_t)v;
    return true;
}
static inline bool rd_be32s_at(const packet_reader *r, size_t off, int32_t *out)
{
    uint32_t v;
    if (!rd_be32_at(r, off, &v))
        return false;
    *out = (int32_t)v;
    return true;
}

// A pointer to n bytes at an offset (for addresses handed to the name
// caches and for nested printers), or false.
static inline bool rd_bytes_at(const packet_reader *r, size_t off, size_t n, const uint8_t **out)
{
    if (!rd_has_at(r, off, n))
        return false;
    *out = r->cur + off;
    return true;
}
static inline bool rd_bytes(packet_reader *r, size_t n, const uint8_t **out)
{
    if (!rd_bytes_at(r, 0, n, out))
        return false;
    r->cur += n;
    return true;
}

// Copies n bytes at an offset into `out`.
static inline bool rd_copy_at(const packet_reader *r, size_t off, void *out, size_t n)
{
    if (!rd_has_at(r, off, n))
        return false;
    if (n != 0)
        memcpy(out, r->cur + off, n);
    return true;
}

// Position p + n, only when those n bytes are captured; null otherwise.
// For stepping a raw pointer forward (p = ctx_advance(ctx, p, hlen)).
static inline const uint8_t *ctx_advance(const print_context *ctx, const uint8_t *p, size_t n)
{
    return ctx_readable(ctx, p, n) ? p + n : nullptr;
}

#endif
