// The run's keyed hash: keys that one fixed multiplicative hash puts in a
// single bucket, or that differ only in their length, spread like any
// others.
#include <gtest/gtest.h>

#include <string.h>

#include <set>
#include <vector>

#include "engine/keyed-hash.h"

// 4,096 IPv4 keys that 0x9E3779B1 times the key, top 12 bits, put in
// bucket 0, over the 4,096 buckets of the keyed hash: about as many
// buckets in use as for random keys (about 63 %), none holding many.
TEST(KeyedHash, KeysOfOneFixedBucketSpread)
{
    std::vector<unsigned> load(4096, 0);
    for (uint32_t i = 0; i < 4096; i++) {
        uint32_t key = i * 0x0E8B2F51u;
        ASSERT_EQ((key * 0x9E3779B1u) >> 20, 0u);
        load[keyed_hash_bucket(keyed_hash32(key), 12)]++;
    }
    unsigned used = 0, most = 0;
    for (unsigned n : load) {
        used += n != 0;
        most = n > most ? n : most;
    }
    EXPECT_GT(used, 2300u);
    EXPECT_LT(most, 12u);
}

// Byte keys: the same bytes of another length, and IPv6 addresses that
// differ in one byte, all hash apart; the hash is the same for the same
// key within the run.
TEST(KeyedHash, ByteKeys)
{
    const uint8_t zeros[20] = {};
    std::set<uint64_t> seen;
    for (size_t n = 0; n <= sizeof zeros; n++)
        EXPECT_TRUE(seen.insert(keyed_hash_bytes(zeros, n)).second) << n;
    std::set<size_t> buckets;
    for (int byte = 0; byte < 16; byte++)
        for (int v = 1; v < 256; v++) {
            uint8_t a[16] = {0x20, 0x01, 0x0d, 0xb8};
            a[byte] = (uint8_t)v;
            uint64_t h = keyed_hash_bytes(a, 16);
            EXPECT_EQ(h, keyed_hash_bytes(a, 16));
            buckets.insert(keyed_hash_bucket(h, 12));
        }
    EXPECT_GT(buckets.size(), 2500u) << "16 x 255 keys over 4096 buckets";
}
