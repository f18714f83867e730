// Keyed hashing for the tables that packets fill (address-to-name caches,
// the TCP conversation table): a family of hash functions with one member
// drawn at random once a run, so that no capture can be made whose keys
// share a bucket. The functions are multiply-add-shift on 32-bit words
// (multilinear over longer keys), which keeps two fixed keys apart but for
// a chance of about one in 2^64 over the draw, then mixed so that
// structured keys spread too; the bucket is the top bits of the 64-bit
// result, so a table that doubles keeps the same hash.
#ifndef QUILLON_ENGINE_KEYED_HASH_H
#define QUILLON_ENGINE_KEYED_HASH_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

// The run's multipliers: KEYED_HASH_WORDS odd 64-bit words and an addend.
#define KEYED_HASH_WORDS 16
struct keyed_hash_key {
    uint64_t add;
    uint64_t mul[KEYED_HASH_WORDS];
};
// Drawn from the system's random source on the first call.
extern keyed_hash_key keyed_hash_run_key;
extern bool keyed_hash_drawn;
void keyed_hash_draw(void);
inline const keyed_hash_key &keyed_hash_key_of_run(void)
{
    if (__builtin_expect(!keyed_hash_drawn, 0))
        keyed_hash_draw();
    return keyed_hash_run_key;
}

// The last step of every hash: a mixing that is one-to-one on 64 bits (so
// that keys whose sums differ still hash apart) and spreads structured
// keys (an arithmetic run of addresses, say) over the top bits that pick
// a bucket, which the sums alone may leave in clusters.
inline uint64_t keyed_hash_finish(uint64_t h, const keyed_hash_key &k)
{
    h ^= h >> 32;
    h *= k.mul[KEYED_HASH_WORDS - 2];
    h ^= h >> 29;
    h *= k.mul[KEYED_HASH_WORDS - 3];
    return h ^ h >> 32;
}

// Hash of one 32-bit word.
inline uint64_t keyed_hash32(uint32_t word)
{
    const keyed_hash_key &k = keyed_hash_key_of_run();
    return keyed_hash_finish(k.add + k.mul[0] * word, k);
}

// Hash of `length` bytes, read as little-endian 32-bit words (the last one
// padded with zeros) with the length added in: two keys of different
// length but the same padded bytes hash apart. Keys longer than
// 4 * KEYED_HASH_WORDS bytes fold their further words onto the first
// multipliers, which still spreads them, only without the guarantee.
inline uint64_t keyed_hash_bytes(const void *bytes, size_t length)
{
    const keyed_hash_key &k = keyed_hash_key_of_run();
    const uint8_t *p = (const uint8_t *)bytes;
    uint64_t h = k.add + k.mul[KEYED_HASH_WORDS - 1] * (uint64_t)length;
    size_t i = 0;
    for (; length - i >= 4; i += 4) {
        uint32_t w;
        memcpy(&w, p + i, 4);
        h += k.mul[(i / 4) % (KEYED_HASH_WORDS - 1)] * (uint64_t)w;
        if ((i / 4) % (KEYED_HASH_WORDS - 1) == KEYED_HASH_WORDS - 2)
            h = h ^ h >> 29;
    }
    if (i < length) {
        uint32_t w = 0;
        memcpy(&w, p + i, length - i);
        h += k.mul[(i / 4) % (KEYED_HASH_WORDS - 1)] * (uint64_t)w;
    }
    return keyed_hash_finish(h, k);
}

// The bucket of a hash in a table of 2^bits buckets (1 <= bits <= 32).
inline size_t keyed_hash_bucket(uint64_t hash, unsigned bits) { return (size_t)(hash >> (64 - bits)); }

#endif
