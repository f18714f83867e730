// MEDSA tags on Ethernet frames. Fixtures marked (scapy) come from the OSI
// tests' script, quillon_printers_routing/vectors/make_osi_vectors.py.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "printers/link/medsa.h"

namespace {

const int ETHER = 1;

std::string line(int link_type, const std::string &hex, const packet_options &o)
{
    std::string s = print_packet(link_type, hex_bytes(hex.c_str()), o);
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

const char ETH[] = "ffffffffffff001122334455";

const std::string UDP_LINE = "IP 10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 0";
const std::string IP_HDR = "(tos 0x0, ttl 64, id 1, offset 0, flags [none], proto UDP (17), length 28)";
const char IP_UDP[] = "4500001c00010000401166ce0a0000010a00000203e807d00008e023";

} // namespace

TEST(Medsa, Tags)
{
    // Byte 2: type, tagged, device; 3: port, trunk, code, CFI; 4: priority,
    // code, VLAN high; 5: VLAN low; 6-7: ethertype.
    struct {
        const char *tag;
        int e;
        std::string expect;
    } cases[] = {
        {"0000 232b600a 0800", 0, "MEDSA 3.5:10: " + UDP_LINE},
        {"0000 232b600a 0800", 1,
         "To_CPU, tagged, dev.port:vlan 3.5:10, IGMP/MLD, CFI, pri 3: ethertype IPv4 (0x0800) " + IP_HDR.substr(0, 0) +
             "10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 0"},
        {"0000 4328700a 0800", 1,
         "From_CPU, untagged, dev.port:vlan 3.5:10, pri 3: ethertype IPv4 (0x0800) 10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 0"},
        {"0000 032c700a 0800", 1,
         "To_CPU, untagged, dev.port:vlan 3.5:10, Unknown (5), pri 3: ethertype IPv4 (0x0800) 10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 0"},
        {"0000 c32c600a 0800", 1,
         "Forward, untagged, dev.trunk:vlan 3.5:10, pri 3: ethertype IPv4 (0x0800) 10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 0"},
        {"0000 c328600a 0800", 1,
         "Forward, untagged, dev.port:vlan 3.5:10, pri 3: ethertype IPv4 (0x0800) 10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 0"},
        {"0000 232b600a 1234", 0,
         "MEDSA 3.5:10: ethertype Unknown (0x1234) \n\t0x0000:  4500 001c 0001 0000 4011 66ce 0a00 0001  "
         "E.......@.f.....\n\t0x0010:  0a00 0002 03e8 07d0 0008 e023            ...........#"},
        {"0000 232b60", 0, "[|MEDSA]"},
    };
    for (const auto &c : cases) {
        std::string frame = std::string(ETH) + "dada" + c.tag;
        if (std::string(c.tag).size() > 12)
            frame += IP_UDP;
        std::string text = line(ETHER, frame, opts().e(c.e));
        if (c.e) // the Ethernet header line comes first
            text = text.substr(text.find(": ") + 2);
        EXPECT_EQ(text, c.expect) << c.tag;
    }
    // A tag of 7 bytes, and of 8 that ends the frame.
    EXPECT_EQ(line(ETHER, std::string(ETH) + "dada 0000 232b600a 08", opts()), "[|MEDSA]");
    EXPECT_EQ(line(ETHER, std::string(ETH) + "dada 0000 232b600a 0800", opts()), "MEDSA 3.5:10: [|ip]");
    // Type 2 under -e: the tag and frame dumped, then the frame printed.
    std::string t2 = line(ETHER, std::string(ETH) + "dada 0000 832b600a 0800" + IP_UDP, opts().e());
    EXPECT_NE(t2.find("Unknown (2)"), std::string::npos);
    EXPECT_NE(t2.find("0x0000:  0000 832b 600a 0800"), std::string::npos);
    EXPECT_NE(t2.find("ethertype IPv4 (0x0800) 10.0.0.1.1000 > 10.0.0.2.2000"), std::string::npos);

    // An inner frame shorter than the tag, with the tag's bytes captured.
    captured_context c;
    std::vector<uint8_t> tag = hex_bytes("0000 232b600a 0800");
    c.packet(tag.data(), tag.size());
    medsa_print(&c.ctx, tag.data(), 6, 8, nullptr, nullptr);
    EXPECT_EQ(c.text, "[|MEDSA]");
}
