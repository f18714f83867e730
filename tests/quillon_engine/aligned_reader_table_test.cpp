// The aligned field reader against a plain model: every width, every
// cursor position and every declared length up to 17, from starts at
// even and odd addresses.
#include <gtest/gtest.h>

#include "engine/aligned-reader.h"

namespace {

// What a read of `width` bytes at cursor `cur` of a reader over `length`
// bytes does: the offset it reads at, or -1 when it must fail.
int expected_offset(unsigned width, unsigned cur, unsigned length)
{
    unsigned at = width == 1 ? cur : (cur + width - 1) / width * width;
    return at + width <= length ? (int)at : -1;
}

uint64_t le_at(const uint8_t *p, unsigned width)
{
    uint64_t v = 0;
    for (unsigned i = width; i-- > 0;)
        v = v << 8 | p[i];
    return v;
}

int read_width(aligned_reader *r, unsigned width, uint64_t *v)
{
    uint8_t b;
    uint16_t w;
    uint32_t d;
    int rc;
    switch (width) {
    case 1:
        rc = aligned_read_u8(r, &b);
        *v = b;
        return rc;
    case 2:
        rc = aligned_read_u16(r, &w);
        *v = w;
        return rc;
    case 4:
        rc = aligned_read_u32(r, &d);
        *v = d;
        return rc;
    default:
        return aligned_read_u64(r, v);
    }
}

} // namespace

TEST(AlignedReader, EveryWidthPositionAndLength)
{
    uint8_t buf[32];
    for (int i = 0; i < 32; i++)
        buf[i] = (uint8_t)(0x11 * (i + 1));
    for (unsigned base : {0u, 1u, 3u}) {
        const uint8_t *start = buf + base;
        for (unsigned length = 0; length <= 17; length++) {
            for (unsigned cur = 0; cur <= length; cur++) {
                for (unsigned width : {1u, 2u, 4u, 8u}) {
                    aligned_reader r;
                    aligned_reader_init(&r, start, length);
                    ASSERT_EQ(aligned_reader_advance(&r, cur), 0);
                    int at = expected_offset(width, cur, length);
                    const uint8_t *reserved = aligned_reader_reserve(&r, width);
                    uint64_t v = 0;
                    int rc = read_width(&r, width, &v);
                    SCOPED_TRACE(testing::Message() << "base " << base << " length " << length << " cur "
                                                    << cur << " width " << width);
                    if (at < 0) {
                        EXPECT_EQ(rc, -1);
                        EXPECT_EQ(r.cur, start + cur) << "a failed read leaves the cursor";
                        if (width > 1) {
                            EXPECT_EQ(reserved, nullptr);
                        }
                    } else {
                        EXPECT_EQ(rc, 0);
                        EXPECT_EQ(v, le_at(start + at, width));
                        EXPECT_EQ(r.cur, start + at + width);
                        if (width > 1) {
                            EXPECT_EQ(reserved, start + at);
                        }
                    }
                }
                // Advancing: up to the declared length and no further.
                aligned_reader r;
                aligned_reader_init(&r, start, length);
                ASSERT_EQ(aligned_reader_advance(&r, cur), 0);
                EXPECT_EQ(aligned_reader_advance(&r, length - cur + 1), -1);
                EXPECT_EQ(r.cur, start + cur);
                EXPECT_EQ(aligned_reader_advance(&r, length - cur), 0);
                EXPECT_EQ(r.cur, start + length);
            }
        }
    }
}
