// IS-IS sub-TLVs at their minimum lengths and one byte short.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "quillon_printers_routing/isis_support.h"

using namespace isist;

namespace {

const char LSP[] = "831b010012010000008f04af19216800100100000000002295c8010104034900018102cc8e8902723184040a0000011633"
                   "1921680010020000000a1d03040000000f06040a00000108040a00000209044cee6b281203000014192168001003000000"
                   "050087170000000a180a00000000001458c0a80106010400000064ec0a0000000a002020010db886040a000001";

} // namespace

// Each IS reachability sub-TLV one byte short of the length its value
// needs prints its header line only; at that length it prints the value.
TEST(Isis, SubTlvMinimumsAtTheirLimits)
{
    const struct {
        uint8_t type;
        unsigned min;
    } rows[] = {{3, 4}, {4, 4}, {5, 4}, {6, 4}, {8, 4}, {9, 4}, {10, 4}, {11, 32},
                {12, 1}, {18, 3}, {19, 2}, {20, 2}, {21, 36}, {22, 1}, {29, 6}};
    for (const auto &r : rows)
        for (unsigned len : {r.min - 1, r.min}) {
            char head[64];
            snprintf(head, sizeof head, "16%02x 19216800100200 00000a %02x %02x%02x ", 11 + 2 + len, 2 + len, r.type,
                     len);
            std::string text = tlv_text(head + std::string(2 * len, '0'));
            std::string line = ", length: " + std::to_string(len);
            bool header_only = text.size() >= line.size() && text.compare(text.size() - line.size(), line.size(), line) == 0;
            EXPECT_EQ(header_only, len < r.min) << (int)r.type << " " << len << "\n" << text;
        }
    // The link attribute is exactly 2 bytes.
    std::string text = tlv_text("1610 19216800100200 00000a 05 1303 000100");
    EXPECT_EQ(text.substr(text.size() - 11), ", length: 3") << text;
}
