// The capture end for a stretch of decoding: a scoped limit that keeps the
// context's snapend and puts it back when the scope ends, whatever path
// leaves it.
//
//     // a message is decoded up to its own length only
//     snapend_limit limit(ctx, msg + msg_len);
//     ip_print(ctx, msg + 8, msg_len - 8);
//
//     // a printer below may lower snapend for good: keep it for the caller
//     snapend_limit keep(ctx);
//
// Lowering never raises: an end at or past the capture end leaves it as it
// is. `replace` is for decoding a buffer of the printer's own (bytes copied
// out of the packet), where the end lies in other memory.
#ifndef QUILLON_ENGINE_SNAPEND_LIMIT_H
#define QUILLON_ENGINE_SNAPEND_LIMIT_H

#include <stdint.h>

#include "engine/print-context.h"

struct snapend_limit {
    explicit snapend_limit(print_context *c) : ctx(c), saved(c->snapend) {}
    snapend_limit(print_context *c, const uint8_t *end) : ctx(c), saved(c->snapend)
    {
        if ((uintptr_t)end < (uintptr_t)saved)
            ctx->snapend = end;
    }
    ~snapend_limit() { ctx->snapend = saved; }
    snapend_limit(const snapend_limit &) = delete;
    snapend_limit &operator=(const snapend_limit &) = delete;

    // The capture end becomes `end`, in whatever memory it lies.
    void replace(const uint8_t *end) { ctx->snapend = end; }

  private:
    print_context *ctx;
    const uint8_t *saved;
};

#endif
