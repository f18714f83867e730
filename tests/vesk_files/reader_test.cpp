// Reading capture files: files written by other tools, and the odd variants
// of both formats (made by tests/tools/make_fixtures.py).
#include <gtest/gtest.h>

#include "files_util.h"

using namespace files_test;

namespace {

struct opened {
    vesk_t *handle = nullptr;
    char errbuf[VESK_ERRBUF_SIZE] = "";
    opened(const std::string &name, unsigned precision = VESK_TSTAMP_PRECISION_MICRO)
    {
        handle = vesk_open_offline_with_tstamp_precision(data_path(name).c_str(), precision, errbuf);
    }
    ~opened()
    {
        if (handle)
            vesk_close(handle);
    }
};

std::vector<unsigned char> pattern(size_t n, unsigned seed)
{
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = (unsigned char)(seed + i);
    return v;
}

// The eight packets of the sample capture, as scapy made them.
std::vector<record> sample_records()
{
    opened f("sample.vesk");
    EXPECT_NE(f.handle, nullptr) << f.errbuf;
    if (!f.handle)
        return {};
    int status;
    auto recs = read_all(f.handle, &status);
    EXPECT_EQ(status, 0) << f.handle->errbuf;
    return recs;
}

} // namespace

TEST(ClassicReader, SampleCaptureHoldsItsPackets)
{
    opened f("sample.vesk");
    ASSERT_NE(f.handle, nullptr) << f.errbuf;
    EXPECT_EQ(f.handle->linktype, 1);
    EXPECT_EQ(vesk_is_swapped(f.handle), 0);
    EXPECT_EQ(vesk_major_version(f.handle), 2);
    EXPECT_EQ(vesk_minor_version(f.handle), 4);
    EXPECT_NE(vesk_file(f.handle), nullptr);

    auto recs = sample_records();
    ASSERT_EQ(recs.size(), 8u);
    // Ethernet type of each packet: five IPv4, ... two ARP at the end.
    const unsigned types[8] = {0x0800, 0x0800, 0x0800, 0x0800, 0x0800, 0x0800, 0x0806, 0x0806};
    const unsigned protocols[6] = {6, 6, 6, 17, 1, 1};
    for (size_t i = 0; i < recs.size(); ++i) {
        const auto &r = recs[i];
        EXPECT_EQ(r.seconds, 1700000000u + i);
        EXPECT_EQ(r.fraction, 1001u * i);
        EXPECT_EQ(r.captured, r.wire);
        ASSERT_EQ(r.bytes.size(), r.captured);
        ASSERT_GE(r.captured, 42u);
        EXPECT_EQ((r.bytes[12] << 8 | r.bytes[13]), (int)types[i]) << i;
        if (i < 6) {
            EXPECT_EQ(r.bytes[23], protocols[i]) << i;
        }
    }
}

// The same packets written by scapy and dpkt in every form they write.
struct tool_file {
    const char *name;
    uint32_t base_seconds;
    bool nanoseconds_in_file;
};

class ToolFiles : public ::testing::TestWithParam<tool_file> {};

