// The source and destination addresses of the IPv4 or IPv6 header that
// carried a message, for the printers that remember calls by their hosts
// (NFS, AFS Rx).
#ifndef QUILLON_PRINTERS_SECURITY_NET_ADDRESSES_H
#define QUILLON_PRINTERS_SECURITY_NET_ADDRESSES_H

#include <stddef.h>
#include <stdint.h>

#include "engine/reader.h"

struct net_addresses {
    uint32_t version;   // 4 or 6; 0 when the header is neither (or not captured)
    const uint8_t *src; // 4 or 16 captured bytes, or null
    const uint8_t *dst;
};

inline net_addresses addresses_of(print_context *ctx, const uint8_t *ip)
{
    net_addresses a = {0, nullptr, nullptr};
    packet_reader r = reader_of_captured(ctx, ip);
    uint8_t first;
    if (!rd_u8_at(&r, 0, &first))
        return a;
    if ((first >> 4) == 4 && rd_has(&r, 20))
        a = {4, ip + 12, ip + 16};
    else if ((first >> 4) == 6 && rd_has(&r, 40))
        a = {6, ip + 8, ip + 24};
    return a;
}

// Bytes of one address of that version.
inline size_t address_size(uint32_t version)
{
    return version == 6 ? 16 : 4;
}

#endif
