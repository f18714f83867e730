// PPPoE discovery and session frames. Fixtures marked (scapy) come from
// vectors/make_ppp_vectors.py.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/packet.h"

namespace {

const int ETHER = 1;
const int PPP = 9;
const int PPP_ETHER = 51;

// The printed text without the packet's closing newline.
std::string line(int link_type, const std::vector<uint8_t> &frame, const packet_options &o)
{
    std::string s = print_packet(link_type, frame, o);
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

const char PADI[] = "ffffffffffff001122334455886311090000000c010100000103000401020304";
const char SESSION[] = "ffffffffffff001122334455886411001234001d214500001c00010000401166ce0a0000010a"
                       "00000203e807d00008e023";

const std::string UDP_LINE = "IP 10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 0";

} // namespace

TEST(Pppoe, DiscoveryAndSession)
{
    auto ether = [](const std::string &body) {
        return hex_bytes(("ffffffffffff 001122334455 " + body).c_str());
    };
    struct {
        std::vector<uint8_t> frame;
        std::string expect;
    } cases[] = {
        // (scapy) PADI: an empty tag, and an unprintable value in hex.
        {hex_bytes(PADI), "PPPoE PADI [Service-Name] [Host-Uniq 0x01020304]"},
        // A tie of printable and other bytes prints hex.
        {ether("8863 1119 0000 000a 0102 0006 414243010203"), "PPPoE PADR [AC-Name 0x414243010203]"},
        // 100 printable bytes show 79; EOL ends the walk.
        {ether("8863 1107 0000 0074 0102 0064 " + std::string(200, '5') + " 0000 0000 0101 0004 6c617465"),
         "PPPoE PADO [AC-Name \"" + std::string(79, 'U') + "\"] [EOL]"},
        // 79 bytes show whole, 80 show their first 79.
        {ether("8863 1107 0000 0053 0102 004f " + std::string(158, '5')),
         "PPPoE PADO [AC-Name \"" + std::string(79, 'U') + "\"]"},
        {ether("8863 1107 0000 0054 0102 0050 " + std::string(160, '5')),
         "PPPoE PADO [AC-Name \"" + std::string(79, 'U') + "\"]"},
        // A tag passing the payload length (into the padding) ends with the
        // marker.
        {ether("8863 1165 0000 0006 0101 0004 6162 6364 0000 0000"),
         "PPPoE PADS[|pppoe]"},
        {ether("8863 11a7 0000 0002 0101 0004 6162"), "PPPoE PADT[|pppoe]"},
        // Odd version and type, an unknown code, a session id, a long PADI.
        {ether("8863 2301 abcd 0000"), " [ver 2] [type 3]PPPoE PAD-1 [ses 0xabcd]"},
        {ether("8863 1109 0000 05dc 0101 0000"), "PPPoE PADI [len 1500!] [len 1500 > 4!] [Service-Name]"},
        {ether("3c12 1109 0000 0004 0101 0000"), "PPPoE PADI [Service-Name]"},
        // (scapy) A session frame carries PPP.
        {hex_bytes(SESSION), "PPPoE  [ses 0x1234] " + UDP_LINE},
    };
    for (const auto &c : cases)
        EXPECT_EQ(line(ETHER, c.frame, opts()), c.expect);

    // A payload length past the frame is cut to it.
    std::vector<uint8_t> s = hex_bytes("1100 0001 07d0 c021 0901 000a deadbeef");
    s.resize(60, 0);
    EXPECT_EQ(line(PPP_ETHER, s, opts()),
              "PPPoE  [len 2000 > 54!] [ses 0x1] LCP, Echo-Request (0x09), id 1, length 54");
    EXPECT_EQ(line(PPP_ETHER, hex_bytes("11000001"), opts()), "truncated-pppoe 4");
}
