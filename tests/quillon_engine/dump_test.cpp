// Hex and ASCII dumps.
#include <gtest/gtest.h>

#include "printer_support/capture.h"
#include "engine/dump.h"

namespace {

std::vector<uint8_t> counting(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++)
        v[i] = (uint8_t)(0x30 + i);
    return v;
}

} // namespace

TEST(Dump, HexPrintOddLength)
{
    captured_context c;
    const uint8_t bytes[] = {0x45, 0x00, 0x00, 0x1c, 0x01};
    c.packet(bytes, sizeof bytes);
    hex_print_from_start(&c.ctx, "\n\t", bytes, sizeof bytes);
    EXPECT_EQ(c.text, "\n\t0x0000:  4500 001c 01");
}

TEST(Dump, HexPrintLinesAndOffsets)
{
    captured_context c;
    auto v = counting(17);
    c.packet(v.data(), v.size());
    hex_print_with_offset(&c.ctx, "|", v.data(), 17, 0x10000);
    EXPECT_EQ(c.text, "|0x10000:  3031 3233 3435 3637 3839 3a3b 3c3d 3e3f|0x10010:  40");
}

TEST(Dump, HexAndAsciiLines)
{
    struct {
        size_t n;           // bytes dumped
        const char *expect; // the output
    } cases[] = {
        {16, "\n\t0x0000:  3031 3233 3435 3637 3839 3a3b 3c3d 3e3f  0123456789:;<=>?"},
        {17, "\n\t0x0000:  3031 3233 3435 3637 3839 3a3b 3c3d 3e3f  0123456789:;<=>?"
             "\n\t0x0010:  40                                       @"},
        {1, "\n\t0x0000:  30                                       0"},
        {0, ""},
    };
    for (const auto &k : cases) {
        captured_context c;
        auto v = counting(k.n);
        c.packet(v.data(), v.size());
        hex_and_ascii_print_from_start(&c.ctx, "\n\t", v.data(), (uint32_t)k.n);
        EXPECT_EQ(c.text, k.expect) << k.n;
    }
}

TEST(Dump, UnprintableBytesShowAsDots)
{
    captured_context c;
    const uint8_t bytes[] = {' ', 0x7f, 0x00, '~', 0x80};
    c.packet(bytes, sizeof bytes);
    hex_and_ascii_print_from_start(&c.ctx, "", bytes, sizeof bytes);
    EXPECT_EQ(c.text, "0x0000:  207f 007e 80                             ...~.");
}

TEST(Dump, CutToCapturedBytesWithoutMarker)
{
    captured_context c;
    auto v = counting(8);
    c.packet(v.data(), 3);
    hex_print_from_start(&c.ctx, "\n\t", v.data(), 8);
    EXPECT_EQ(c.text, "\n\t0x0000:  3031 32");
    c.text.clear();
    hex_and_ascii_print_from_start(&c.ctx, "\n\t", v.data() + 5, 2);
    EXPECT_EQ(c.text, "");
    c.text.clear();
    ascii_print(&c.ctx, v.data() + 5, 2);
    EXPECT_EQ(c.text, "\n");
}

TEST(Dump, AsciiCarriageReturns)
{
    struct {
        const char *in;     // bytes dumped
        const char *expect; // output after the leading newline
    } cases[] = {
        {"a\r\nb", "a\nb"}, {"a\rbc", "a.bc"}, {"a\rb", "ab"}, {"a\r", "a"},
        {"x\ty z\x01\xff", "x\ty z.."},
    };
    for (const auto &k : cases) {
        captured_context c;
        const uint8_t *p = (const uint8_t *)k.in;
        size_t n = strlen(k.in);
        c.packet(p, n);
        ascii_print(&c.ctx, p, (uint32_t)n);
        EXPECT_EQ(c.text, std::string("\n") + k.expect) << k.in;
    }
}
