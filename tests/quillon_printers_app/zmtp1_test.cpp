// ZMTP/1.0 under -T zmtp1 and inside PGM data: 8- and 64-bit lengths (0,
// 1, near 2^64), flags and dumps at -v and -vv, the intermediate part and
// its offsets, and truncation.
#include <gtest/gtest.h>

#include "quillon_printers_app/resp_builders.h"
#include "printer_support/capture.h"
#include "printers/app/resp.h"
#include "printers/app/zmtp1.h"

namespace {

// zmtp1_datagram_print on `data` with `length` as the PGM data length.
std::string datagram(const bytes_t &data, uint32_t length, int verbose = 0)
{
    guarded_buffer buf(data.size() + 1);
    const uint8_t *p = buf.place(data.data(), data.size());
    captured_context c;
    c.packet(p, data.size());
    c.ctx.verbose = verbose;
    zmtp1_datagram_print(&c.ctx, p, length);
    return c.text;
}

} // namespace

TEST(Zmtp1, Frames)
{
    struct {
        const char *what;
        bytes_t segment;
        int verbose;
        std::string expect;
    } cases[] = {
        {"empty payload", {}, 0, ""},
        {"length 0", {0}, 0, ": ZMTP/1.0\n\t frame flags+body  (8-bit) length 0"},
        {"length 1", {1, 0x01}, 1, ": ZMTP/1.0\n\t frame flags+body  (8-bit) length 1, flags 0x01 (-|-|-|-|-|-|-|MORE)"},
        {"two frames", {3, 0x00, 'h', 'i', 1, 0x80}, 0,
         ": ZMTP/1.0\n\t frame flags+body  (8-bit) length 3, flags 0x00\n\t frame flags+body  (8-bit) length 1, flags 0x80"},
        {"dump at -v", {3, 0x01, 'h', 'i'}, 1,
         ": ZMTP/1.0\n\t frame flags+body  (8-bit) length 3, flags 0x01 (-|-|-|-|-|-|-|MORE), first 2 byte(s) of body:"
         "\n\t 0x0000:  6869                                     hi\n"},
        {"64-bit length", cat({{0xff}, zeros(7), {2}, {0x02, 'x'}}), 1,
         ": ZMTP/1.0\n\t frame flags+body (64-bit) length 2, flags 0x02 (-|-|-|-|-|-|MBZ|-), first 1 byte(s) of body:"
         "\n\t 0x0000:  78                                       x\n"},
        {"64-bit length near 2^64", cat({{0xff}, bytes_t(8, 0xff), {0x00, 'x', 'y'}}), 0,
         ": ZMTP/1.0\n\t frame flags+body (64-bit) length 18446744073709551615 (3 captured), flags 0x00 [|zmtp1]"},
        {"64-bit length field cut", {0xff, 0, 0}, 0, ": ZMTP/1.0\n\t frame flags+body (64-bit) length [|zmtp1]"},
        {"flags byte missing", {5}, 0, ": ZMTP/1.0\n\t frame flags+body  (8-bit) length 5 [|zmtp1]"},
        {"frame past the segment", {9, 0, 1, 2}, 0,
         ": ZMTP/1.0\n\t frame flags+body  (8-bit) length 9 (3 captured), flags 0x00 [|zmtp1]"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(zmtp_text(k.segment, k.verbose), k.expect) << k.what;

    // A body of 500 bytes: 128 of them at -v, all at -vv.
    bytes_t big = cat({{0xff}, zeros(6), be16(501), {0}, bytes_t(500, 'a')});
    std::string v1 = zmtp_text(big, 1), v2 = zmtp_text(big, 2);
    EXPECT_NE(v1.find(", first 128 byte(s) of body:"), std::string::npos);
    EXPECT_NE(v2.find(", first 500 byte(s) of body:"), std::string::npos);
    EXPECT_NE(v1.find("\n\t 0x0070:  "), std::string::npos);
    EXPECT_EQ(v1.find("\n\t 0x0080:  "), std::string::npos);
    EXPECT_NE(v2.find("\n\t 0x01f0:  "), std::string::npos);
}

TEST(Zmtp1, DatagramsAndTheirIntermediatePart)
{
    // Offset 0: frames right after it.
    EXPECT_EQ(datagram({0, 0, 1, 0x00}, 4), "\n\t frame offset 0x0000\n\t frame flags+body  (8-bit) length 1, flags 0x00");
    // Offset 2: an intermediate part of 2 bytes, then a frame.
    EXPECT_EQ(datagram({0, 2, 'a', 'b', 1, 0x01}, 6, 1),
              "\n\t frame offset 0x0002\n\t frame intermediate part, 2 bytes, first 2 byte(s):"
              "\n\t 0x0000:  6162                                     ab\n"
              "\n\t frame flags+body  (8-bit) length 1, flags 0x01 (-|-|-|-|-|-|-|MORE)");
    // 0xffff: all the rest is intermediate part.
    EXPECT_EQ(datagram({0xff, 0xff, 1, 2, 3}, 5), "\n\t frame offset 0xffff\n\t frame intermediate part, 3 bytes");
    // An offset beyond the datagram.
    EXPECT_EQ(datagram({0, 9, 1, 2}, 4), "\n\t frame offset 0x0009 (exceeds datagram declared length) [|zmtp1]");
    // A part longer than the capture.
    EXPECT_EQ(datagram({0, 6, 1, 2}, 8), "\n\t frame offset 0x0006\n\t frame intermediate part, 6 bytes (2 captured)");
    // A data length below 2 with offset 0xffff: no part to print.
    EXPECT_EQ(datagram({0xff, 0xff}, 1), "\n\t frame offset 0xffff [|zmtp1]");
    EXPECT_EQ(datagram({0xff, 0xff}, 0), "\n\t frame offset 0xffff [|zmtp1]");
    EXPECT_EQ(datagram({0}, 2), " [|zmtp1]");
}

TEST(Zmtp1, TruncationSweepOfA64BitFrame)
{
    bytes_t seg = cat({{0xff}, zeros(7), {4}, {0x01, 'a', 'b', 'c'}});
    bytes_t frame = tcp4(5555, 5556, seg);
    std::vector<std::string> lines = truncation_sweep(RAW_IP, frame, opts().T(PACKET_TYPE_ZMTP1).v().K());
    for (size_t n = 41; n < frame.size(); n++)
        EXPECT_NE(lines[n].find(" [|zmtp1]"), std::string::npos) << n << ": " << lines[n];
    EXPECT_EQ(lines[frame.size()].find("[|"), std::string::npos);
}
