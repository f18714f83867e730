// PPP framing, HDLC un-stuffing and multilink. Fixtures marked (scapy) come
// from vectors/make_ppp_vectors.py.
#include <gtest/gtest.h>

#include <chrono>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "printer_support/sweep.h"
#include "quillon_printers_link/ppp_support.h"

using namespace pppt;

namespace {

const int ETHER = 1;
const int PPP_BSDOS = 16;
const int PPP_SERIAL = 50;

// (scapy) fixtures
const char LCP_CONF[] =
    "ff03c02101070024010405d40206000000000305c223050408c0250000000a0506123456780d0306";
const char LCP_ECHO[] = "ff03c0210903000adeadbeef6869";
const char LCP_PROT_REJ[] = "ff03c0210806000a805701020004";
const char IPCP[] = "ff0380210101001603060a00000181060a00003584060a000036";
const char PAP_REQ[] = "ff03c0230102001105616c69636506736563726574";
const char PAP_ACK[] = "ff03c0230202000c0777656c636f6d65";
const char CHAP_RESP[] = "ff03c2230209001a10000102030405060708090a0b0c0d0e0f616c696365";
const char IP_UDP[] = "ff03214500001c00010000401166ce0a0000010a00000203e807d00008e023";
const char STUFFED_IP[] = "7e21457d207d207d3c7d5e7d5d7d207d207d5e7d31aa517d2a7d207d207d217d2a7d207d20"
                          "7d227d23e87d27d07d207d28e0237e";
const char STUFFED_LCP[] = "7eff7d23c0217d2a7d5d7d207d287d5e7d5d7d237d317e";
const char PADI[] = "ffffffffffff001122334455886311090000000c010100000103000401020304";
const char SESSION[] = "ffffffffffff001122334455886411001234001d214500001c00010000401166ce0a0000010a"
                       "00000203e807d00008e023";

// By hand
const char IP6CP[] = "ff038057010100 0e 010a 021122fffe334455";
const char CCP[] = "ff0380fd01020014 15032f 1a047800 1804a503 1105000103";
const char BACP[] = "ff03c02b0103000a 0106 11223344";
const char VENDOR_EXT[] = "ff03c0210001000b 01020304 00000c";
const char IDENT[] = "ff03c0210c05000e aabbccdd 68656c6c6f01";
const char TIME_REM[] = "ff03c0210d06000c 01020304 0000003c";
const char MLPPP[] = "ff03003d c012 aabbccdd";

const std::string UDP_LINE = "IP 10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 0";

} // namespace

TEST(Ppp, FramingAndLinkTypes)
{
    // Address/control pair, compressed protocol byte, -e protocol line.
    EXPECT_EQ(ppp(IP_UDP), UDP_LINE);
    EXPECT_EQ(ppp(IP_UDP, 1), "IP (0x0021), length 31: " + UDP_LINE.substr(3));
    // Direction pseudo-headers show only under -e.
    EXPECT_EQ(ppp("0003 0021 4500001c00010000401166ce0a0000010a00000203e807d00008e023", 1),
              "In  IP (0x0021), length 32: " + UDP_LINE.substr(3));
    EXPECT_EQ(ppp("0103 0021 4500001c00010000401166ce0a0000010a00000203e807d00008e023", 1),
              "Out IP (0x0021), length 32: " + UDP_LINE.substr(3));
    EXPECT_EQ(ppp("0003 0021 4500001c00010000401166ce0a0000010a00000203e807d00008e023"), UDP_LINE);
    // Unknown and unnamed protocols: name and dump; BAP prints nothing.
    EXPECT_EQ(ppp("ff03 0025 01020304"), "NS \n\t0x0000:  0102 0304");
    EXPECT_EQ(ppp("ff03 1234 0102"), "unknown PPP protocol (0x1234) \n\t0x0000:  0102");
    EXPECT_EQ(ppp("ff03 c02d 0102"), "");
    EXPECT_EQ(ppp("ff03 00fd 0102"), "compressed PPP data");
    // Too short for the link printer, or for a protocol field.
    EXPECT_EQ(ppp("ff03 21"), "[|ppp]");
    EXPECT_EQ(line(PPP_BSDOS, hex_bytes(IP_UDP), opts()), "");

    // Link type 50: the PPP address, an unknown address, truncation.
    EXPECT_EQ(line(PPP_SERIAL, hex_bytes("ff03 c021 09030008 deadbeef"), opts().e()),
              "ff 03 12 LCP: LCP, Echo-Request (0x09), id 3, length 10");
    EXPECT_EQ(line(PPP_SERIAL, hex_bytes("ff03 0021 4500001c00010000401166ce0a0000010a00000203e807d00008e023"),
                           opts()),
              "IP: " + UDP_LINE);
    EXPECT_EQ(line(PPP_SERIAL, hex_bytes("0103 abcd"), opts()),
              "unknown addr 01; ctrl 03");
    EXPECT_EQ(line(PPP_SERIAL, hex_bytes("0103 abcd"), opts().e()),
              "01 03 4 unknown addr 01; ctrl 03");
    EXPECT_EQ(line(PPP_SERIAL, hex_bytes("ff03 c0"), opts()), "[|ppp]");

    // PPP inside Ethernet: nothing for an empty payload, else ": " first.
    EXPECT_EQ(line(ETHER, hex_bytes(std::string("ffffffffffff 001122334455 880b ").append(IP_UDP).c_str()),
                           opts()),
              ": " + UDP_LINE);
    EXPECT_EQ(line(ETHER, hex_bytes("ffffffffffff 001122334455 880b"), opts()), "");
}

