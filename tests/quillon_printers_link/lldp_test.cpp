// LLDP: the TLV walk and base TLVs, the management address, and the
// organisation TLVs of IEEE 802.1, IEEE 802.3, DCBX, LLDP-MED and IANA.
#include <gtest/gtest.h>

#include <string.h>

#include "printer_support/sweep.h"
#include "quillon_printers_link/vectors/switch_vectors.h"

namespace {

const std::string CHASSIS = lldp_tlv(1, "04 001122334455");

std::string print_lldp(const std::vector<uint8_t> &f, int v)
{
    return print_packet(DLT_EN10MB, f, opts().v(v));
}

int long_name_v4(const uint8_t *, char *host, size_t size)
{
    std::string name(1000, 'h');
    name += ".example";
    snprintf(host, size, "%s", name.c_str());
    return 1;
}

int no_name_v6(const uint8_t *, char *, size_t) { return 0; }

} // namespace

TEST(Lldp, BaseTlvs)
{
    EXPECT_EQ(print_lldp(hex_bytes(vec::lldp_base), 0), "LLDP, length 46: switch1\n");
    EXPECT_EQ(print_lldp(hex_bytes(vec::lldp_base), 1),
              "LLDP, length 46\n"
              "\tChassis ID TLV (1), length 7\n"
              "\t  Subtype MAC address (4): 00:11:22:33:44:55\n"
              "\tPort ID TLV (2), length 5\n"
              "\t  Subtype Interface Name (5): eth0\n"
              "\tTime to Live TLV (3), length 2: TTL 120s\n"
              "\tSystem Name TLV (5), length 7: switch1\n"
              "\tEnd TLV (0), length 0\n");
    EXPECT_EQ(print_lldp(hex_bytes(vec::lldp_more), 1),
              "LLDP, length 68\n"
              "\tChassis ID TLV (1), length 9\n"
              "\t  Subtype Local (7): local-id\n"
              "\tPort ID TLV (2), length 7\n"
              "\t  Subtype MAC address (3): 00:aa:bb:cc:dd:ee\n"
              "\tTime to Live TLV (3), length 2: TTL 60s\n"
              "\tPort Description TLV (4), length 6: uplink\n"
              "\tSystem Description TLV (6), length 9\n"
              "\t  Linux 6.1\n"
              "\tSystem Capabilities TLV (7), length 4\n"
              "\t  System  Capabilities [Bridge, Router] (0x0014)\n"
              "\t  Enabled Capabilities [Router] (0x0010)\n"
              "\tManagement Address TLV (8), length 15\n"
              "\t  Management Address length 5, AFI IPv4 (1): 10.0.0.1\n"
              "\t  Interface Index Interface Numbering (2): 3\n"
              "\t  OID length 3+\\0x06\\0x01\n"
              "\tEnd TLV (0), length 0\n");
    // -vv dumps every value after its decoding.
    std::string vv = print_lldp(hex_bytes(vec::lldp_base), 2);
    EXPECT_NE(vv.find("\t  Subtype Interface Name (5): eth0\n\t  0x0000:  0565 7468 30\n"),
              std::string::npos)
        << vv;
    EXPECT_NE(vv.find("TTL 120s\n\t  0x0000:  0078\n"), std::string::npos) << vv;
}

