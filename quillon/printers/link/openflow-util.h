// Helpers shared by the OpenFlow printers: the truncation and invalid-
// length steps of their position protocol, and field reads of a region
// tested as captured.
#ifndef QUILLON_PRINTERS_LINK_OPENFLOW_UTIL_H
#define QUILLON_PRINTERS_LINK_OPENFLOW_UTIL_H

#include "engine/reader.h"
#include "printers/routing/field-reader.h"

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

#endif
