// Fields of an object body that a printer has captured whole and whose
// length it has tested: each read inside the body, a read outside it gives
// 0 (or the empty text), so a decoder reads its fields after one length
// test instead of testing each.
#ifndef QUILLON_ENGINE_FIELD_READER_H
#define QUILLON_ENGINE_FIELD_READER_H

#include <string.h>

#include "engine/addrtoname.h"
#include "engine/names.h"
#include "engine/reader.h"

struct field_reader {
    print_context *ctx;
    packet_reader r; // the body

    uint8_t u8(size_t off) const
    {
        uint8_t v = 0;
        rd_u8_at(&r, off, &v);
        return v;
    }
    uint16_t u16(size_t off) const
    {
        uint16_t v = 0;
        rd_be16_at(&r, off, &v);
        return v;
    }
    uint32_t u24(size_t off) const
    {
        uint32_t v = 0;
        rd_be24_at(&r, off, &v);
        return v;
    }
    uint32_t u32(size_t off) const
    {
        uint32_t v = 0;
        rd_be32_at(&r, off, &v);
        return v;
    }
    // An IEEE single-precision number in network order.
    float f32(size_t off) const
    {
        uint32_t raw = u32(off);
        float f;
        memcpy(&f, &raw, sizeof f);
        return f;
    }
    const char *ipv4(size_t off) const
    {
        const uint8_t *a = nullptr;
        return rd_bytes_at(&r, off, 4, &a) ? getname(ctx, a) : "";
    }
    const char *ipv6(size_t off) const
    {
        const uint8_t *a = nullptr;
        return rd_bytes_at(&r, off, 16, &a) ? getname6(ctx, a) : "";
    }
    // n bytes from off as text (escaped, up to a NUL); nothing when they
    // are not inside the body.
    void text(size_t off, size_t n) const
    {
        const uint8_t *p = nullptr;
        if (rd_bytes_at(&r, off, n, &p))
            safeputchar_n(ctx, p, (uint32_t)n);
    }
    // Where the body's byte `off` is (for dumps and nested printers).
    const uint8_t *at(size_t off) const { return r.cur + off; }
};

#endif
