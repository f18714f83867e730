// The run's member of the keyed hash family.
#include "engine/keyed-hash.h"

#include <sys/random.h>
#include <time.h>

namespace {

keyed_hash_key draw_key()
{
    keyed_hash_key k;
    uint8_t *p = (uint8_t *)&k;
    size_t got = 0;
    while (got < sizeof k) {
        ssize_t n = getrandom(p + got, sizeof k - got, GRND_NONBLOCK);
        if (n <= 0)
            break;
        got += (size_t)n;
    }
    if (got < sizeof k) {
        // No random source (yet): the clock and an address, stretched. Still
        // unknown to whoever made the capture beforehand.
        struct timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        uint64_t x = (uint64_t)ts.tv_nsec ^ (uint64_t)ts.tv_sec << 32 ^ (uint64_t)(uintptr_t)&k;
        uint64_t *w = (uint64_t *)&k;
        for (size_t i = 0; i < sizeof k / 8; i++) {
            x += 0x9E3779B97F4A7C15u;
            uint64_t z = x;
            z = (z ^ z >> 30) * 0xBF58476D1CE4E5B9u;
            z = (z ^ z >> 27) * 0x94D049BB133111EBu;
            w[i] ^= z ^ z >> 31;
        }
    }
    for (uint64_t &m : k.mul)
        m |= 1;
    return k;
}

} // namespace

keyed_hash_key keyed_hash_run_key;
bool keyed_hash_drawn;

void keyed_hash_draw(void)
{
    keyed_hash_run_key = draw_key();
    keyed_hash_drawn = true;
}
