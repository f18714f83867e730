// The scoped capture-end limit.
#include <gtest/gtest.h>

#include "printer_support/capture.h"
#include "engine/reader.h"
#include "engine/snapend-limit.h"

namespace {

const uint8_t bytes[16] = {};

// Reads under a limit and returns early from inside it, as printers do on
// truncation.
size_t captured_under(print_context *ctx, const uint8_t *end, bool leave_early)
{
    snapend_limit limit(ctx, end);
    if (leave_early)
        return ctx_captured(ctx, bytes);
    return ctx_captured(ctx, bytes) + 0;
}

} // namespace

TEST(SnapendLimit, LowersNeverRaisesAndRestoresOnEveryPath)
{
    captured_context c;
    c.packet(bytes, 10);
    const uint8_t *end = c.ctx.snapend;
    struct {
        const uint8_t *limit;
        size_t seen;
    } cases[] = {{bytes + 4, 4}, {bytes + 10, 10}, {bytes + 16, 10}, {bytes, 0}};
    for (const auto &k : cases)
        for (bool early : {false, true}) {
            EXPECT_EQ(captured_under(&c.ctx, k.limit, early), k.seen) << k.limit - bytes;
            EXPECT_EQ(c.ctx.snapend, end) << "restored after a limit at " << k.limit - bytes;
        }
}

TEST(SnapendLimit, NestedLimitsAndAKeptEndThatAPrinterLowers)
{
    captured_context c;
    c.packet(bytes, 12);
    const uint8_t *end = c.ctx.snapend;
    {
        snapend_limit outer(&c.ctx, bytes + 8);
        {
            snapend_limit inner(&c.ctx, bytes + 10); // not lower: stays at 8
            EXPECT_EQ(c.ctx.snapend, bytes + 8);
            snapend_limit lower(&c.ctx, bytes + 3);
            EXPECT_EQ(c.ctx.snapend, bytes + 3);
        }
        EXPECT_EQ(c.ctx.snapend, bytes + 8);
        {
            snapend_limit keep(&c.ctx);
            c.ctx.snapend = bytes + 2; // a printer below lowers it for good
        }
        EXPECT_EQ(c.ctx.snapend, bytes + 8);
    }
    EXPECT_EQ(c.ctx.snapend, end);

    uint8_t copy[4] = {1, 2, 3, 4};
    {
        snapend_limit limit(&c.ctx);
        limit.replace(copy + sizeof copy);
        EXPECT_EQ(ctx_captured(&c.ctx, copy), sizeof copy);
    }
    EXPECT_EQ(c.ctx.snapend, end);
}