TEST_P(ToolFiles, ReadAtBothPrecisions)
{
    const tool_file &tf = GetParam();
    auto expected = sample_records();
    ASSERT_EQ(expected.size(), 8u);
    for (unsigned precision : {VESK_TSTAMP_PRECISION_MICRO, VESK_TSTAMP_PRECISION_NANO}) {
        opened f(tf.name, precision);
        ASSERT_NE(f.handle, nullptr) << tf.name << ": " << f.errbuf;
        EXPECT_EQ(f.handle->linktype, 1);
        EXPECT_EQ(f.handle->opt.tstamp_precision, (int)precision);
        int status;
        auto recs = read_all(f.handle, &status);
        EXPECT_EQ(status, 0) << f.handle->errbuf;
        ASSERT_EQ(recs.size(), expected.size()) << tf.name;
        for (size_t i = 0; i < recs.size(); ++i) {
            EXPECT_EQ(recs[i].seconds, tf.base_seconds + i) << tf.name << " #" << i;
            uint32_t frac = 1001u * (uint32_t)i;
            EXPECT_EQ(recs[i].fraction, precision == VESK_TSTAMP_PRECISION_NANO ? frac * 1000 : frac)
                << tf.name << " #" << i;
            EXPECT_EQ(recs[i].wire, expected[i].wire);
            EXPECT_EQ(recs[i].bytes, expected[i].bytes) << tf.name << " #" << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ToolFiles,
                         ::testing::Values(tool_file{"sample.vesk", 1700000000, false},
                                           tool_file{"scapy-nano.vesk", 1700000000, true},
                                           tool_file{"scapy-ng.vesk", 1700000000, false},
                                           tool_file{"dpkt-micro.vesk", 1000, false},
                                           tool_file{"dpkt-nano.vesk", 1000, true},
                                           tool_file{"dpkt-ng.vesk", 1000, false}),
                         [](const auto &info) {
                             std::string n = info.param.name;
                             for (auto &c : n)
                                 if (!isalnum((unsigned char)c))
                                     c = '_';
                             return n;
                         });

TEST(ClassicReader, OtherByteOrder)
{
    opened f("swapped.vesk");
    ASSERT_NE(f.handle, nullptr) << f.errbuf;
    EXPECT_EQ(vesk_is_swapped(f.handle), 1);
    EXPECT_EQ(f.handle->snapshot, 96);
    EXPECT_EQ(f.handle->linktype, 1);
    auto recs = read_all(f.handle);
    ASSERT_EQ(recs.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(recs[i].seconds, 1000 + i);
        EXPECT_EQ(recs[i].fraction, 10 * i);
        EXPECT_EQ(recs[i].captured, 20 + i);
        EXPECT_EQ(recs[i].wire, 60 + i);
        EXPECT_EQ(recs[i].bytes, pattern(20 + i, i));
    }
}

TEST(ClassicReader, FractionFollowsThePrecisionAskedFor)
{
    struct {
        const char *file;
        unsigned precision;
        uint32_t fraction;
    } cases[] = {
        {"swapped-nano.vesk", VESK_TSTAMP_PRECISION_MICRO, 123456},
        {"swapped-nano.vesk", VESK_TSTAMP_PRECISION_NANO, 123456789},
        {"swapped.vesk", VESK_TSTAMP_PRECISION_NANO, 0},
    };
    for (const auto &c : cases) {
        opened f(c.file, c.precision);
        ASSERT_NE(f.handle, nullptr) << f.errbuf;
        auto recs = read_all(f.handle);
        ASSERT_FALSE(recs.empty());
        EXPECT_EQ(recs[0].fraction, c.fraction) << c.file << " precision " << c.precision;
    }
    opened f("swapped.vesk", VESK_TSTAMP_PRECISION_NANO);
    auto recs = read_all(f.handle);
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[2].fraction, 20000u);
}

TEST(ClassicReader, OldVersionsHaveTheirLengthsExchanged)
{
    opened v23("v23.vesk");
    ASSERT_NE(v23.handle, nullptr) << v23.errbuf;
    EXPECT_EQ(vesk_minor_version(v23.handle), 3);
    auto recs = read_all(v23.handle);
    ASSERT_EQ(recs.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(recs[i].captured, 60u) << i;
        EXPECT_EQ(recs[i].wire, 100u) << i;
        EXPECT_EQ(recs[i].bytes, pattern(60, (unsigned)i + 1)) << i;
    }

    opened v22("v22.vesk");
    ASSERT_NE(v22.handle, nullptr) << v22.errbuf;
    recs = read_all(v22.handle);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].captured, 30u);
    EXPECT_EQ(recs[0].wire, 100u);
    EXPECT_EQ(recs[0].bytes, pattern(30, 3));
}

TEST(ClassicReader, ModifiedFormat)
{
    for (const char *name : {"modified.vesk", "modified-swapped.vesk"}) {
        opened f(name);
        ASSERT_NE(f.handle, nullptr) << f.errbuf;
        // The snapshot of an Ethernet file counts the link header too.
        EXPECT_EQ(f.handle->snapshot, 1514) << name;
        int status;
        auto recs = read_all(f.handle, &status);
        EXPECT_EQ(status, 0) << f.handle->errbuf;
        ASSERT_GE(recs.size(), 1u);
        EXPECT_EQ(recs[0].seconds, 7u);
        EXPECT_EQ(recs[0].fraction, 8u);
        EXPECT_EQ(recs[0].bytes, pattern(10, 4));
        if (recs.size() > 1) {
            EXPECT_EQ(recs[1].bytes, pattern(1514, 5));
        }
    }
}