TEST(Lldp, WalkEndsAndMarkers)
{
    std::vector<uint8_t> f = hex_bytes(vec::lldp_base);
    // Cut inside the system name: the marker also without -v.
    EXPECT_EQ(print_packet(DLT_EN10MB, f, {}, 14 + 24), "LLDP, length 46\n\t[|LLDP]\n");
    EXPECT_EQ(print_packet(DLT_EN10MB, f, {}, 14 + 1), "LLDP, length 46\n\t[|LLDP]\n");
    struct {
        std::vector<uint8_t> f;
        const char *expect;
    } cases[] = {
        // A TLV longer than what remains of the frame.
        {hex_bytes("0180c200000e 001122334455 88cc 0a05 6162"), nullptr},
        // A zero-length TLV ends the walk silently.
        {lldp_frame({lldp_tlv(4, ""), lldp_tlv(5, "6162")}, false),
         "LLDP, length 6\n\tPort Description TLV (4), length 0\n"},
        // Chassis MAC with only 5 bytes.
        {lldp_frame({lldp_tlv(1, "04 0011223344")}),
         "LLDP, length 10\n\tChassis ID TLV (1), length 6\n\t  Subtype MAC address (4): \n\t[|LLDP]\n"},
        {lldp_frame({lldp_tlv(1, "04")}), "LLDP, length 5\n\tChassis ID TLV (1), length 1\n\t[|LLDP]\n"},
        {lldp_frame({lldp_tlv(3, "00")}), "LLDP, length 5\n\tTime to Live TLV (3), length 1\n\t[|LLDP]\n"},
        {lldp_frame({lldp_tlv(7, "001400")}),
         "LLDP, length 7\n\tSystem Capabilities TLV (7), length 3\n\t[|LLDP]\n"},
        {lldp_frame({lldp_tlv(127, "0080")}),
         "LLDP, length 6\n\tOrganization specific TLV (127), length 2\n\t[|LLDP]\n"},
        // Network-address chassis ID; an unknown subtype is dumped.
        {lldp_frame({lldp_tlv(1, "05 01 0a000001")}),
         "LLDP, length 10\n\tChassis ID TLV (1), length 6\n\t  Subtype Network address (5): AFI IPv4 (1): "
         "10.0.0.1\n\tEnd TLV (0), length 0\n"},
        {lldp_frame({lldp_tlv(2, "04 06 001122334455")}),
         "LLDP, length 12\n\tPort ID TLV (2), length 8\n\t  Subtype Network Address (4): AFI 802 (6): "
         "00:11:22:33:44:55\n\tEnd TLV (0), length 0\n"},
        // Network addresses of each family at their length and one byte
        // short, the last bytes of the frame.
        {lldp_frame({lldp_tlv(1, "05 01 0a000001")}, false),
         "LLDP, length 8\n\tChassis ID TLV (1), length 6\n\t  Subtype Network address (5): AFI IPv4 (1): 10.0.0.1\n"},
        {lldp_frame({lldp_tlv(1, "05 01 0a0000")}, false),
         "LLDP, length 7\n\tChassis ID TLV (1), length 5\n\t  Subtype Network address (5): \n\t[|LLDP]\n"},
        {lldp_frame({lldp_tlv(1, "05 02 20010db8000000000000000000000001")}, false),
         "LLDP, length 20\n\tChassis ID TLV (1), length 18\n\t  Subtype Network address (5): AFI IPv6 (2): 2001:db8::1\n"},
        {lldp_frame({lldp_tlv(1, "05 02 20010db80000000000000000000000")}, false),
         "LLDP, length 19\n\tChassis ID TLV (1), length 17\n\t  Subtype Network address (5): \n\t[|LLDP]\n"},
        {lldp_frame({lldp_tlv(1, "05 06 001122334455")}, false),
         "LLDP, length 10\n\tChassis ID TLV (1), length 8\n\t  Subtype Network address (5): AFI 802 (6): 00:11:22:33:44:55\n"},
        {lldp_frame({lldp_tlv(1, "05 06 0011223344")}, false),
         "LLDP, length 9\n\tChassis ID TLV (1), length 7\n\t  Subtype Network address (5): \n\t[|LLDP]\n"},
        {lldp_frame({lldp_tlv(2, "09 6162")}),
         "LLDP, length 7\n\tPort ID TLV (2), length 3\n\t  Subtype Unknown (9): \n\t  0x0000:  0961 62\n"
         "\tEnd TLV (0), length 0\n"},
        // Types without a decoder: their line and, with -v, the dump.
        {lldp_frame({lldp_tlv(9, "abcd")}),
         "LLDP, length 6\n\tUnknown TLV (9), length 2\n\t  0x0000:  abcd\n\tEnd TLV (0), length 0\n"},
        {lldp_frame({lldp_tlv(126, "ab")}),
         "LLDP, length 5\n\tUnknown TLV (126), length 1\n\t  0x0000:  ab\n\tEnd TLV (0), length 0\n"},
    };
    EXPECT_EQ(print_lldp(cases[0].f, 1), "LLDP, length 4\n\tSystem Name TLV (5), length 5\n\t[|LLDP]\n");
    for (size_t i = 1; i < sizeof cases / sizeof cases[0]; i++)
        EXPECT_EQ(print_lldp(cases[i].f, 1), cases[i].expect) << i;
}