TEST(Ppp, HdlcUnstuffingAndMultilink)
{
    // (scapy, stuffed by the generator) A flag taken for the protocol's first
    // byte: the frame is un-stuffed and printed from the copy.
    EXPECT_EQ(ppp(STUFFED_IP, 0, 1),
              "IP (tos 0x0, ttl 126, id 32381, offset 0, flags [none], proto UDP (17), length 28)\n"
              "    10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 0");
    EXPECT_EQ(ppp(STUFFED_LCP, 0, 1),
              "LCP, Echo-Reply (0x0a), id 125, length 10\n\tencoded length 8 (=Option(s) length 4)"
              "\n\t  Magic-Num 0x7e7d0311");
    // An escape as the last counted byte ends the copy before it.
    EXPECT_EQ(ppp("7eff7d23c0217d"), "LCP, [|LCP]");
    EXPECT_EQ(ppp("7eff7d23c07d"), "[|ppp]");
    // The copy never exceeds what is captured, whatever the wire length.
    packet_options big = opts().v();
    big.wire_length = 1 << 30;
    EXPECT_EQ(line(PPP, hex_bytes(STUFFED_LCP), big),
              "LCP, Echo-Reply (0x0a), id 125, length 11\n\tencoded length 8 (=Option(s) length 4)"
              "\n\t  Magic-Num 0x7e7d0311");

    // Multilink fragments.
    EXPECT_EQ(ppp(MLPPP), "MLPPP, seq 0x012, Flags [begin, end], length 6");
    EXPECT_EQ(ppp(MLPPP, 1), "MLPPP (0x003d), length 10: seq 0x012, Flags [begin, end], length 6");
    EXPECT_EQ(ppp("ff03003d 0abc"), "MLPPP, seq 0xabc, Flags [none], length 2");
    EXPECT_EQ(ppp("ff03003d 40"), "MLPPP, [|mlppp]");
}

TEST(Ppp, FlagsNestedPastTheLimitStopWithTheMarker)
{
    // Every level of flag bytes re-enters the un-stuffing a few bytes
    // shorter; the nesting limit stops it early, in little time and memory.
    std::vector<uint8_t> frame(200000, 0x7e);
    auto start = std::chrono::steady_clock::now();
    std::string text = line(PPP, frame, opts());
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(text, "[|nesting too deep]");
    EXPECT_LT(ms.count(), 2000);
}

TEST(Ppp, TruncationSweeps)
{
    // Fixtures of which -v reads every byte, then the others.
    const char *fixtures[] = {LCP_CONF, LCP_ECHO, LCP_PROT_REJ, IPCP, PAP_REQ, PAP_ACK, CHAP_RESP,
                              IP_UDP, IP6CP, CCP, BACP, VENDOR_EXT, IDENT, TIME_REM,
                              STUFFED_IP, STUFFED_LCP, MLPPP};
    const size_t every_byte_read = 14;
    packet_options o[] = {opts().e(), opts().v(), opts().e().v(2)};
    for (size_t i = 0; i < sizeof fixtures / sizeof fixtures[0]; i++) {
        const char *f = fixtures[i];
        std::vector<uint8_t> frame = hex_bytes(f);
        for (const packet_options &opt : o) {
            std::vector<std::string> lines = truncation_sweep(PPP, frame, opt);
            for (size_t n = 0; n < 4 && n < lines.size(); n++)
                EXPECT_EQ(lines[n], "[|ppp]\n") << f << " at " << n;
            // A byte-stuffed frame is undone into a copy as long as what
            // was captured: a cut one prints as a shorter frame.
            if (f != STUFFED_IP && f != STUFFED_LCP)
                check_sweep(lines, sweep_rule(), f);
            // With -v every byte is read: a cut capture never prints as
            // the whole frame.
            for (size_t n = 4; i < every_byte_read && opt.verbose > 0 && n + 1 < lines.size(); n++)
                EXPECT_NE(lines[n], lines.back()) << f << " at " << n;
        }
        for (const packet_options &opt : o)
            expect_sweep(PPP_SERIAL, frame, opt);
    }
    for (const char *f : {PADI, SESSION})
        for (const packet_options &opt : o)
            expect_sweep(ETHER, hex_bytes(f), opt);
}