TEST(ClassicReader, RecordLongerThanTheSnapshotIsCutAndTheNextFollows)
{
    auto b = classic_header(CLASSIC_MAGIC_MICRO, 2, 4, 100);
    b.u32(1).u32(0).u32(3000).u32(3000).raw(pattern(3000, 9));
    b.u32(2).u32(0).u32(5).u32(5).raw(pattern(5, 1));
    temp_file t;
    t.write(b.b);
    char errbuf[VESK_ERRBUF_SIZE];
    vesk_t *h = vesk_open_offline(t.c_str(), errbuf);
    ASSERT_NE(h, nullptr) << errbuf;
    int status;
    auto recs = read_all(h, &status);
    EXPECT_EQ(status, 0) << h->errbuf;
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].captured, 100u);
    EXPECT_EQ(recs[0].wire, 3000u);
    EXPECT_EQ(recs[0].bytes, pattern(100, 9));
    EXPECT_EQ(recs[1].seconds, 2u);
    EXPECT_EQ(recs[1].bytes, pattern(5, 1));
    // The buffer never grew past the snapshot.
    EXPECT_LE(h->bufsize, 100u);
    vesk_close(h);
}

TEST(ClassicReader, RecordsAcrossReadBoundariesComeWhole)
{
    // Enough records of many sizes that some straddle every boundary of
    // the reader's large reads; the buffer for those never outgrows the
    // snapshot.
    auto b = classic_header(CLASSIC_MAGIC_MICRO, 2, 4, 6000);
    std::vector<uint32_t> sizes;
    for (uint32_t i = 0; b.b.size() < 600000; ++i) {
        uint32_t n = (i * 2654435761u) % 6001;
        sizes.push_back(n);
        b.u32(i).u32(0).u32(n).u32(n).raw(pattern(n, i));
    }
    temp_file t;
    t.write(b.b);
    char errbuf[VESK_ERRBUF_SIZE];
    vesk_t *h = vesk_open_offline(t.c_str(), errbuf);
    ASSERT_NE(h, nullptr) << errbuf;
    EXPECT_EQ(h->bufsize, 2048u);
    int status;
    auto recs = read_all(h, &status);
    EXPECT_EQ(status, 0) << h->errbuf;
    ASSERT_EQ(recs.size(), sizes.size());
    for (uint32_t i = 0; i < recs.size(); ++i) {
        ASSERT_EQ(recs[i].seconds, i);
        ASSERT_EQ(recs[i].bytes, pattern(sizes[i], i)) << i;
    }
    EXPECT_LE(h->bufsize, 6000u);
    EXPECT_TRUE(h->bufsize == 6000u || (h->bufsize & (h->bufsize - 1)) == 0) << h->bufsize;
    vesk_close(h);
}

TEST(ClassicReader, ZeroSnapshotMeansTheLinkTypeLimit)
{
    auto b = classic_header(CLASSIC_MAGIC_MICRO, 2, 4, 0, 231);
    temp_file t;
    t.write(b.b);
    char errbuf[VESK_ERRBUF_SIZE];
    vesk_t *h = vesk_open_offline(t.c_str(), errbuf);
    ASSERT_NE(h, nullptr) << errbuf;
    EXPECT_EQ(h->snapshot, 134217728);
    vesk_close(h);
}

TEST(ClassicReader, LinkTypeWordSplitsIntoTypeAndExtensionBits)
{
    // File link type 101 is raw IP (12) in handle numbering.
    auto b = classic_header(CLASSIC_MAGIC_MICRO, 2, 4, 100, 0x14000000u | 101);
    temp_file t;
    t.write(b.b);
    char errbuf[VESK_ERRBUF_SIZE];
    vesk_t *h = vesk_open_offline(t.c_str(), errbuf);
    ASSERT_NE(h, nullptr) << errbuf;
    EXPECT_EQ(h->linktype, 12);
    EXPECT_EQ((uint32_t)h->linktype_ext, 0x14000000u);
    vesk_close(h);
}

// Block format.

TEST(BlockReader, SeveralSectionsAndUnknownBlocks)
{
    opened f("ng-sections.vesk");
    ASSERT_NE(f.handle, nullptr) << f.errbuf;
    EXPECT_EQ(vesk_major_version(f.handle), 1);
    EXPECT_EQ(vesk_minor_version(f.handle), 0);
    EXPECT_EQ(f.handle->snapshot, 262144);
    int status;
    auto recs = read_all(f.handle, &status);
    EXPECT_EQ(status, 0) << f.handle->errbuf;
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].seconds, 1u);
    EXPECT_EQ(recs[0].fraction, 500000u);
    EXPECT_EQ(recs[0].bytes, pattern(40, 1));
    EXPECT_EQ(recs[1].seconds, 2u);
    EXPECT_EQ(recs[1].bytes, pattern(41, 2));
}

