// wb over UDP, written from its layout.
#include <gtest/gtest.h>

#include <time.h>

#include "printer_support/builders.h"

namespace {

// The text after "<text>" in the line.
std::string after(const std::string &line, const std::string &text)
{
    size_t at = line.find(text);
    return at == std::string::npos ? "(no " + text + ") " + line : line.substr(at + text.size());
}

bytes_t wb(uint8_t type, const bytes_t &body, uint8_t flags = 0, uint16_t dport = 4567)
{
    return udp4(1234, dport, cat({zeros(10), {type, flags}, body}));
}

bytes_t addr(uint8_t last) { return {10, 0, 0, last}; }

// Draw-operation header (source 10.1.1.1, page 3, operations 1 to 2) and
// the operations given.
bytes_t dop_header(const bytes_t &ops) { return cat({{10, 1, 1, 1}, be32(3), be32(1), be32(2), ops}); }
bytes_t dop(uint32_t seq, uint8_t type) { return cat({be32(seq), be16(1), {0, type}, zeros(4)}); }

} // namespace

TEST(Wb, MessageTypes)
{
    bytes_t id = cat({be32(10), addr(9), be32(11), be32(12), addr(8), be32(13), be16(1), zeros(2), addr(7), be32(14),
                      {'s', 'e', 's', 's'}});
    bytes_t big_count = id;
    big_count[24] = 0x03; // 1000 entries: no name, entries end at the message end
    big_count[25] = 0xe8;
    struct {
        bytes_t packet;
        int verbose;
        std::string expect;
    } cases[] = {
        {wb(0, dop_header(cat({dop(1, 2), dop(2, 3)}))), 0, " wb-dop: 10.1.1.1:3<1:2>"},
        {wb(0, dop_header(cat({dop(1, 2), dop(2, 3)}))), 1, " wb-dop: 10.1.1.1:3<1:2> < RECT LINE >"},
        {wb(0, dop_header(dop(5, 14))), 1, " wb-dop: 10.1.1.1:3<1:2> < SKIP5[|] >"},
        // The last name and the first type past the table.
        {wb(0, dop_header(cat({dop(1, 15), dop(2, 16)}))), 1, " wb-dop: 10.1.1.1:3<1:2> < HOLE1 dop-16! >"},
        {wb(0, dop_header(dop(1, 2))), 1, " wb-dop: 10.1.1.1:3<1:2> < RECT[|wb] >"},
        {wb(1, id), 0, " wb-id: 12/10.0.0.8:13 (max 10/10.0.0.9:11) \"sess\"<10.0.0.7:14>"},
        {wb(1, big_count), 0, " wb-id: 12/10.0.0.8:13 (max 10/10.0.0.9:11) <10.0.0.7:14[|wb]"},
        {wb(2, cat({addr(1), dop_header({})})), 0, " wb-rreq: please repair 10.0.0.1 10.1.1.1:3<1:2>"},
        {wb(3, cat({addr(1), dop_header(cat({dop(1, 9), dop(2, 10)}))})), 1,
         " wb-rrep: for 10.0.0.1 10.1.1.1:3<1:2> < STR NOP >"},
        {wb(4, {}), 0, " wb-kill"},
        {wb(5, cat({addr(1), be32(8), be32(9), zeros(4)})), 0, " wb-preq: need 9/10.0.0.1:8"},
        {wb(6, {}), 0, " wb-6!"},
        {wb(7, cat({be32(1), be32(5), addr(2), be32(6), be16(2), zeros(2), addr(3), be32(7), addr(4), be32(8)})), 0,
         " wb-prep: 5/10.0.0.2:6<10.0.0.3:7,10.0.0.4:8>"},
        {wb(4, {}, 1), 0, "* wb-kill"},
        {udp4(1234, 4567, zeros(11)), 0, "[|wb]"},
    };
    for (const auto &k : cases) {
        std::string line = after(print_packet(RAW_IP, k.packet, opts().v(k.verbose)), "10.0.0.2.4567: ");
        EXPECT_EQ(line, k.expect + "\n");
    }
    // -T wb on any port; without it, another port is plain UDP.
    packet_options t = opts();
    t.packet_type = PACKET_TYPE_WB;
    EXPECT_NE(print_packet(RAW_IP, wb(4, {}, 0, 9999), t).find(" wb-kill"), std::string::npos);
    EXPECT_EQ(print_packet(RAW_IP, wb(4, {}, 0, 9999), opts()).find("wb-"), std::string::npos);
    auto lines = truncation_sweep(RAW_IP, wb(1, id), opts());
    for (size_t n = 28; n < 28 + 12 + 36; n++)
        EXPECT_NE(lines[n].find("[|"), std::string::npos) << n << ": " << lines[n];
}
