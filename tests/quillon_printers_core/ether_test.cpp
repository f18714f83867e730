// Ethernet, VLAN and netANALYZER frames, printed whole through
// pretty_print_packet, and the link printer table.
#include <gtest/gtest.h>

#include "engine/etc-files.h"
#include "printer_support/packet.h"
#include "printers/core/ether.h"

namespace {

// dst 00:11:22:33:44:55, src 00:1b:21:01:02:03, an ethertype no printer
// takes (0x88b6), 4 payload bytes "ABCD".
const char *const FRAME = "001122334455 001b21010203 88b6 41424344";
const char *const HDR = "00:1b:21:01:02:03 > 00:11:22:33:44:55";

std::string pad(size_t n) { return std::string(n, ' '); }

// The default payload print of "ABCD".
const std::string ABCD_DUMP = "\n\t0x0000:  4142 4344" + pad(30) + "  ABCD";

} // namespace

TEST(LinkPrinters, EthernetUnknownTypeWithOptions)
{
    auto f = hex_bytes(FRAME);
    struct {
        const char *what;    // options in words
        packet_options o;    // the options
        std::string expect;  // whole output
    } cases[] = {
        {"plain", {}, std::string(HDR) + ", ethertype Unknown (0x88b6), length 18: " + ABCD_DUMP + "\n"},
        {"-e", [] { packet_options o; o.print_link_header = 1; return o; }(),
         std::string(HDR) + ", ethertype Unknown (0x88b6), length 18: " + ABCD_DUMP + "\n"},
        {"-q", [] { packet_options o; o.quiet = 1; return o; }(),
         std::string(HDR) + ", Unknown Ethertype (0x88b6), length 18: \n"},
        {"-x", [] { packet_options o; o.hex_dump = 1; return o; }(),
         std::string(HDR) + ", ethertype Unknown (0x88b6), length 18: \n\t0x0000:  4142 4344\n"},
        {"-xx", [] { packet_options o; o.hex_dump = 2; return o; }(),
         std::string(HDR) + ", ethertype Unknown (0x88b6), length 18: "
                            "\n\t0x0000:  0011 2233 4455 001b 2101 0203 88b6 4142\n\t0x0010:  4344\n"},
        {"-X", [] { packet_options o; o.hex_ascii_dump = 1; return o; }(),
         std::string(HDR) + ", ethertype Unknown (0x88b6), length 18: " + ABCD_DUMP + "\n"},
        {"-XX", [] { packet_options o; o.hex_ascii_dump = 2; return o; }(),
         std::string(HDR) + ", ethertype Unknown (0x88b6), length 18: "
                            "\n\t0x0000:  0011 2233 4455 001b 2101 0203 88b6 4142  ..\"3DU..!.....AB"
                            "\n\t0x0010:  4344" + pad(35) + "  CD\n"},
        {"-X -x: hex and ASCII wins", [] { packet_options o; o.hex_ascii_dump = 1; o.hex_dump = 1; return o; }(),
         std::string(HDR) + ", ethertype Unknown (0x88b6), length 18: " + ABCD_DUMP + "\n"},
        {"-A (no suppression: default print and the ASCII dump)",
         [] { packet_options o; o.ascii_dump = 1; return o; }(),
         std::string(HDR) + ", ethertype Unknown (0x88b6), length 18: " + ABCD_DUMP + "\nABCD\n"},
        {"-x -A: hex wins", [] { packet_options o; o.hex_dump = 1; o.ascii_dump = 1; return o; }(),
         std::string(HDR) + ", ethertype Unknown (0x88b6), length 18: \n\t0x0000:  4142 4344\n"},
        {"--number", [] { packet_options o; o.packet_number = 1; o.number = 7; o.quiet = 1; return o; }(),
         "    7  " + std::string(HDR) + ", Unknown Ethertype (0x88b6), length 18: \n"},
        {"-tt", [] { packet_options o; o.timestamp_mode = 2; o.ts_seconds = 1700000000; o.ts_fraction = 5; o.quiet = 1; return o; }(),
         "1700000000.000005 " + std::string(HDR) + ", Unknown Ethertype (0x88b6), length 18: \n"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(print_packet(1, f, k.o), k.expect) << k.what;
}

TEST(LinkPrinters, EthernetTimeStampForms)
{
    setenv("TZ", "UTC", 1);
    tzset();
    auto f = hex_bytes(FRAME);
    struct {
        int mode;           // -t count
        const char *prefix; // time stamp text
    } cases[] = {
        {0, "22:13:20.000005 "},
        {1, ""},
        {2, "1700000000.000005 "},
        {3, " 00:00:00.000000 "},
        {4, "2023-11-14 22:13:20.000005 "},
        {5, " 00:00:00.000000 "},
    };
    for (const auto &k : cases) {
        ts_reset_delta_base();
        packet_options o;
        o.quiet = 1;
        o.timestamp_mode = k.mode;
        o.ts_seconds = 1700000000;
        o.ts_fraction = 5;
        EXPECT_EQ(print_packet(1, f, o),
                  k.prefix + std::string(HDR) + ", Unknown Ethertype (0x88b6), length 18: \n")
            << k.mode;
    }
    ts_reset_delta_base();
}

TEST(LinkPrinters, EthernetNamesWithoutNumeric)
{
    // Without -n the addresses carry their organisation; broadcast is named.
    auto f = hex_bytes("ffffffffffff 0080c2000001 88b6 41424344");
    packet_options o;
    o.numeric = 0;
    o.quiet = 1;
    setenv("SYSTEMROOT", "/nonexistent-quillon-test", 1);
    reset_ethers();
    EXPECT_EQ(print_packet(1, f, o), "00:80:c2:00:00:01 (oui Ethernet bridged) > Broadcast, "
                                     "Unknown Ethertype (0x88b6), length 18: \n");
    o.numeric = 1;
    EXPECT_EQ(print_packet(1, f, o), "00:80:c2:00:00:01 > ff:ff:ff:ff:ff:ff, "
                                     "Unknown Ethertype (0x88b6), length 18: \n");
    unsetenv("SYSTEMROOT");
    reset_ethers();
}

TEST(LinkPrinters, StackedVlanTags)
{
    // 802.1ad tag (vlan 100), 802.1Q tag (vlan 200, priority 1, DEI), then
    // the unknown type and "ABCD".
    auto f = hex_bytes("001122334455 001b21010203 88a8 0064 8100 30c8 88b6 41424344");
    packet_options o;
    EXPECT_EQ(print_packet(1, f, o),
              std::string(HDR) + ", ethertype 802.1Q-QinQ (0x88a8), length 26: " + ABCD_DUMP + "\n");
    o.print_link_header = 1;
    EXPECT_EQ(print_packet(1, f, o),
              std::string(HDR) + ", ethertype 802.1Q-QinQ (0x88a8), length 26: "
                                 "vlan 100, p 0, ethertype 802.1Q, vlan 200, p 1, DEI, ethertype 0x88b6, " +
                  ABCD_DUMP + "\n");
    // -x after the 22 header bytes.
    o.print_link_header = 0;
    o.hex_dump = 1;
    EXPECT_EQ(print_packet(1, f, o), std::string(HDR) +
                                         ", ethertype 802.1Q-QinQ (0x88a8), length 26: \n\t0x0000:  4142 4344\n");
}

TEST(LinkPrinters, EthernetTruncation)
{
    auto f = hex_bytes("001122334455 001b21010203 8100 0064 88b6 41424344");
    packet_options o;
    o.hex_dump = 1;
    EXPECT_EQ(print_packet(1, f, o, 13), "[|ether]\n") << "link printer returns 13: no -x dump";
    EXPECT_EQ(print_packet(1, f, o, 16), "[|vlan]\n") << "returns 14 + 2";
    o.hex_dump = 2;
    EXPECT_EQ(print_packet(1, f, o, 13), "[|ether]\n\t0x0000:  0011 2233 4455 001b 2101 0203 81\n");
    // A wire length below the header.
    packet_options w;
    w.wire_length = 10;
    EXPECT_EQ(print_packet(1, f, w, 10), "[|ether]\n");
}

TEST(LinkPrinters, CapturedLengthCutToWireLength)
{
    // A record claiming 22 captured bytes of a 20-byte packet: the printers
    // see 20, so nothing below wraps.
    auto f = hex_bytes("001122334455 001b21010203 88b6 41424344 ffff");
    packet_options o;
    o.wire_length = 18;
    o.hex_dump = 2;
    EXPECT_EQ(print_packet(1, f, o),
              std::string(HDR) + ", ethertype Unknown (0x88b6), length 18: "
                                 "\n\t0x0000:  0011 2233 4455 001b 2101 0203 88b6 4142\n\t0x0010:  4344\n");
    o.wire_length = 3; // below every header
    EXPECT_EQ(print_packet(240, f, o), "[|netanalyzer]\n\t0x0000:  0011 22\n");
    EXPECT_EQ(print_packet(113, f, o), "[|sll]\n\t0x0000:  0011 22\n");
}

TEST(LinkPrinters, NetAnalyzer)
{
    auto eth = hex_bytes(FRAME);
    std::vector<uint8_t> f = hex_bytes("01020304");
    f.insert(f.end(), eth.begin(), eth.end());
    packet_options o;
    o.quiet = 1;
    EXPECT_EQ(print_packet(240, f, o), std::string(HDR) + ", Unknown Ethertype (0x88b6), length 18: \n");
    o.hex_dump = 1;
    EXPECT_EQ(print_packet(240, f, o),
              std::string(HDR) + ", Unknown Ethertype (0x88b6), length 18: \n\t0x0000:  4142 4344\n");
    EXPECT_EQ(print_packet(240, f, o, 3), "[|netanalyzer]\n");
    std::vector<uint8_t> t = hex_bytes("01020304 55555555555555 d5");
    t.insert(t.end(), eth.begin(), eth.end());
    o.hex_dump = 0;
    EXPECT_EQ(print_packet(241, t, o), std::string(HDR) + ", Unknown Ethertype (0x88b6), length 18: \n");
    EXPECT_EQ(print_packet(241, t, o, 11), "[|netanalyzer-transparent]\n");
}

TEST(LinkPrinters, TruncationSweep)
{
    // Every link type of the table, every captured length: no read past the
    // data (the guard page faults). On the core link types nothing
    // captured prints only a marker, and any other cut shows a marker or
    // prints, but for its shorter hex dump, just what the whole frame
    // prints.
    std::vector<uint8_t> frames[] = {
        hex_bytes("001122334455 001b21010203 88a8 0064 8100 30c8 88b6 41424344"),
        hex_bytes("001122334455 001b21010203 002e aaaa03 000000 0800 4500"),
        hex_bytes("0000 0001 0006 001b21010203 0000 8100 2064 0004 424344"),
        hex_bytes("02000000 4500001c"),
        hex_bytes("01020304 55555555555555 d5 001122334455 001b21010203 88b6 41"),
    };
    const printer_registry *r = printers();
    for (const auto &row : r->link_types.rows)
        for (const auto &f : frames)
            for (int e = 0; e < 2; e++) {
                packet_options o;
                o.print_link_header = e;
                o.verbose = 2;
                o.hex_ascii_dump = 2;
                auto lines = truncation_sweep((int)row.key, f, o);
                ASSERT_EQ(lines.size(), f.size() + 1);
                bool core = false;
                for (uint64_t t : {0, 1, 12, 108, 113, 228, 229, 240, 241})
                    core = core || row.key == t;
                if (!core)
                    continue; // some link printers print nothing at all
                EXPECT_NE(lines[0].find("[|"), std::string::npos) << row.name << ": " << lines[0];
                EXPECT_EQ(lines[0].find('\n'), lines[0].size() - 1) << row.name << ": " << lines[0];
                for (size_t n = 0; n < f.size(); n++) {
                    if (lines[n].find("[|") == std::string::npos) {
                        EXPECT_EQ(text_without_dump(lines[n]), text_without_dump(lines.back()))
                            << row.name << " at " << n;
                    }
                }
            }
}

TEST(LinkPrinters, TableRowsAreUnique)
{
    EXPECT_TRUE(printers()->duplicates.empty());
    for (int t : {0, 1, 12, 108, 113, 228, 229, 240, 241})
        EXPECT_TRUE(has_link_printer(t)) << t;
    EXPECT_FALSE(has_link_printer(147));
}

TEST(LinkPrinters, OfflineLinkTypeListing)
{
    print_context ctx;
    memset(&ctx, 0, sizeof ctx);
    set_output_hooks(&ctx);
    testing::internal::CaptureStderr();
    show_offline_link_types(&ctx);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.rfind("\nOffline data link types supported:\n", 0), 0u) << out;
    EXPECT_NE(out.find("  type   1 -> EN10MB                      \n"), std::string::npos) << out;
    // Ascending, each type once (0 and 108 share a printer, as do 12/228/229).
    size_t t0 = out.find("type   0 ->"), t1 = out.find("type   1 ->"),
           t108 = out.find("type 108 ->"), t241 = out.find("type 241 ->");
    EXPECT_LT(t0, t1);
    EXPECT_LT(t1, t108);
    EXPECT_LT(t108, t241);
    EXPECT_EQ(out.find("type   1 ->", t1 + 1), std::string::npos);
    ctx.verbose = 1;
    testing::internal::CaptureStderr();
    show_offline_link_types(&ctx);
    out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("  type   1 -> EN10MB                       "), std::string::npos) << out;
}

TEST(LinkPrintersDeathTest, UnprintableLinkTypeEndsTheRun)
{
    print_context ctx;
    memset(&ctx, 0, sizeof ctx);
    set_output_hooks(&ctx);
    ctx.program_name = "quillon";
    EXPECT_EXIT(get_link_printer(&ctx, 117), testing::ExitedWithCode(1),
                "^quillon: packet printing is not supported for link type PFLOG: use -w\n$");
    EXPECT_EXIT(get_link_printer(&ctx, 99999), testing::ExitedWithCode(1),
                "^quillon: packet printing is not supported for link type 99999: use -w\n$");
    EXPECT_EQ(get_link_printer(&ctx, 1), &ether_if_print);
}
