// The bounded packet reader.
#include <gtest/gtest.h>

#include "printer_support/capture.h"
#include "engine/reader.h"

TEST(Reader, ExtractorsOfEveryWidthAndOrder)
{
    captured_context c;
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    c.packet(bytes, sizeof bytes);
    packet_reader r = reader_of(&c.ctx, bytes, sizeof bytes);
    uint8_t u8;
    uint16_t u16;
    uint32_t u32;
    uint64_t u64;
    ASSERT_TRUE(rd_be16_at(&r, 0, &u16));
    EXPECT_EQ(u16, 0x0102);
    ASSERT_TRUE(rd_le16_at(&r, 0, &u16));
    EXPECT_EQ(u16, 0x0201);
    ASSERT_TRUE(rd_be24_at(&r, 1, &u32));
    EXPECT_EQ(u32, 0x020304u);
    ASSERT_TRUE(rd_le32_at(&r, 1, &u32));
    EXPECT_EQ(u32, 0x05040302u);
    ASSERT_TRUE(rd_be48_at(&r, 0, &u64));
    EXPECT_EQ(u64, 0x010203040506ull);
    ASSERT_TRUE(rd_be64_at(&r, 1, &u64));
    EXPECT_EQ(u64, 0x0203040506070809ull);
    ASSERT_TRUE(rd_le64_at(&r, 0, &u64));
    EXPECT_EQ(u64, 0x0807060504030201ull);
    EXPECT_FALSE(rd_be64_at(&r, 2, &u64));
    ASSERT_TRUE(rd_u8(&r, &u8));
    EXPECT_EQ(u8, 1);
    ASSERT_TRUE(rd_be32(&r, &u32));
    EXPECT_EQ(u32, 0x02030405u);
    EXPECT_EQ(rd_left(&r), 4u);
    EXPECT_FALSE(rd_be40(&r, &u64));
    EXPECT_EQ(rd_left(&r), 4u) << "a failed read does not move the reader";
}

TEST(Reader, BoundedBySnapendAndLength)
{
    captured_context c;
    uint8_t bytes[8] = {};
    c.packet(bytes, 4);
    packet_reader r = reader_of(&c.ctx, bytes, 100);
    EXPECT_EQ(rd_left(&r), 4u);
    r = reader_of(&c.ctx, bytes, 2);
    EXPECT_EQ(rd_left(&r), 2u);
    // A start past snapend reads nothing, and huge offsets do not wrap.
    r = reader_of(&c.ctx, bytes + 6, 10);
    EXPECT_EQ(rd_left(&r), 0u);
    r = reader_of(&c.ctx, bytes, 4);
    uint16_t v;
    EXPECT_FALSE(rd_be16_at(&r, SIZE_MAX - 1, &v));
    EXPECT_FALSE(rd_has_at(&r, 2, SIZE_MAX));
    EXPECT_TRUE(ctx_readable(&c.ctx, bytes, 4));
    EXPECT_FALSE(ctx_readable(&c.ctx, bytes, 5));
    EXPECT_FALSE(ctx_readable(&c.ctx, bytes + 1, SIZE_MAX));
    EXPECT_TRUE(ctx_readable(&c.ctx, bytes + 4, 0));
    EXPECT_FALSE(ctx_readable(&c.ctx, bytes + 5, 0));
    packet_reader s = rd_sub(&r, 3, 10);
    EXPECT_EQ(rd_left(&s), 1u);
    s = rd_sub(&r, 9, 1);
    EXPECT_EQ(rd_left(&s), 0u);
}
