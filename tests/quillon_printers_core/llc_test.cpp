// LLC and SNAP frames behind an 802.3 length field, printed whole through
// the Ethernet printer.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "printers/core/llc.h"

namespace {

const int ETHER = 1;
const char *const MACS = "001122334455 001b21010203 ";
const std::string ADDRS = "00:1b:21:01:02:03 > 00:11:22:33:44:55";
// An IPv4 datagram of protocol 253 (no printer), 4 payload bytes.
const char *const P253 = "45000018 0007 0000 40fd 65e0 0a000001 0a000002 41424344";

// An 802.3 frame: the two addresses, the length field, then `llc` bytes.
std::vector<uint8_t> frame(const std::string &llc)
{
    std::vector<uint8_t> body = hex_bytes(llc.c_str());
    std::vector<uint8_t> f = hex_bytes(MACS);
    f.push_back((uint8_t)(body.size() >> 8));
    f.push_back((uint8_t)body.size());
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

} // namespace

TEST(Llc, FramesBySapAndControl)
{
    struct {
        const char *what;
        std::string llc;     // LLC header and payload
        std::string expect;  // without -e
    } cases[] = {
        {"IP over SNAP", std::string("aaaa03 000000 0800 ") + P253,
         "IP 10.0.0.1 > 10.0.0.2:  ip-proto-253 4\n"},
        {"IP over SAP 6", std::string("060603 ") + P253, "IP 10.0.0.1 > 10.0.0.2:  ip-proto-253 4\n"},
        {"SNAP, ethertype without a printer", "aaaa03 000000 88b6 41424344",
         ADDRS + " SNAP, ethertype Unknown (0x88b6), length 4: \n"},
        {"SNAP, organisation without a printer", "aaaa03 00a03e 0001 41424344",
         ADDRS + " SNAP, oui ATM Forum (0x00a03e), pid Unknown (0x0001), length 4: \n"},
        {"SNAP header short", "aaaa03 0000", "[|snap]\n"},
        {"TEST command", "0404e3 41424344", ADDRS + " SNA Unnumbered, test, Flags [Command], length 7\n"},
        {"SAPs differ, response", "040fe3 41", ADDRS.substr(0, 17) + " ProWay NM > 00:11:22:33:44:55 SNA "
                                               "Unnumbered, test, Flags [Response], length 4\n"},
        {"unknown SAPs", "1214f3", "00:1b:21:01:02:03 Unknown SSAP 0x14 > 00:11:22:33:44:55 "
                                   "Unknown DSAP 0x12 Unnumbered, test, Flags [Poll], length 3\n"},
        {"unknown command", "121203", ADDRS + " Unknown DSAP 0x12 Unnumbered, ui, Flags [Command], length 3\n"},
        {"U command without a name", "1212ff", ADDRS + " Unknown DSAP 0x12 Unnumbered, ef, Flags [Poll], length 3\n"},
        {"XID", "0404af 810100", ADDRS + " SNA Unnumbered, xid, Flags [Command], length 6: 01 00\n"},
        {"XID with poll", "0405bf 818002", ADDRS + " SNA Unnumbered, xid, Flags [Final], length 6: 80 02\n"},
        {"XID without bytes", "0404af", ADDRS + " SNA Unnumbered, xid, Flags [Command], length 3\n"},
        {"XID short", "0404af 8101", ADDRS + " SNA Unnumbered, xid, Flags [Command], length 5[|llc]\n"},
        {"XID of another format", "0404af 420000", ADDRS + " SNA Unnumbered, xid, Flags [Command], length 6\n"},
        {"I frame", "0404 0402 4142", ADDRS + " SNA Information, send seq 2, rcv seq 1, Flags [Command], length 6\n"},
        {"S frame", "0405 0903", ADDRS + " SNA Supervisory, Reject, rcv seq 1, Flags [Final], length 4\n"},
        {"S frame, unnamed", "0404 0d00", ADDRS + " SNA Supervisory, ?, rcv seq 0, Flags [Command], length 4\n"},
        {"I frame header short", "0404 04", "[|llc]\n"},
        {"two bytes", "0404", "[|llc]\n"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(print_packet(ETHER, frame(k.llc), opts().q()), k.expect) << k.what;
}

TEST(Llc, LinkHeaderLines)
{
    const std::string E = ADDRS + ", 802.3, length ";
    struct {
        const char *what;
        std::string llc;
        std::string expect; // with -e
    } cases[] = {
        {"IP over SNAP", std::string("aaaa03 000000 0800 ") + P253,
         E + "32: LLC, dsap SNAP (0xaa) Individual, ssap SNAP (0xaa) Command, ctrl 0x03: "
             "oui Ethernet (0x000000), ethertype IPv4 (0x0800), length 24: "
             "10.0.0.1 > 10.0.0.2:  ip-proto-253 4\n"},
        {"SNAP without a printer", "aaab03 00000c 2000 41",
         E + "9: LLC, dsap SNAP (0xaa) Individual, ssap SNAP (0xaa) Response, ctrl 0x03: "
             "oui Cisco (0x00000c), pid CDP (0x2000), length 1: \n"},
        {"group DSAP, I frame", "0504 0000", E + "4: LLC, dsap SNA (0x04) Group, ssap SNA (0x04) Command, "
                                                 "ctrl 0x0000: Information, send seq 0, rcv seq 0, "
                                                 "Flags [Command], length 4\n"},
        {"raw 802.3 IPX", "ffff 0030", E + "4: IPX 802.3: \n"},
    };
    for (const auto &k : cases) {
        std::string got = print_packet(ETHER, frame(k.llc), opts().e().q());
        if (k.llc.rfind("ffff", 0) == 0 || k.llc.find("00000c") != std::string::npos)
            EXPECT_EQ(got.substr(0, k.expect.size() - 1), k.expect.substr(0, k.expect.size() - 1))
                << k.what; // an IPX or CDP printer may follow
        else
            EXPECT_EQ(got, k.expect) << k.what;
    }
}

TEST(Llc, UndecodedPayloadIsDumpedFromTheLlcHeader)
{
    // The LLC printer answers "not decoded": the link printer dumps the
    // frame after its own header ...
    packet_options d;
    EXPECT_EQ(print_packet(ETHER, frame("0404e3 41"), d),
              ADDRS + " SNA Unnumbered, test, Flags [Command], length 4\n\t0x0000:  0404 e341" +
                  std::string(30, ' ') + "  ...A\n");
    // ... and -x dumps what follows the LLC header it reported.
    packet_options o;
    o.hex_dump = 1;
    EXPECT_EQ(print_packet(ETHER, frame("0404e3 41"), o),
              ADDRS + " SNA Unnumbered, test, Flags [Command], length 4\n\t0x0000:  41\n");
    // A short SNAP header counts as decoded: nothing is dumped.
    EXPECT_EQ(print_packet(ETHER, frame("aaaa03 0000"), o), "[|snap]\n");
}

TEST(Llc, BridgedEthernet)
{
    std::string inner = "001122334455 001b21010203 88b6 41424344";
    packet_options o = opts().q();
    EXPECT_EQ(print_packet(ETHER, frame("aaaa03 0080c2 0007 0000 " + inner), o),
              ADDRS + ", Unknown Ethertype (0x88b6), length 18: \n");
    o.print_link_header = 1;
    EXPECT_EQ(print_packet(ETHER, frame("aaaa03 0080c2 0001 0000 " + inner), o),
              ADDRS + ", 802.3, length 28: LLC, dsap SNAP (0xaa) Individual, ssap SNAP (0xaa) Command, "
                      "ctrl 0x03: oui Ethernet bridged (0x0080c2), pid Ethernet + FCS (0x0001), length 20: " +
                  ADDRS + ", Unknown Ethertype (0x88b6), length 18: \n");
    // One pad byte captured of two.
    auto f = frame("aaaa03 0080c2 0007 0000 " + inner);
    EXPECT_EQ(print_packet(ETHER, f, opts().q(), 14 + 8 + 1), "[|snap]\n");
}

TEST(Llc, ReturnValues)
{
    // Header lengths consumed, negative when the payload is left undecoded.
    struct {
        const char *llc;
        int expect;
    } cases[] = {
        {"aaaa03 000000 88b6 41", -8}, {"aaaa03 0000", 8},  {"0404e3 41", -3},
        {"0404af 810100", 3},          {"0404 0902", 4},     {"0404 0402 41", -4},
        {"04", 1},                     {"ffff 0030", 0},
    };
    for (const auto &k : cases) {
        auto b = hex_bytes(k.llc);
        guarded_buffer g(b.size());
        const uint8_t *p = g.place(b.data(), b.size());
        captured_context c;
        c.ctx.quiet = 1;
        c.ctx.suppress_default_print = 1;
        c.packet(p, b.size());
        EXPECT_EQ(llc_print(&c.ctx, p, (uint32_t)b.size(), (uint32_t)b.size(), nullptr, nullptr),
                  k.expect)
            << k.llc;
    }
}

TEST(Llc, TruncationSweep)
{
    // Every frame cut at every length, with and without -e: nothing read
    // past the capture (the guard page faults); a cut link header or LLC
    // header shows the marker; any later cut shows a marker or prints, but
    // for its shorter hex dump, just what the whole frame prints.
    const std::string frames[] = {
        std::string("aaaa03 000000 0800 ") + P253,
        "aaaa03 0080c2 0007 0000 001122334455 001b21010203 0800 " + std::string(P253),
        "aaaa03 0080c2 0001 0000 001122334455 001b21010203 0030 0404af 810100",
        "0404af 810100", "0404 0402 4142", "0405 0903", "ffff 0030", "aaab03 00000c 2000 41",
    };
    for (const auto &llc : frames)
        for (int e = 0; e < 2; e++) {
            packet_options o;
            o.print_link_header = e;
            o.verbose = 1;
            o.hex_ascii_dump = 1;
            auto f = frame(llc);
            auto lines = truncation_sweep(ETHER, f, o);
            ASSERT_EQ(lines.size(), f.size() + 1) << llc;
            // The Ethernet header and the first two LLC bytes (the SAPs).
            for (size_t n = 0; n < 16; n++)
                EXPECT_NE(lines[n].find("[|"), std::string::npos) << llc << " at " << n << ": " << lines[n];
            for (size_t n = 16; n < f.size(); n++) {
                if (lines[n].find("[|") == std::string::npos) {
                    EXPECT_EQ(text_without_dump(lines[n]), text_without_dump(lines.back())) << llc << " at " << n;
                }
            }
        }
}
