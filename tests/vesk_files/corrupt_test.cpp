// Truncated and damaged capture files: each gives its message, and nothing
// is read past what the file holds.
#include <gtest/gtest.h>

#include "files_util.h"

using namespace files_test;

namespace {

std::vector<unsigned char> tsresol(unsigned char value)
{
    bytes_builder b;
    b.u16(9).u16(1).u8(value).fill(3);
    return b.b;
}

std::vector<unsigned char> option(unsigned code, const std::vector<unsigned char> &value)
{
    bytes_builder b;
    b.u16(code).u16((unsigned)value.size()).raw(value);
    while (b.b.size() % 4)
        b.u8(0);
    return b.b;
}

std::vector<unsigned char> operator+(std::vector<unsigned char> a, const std::vector<unsigned char> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bytes_builder ng_with_interface_options(const std::vector<unsigned char> &options)
{
    bytes_builder b;
    ng_block(b, NG_BLOCK_SECTION_HEADER, ng_shb_body());
    ng_block(b, 1, ng_idb_body(1, 0, options));
    return b;
}

struct open_case {
    const char *what;
    std::vector<unsigned char> bytes;
    const char *message;
    unsigned precision = VESK_TSTAMP_PRECISION_MICRO;
};

std::vector<open_case> open_cases()
{
    std::vector<open_case> cases;
    cases.push_back({"empty", {}, "truncated dump file; tried to read 4 file header bytes, only got 0"});
    cases.push_back({"three bytes", {0xD4, 0xC3, 0xB2}, "truncated dump file; tried to read 4 file header bytes, only got 3"});
    cases.push_back({"unknown magic", {'a', 'b', 'c', 'd', 0, 0, 0, 0}, "unknown file format"});
    {
        auto b = classic_header();
        b.b.resize(10);
        cases.push_back({"short classic header", b.b, "truncated dump file; tried to read 24 file header bytes, only got 6"});
    }
    {
        auto b = classic_header(CLASSIC_MAGIC_MICRO, 2, 4, 65535, 1, true);
        b.b.resize(23);
        cases.push_back({"short swapped header", b.b, "truncated dump file; tried to read 24 file header bytes, only got 19"});
    }
    cases.push_back({"archaic", classic_header(CLASSIC_MAGIC_MICRO, 1, 0).b, "archaic vesk savefile format"});
    cases.push_back({"version 2.5", classic_header(CLASSIC_MAGIC_MICRO, 2, 5).b, "unsupported vesk savefile version 2.5"});
    cases.push_back({"version 3.0", classic_header(CLASSIC_MAGIC_NANO, 3, 0).b, "unsupported vesk savefile version 3.0"});
    cases.push_back({"version 543.1", classic_header(CLASSIC_MAGIC_MICRO, 543, 1).b, "unsupported vesk savefile version 543.1"});
    cases.push_back({"swapped version 2.9", classic_header(CLASSIC_MAGIC_MICRO, 2, 9, 65535, 1, true).b,
                     "unsupported vesk savefile version 2.9"});
    cases.push_back({"classic, bad precision", classic_header().b, "unknown time stamp resolution 2", 2});

    // Block format: the first section.
    {
        bytes_builder b;
        b.u32(NG_BLOCK_SECTION_HEADER).u32(28).u32(0x12345678).fill(16);
        cases.push_back({"ng, unknown byte-order magic", b.b, "unknown file format"});
    }
    cases.push_back({"ng, six bytes", {0x0A, 0x0D, 0x0D, 0x0A, 28, 0}, "unknown file format"});
    {
        bytes_builder b;
        b.u32(NG_BLOCK_SECTION_HEADER).u32(20).u32(NG_BYTE_ORDER_MAGIC).fill(8);
        cases.push_back({"ng, short section header", b.b,
                         "Section Header Block in vesk-ng dump file has a length of 20 < 28"});
    }
    {
        // 28 bytes that ask for a gigabyte.
        bytes_builder b;
        b.u32(NG_BLOCK_SECTION_HEADER).u32(0x40000000).u32(NG_BYTE_ORDER_MAGIC).u16(1).u16(0).u64(0).u32(28);
        cases.push_back({"ng, huge section header", b.b, "vesk-ng block size 1073741824 > maximum 16777216"});
    }
    {
        bytes_builder b;
        b.big = true;
        b.u32(NG_BLOCK_SECTION_HEADER).u32(1000000).u32(NG_BYTE_ORDER_MAGIC).u16(1).u16(0).u64(0).u32(28);
        cases.push_back({"ng, large swapped section header", b.b, "block is larger than maximum block size 393248"});
    }
    {
        bytes_builder b;
        ng_block(b, NG_BLOCK_SECTION_HEADER, ng_shb_body(false, 1, 1));
        cases.push_back({"ng, version 1.1", b.b, "unsupported vesk-ng savefile version 1.1"});
    }
    {
        bytes_builder b;
        ng_block(b, NG_BLOCK_SECTION_HEADER, ng_shb_body(true, 2, 0));
        b.b[4] = 0, b.b[5] = 0, b.b[6] = 0, b.b[7] = 28; // the length in the section's order
        b.b[24] = 0, b.b[25] = 0, b.b[26] = 0, b.b[27] = 28;
        cases.push_back({"ng, swapped version 2.0", b.b, "unsupported vesk-ng savefile version 2.0"});
    }
    {
        bytes_builder b;
        ng_block(b, NG_BLOCK_SECTION_HEADER, ng_shb_body());
        b.b.resize(20);
        cases.push_back({"ng, truncated section header", b.b, "truncated dump file; tried to read 16 bytes, only got 8"});
    }
    {
        bytes_builder b;
        ng_block(b, NG_BLOCK_SECTION_HEADER, ng_shb_body());
        cases.push_back({"ng, no interface", b.b, "the capture file has no Interface Description Blocks"});
    }
    {
        bytes_builder b;
        ng_block(b, NG_BLOCK_SECTION_HEADER, ng_shb_body());
        ng_block(b, 5, {1, 2, 3, 4});
        ng_block(b, 6, ng_epb_body(0, 0, 4, 4, 4));
        cases.push_back({"ng, packet before interface", b.b,
                         "the capture file has a packet block before any Interface Description Blocks"});
    }
    {
        bytes_builder b;
        ng_block(b, NG_BLOCK_SECTION_HEADER, ng_shb_body());
        ng_block(b, 3, {0, 0, 0, 0});
        cases.push_back({"ng, simple packet before interface", b.b,
                         "the capture file has a packet block before any Interface Description Blocks"});
    }
    {
        bytes_builder b;
        ng_block(b, NG_BLOCK_SECTION_HEADER, ng_shb_body());
        ng_block(b, 1, {1, 0, 0, 0});
        cases.push_back({"ng, interface too short", b.b, "block of type 1 in vesk-ng dump file is too short"});
    }
    {
        bytes_builder b;
        ng_block(b, NG_BLOCK_SECTION_HEADER, ng_shb_body());
        b.u32(1).u32(8);
        cases.push_back({"ng, block below minimum", b.b, "block in vesk-ng dump file has a length of 8 < 12"});
    }
    {
        bytes_builder b;
        ng_block(b, NG_BLOCK_SECTION_HEADER, ng_shb_body());
        b.u32(1).u32(16777217);
        cases.push_back({"ng, block above maximum", b.b, "vesk-ng block size 16777217 > maximum 16777216"});
    }
    {
        bytes_builder b;
        ng_block(b, NG_BLOCK_SECTION_HEADER, ng_shb_body());
        b.u32(1).u32(32).u32(1);
        cases.push_back({"ng, truncated interface", b.b, "truncated dump file; tried to read 24 bytes, only got 4"});
    }
    cases.push_back({"ng, end-of-options with a length", ng_with_interface_options(option(0, {1, 2, 3, 4})).b,
                     "Interface Description Block has opt_endofopt option with length 4 != 0"});
    cases.push_back({"ng, if_tsresol of two bytes", ng_with_interface_options(option(9, {6, 6})).b,
                     "Interface Description Block has if_tsresol option with length 2 != 1"});
    cases.push_back({"ng, two if_tsresol", ng_with_interface_options(tsresol(6) + tsresol(9)).b,
                     "Interface Description Block has more than one if_tsresol option"});
    cases.push_back({"ng, binary resolution too fine", ng_with_interface_options(tsresol(0xA0)).b,
                     "Interface Description Block if_tsresol option resolution 2^-32 is too high"});
    cases.push_back({"ng, decimal resolution too fine", ng_with_interface_options(tsresol(10)).b,
                     "Interface Description Block if_tsresol option resolution 10^-10 is too high"});
    cases.push_back({"ng, if_tsoffset of four bytes", ng_with_interface_options(option(14, {1, 2, 3, 4})).b,
                     "Interface Description Block has if_tsoffset option with length 4 != 8"});
    cases.push_back({"ng, two if_tsoffset",
                     ng_with_interface_options(option(14, std::vector<unsigned char>(8, 1)) +
                                               option(14, std::vector<unsigned char>(8, 2)))
                         .b,
                     "Interface Description Block has more than one if_tsoffset option"});
    cases.push_back({"ng, option past the block", ng_with_interface_options({2, 0, 40, 0, 'x', 'y', 'z', 0}).b,
                     "block of type 1 in vesk-ng dump file is too short"});
    {
        bytes_builder b;
        ng_block(b, NG_BLOCK_SECTION_HEADER, ng_shb_body());
        cases.push_back({"ng, bad precision", b.b, "unknown time stamp resolution 7", 7});
    }
    return cases;
}

} // namespace

TEST(DamagedFiles, OpenRefusesWithItsMessage)
{
    for (const auto &c : open_cases()) {
        temp_file t;
        t.write(c.bytes);
        char errbuf[VESK_ERRBUF_SIZE] = "";
        vesk_t *h = vesk_open_offline_with_tstamp_precision(t.c_str(), c.precision, errbuf);
        EXPECT_EQ(h, nullptr) << c.what;
        EXPECT_STREQ(errbuf, c.message) << c.what;
        if (h)
            vesk_close(h);
    }
}

namespace {

struct read_case {
    const char *what;
    std::vector<unsigned char> bytes;
    size_t good_records; // delivered before the failure
    const char *message;
};

std::vector<read_case> read_cases()
{
    std::vector<read_case> cases;
    std::vector<unsigned char> four(4, 0x55);
    {
        auto b = classic_header();
        b.u32(1).u32(0).u32(4).u32(4).raw(four);
        b.u32(1).u32(0).u32(4);
        b.fill(2);
        cases.push_back({"record header cut", b.b, 1, "truncated dump file; tried to read 16 header bytes, only got 14"});
    }
    {
        auto b = classic_header(CLASSIC_MAGIC_MODIFIED);
        b.fill(5);
        cases.push_back({"modified record header cut", b.b, 0,
                         "truncated dump file; tried to read 24 header bytes, only got 5"});
    }
    {
        auto b = classic_header();
        b.u32(1).u32(0).u32(100).u32(100).fill(40);
        cases.push_back({"packet cut", b.b, 0, "truncated dump file; tried to read 100 captured bytes, only got 40"});
    }
    {
        auto b = classic_header(CLASSIC_MAGIC_MICRO, 2, 4, 10);
        b.u32(1).u32(0).u32(5000).u32(5000).fill(3000);
        cases.push_back({"cut inside the part beyond the snapshot", b.b, 0,
                         "truncated dump file; tried to read 5000 captured bytes, only got 3000"});
    }
    {
        auto b = classic_header(CLASSIC_MAGIC_MICRO, 2, 4, 65535);
        b.u32(1).u32(0).u32(300000).u32(300000);
        cases.push_back({"above the limit and the snapshot", b.b, 0,
                         "invalid packet capture length 300000, bigger than snaplen of 65535"});
    }
    {
        auto b = classic_header(CLASSIC_MAGIC_MICRO, 2, 4, 400000);
        b.u32(1).u32(0).u32(300000).u32(300000);
        cases.push_back({"above the limit only", b.b, 0,
                         "invalid packet capture length 300000, bigger than maximum of 262144"});
    }
    {
        auto b = classic_header(CLASSIC_MAGIC_MICRO, 2, 4, 65535, 1, true);
        b.u32(1).u32(0).u32(0xFFFFFFFFu).u32(0);
        cases.push_back({"swapped, huge length", b.b, 0,
                         "invalid packet capture length 4294967295, bigger than snaplen of 65535"});
    }

    // Block format.
    {
        auto b = ng_start();
        ng_block(b, 6, ng_epb_body(0, 0, 4, 4, 4));
        ng_block(b, 6, ng_epb_body(1, 0, 4, 4, 4));
        cases.push_back({"ng, unknown interface", b.b, 1,
                         "a packet arrived on interface 1, but there's no Interface Description Block for that interface"});
    }
    {
        auto b = ng_start(100);
        ng_block(b, 6, ng_epb_body(0, 0, 200, 200, 200));
        cases.push_back({"ng, above the snapshot", b.b, 0, "invalid packet capture length 200, bigger than snaplen of 100"});
    }
    {
        auto b = ng_start();
        ng_block(b, 6, ng_epb_body(0, 0, 64, 64, 8));
        cases.push_back({"ng, packet longer than its block", b.b, 0, "block of type 6 in vesk-ng dump file is too short"});
    }
    {
        auto b = ng_start();
        ng_block(b, 6, {0, 0, 0, 0});
        cases.push_back({"ng, packet block too short", b.b, 0, "block of type 6 in vesk-ng dump file is too short"});
    }
    {
        auto b = ng_start();
        ng_block(b, 2, {0, 0, 0, 0, 1, 1, 1, 1});
        cases.push_back({"ng, obsolete packet block too short", b.b, 0, "block of type 2 in vesk-ng dump file is too short"});
    }
    {
        auto b = ng_start(1500);
        bytes_builder spb;
        spb.u32(100).fill(20);
        ng_block(b, 3, spb.b);
        cases.push_back({"ng, simple packet shorter than it says", b.b, 0,
                         "block of type 3 in vesk-ng dump file is too short"});
    }
    {
        auto b = ng_start();
        ng_block(b, 1, ng_idb_body(6, 0));
        cases.push_back({"ng, second interface of another type", b.b, 0,
                         "an interface has a type 6 different from the type of the first interface"});
    }
    {
        auto b = ng_start();
        ng_block(b, 1, ng_idb_body(1, 100));
        cases.push_back({"ng, second interface of another snaplen", b.b, 0,
                         "an interface has a snapshot length 100 different from the type of the first interface"});
    }
    {
        auto b = ng_start();
        ng_block(b, 1, ng_idb_body(1, 0, tsresol(40)));
        cases.push_back({"ng, second interface with a bad option", b.b, 0,
                         "Interface Description Block if_tsresol option resolution 10^-40 is too high"});
    }
    {
        auto b = ng_start();
        ng_block(b, 6, ng_epb_body(0, 0, 4, 4, 4));
        auto body = ng_shb_body(true);
        ng_block(b, NG_BLOCK_SECTION_HEADER, body);
        cases.push_back({"ng, section in the other byte order", b.b, 1,
                         "the file has sections with different byte orders"});
    }
    {
        auto b = ng_start();
        bytes_builder body;
        body.u32(0x11223344).u16(1).u16(0).u64(0);
        ng_block(b, NG_BLOCK_SECTION_HEADER, body.b);
        cases.push_back({"ng, section with a bad magic", b.b, 0,
                         "the file has a section with a bad byte order magic field"});
    }
    {
        auto b = ng_start();
        ng_block(b, NG_BLOCK_SECTION_HEADER, ng_shb_body(false, 2, 0));
        cases.push_back({"ng, section of major version 2", b.b, 0, "unknown vesk-ng savefile major version number 2"});
    }
    {
        auto b = ng_start();
        ng_block(b, NG_BLOCK_SECTION_HEADER, {});
        cases.push_back({"ng, empty section block", b.b, 0,
                         "block of type 168627466 in vesk-ng dump file is too short"});
    }
    {
        auto b = ng_start();
        ng_block(b, NG_BLOCK_SECTION_HEADER, ng_shb_body());
        ng_block(b, 6, ng_epb_body(0, 0, 4, 4, 4));
        cases.push_back({"ng, new section forgets its interfaces", b.b, 0,
                         "a packet arrived on interface 0, but there's no Interface Description Block for that interface"});
    }
    {
        auto b = ng_start();
        ng_block(b, 6, ng_epb_body(0, 0, 4, 4, 4));
        b.b.resize(b.b.size() - 3);
        cases.push_back({"ng, block cut", b.b, 0, "truncated dump file; tried to read 28 bytes, only got 25"});
    }
    {
        auto b = ng_start();
        b.u32(6).u32(400000);
        cases.push_back({"ng, block above the limit", b.b, 0, "block is larger than maximum block size 393248"});
    }
    {
        auto b = ng_start();
        b.u32(6).u32(20);
        b.fill(3);
        cases.push_back({"ng, block body cut", b.b, 0, "truncated dump file; tried to read 12 bytes, only got 3"});
    }
    {
        auto b = ng_start();
        b.u32(6).u16(20);
        cases.push_back({"ng, block header cut", b.b, 0, "truncated dump file; tried to read 8 bytes, only got 6"});
    }
    return cases;
}

} // namespace

TEST(DamagedFiles, ReadStopsWithItsMessage)
{
    for (const auto &c : read_cases()) {
        temp_file t;
        t.write(c.bytes);
        char errbuf[VESK_ERRBUF_SIZE] = "";
        vesk_t *h = vesk_open_offline(t.c_str(), errbuf);
        ASSERT_NE(h, nullptr) << c.what << ": " << errbuf;
        int status = 0;
        auto recs = read_all(h, &status);
        EXPECT_EQ(status, -1) << c.what;
        EXPECT_EQ(recs.size(), c.good_records) << c.what;
        EXPECT_STREQ(h->errbuf, c.message) << c.what;
        vesk_close(h);
    }
}

TEST(DamagedFiles, LongNameIsCutToTheBuffer)
{
    std::string name = "/nonexistent/" + std::string(400, 'n');
    char errbuf[VESK_ERRBUF_SIZE + 16];
    memset(errbuf, 'X', sizeof errbuf);
    EXPECT_EQ(vesk_open_offline(name.c_str(), errbuf), nullptr);
    EXPECT_EQ(strlen(errbuf), (size_t)VESK_ERRBUF_SIZE - 1);
    EXPECT_EQ(errbuf[VESK_ERRBUF_SIZE], 'X');
}
