// ATA over Ethernet: each command at -v, the flag and name tables, the
// lengths that contradict the format, and short captures.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "printer_support/sweep.h"
#include "quillon_printers_security/vectors/radius_eap_aoe_vectors.h"

namespace {

const int ETHER = 1;

// An AoE frame body given as hex.
std::vector<uint8_t> aoe(const char *hex)
{
    std::string s = std::string("020000000002 020000000001 88a2 ") + hex;
    return hex_bytes(s.c_str());
}

const char *HDR_QUERY = "18 00 0007 01 01 00000002 ";   // response, Query Config
const char *HDR_RESERVE = "10 00 0007 01 03 00000004 "; // Reserve/Release

} // namespace

TEST(Aoe, Commands)
{
    const std::string head = "\n\tMajor: 0x0007, Minor: 0x01, Command: ";
    struct {
        const char *vector;
        int v;
        std::string expect;
    } cases[] = {
        {AOE_ISSUE, 0, "AoE length 534, Ver 1, Flags: [none]\n"},
        {AOE_QUERY, 0, "AoE length 25, Ver 1, Flags: [Response]\n"},
        {AOE_RESERVE, 0, "AoE length 24, Ver 1, Flags: [Response, Error]\n"},
        {AOE_ISSUE, 1,
         "AoE length 534, Ver 1, Flags: [none]" + head + "Issue ATA Command, Tag: 0x00001234"
             "\n\tAFlags: [Ext48, Write], Err/Feature: 0, Sector Count: 1, Cmd/Status: 48"
             "\n\tlba0: 1, lba1: 2, lba2: 0, lba3: 0, lba4: 0, lba5: 0\n\tData: 512 bytes\n"},
        {AOE_QUERY, 1,
         "AoE length 25, Ver 1, Flags: [Response]" + head + "Query Config Information, Tag: 0x00000002"
             "\n\tBuffer Count: 16, Firmware Version: 16409, Sector Count: 2, AoE: 1, CCmd: read config string"
             "\n\tConfig String (length 7): quillon\n"},
        {AOE_MAC, 1,
         "AoE length 30, Ver 1, Flags: [Response]" + head + "MAC Mask List, Tag: 0x00000003"
             "\n\tMCmd: Edit Mac Mask List, MError: Unknown (0x00), Dir Count: 2"
             "\n\t DCmd: Add mac address to mask list, Ethernet Address: 02:00:00:00:00:0a"
             "\n\t DCmd: Unknown (0x09), Ethernet Address: 02:00:00:00:00:0b\n"},
        {AOE_RESERVE, 1,
         "AoE length 24, Ver 1, Flags: [Response, Error]\n\tError: Target is reserved" + head +
             "Reserve/Release, Tag: 0x00000004"
             "\n\tRCmd: Set reserve list, NMacs: 2"
             "\n\tEthernet Address 0: 02:00:00:00:00:0a\n\tEthernet Address 1: 02:00:00:00:00:0b\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(print_packet(ETHER, hex_bytes(c.vector), opts().v(c.v)), c.expect) << c.vector;
}

TEST(Aoe, InvalidLengthsAndNames)
{
    const std::string query = "\n\tMajor: 0x0007, Minor: 0x01, Command: Query Config Information, Tag: 0x00000002";
    const std::string reserve = "\n\tMajor: 0x0007, Minor: 0x01, Command: Reserve/Release, Tag: 0x00000004";
    struct {
        std::string hex;
        std::string expect;
    } cases[] = {
        {"", "AoE length 0 (invalid)\n"},
        {"20 00", "AoE length 2, Ver 2\n"},
        {"10 00 0007 01", "AoE length 5, Ver 1 (invalid)\n"},
        {"1f 07 0007 01 09 00000001", "AoE length 10, Ver 1, Flags: [Response, Error, MBZ-0x02, MBZ-0x01]"
                                      "\n\tError: Invalid (7)\n\tMajor: 0x0007, Minor: 0x01, Command: Unknown (0x09), Tag: 0x00000001\n"},
        // A config string length of 1025, and one longer than the argument.
        {std::string(HDR_QUERY) + "0010 4019 02 17 0401",
         "AoE length 18, Ver 1, Flags: [Response]" + query +
             "\n\tBuffer Count: 16, Firmware Version: 16409, Sector Count: 2, AoE: 1, CCmd: Unknown (0x07) (invalid)\n"},
        {std::string(HDR_QUERY) + "0010 4019 02 10 0004 6162",
         "AoE length 20, Ver 1, Flags: [Response]" + query +
             "\n\tBuffer Count: 16, Firmware Version: 16409, Sector Count: 2, AoE: 1, CCmd: read config string (invalid)\n"},
        // Reserve/Release of 9 bytes: no fields; of 14 stating 3 addresses.
        {std::string(HDR_RESERVE) + "01 02 020000000001 0a", "AoE length 19, Ver 1, Flags: [none]" + reserve + " (invalid)\n"},
        {std::string(HDR_RESERVE) + "01 03 020000000001 020000000002",
         "AoE length 24, Ver 1, Flags: [none]" + reserve + "\n\tRCmd: Set reserve list, NMacs: 3 (invalid)\n"},
        {std::string(HDR_RESERVE) + "07 00", "AoE length 12, Ver 1, Flags: [none]" + reserve + "\n\tRCmd: Unknown (0x07), NMacs: 0\n"},
        // A MAC Mask List claiming more directives than it holds.
        {"18 00 0007 01 02 00000003 00 05 03 02 00 01 020000000001",
         "AoE length 22, Ver 1, Flags: [Response]\n\tMajor: 0x0007, Minor: 0x01, Command: MAC Mask List, Tag: 0x00000003"
         "\n\tMCmd: Unknown (0x05), MError: Mask list full, Dir Count: 2 (invalid)\n"},
        // An Issue command without its whole argument; AFlags 0.
        {"10 00 0007 01 00 00000005 00 00 01", "AoE length 13, Ver 1, Flags: [none]\n\tMajor: 0x0007, Minor: 0x01, "
                                                 "Command: Issue ATA Command, Tag: 0x00000005 (invalid)\n"},
        {"10 00 0007 01 00 00000005 00 00 01 ec 00 00 00 00 00 00 0000",
         "AoE length 22, Ver 1, Flags: [none]\n\tMajor: 0x0007, Minor: 0x01, Command: Issue ATA Command, Tag: 0x00000005"
         "\n\tAFlags: [none], Err/Feature: 0, Sector Count: 1, Cmd/Status: 236"
         "\n\tlba0: 0, lba1: 0, lba2: 0, lba3: 0, lba4: 0, lba5: 0\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(print_packet(ETHER, aoe(c.hex.c_str()), opts().v()), c.expect) << c.hex;
}

// Each argument length at its limit and one byte short, and a config
// string of the longest length and of the argument's length exactly.
TEST(Aoe, ArgumentLengthLimits)
{
    const std::string query = "\n\tMajor: 0x0007, Minor: 0x01, Command: Query Config Information, Tag: 0x00000002";
    const std::string fields = "\n\tBuffer Count: 16, Firmware Version: 16409, Sector Count: 2, AoE: 1, CCmd: read config string";
    std::string longest;
    for (int i = 0; i < 1024; i++)
        longest += "61";
    struct {
        std::string hex;
        std::string expect;
    } cases[] = {
        {std::string(HDR_QUERY) + "0010 4019 02 10 0400" + longest,
         "AoE length 1042, Ver 1, Flags: [Response]" + query + fields + "\n\tConfig String (length 1024): " +
             std::string(1024, 'a') + "\n"},
        {std::string(HDR_QUERY) + "0010 4019 02 10 0401" + longest + "61",
         "AoE length 1043, Ver 1, Flags: [Response]" + query + fields + " (invalid)\n"},
        {std::string(HDR_QUERY) + "0010 4019 02 10 0002 6162",
         "AoE length 20, Ver 1, Flags: [Response]" + query + fields + "\n\tConfig String (length 2): ab\n"},
        {std::string(HDR_QUERY) + "0010 4019 02 10 0003 6162",
         "AoE length 20, Ver 1, Flags: [Response]" + query + fields + " (invalid)\n"},
        {std::string(HDR_QUERY) + "0010 4019 02 10 00",
         "AoE length 17, Ver 1, Flags: [Response]" + query + " (invalid)\n"},
        {"10 00 0007 01 00 00000005 00 00 01 ec 00 00 00 00 00 00 00",
         "AoE length 21, Ver 1, Flags: [none]\n\tMajor: 0x0007, Minor: 0x01, Command: Issue ATA Command, Tag: 0x00000005"
         " (invalid)\n"},
        {"18 00 0007 01 02 00000003 00 01 00 01 00 01 020000000001",
         "AoE length 22, Ver 1, Flags: [Response]\n\tMajor: 0x0007, Minor: 0x01, Command: MAC Mask List, Tag: 0x00000003"
         "\n\tMCmd: Edit Mac Mask List, MError: Unknown (0x00), Dir Count: 1"
         "\n\t DCmd: Add mac address to mask list, Ethernet Address: 02:00:00:00:00:01\n"},
        {"18 00 0007 01 02 00000003 00 01 00 01 00 01 0200000000",
         "AoE length 21, Ver 1, Flags: [Response]\n\tMajor: 0x0007, Minor: 0x01, Command: MAC Mask List, Tag: 0x00000003"
         "\n\tMCmd: Edit Mac Mask List, MError: Unknown (0x00), Dir Count: 1 (invalid)\n"},
        {"18 00 0007 01 02 00000003 00 01 00",
         "AoE length 13, Ver 1, Flags: [Response]\n\tMajor: 0x0007, Minor: 0x01, Command: MAC Mask List, Tag: 0x00000003"
         " (invalid)\n"},
        {"18 00 0007 01 02 00000003 00 01 00 00",
         "AoE length 14, Ver 1, Flags: [Response]\n\tMajor: 0x0007, Minor: 0x01, Command: MAC Mask List, Tag: 0x00000003"
         "\n\tMCmd: Edit Mac Mask List, MError: Unknown (0x00), Dir Count: 0\n"},
        {std::string(HDR_RESERVE) + "01",
         "AoE length 11, Ver 1, Flags: [none]\n\tMajor: 0x0007, Minor: 0x01, Command: Reserve/Release, Tag: 0x00000004"
         " (invalid)\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(print_packet(ETHER, aoe(c.hex.c_str()), opts().v()), c.expect) << c.hex.substr(0, 80);
}

TEST(Aoe, TruncationSweep)
{
    // The wire length stays the frame's: cut fields end with the marker.
    std::vector<uint8_t> f = hex_bytes(AOE_QUERY);
    std::vector<std::string> lines = truncation_sweep(ETHER, f, opts().v());
    EXPECT_EQ(lines[14], "AoE length 25 [|aoe]\n");
    EXPECT_EQ(lines[15], "AoE length 25, Ver 1, Flags: [Response] [|aoe]\n");
    EXPECT_EQ(lines[f.size() - 1].substr(lines[f.size() - 1].size() - 8), " [|aoe]\n");
    const char *vectors[] = {AOE_ISSUE, AOE_MAC, AOE_RESERVE};
    for (const char *v : vectors) {
        expect_sweep(ETHER, hex_bytes(v), opts().v());
    }
}
