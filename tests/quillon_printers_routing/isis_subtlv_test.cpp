// IS-IS sub-TLVs at their minimum lengths and one byte short.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/packet.h"

namespace {

const int CHDLC = 104;

// A PDU behind Cisco HDLC's OSI type.
std::vector<uint8_t> frame(const std::string &pdu) { return hex_bytes(("0f00fefe" + pdu).c_str()); }

std::string isis(const std::string &pdu, int e = 0, int v = 0, const char *secret = nullptr)
{
    std::string s = print_packet(CHDLC, frame(pdu), opts().e(e).v(v).M(secret));
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

const char LSP[] = "831b010012010000008f04af19216800100100000000002295c8010104034900018102cc8e8902723184040a0000011633"
                   "1921680010020000000a1d03040000000f06040a00000108040a00000209044cee6b281203000014192168001003000000"
                   "050087170000000a180a00000000001458c0a80106010400000064ec0a0000000a002020010db886040a000001";

// An LSP header (type 18, PDU length 0x00ff) for TLVs given by hand.
std::string lsp_with(const std::string &tlvs)
{
    std::string h = "831b01001201000000ff04af1921680010010000000000010000 01";
    return h + tlvs;
}

// Its TLV lines at -v.
std::string tlv_text(const std::string &tlvs)
{
    std::string s = isis(lsp_with(tlvs), 0, 1);
    size_t at = s.find("\n\t    ");
    return at == std::string::npos ? s : s.substr(at);
}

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
