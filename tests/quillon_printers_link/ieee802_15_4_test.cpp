// IEEE 802.15.4 frames. Payloads marked (scapy) come from
// vectors/make_legacy_lan_vectors.py.
#include <gtest/gtest.h>

#include "printer_support/link.h"
#include "printer_support/options.h"
#include "printer_support/packet.h"

namespace {

const int WPAN = 195;
const int WPAN_NOFCS = 230;

struct wpan_row {
    const char *frame;
    const char *text; // -v text before the payload dump
    uint32_t header_length;
    int fcs;
};

// (scapy) Dot15d4 / Dot15d4FCS data frames over every pair of addressing
// modes (none, short, long), without and with PAN-ID compression.
const wpan_row wpan_rows[] = {
    {"0100426869", "IEEE 802.15.4 Data packet seq 42 none < none ", 3, 0},
    {"018042785601006869", "IEEE 802.15.4 Data packet seq 42 none < 5678:0001 ", 7, 0},
    {"01c042785618171615141312116869", "IEEE 802.15.4 Data packet seq 42 none < 5678:11:12:13:14:15:16:17:18 ", 13, 0},
    {"0108423412ffff6869", "IEEE 802.15.4 Data packet seq 42 1234:ffff < none ", 7, 0},
    {"0188423412ffff785601006869", "IEEE 802.15.4 Data packet seq 42 1234:ffff < 5678:0001 ", 11, 0},
    {"01c8423412ffff785618171615141312116869", "IEEE 802.15.4 Data packet seq 42 1234:ffff < 5678:11:12:13:14:15:16:17:18 ", 17, 0},
    {"010c42341208070605040302016869", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < none ", 13, 0},
    {"018c4234120807060504030201785601006869", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < 5678:0001 ", 17, 0},
    {"01cc4234120807060504030201785618171615141312116869", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < 5678:11:12:13:14:15:16:17:18 ", 23, 0},
    {"4100426869", "IEEE 802.15.4 Data packet seq 42 [|802.15.4]", 3, 0},
    {"41804201006869", "IEEE 802.15.4 Data packet seq 42 [|802.15.4]", 3, 0},
    {"41c04218171615141312116869", "IEEE 802.15.4 Data packet seq 42 [|802.15.4]", 3, 0},
    {"4108423412ffff6869", "IEEE 802.15.4 Data packet seq 42 1234:ffff < none ", 7, 0},
    {"4188423412ffff01006869", "IEEE 802.15.4 Data packet seq 42 1234:ffff < 1234:0001 ", 9, 0},
    {"41c8423412ffff18171615141312116869", "IEEE 802.15.4 Data packet seq 42 1234:ffff < 1234:11:12:13:14:15:16:17:18 ", 15, 0},
    {"410c42341208070605040302016869", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < none ", 13, 0},
    {"418c423412080706050403020101006869", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < 1234:0001 ", 15, 0},
    {"41cc423412080706050403020118171615141312116869", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < 1234:11:12:13:14:15:16:17:18 ", 21, 0},
    {"0100426869d8ed", "IEEE 802.15.4 Data packet seq 42 none < none ", 3, 1},
    {"018042785601006869e895", "IEEE 802.15.4 Data packet seq 42 none < 5678:0001 ", 7, 1},
    {"01c042785618171615141312116869b1ea", "IEEE 802.15.4 Data packet seq 42 none < 5678:11:12:13:14:15:16:17:18 ", 13, 1},
    {"0108423412ffff68693bb3", "IEEE 802.15.4 Data packet seq 42 1234:ffff < none ", 7, 1},
    {"0188423412ffff78560100686975f2", "IEEE 802.15.4 Data packet seq 42 1234:ffff < 5678:0001 ", 11, 1},
    {"01c8423412ffff7856181716151413121168697388", "IEEE 802.15.4 Data packet seq 42 1234:ffff < 5678:11:12:13:14:15:16:17:18 ", 17, 1},
    {"010c42341208070605040302016869c38b", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < none ", 13, 1},
    {"018c42341208070605040302017856010068692502", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < 5678:0001 ", 17, 1},
    {"01cc4234120807060504030201785618171615141312116869cdf5", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < 5678:11:12:13:14:15:16:17:18 ", 23, 1},
    {"4100426869fa2c", "IEEE 802.15.4 Data packet seq 42 [|802.15.4]", 3, 1},
    {"4180420100686932c3", "IEEE 802.15.4 Data packet seq 42 [|802.15.4]", 3, 1},
    {"41c0421817161514131211686989dc", "IEEE 802.15.4 Data packet seq 42 [|802.15.4]", 3, 1},
    {"4108423412ffff68695855", "IEEE 802.15.4 Data packet seq 42 1234:ffff < none ", 7, 1},
    {"4188423412ffff010068696f16", "IEEE 802.15.4 Data packet seq 42 1234:ffff < 1234:0001 ", 9, 1},
    {"41c8423412ffff1817161514131211686936b1", "IEEE 802.15.4 Data packet seq 42 1234:ffff < 1234:11:12:13:14:15:16:17:18 ", 15, 1},
    {"410c423412080706050403020168697110", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < none ", 13, 1},
    {"418c4234120807060504030201010068690e71", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < 1234:0001 ", 15, 1},
    {"41cc4234120807060504030201181716151413121168691a38", "IEEE 802.15.4 Data packet seq 42 1234:01:02:03:04:05:06:07:08 < 1234:11:12:13:14:15:16:17:18 ", 21, 1},
};

// (scapy) the other frame types.
const wpan_row wpan_others[] = {
    {"00800722003300ff0f8000", "IEEE 802.15.4 Beacon packet seq 07 none < 0022:0033 ", 7, 0},
    {"020009", "IEEE 802.15.4 ACK packet seq 09 none < none ", 3, 0},
    {"43c801cdab0000776655443322110004",
     "IEEE 802.15.4 Command packet seq 01 abcd:0000 < abcd:00:11:22:33:44:55:66:77 ", 15, 0},
};

} // namespace

TEST(Ieee802154, AddressingModesAndFrameTypes)
{
    auto check = [](const wpan_row &row) {
        for (int link : {WPAN, WPAN_NOFCS}) {
            link_result r = run_link(link, row.frame, opts().v());
            std::string text = text_without_dump(r.text);
            if (!text.empty() && text.back() == '\n')
                text.pop_back();
            EXPECT_EQ(text, row.text) << row.frame;
            EXPECT_EQ(r.header_length, row.header_length) << row.frame;
            // The bytes after the header are dumped (an FCS with them).
            size_t n = hex_bytes(row.frame).size();
            if (row.header_length < n && std::string(row.text).find("[|") == std::string::npos) {
                EXPECT_NE(r.text.find("\n\t0x0000:"), std::string::npos) << row.frame;
            }
            // Without -v, only the frame type.
            std::string quiet = text_without_dump(run_link(link, row.frame, opts()).text);
            EXPECT_EQ(quiet.substr(0, 14), "IEEE 802.15.4 ") << row.frame;
            EXPECT_EQ(quiet.find(':'), std::string::npos) << row.frame;
            sweep_rule cut;
            cut.whole_unmarked = std::string(row.text).find("[|") == std::string::npos;
            expect_sweep(link, hex_bytes(row.frame), opts().v(), cut);
        }
    };
    for (const wpan_row &row : wpan_rows)
        check(row);
    for (const wpan_row &row : wpan_others)
        check(row);

    // Reserved modes: the destination's stops at 3, the source's returns 0.
    link_result r = run_link(WPAN, "0104 42 aabb", opts().v());
    EXPECT_EQ(r.text, "IEEE 802.15.4 Data packet seq 42 reserved destination addressing mode");
    EXPECT_EQ(r.header_length, 3u);
    r = run_link(WPAN, "0148 42 3412 ffff aabb", opts().v());
    EXPECT_EQ(r.text, "IEEE 802.15.4 Data packet seq 42 1234:ffff < reserved source addressing mode");
    EXPECT_EQ(r.header_length, 0u);
    // Cut addresses: how far the header got.
    struct { const char *hex; uint32_t hlen; } cuts[] = {
        {"0108 42 34", 3}, {"0108 42 3412 ff", 5}, {"010c 42 3412 0807", 5},
        {"0188 42 3412 ffff 78", 7}, {"0188 42 3412 ffff 7856 01", 9}, {"41c8 42 3412 ffff 1817", 7},
    };
    for (const auto &c : cuts) {
        r = run_link(WPAN, c.hex, opts().v());
        EXPECT_EQ(r.header_length, c.hlen) << c.hex;
        EXPECT_EQ(r.text.substr(r.text.size() - 11), "[|802.15.4]") << c.hex;
    }
    r = run_link(WPAN, "0100", opts().v());
    EXPECT_EQ(r.text, "[|802.15.4]");
    EXPECT_EQ(r.header_length, 2u);
}
