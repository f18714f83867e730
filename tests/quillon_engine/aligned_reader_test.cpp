// The aligned field reader.
#include <gtest/gtest.h>

#include "engine/aligned-reader.h"

TEST(AlignedReader, AlignsFromStartAndRefusesThePastEnd)
{
    uint8_t buf[17];
    for (int i = 0; i < 17; i++)
        buf[i] = (uint8_t)(i + 1);
    aligned_reader r;
    aligned_reader_init(&r, buf, 3);
    uint8_t b;
    uint16_t w;
    ASSERT_EQ(aligned_read_u8(&r, &b), 0);
    EXPECT_EQ(aligned_read_u16(&r, &w), -1) << "aligned to 2, 2 + 2 > 3";
    EXPECT_EQ(r.cur, buf + 1);

    aligned_reader_init(&r, buf, 16);
    uint64_t q;
    ASSERT_EQ(aligned_read_u8(&r, &b), 0);
    ASSERT_EQ(aligned_read_u64(&r, &q), 0);
    EXPECT_EQ(q, 0x100f0e0d0c0b0a09ull);
    EXPECT_EQ(r.cur, buf + 16);
    EXPECT_EQ(aligned_read_u8(&r, &b), -1);
    EXPECT_EQ(aligned_reader_advance(&r, 0), 0);
    EXPECT_EQ(aligned_reader_advance(&r, 1), -1);

    // A start at an odd address still counts alignment from the start.
    aligned_reader_init(&r, buf + 1, 16);
    uint32_t d;
    ASSERT_EQ(aligned_read_u32(&r, &d), 0);
    EXPECT_EQ(d, 0x05040302u);
    ASSERT_EQ(aligned_read_u8(&r, &b), 0);
    EXPECT_EQ(aligned_reader_reserve(&r, 4), buf + 1 + 8);
    EXPECT_EQ(r.cur, buf + 1 + 5);
    EXPECT_EQ(aligned_reader_reserve(&r, 16), nullptr);
    EXPECT_EQ(aligned_boundary(buf, buf + 5, 4), buf + 8);
    EXPECT_EQ(aligned_boundary(buf, buf + 8, 4), buf + 8);
    EXPECT_EQ(aligned_reader_advance(&r, 0xffffffffu), -1);
}
