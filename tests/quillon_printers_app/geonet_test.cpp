// GeoNetworking and CALM FAST on Ethernet, written from their layouts.
#include <gtest/gtest.h>

#include "printer_support/builders.h"

namespace {

const int ETHER = 1;

bytes_t ether(uint16_t type, const bytes_t &payload)
{
    return cat({hex_bytes("001122334455 001b21010203"), be16(type), payload});
}

// The fixed 36 bytes: version 1, next header and header type as given,
// source address 01:...:08, latitude -123456, longitude 654321.
bytes_t geonet_fixed(uint8_t nh, uint8_t type, uint8_t subtype, uint16_t payload)
{
    return cat({{(uint8_t)(0x10 | nh), (uint8_t)(type << 4 | subtype), 0, 0}, be16(payload), {0, 1},
                hex_bytes("0102030405060708"), zeros(4), be32((uint32_t)-123456), be32(654321), zeros(8)});
}

const std::string HEAD = "GeoNet src:00:1b:21:01:02:03; v:1 ";
const std::string POSITION = "GN_ADDR:01:02:03:04:05:06:07:08 lat:-123456 lon:654321";

} // namespace

TEST(GeoNet, HeadersBtpAndItsPdu)
{
    struct {
        bytes_t payload;
        int verbose;
        std::string expect;
    } cases[] = {
        {cat({geonet_fixed(2, 1, 0, 6), be16(2001), be16(0), {1, 0}}), 0,
         HEAD + "NH:2-BTP-B HT:1-0-Beacon HopLim:1 Payload:6 " + POSITION + "; BTP Dst:2001 Src:0; ItsPduHeader v:1 t:0-CAM"},
        // Exactly the BTP header after the fixed part: no ITS item.
        {cat({geonet_fixed(2, 1, 0, 4), be16(2001), be16(7)}), 0,
         HEAD + "NH:2-BTP-B HT:1-0-Beacon HopLim:1 Payload:4 " + POSITION + "; BTP Dst:2001 Src:7"},
        {cat({geonet_fixed(1, 0, 0, 6), be16(1), be16(2), {1, 150}}), 0,
         HEAD + "NH:1-BTP-A HT:0-0-Any HopLim:1 Payload:6 " + POSITION + "; BTP Dst:1 Src:2; ItsPduHeader v:1 t:150-SA"},
        {cat({geonet_fixed(1, 0, 0, 6), be16(1), be16(2), {1, 42}}), 0,
         HEAD + "NH:1-BTP-A HT:0-0-Any HopLim:1 Payload:6 " + POSITION + "; BTP Dst:1 Src:2; ItsPduHeader v:1 t:42-unknown (42)"},
        // A multi-hop topology broadcast skips its 32-byte extended header.
        {cat({geonet_fixed(2, 5, 1, 36), zeros(32), be16(5), be16(6)}), 0,
         HEAD + "NH:2-BTP-B HT:5-1-TopoScopeBcast-MH HopLim:1 Payload:36 " + POSITION + "; BTP Dst:5 Src:6"},
        {cat({geonet_fixed(2, 5, 1, 8), zeros(8)}), 0,
         HEAD + "NH:2-BTP-B HT:5-1-TopoScopeBcast-MH HopLim:1 Payload:8 " + POSITION + " Malformed (small) "},
        {cat({geonet_fixed(1, 1, 0, 2), zeros(2)}), 0,
         HEAD + "NH:1-BTP-A HT:1-0-Beacon HopLim:1 Payload:2 " + POSITION + " Malformed (small) "},
        // A GeoUnicast has no BTP item; with -v the rest goes to the
        // default print from offset 36.
        {cat({geonet_fixed(1, 2, 0, 4), {0xaa, 0xbb, 0xcc, 0xdd}}), 0,
         HEAD + "NH:1-BTP-A HT:2-0-GeoUnicast HopLim:1 Payload:4 " + POSITION},
        {cat({geonet_fixed(1, 2, 0, 4), {0xaa, 0xbb, 0xcc, 0xdd}}), 1,
         HEAD + "NH:1-BTP-A HT:2-0-GeoUnicast HopLim:1 Payload:4 " + POSITION + "\n\t0x0000:  aabb ccdd" +
             std::string(32, ' ') + "...."},
        {geonet_fixed(3, 3, 5, 0), 0, HEAD + "NH:3-IPv6 HT:3-5-Unknown HopLim:1 Payload:0 " + POSITION},
        {geonet_fixed(4, 3, 5, 0), 0, HEAD + "NH:4-Unknown HT:3-5-Unknown HopLim:1 Payload:0 " + POSITION},
        {zeros(35), 0, "GeoNet src:00:1b:21:01:02:03;  Malformed (small) "},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(print_packet(ETHER, ether(0x8947, k.payload), opts().v(k.verbose)), k.expect + "\n");
        EXPECT_EQ(print_packet(ETHER, ether(0x0707, k.payload), opts().v(k.verbose)), k.expect + "\n");
    }
    bytes_t f = ether(0x8947, cat({geonet_fixed(2, 1, 0, 6), be16(2001), be16(0), {1, 0}}));
    auto lines = truncation_sweep(ETHER, f, opts());
    for (size_t n = 14; n + 1 < f.size(); n++) {
        // The 8 bytes between the address and the position are not read:
        // cuts there still end with the marker, since the position is cut.
        EXPECT_NE(lines[n].find("[|geonet]"), std::string::npos) << n << ": " << lines[n];
    }
}

TEST(CalmFast, NetworkReferences)
{
    bytes_t f = ether(0x1111, {1, 2, 0xaa, 0xbb});
    EXPECT_EQ(print_packet(ETHER, f, opts()), "CALM FAST src:00:1b:21:01:02:03; SrcNwref:1; DstNwref:2; \n");
    EXPECT_EQ(print_packet(ETHER, f, opts().v()),
              "CALM FAST src:00:1b:21:01:02:03; SrcNwref:1; DstNwref:2; \n\t0x0000:  aabb" + std::string(37, ' ') +
                  "..\n");
    EXPECT_EQ(print_packet(ETHER, f, opts(), 15), "[|calm fast]\n");
}
