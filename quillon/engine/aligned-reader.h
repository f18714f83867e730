// A cursor over a buffer of little-endian fields, each aligned to its own
// size counted from the buffer's start (radio pseudo-headers). The caller
// passes a length that lies wholly within the captured data. Every function
// returns 0 on success and -1 on failure; a failure leaves the cursor where
// it was.
#ifndef QUILLON_ENGINE_ALIGNED_READER_H
#define QUILLON_ENGINE_ALIGNED_READER_H

#include <stdint.h>

struct aligned_reader {
    const uint8_t *start; // first byte
    const uint8_t *cur;   // next byte to read
    uint32_t length;      // bytes that may be read from start
};

int aligned_reader_init(aligned_reader *r, const uint8_t *buffer, uint32_t length);
int aligned_reader_advance(aligned_reader *r, uint32_t n);
// The first position at or after cur, a multiple of size from start, with
// size bytes there; null otherwise. Does not move cur.
const uint8_t *aligned_reader_reserve(aligned_reader *r, uint32_t size);
const uint8_t *aligned_boundary(const uint8_t *base, const uint8_t *position, uint32_t alignment);
int aligned_read_u8(aligned_reader *r, uint8_t *out);
int aligned_read_u16(aligned_reader *r, uint16_t *out);
int aligned_read_u32(aligned_reader *r, uint32_t *out);
int aligned_read_u64(aligned_reader *r, uint64_t *out);

#endif