TEST(Lldp, ManagementAddress)
{
    struct {
        const char *value;
        const char *expect; // after the TLV line
    } cases[] = {
        {"05 01 0a000001 02 00000003",
         "\n\t  Management Address length 5, AFI IPv4 (1): 10.0.0.1"
         "\n\t  Interface Index Interface Numbering (2): 3\n\tEnd TLV (0), length 0\n"},
        {"11 02 20010db8000000000000000000000001 03 00000007 00",
         "\n\t  Management Address length 17, AFI IPv6 (2): 2001:db8::1"
         "\n\t  System Port Number Interface Numbering (3): 7\n\tEnd TLV (0), length 0\n"},
        {"05 02 0a000001 02 00000003", "\n\t[|LLDP]\n"},                // IPv6 with 4 bytes
        {"05 0c 0a000001 09 00000003",
         "\n\t  Management Address length 5, AFI Appletalk (12), no AF printer !"
         "\n\t  Unknown Interface Numbering (9): 3\n\tEnd TLV (0), length 0\n"},
        {"05 01 0a000001 02 000000",
         "\n\t  Management Address length 5, AFI IPv4 (1): 10.0.0.1\n\t[|LLDP]\n"},
        {"05 01 0a000001 02 00000003 04 2b06",
         "\n\t  Management Address length 5, AFI IPv4 (1): 10.0.0.1"
         "\n\t  Interface Index Interface Numbering (2): 3\n\t[|LLDP]\n"},
        {"09 01 0a000001", "\n\t[|LLDP]\n"}, // address length past the value
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> f = lldp_frame({lldp_tlv(8, c.value)});
        std::string line = print_lldp(f, 1);
        size_t at = line.find("\n", line.find("Management Address TLV"));
        EXPECT_EQ(line.substr(at), c.expect) << c.value;
    }
}

// A reverse lookup may give a name far longer than an address.
TEST(Lldp, LongResolvedNameIsWhole)
{
    name_resolver fake = {long_name_v4, no_name_v6};
    name_resolver old = set_name_resolver(&fake);
    packet_options o = opts().v();
    o.numeric = 0;
    std::string line = print_packet(DLT_EN10MB, lldp_frame({lldp_tlv(8, "05 01 0a000001 02 00000003")}), o);
    set_name_resolver(&old);
    reset_name_caches();
    std::string name = "AFI IPv4 (1): " + std::string(1000, 'h') + ".example\n\t  Interface Index";
    EXPECT_NE(line.find(name), std::string::npos) << line.substr(0, 200);
}

TEST(Lldp, TruncationSweep)
{
    std::vector<uint8_t> f = lldp_frame(
        {CHASSIS, lldp_tlv(2, "05 65746830"), lldp_tlv(3, "0078"), lldp_tlv(8, "05 01 0a000001 02 00000003 02 2b06"),
         lldp_tlv(127, "0080c2 09 c3 01234567 0a141e28323c4650 0002000200020002"),
         lldp_tlv(127, "001b21 02 0411 0000e000 01234567 0a141e28323c4650 08 0a02abcd"),
         lldp_tlv(127, "0012bb 03 02 09 02 5553 0302 4e59 0601 41"), lldp_tlv(127, "00005e 01 68747470")});
    for (int v = 0; v < 3; v++)
        expect_sweep(DLT_EN10MB, f, opts().v(v));
}
