// The writable per-packet copy.
#include "engine/packet-copy.h"

uint8_t *packet_writable(print_context *ctx, const uint8_t *p, size_t n)
{
    if (ctx->packet_copy == nullptr || p == nullptr)
        return nullptr;
    uintptr_t start = (uintptr_t)ctx->packet_copy, at = (uintptr_t)p;
    if (at < start || at - start > ctx->packet_copy_length ||
        n > ctx->packet_copy_length - (at - start))
        return nullptr;
    return ctx->packet_copy + (at - start);
}

bool packet_copy_wanted(const print_context *ctx)
{
    return ctx->esp_secret != nullptr || ctx->esp_sa_list != nullptr;
}
