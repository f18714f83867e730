// Helpers shared by the OpenFlow printers: the truncation and invalid-
// length steps of their position protocol, and field reads of a region
// tested as captured.
#ifndef QUILLON_PRINTERS_LINK_OPENFLOW_UTIL_H
#define QUILLON_PRINTERS_LINK_OPENFLOW_UTIL_H

#include "engine/reader.h"
#include "engine/field-reader.h"

#define OF_TRUNC " [|openflow]"
#define OF_INVALID " (invalid)"
#define OF_BSN_VENDOR_ID 0x005c16c7u

// " [|openflow]"; the segment end.
inline const uint8_t *of_trunc(print_context *ctx, const char *name, const uint8_t *ep)
{
    printer_out{ctx, name}("%s", OF_TRUNC);
    return ep;
}

// The n bytes at cp passed over: the position after them, or the
// truncation step when they are not all captured.
inline const uint8_t *of_skip(print_context *ctx, const char *name, const uint8_t *cp,
                              const uint8_t *ep, size_t n)
{
    if (!ctx_readable(ctx, cp, n))
        return of_trunc(ctx, name, ep);
    return cp + n;
}

// " (invalid)" and the region of n bytes at cp skipped.
inline const uint8_t *of_invalid(print_context *ctx, const char *name, const uint8_t *cp,
                                 const uint8_t *ep, size_t n)
{
    printer_out{ctx, name}("%s", OF_INVALID);
    return of_skip(ctx, name, cp, ep, n);
}

// Fields of n captured bytes at cp.
inline field_reader of_fields(print_context *ctx, const uint8_t *cp, size_t n)
{
    return field_reader{ctx, reader_of(ctx, cp, n)};
}

inline uint64_t of_u64(const field_reader &f, size_t off)
{
    return (uint64_t)f.u32(off) << 32 | f.u32(off + 4);
}

// A list of n bytes at cp whose elements are at least `min` bytes and
// carry their own 16-bit length at `len_at` of a `head`-byte header (or,
// with `fixed`, are `min` bytes each). `head_fn` prints an element's header
// fields; `body_fn` (position, element length) prints the rest and returns
// false after a truncation. A length that breaks the rules skips the list.
template <typename Head, typename Body>
const uint8_t *of_list_print(print_context *ctx, const char *name, const uint8_t *cp, const uint8_t *ep,
                             uint32_t n, uint32_t min, bool fixed, size_t head, size_t len_at, Head head_fn,
                             Body body_fn)
{
    const uint8_t *start = cp;
    uint32_t rest = n;
    while (rest != 0) {
        if (rest < min)
            return of_invalid(ctx, name, start, ep, n);
        if (!ctx_readable(ctx, cp, fixed ? min : head))
            return of_trunc(ctx, name, ep);
        field_reader h = of_fields(ctx, cp, fixed ? min : head);
        uint32_t len = fixed ? min : h.u16(len_at);
        head_fn(printer_out{ctx, name}, h);
        if (len < min || len > rest)
            return of_invalid(ctx, name, start, ep, n);
        if (!body_fn(cp, len))
            return ep;
        cp += len;
        rest -= len;
    }
    return cp;
}

#endif