TEST(BlockReader, OtherByteOrderWithTwoResolutionsAndEveryPacketBlock)
{
    for (unsigned precision : {VESK_TSTAMP_PRECISION_MICRO, VESK_TSTAMP_PRECISION_NANO}) {
        opened f("ng-swapped.vesk", precision);
        ASSERT_NE(f.handle, nullptr) << f.errbuf;
        EXPECT_EQ(vesk_is_swapped(f.handle), 1);
        EXPECT_EQ(f.handle->snapshot, 2000);
        int status;
        auto recs = read_all(f.handle, &status);
        EXPECT_EQ(status, 0) << f.handle->errbuf;
        ASSERT_EQ(recs.size(), 4u);
        bool nano = precision == VESK_TSTAMP_PRECISION_NANO;
        // Interface 0 counts microseconds, interface 1 nanoseconds.
        EXPECT_EQ(recs[0].seconds, 3u);
        EXPECT_EQ(recs[0].fraction, nano ? 1000u : 1u);
        EXPECT_EQ(recs[0].bytes, pattern(30, 3));
        EXPECT_EQ(recs[1].seconds, 4u);
        EXPECT_EQ(recs[1].fraction, nano ? 7u : 0u);
        EXPECT_EQ(recs[1].bytes, pattern(31, 4));
        // A simple packet block: cut to the snapshot, no time stamp.
        EXPECT_EQ(recs[2].seconds, 0u);
        EXPECT_EQ(recs[2].fraction, 0u);
        EXPECT_EQ(recs[2].captured, 2000u);
        EXPECT_EQ(recs[2].wire, 2500u);
        EXPECT_EQ(recs[2].bytes, pattern(2000, 5));
        // The obsolete packet block, on interface 1.
        EXPECT_EQ(recs[3].seconds, 5u);
        EXPECT_EQ(recs[3].fraction, nano ? 123456789u : 123456u);
        EXPECT_EQ(recs[3].bytes, pattern(32, 6));
    }
}

TEST(BlockReader, InterfaceResolutionAndOffset)
{
    struct {
        const char *file;
        unsigned precision;
        uint32_t seconds, fraction;
    } cases[] = {
        {"ng-tsresol.vesk", VESK_TSTAMP_PRECISION_MICRO, 10, 500000},    // 32/64 s
        {"ng-tsresol.vesk", VESK_TSTAMP_PRECISION_NANO, 10, 500000000},
        {"ng-tsoffset.vesk", VESK_TSTAMP_PRECISION_MICRO, 107, 0},       // 250 ns, +100 s
        {"ng-tsoffset.vesk", VESK_TSTAMP_PRECISION_NANO, 107, 250},
    };
    for (const auto &c : cases) {
        opened f(c.file, c.precision);
        ASSERT_NE(f.handle, nullptr) << f.errbuf;
        auto recs = read_all(f.handle);
        ASSERT_EQ(recs.size(), 1u) << c.file;
        EXPECT_EQ(recs[0].seconds, c.seconds) << c.file << " precision " << c.precision;
        EXPECT_EQ(recs[0].fraction, c.fraction) << c.file << " precision " << c.precision;
        EXPECT_EQ(recs[0].captured, 16u);
    }
}

