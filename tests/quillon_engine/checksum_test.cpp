// Checksums, CRC-10 and protocol names, against values computed here
// independently (bit by bit, or by the definition of the check).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/checksum.h"

namespace {

// RFC 1071 by its definition: 16-bit big-endian words, end-around carry.
uint16_t reference_sum(const std::vector<uint8_t> &v)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < v.size(); i += 2) {
        uint32_t w = (uint32_t)v[i] << 8 | (i + 1 < v.size() ? v[i + 1] : 0);
        sum += w;
        sum = (sum & 0xffff) + (sum >> 16);
    }
    return (uint16_t)~sum;
}

uint16_t as_host(uint16_t network)
{
    const uint8_t *b = (const uint8_t *)&network;
    return (uint16_t)(b[0] << 8 | b[1]);
}

} // namespace

TEST(Checksum, Ipv4HeaderAndShouldBe)
{
    // A header with its checksum 0xb1e6 (worked example of RFC 1071 style).
    std::vector<uint8_t> h = {0x45, 0x00, 0x00, 0x73, 0x00, 0x00, 0x40, 0x00, 0x40, 0x11,
                              0xb8, 0x61, 0xc0, 0xa8, 0x00, 0x01, 0xc0, 0xa8, 0x00, 0xc7};
    checksum_span span = {h.data(), (uint32_t)h.size()};
    EXPECT_EQ(internet_checksum(&span, 1), 0);
    h[8] = 0x3f; // TTL changed
    uint16_t sum = internet_checksum(&span, 1);
    EXPECT_NE(sum, 0);
    uint16_t field = (uint16_t)(h[10] << 8 | h[11]);
    h[10] = h[11] = 0;
    uint16_t expect = reference_sum(h);
    EXPECT_EQ(checksum_should_be(field, sum), expect);
}

TEST(Checksum, SpansActAsOneString)
{
    std::mt19937 rng(7);
    for (size_t n : {0u, 1u, 2u, 3u, 8u, 9u, 31u, 64u, 65u, 1501u, 70000u}) {
        std::vector<uint8_t> v(n);
        for (auto &b : v)
            b = (uint8_t)rng();
        uint16_t want = reference_sum(v);
        checksum_span one = {v.data(), (uint32_t)n};
        EXPECT_EQ(as_host(internet_checksum(&one, 1)), want) << n;
        // Split into odd and empty pieces.
        size_t a = n / 3, b = n / 3 + (n > 1 ? 1 : 0);
        if (a + b > n)
            b = n - a;
        checksum_span parts[4] = {{v.data(), (uint32_t)a},
                                  {v.data() + a, 0},
                                  {v.data() + a, (uint32_t)b},
                                  {v.data() + a + b, (uint32_t)(n - a - b)}};
        EXPECT_EQ(as_host(internet_checksum(parts, 4)), want) << n;
    }
    uint8_t ab = 0xab;
    checksum_span s = {&ab, 1};
    EXPECT_EQ(as_host(internet_checksum(&s, 1)), (uint16_t)~0xab00);
    uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    checksum_span two[2] = {{eight, 3}, {eight + 3, 5}};
    checksum_span whole = {eight, 8};
    EXPECT_EQ(internet_checksum(two, 2), internet_checksum(&whole, 1));
}

namespace {

// The ISO 8473 check: both running sums are 0 modulo 255.
bool fletcher_verifies(const std::vector<uint8_t> &v)
{
    uint64_t c0 = 0, c1 = 0;
    for (uint8_t b : v) {
        c0 += b;
        c1 += c0;
    }
    return c0 % 255 == 0 && c1 % 255 == 0;
}

} // namespace

TEST(Checksum, FletcherVerifiesAndIgnoresTheField)
{
    std::mt19937 rng(11);
    for (size_t n : {4u, 5u, 17u, 100u, 5800u, 6000u, 40000u, 70000u}) {
        std::vector<uint8_t> v(n);
        for (auto &b : v)
            b = (uint8_t)rng() | 0x80; // high bytes: large sums
        uint32_t off = (uint32_t)(n / 2);
        uint16_t c = osi_fletcher_checksum(v.data(), off, (uint32_t)n);
        v[off] = 0x12;
        v[off + 1] = 0x34;
        EXPECT_EQ(osi_fletcher_checksum(v.data(), off, (uint32_t)n), c) << n;
        v[off] = (uint8_t)(c >> 8);
        v[off + 1] = (uint8_t)c;
        EXPECT_TRUE(fletcher_verifies(v)) << n;
    }
}

namespace {

// CRC-10 by polynomial division over a bit string: x^10+x^9+x^5+x^4+x+1.
uint16_t crc10_bits(const std::vector<int> &bits)
{
    uint32_t crc = 0;
    for (int bit : bits) {
        uint32_t top = (crc >> 9) & 1;
        crc = (crc << 1) & 0x3ff;
        if (top ^ (uint32_t)bit)
            crc ^= 0x233;
    }
    return (uint16_t)crc;
}

} // namespace

TEST(Checksum, Crc10)
{
    EXPECT_EQ(crc10_table[1], 0x0233);
    EXPECT_EQ(crc10_table[2], 0x0255);
    EXPECT_EQ(crc10_table[3], 0x0066);
    crc10_table_check();
    EXPECT_EQ(crc10_update(0x1234, nullptr, 0), 0x1234);
    // An OAM cell body: 46 bytes and 6 zero bits, then the CRC in the last 10.
    std::mt19937 rng(3);
    for (int round = 0; round < 20; round++) {
        std::vector<uint8_t> cell(48);
        std::vector<int> bits;
        for (size_t i = 0; i < 46; i++) {
            cell[i] = (uint8_t)rng();
            for (int b = 7; b >= 0; b--)
                bits.push_back((cell[i] >> b) & 1);
        }
        for (int b = 0; b < 6; b++)
            bits.push_back(0);
        uint16_t crc = crc10_bits(bits); // remainder of M(x) * x^10 (direct form)
        cell[46] = (uint8_t)(crc >> 8);
        cell[47] = (uint8_t)crc;
        EXPECT_EQ(crc10_update(0, cell.data(), cell.size()), 0);
        cell[3] ^= 1;
        EXPECT_NE(crc10_update(0, cell.data(), cell.size()), 0);
    }
}

TEST(Checksum, ProtocolNames)
{
    EXPECT_STREQ(ip_protocol_name(6), "tcp");
    EXPECT_STREQ(ip_protocol_name(256 + 6), "tcp");
    EXPECT_STREQ(ip_protocol_name(0), "hopopt");
    EXPECT_STREQ(ip_protocol_name(93), "ax.25");
    EXPECT_STREQ(ip_protocol_name(142), "rohc");
    EXPECT_STREQ(ip_protocol_name(255), "reserved");
    for (unsigned n : {61u, 63u, 68u, 99u, 114u, 143u, 200u, 252u})
        EXPECT_EQ(ip_protocol_name(n), nullptr) << n;
}
