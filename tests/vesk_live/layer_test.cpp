// Parts of the adapter layer that need no network: record walking, address
// parsing, version texts and text conversions, the kernel-filter check.
#include <arpa/inet.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "packet/packet-int.h"
#include "packet/records.h"
#include "platform/npf-driver.h"

namespace {

std::vector<uint8_t> record_bytes(uint32_t captured, uint16_t header_length, size_t total)
{
    std::vector<uint8_t> b(std::max<size_t>(total, 20), 0); // the walk is told `total`
    vesk_packet_header h = {1, 2, captured, captured};
    memcpy(b.data(), &h, sizeof h);
    memcpy(b.data() + 16, &header_length, 2);
    return b;
}

} // namespace

TEST(RecordWalk, TakesWholeRecordsAndStopsAtBrokenOnes)
{
    struct {
        const char *what;
        uint32_t captured;
        uint16_t header_length;
        size_t block;
        int whole;
        uint32_t next;
    } cases[] = {
        {"61 bytes after a 20-byte header: next at 84", 61, 20, 100, 1, 84},
        {"exactly filling the block", 60, 20, 80, 1, 80},
        {"captured bytes past the block", 61, 20, 80, 0, 0},
        {"header length past the block", 0, 200, 100, 0, 0},
        {"header length shorter than the header", 10, 8, 100, 0, 0},
        {"block shorter than a header", 0, 20, 17, 0, 0},
        {"huge captured length", 0xFFFFFFF0u, 20, 100, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto b = record_bytes(c.captured, c.header_length, c.block);
        npf_record r = {};
        ASSERT_EQ(npf_record_at(b.data(), static_cast<uint32_t>(c.block), &r), c.whole);
        if (c.whole) {
            EXPECT_EQ(r.next, c.next);
            EXPECT_EQ(r.data, b.data() + c.header_length);
            EXPECT_EQ(r.captured_length, c.captured);
        }
    }
}

TEST(DottedQuad, ParsesEveryAddressAndRejectsEverythingElse)
{
    struct {
        const char *text;
        int ok;
        uint32_t host_order;
    } cases[] = {
        {"10.1.2.3", 1, 0x0A010203}, {"255.255.255.255", 1, 0xFFFFFFFF}, {"0.0.0.0", 1, 0},
        {"256.1.1.1", 0, 0},        {"1.2.3", 0, 0},                    {"1.2.3.4.5", 0, 0},
        {"1..2.3", 0, 0},           {"1.2.3.4 ", 0, 0},                 {"", 0, 0},
        {"1.2.3.0004", 0, 0},       {"a.b.c.d", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        uint32_t address = 0x12345678;
        ASSERT_EQ(parse_dotted_quad(c.text, &address), c.ok);
        if (c.ok) {
            EXPECT_EQ(ntohl(address), c.host_order);
        }
    }
}

TEST(VersionTexts, FromTheFilesVersionResource)
{
    char text[64];
    ASSERT_TRUE(read_file_version(VESK_LIBRARY, text, sizeof text));
    EXPECT_STREQ(text, "1.0.0.0");
    char tiny[7];
    EXPECT_FALSE(read_file_version(VESK_LIBRARY, tiny, sizeof tiny)); // "1.0.0.0" needs 8
    EXPECT_FALSE(read_file_version(SIM_AIRVESK_FULL, text, sizeof text)); // no resource
    EXPECT_FALSE(read_file_version("/nonexistent/file", text, sizeof text));
    EXPECT_STREQ(PacketGetVersion(), "1.0.0.0");
    EXPECT_STREQ(PacketGetDriverVersion(), "1.0.0.0");
    // An empty library version gives the fallback text.
    char saved[64];
    memcpy(saved, PacketLibraryVersion, sizeof saved);
    PacketLibraryVersion[0] = '\0';
    EXPECT_STREQ(PacketGetVersion(), "1.0.0.0");
    memcpy(PacketLibraryVersion, saved, sizeof saved);
}

TEST(TextConversion, RoundTripsThroughUtf16)
{
    for (const char *text : {"\\Device\\NPF_eth0", "", "caf\xc3\xa9 \xf0\x9f\x93\xa1"}) {
        uint16_t *wide = widen_text(text);
        ASSERT_NE(wide, nullptr);
        EXPECT_EQ(name_is_wide(wide), text[0] != '\0' && static_cast<unsigned char>(text[0]) < 0x80);
        char *back = narrow_text(wide);
        ASSERT_NE(back, nullptr);
        EXPECT_STREQ(back, text);
        free(back);
        free(wide);
    }
    uint16_t *wide = widen_text("a\xff" "b"); // broken UTF-8 becomes a replacement character
    EXPECT_EQ(wide[1], 0xFFFD);
    EXPECT_EQ(wide[2], 'b');
    free(wide);
}

TEST(KernelFilterCheck, SendsWhatTheKernelWouldMisreadToUserSpace)
{
    struct {
        const char *what;
        std::vector<bpf_instruction> code;
        int kernel;
    } cases[] = {
        {"plain loads and jumps", {{0x28, 0, 0, 12}, {0x15, 0, 1, 0x800}, {0x06, 0, 0, 0xFFFF}, {0x06, 0, 0, 0}}, 1},
        {"header-length index", {{0xb1, 0, 0, 14}, {0x48, 0, 0, 16}, {0x16, 0, 0, 0}}, 1},
        {"index from A", {{0x30, 0, 0, 14}, {0x07, 0, 0, 0}, {0x50, 0, 0, 0}, {0x16, 0, 0, 0}}, 0},
        {"absolute load at 0x80000000", {{0x20, 0, 0, 0x80000000u}, {0x16, 0, 0, 0}}, 0},
        {"shift by X", {{0x01, 0, 0, 3}, {0x6c, 0, 0, 0}, {0x16, 0, 0, 0}}, 0},
        {"shift by 32", {{0x64, 0, 0, 32}, {0x16, 0, 0, 0}}, 0},
        {"backward jump", {{0x05, 0, 0, 0xFFFFFFFFu}, {0x06, 0, 0, 0}}, 0},
        {"jump past the end", {{0x05, 0, 0, 1}, {0x06, 0, 0, 0}}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(npf_kernel_can_run(c.code.data(), static_cast<uint32_t>(c.code.size())), c.kernel);
    }
    std::vector<bpf_instruction> long_one(4097, bpf_instruction{0x06, 0, 0, 0});
    EXPECT_EQ(npf_kernel_can_run(long_one.data(), 4097), 0);
}
