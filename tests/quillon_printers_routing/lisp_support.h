// Messages for the LISP tests: a Map-Register over IPv4 and UDP.
#ifndef TESTS_QUILLON_PRINTERS_ROUTING_LISP_SUPPORT_H
#define TESTS_QUILLON_PRINTERS_ROUTING_LISP_SUPPORT_H

#include <stddef.h>
#include <stdint.h>

#include "printer_support/builders.h"

namespace lispt {

// A Map-Register with one record of two locators (IPv4 and a family 3
// one, whose address is not skipped), an xTR-ID and a site id.
inline bytes_t map_register(uint8_t records, bool xtr, size_t cut_after_records = 0)
{
    bytes_t head = cat({{(uint8_t)(xtr ? 0x32 : 0x30), 0, 0x01, records}, be32(1), be32(2), be16(1), be16(4), be32(0xaabbccdd)});
    bytes_t record = cat({be32(1440), {2, 24, 0x30, 0, 0x01, 0x02}, be16(1), {192, 0, 2, 0}});
    bytes_t loc4 = cat({{1, 50, 255, 0}, be16(0x0005), be16(1), {10, 0, 0, 5}});
    bytes_t loc3 = cat({{2, 60, 255, 0}, be16(0x0001), be16(3)});
    bytes_t tail = xtr ? cat({bytes_t(16, 0x11), be32(0), be32(77)}) : bytes_t{};
    if (cut_after_records != 0)
        tail.resize(cut_after_records);
    return udp4(4342, 4342, cat({head, records ? cat({record, loc4, loc3}) : bytes_t{}, tail}));
}

} // namespace lispt

#endif