TEST(BlockReader, ResolutionConversionsExact)
{
    // Each resolution byte, a time in its units, and what a microsecond and
    // a nanosecond handle make of it.
    struct {
        unsigned char tsresol;
        uint64_t t;
        uint32_t seconds, micro, nano;
    } cases[] = {
        {0x00, 5, 5, 0, 0},                        // whole seconds
        {0x03, 12345, 12, 345000, 345000000},      // milliseconds
        {0x06, 1234567, 1, 234567, 234567000},     // microseconds
        {0x09, 1234567891, 1, 234567, 234567891},  // nanoseconds
        {0x80, 9, 9, 0, 0},                        // 2^0
        {0x8A, 1024 + 256, 1, 250000, 250000000},  // 2^-10
        {0x9F, (3ull << 31) + (1u << 30), 3, 500000, 500000000}, // 2^-31
    };
    for (const auto &c : cases) {
        bytes_builder opts;
        opts.u16(9).u16(1).u8(c.tsresol).fill(3).u16(0).u16(0);
        auto b = ng_start(0, opts.b);
        ng_block(b, 6, ng_epb_body(0, c.t, 4, 4, 4));
        temp_file t;
        t.write(b.b);
        for (unsigned precision : {VESK_TSTAMP_PRECISION_MICRO, VESK_TSTAMP_PRECISION_NANO}) {
            char errbuf[VESK_ERRBUF_SIZE];
            vesk_t *h = vesk_open_offline_with_tstamp_precision(t.c_str(), precision, errbuf);
            ASSERT_NE(h, nullptr) << errbuf;
            auto recs = read_all(h);
            ASSERT_EQ(recs.size(), 1u) << h->errbuf;
            EXPECT_EQ(recs[0].seconds, c.seconds) << std::hex << (int)c.tsresol;
            EXPECT_EQ(recs[0].fraction, precision ? c.nano : c.micro) << std::hex << (int)c.tsresol;
            vesk_close(h);
        }
    }
}

TEST(BlockReader, SecondInterfaceWithTheSameTypeIsAccepted)
{
    // Raw IP is 101 in files and 12 in handles; a snaplen of 0 means the
    // link type's limit. A second description saying the same in the
    // file's terms is the same interface kind.
    bytes_builder b;
    ng_block(b, NG_BLOCK_SECTION_HEADER, ng_shb_body());
    ng_block(b, 1, ng_idb_body(101, 0));
    ng_block(b, 1, ng_idb_body(101, 0));
    ng_block(b, 6, ng_epb_body(1, 1000000, 8, 8, 8));
    temp_file t;
    t.write(b.b);
    char errbuf[VESK_ERRBUF_SIZE];
    vesk_t *h = vesk_open_offline(t.c_str(), errbuf);
    ASSERT_NE(h, nullptr) << errbuf;
    EXPECT_EQ(h->linktype, 12);
    int status;
    auto recs = read_all(h, &status);
    EXPECT_EQ(status, 0) << h->errbuf;
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].seconds, 1u);
    vesk_close(h);
}

TEST(Readers, PseudoHeadersOfTheOtherByteOrderAreSwapped)
{
    // A Linux cooked CAN frame: protocol 12 at offset 14, the CAN
    // identifier at 16 in the writer's byte order.
    std::vector<unsigned char> frame(24, 0);
    frame[15] = 12;
    frame[16] = 1, frame[17] = 2, frame[18] = 3, frame[19] = 4;
    std::vector<unsigned char> want = frame;
    want[16] = 4, want[17] = 3, want[18] = 2, want[19] = 1;

    auto classic = classic_header(CLASSIC_MAGIC_MICRO, 2, 4, 65535, 113, true);
    classic.u32(1).u32(0).u32(24).u32(24).raw(frame);

    bytes_builder ng;
    ng.big = true;
    ng_block(ng, NG_BLOCK_SECTION_HEADER, ng_shb_body(true));
    ng_block(ng, 1, ng_idb_body(113, 0, {}, true));
    bytes_builder epb;
    epb.big = true;
    epb.u32(0).u32(0).u32(1000000).u32(24).u32(24).raw(frame);
    ng_block(ng, 6, epb.b);

    bytes_builder native = classic_header(CLASSIC_MAGIC_MICRO, 2, 4, 65535, 113);
    native.u32(1).u32(0).u32(24).u32(24).raw(frame);

    struct {
        const char *what;
        std::vector<unsigned char> file, delivered;
    } cases[] = {
        {"classic, swapped", classic.b, want},
        {"block, swapped", ng.b, want},
        {"classic, native", native.b, frame},
    };
    for (const auto &c : cases) {
        temp_file t;
        t.write(c.file);
        char errbuf[VESK_ERRBUF_SIZE];
        vesk_t *h = vesk_open_offline(t.c_str(), errbuf);
        ASSERT_NE(h, nullptr) << c.what << ": " << errbuf;
        EXPECT_EQ(h->linktype, 113);
        auto recs = read_all(h);
        ASSERT_EQ(recs.size(), 1u) << c.what << ": " << h->errbuf;
        EXPECT_EQ(recs[0].bytes, c.delivered) << c.what;
        vesk_close(h);
    }
}
