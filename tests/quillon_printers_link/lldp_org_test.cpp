// LLDP organisation TLVs: IEEE 802.1, IEEE 802.3, DCBX, LLDP-MED and IANA.
#include <gtest/gtest.h>

#include <string.h>

#include "quillon_printers_link/vectors/switch_vectors.h"

namespace {

std::string print_lldp(const std::vector<uint8_t> &f, int v)
{
    return print_packet(DLT_EN10MB, f, opts().v(v));
}

// The text an organisation TLV prints after its OUI line at -v (with the
// dump, if any), up to the End TLV's line.
std::string org_text(const char *value_hex)
{
    std::string line = print_lldp(lldp_frame({lldp_tlv(127, value_hex)}), 1);
    size_t from = line.find(")", line.find("OUI "));
    size_t to = line.find("\n\tEnd TLV");
    if (from == std::string::npos || to == std::string::npos)
        return "(" + line + ")";
    return line.substr(from + 1, to - from - 1);
}

} // namespace

TEST(Lldp, Ieee8021)
{
    EXPECT_EQ(print_lldp(lldp_frame({lldp_tlv(127, "0080c2 01 000a")}), 1),
              "LLDP, length 10\n\tOrganization specific TLV (127), length 6: OUI Ethernet bridged "
              "(0x0080c2)\n\t  Port VLAN Id Subtype (1)\n\t    port vlan id (PVID): 10\n"
              "\tEnd TLV (0), length 0\n");
    struct {
        const char *value;
        const char *expect;
    } cases[] = {
        {"0080c2", ""}, // V of 3: nothing, no dump
        {"0080c2 01 00", "\n\t  Port VLAN Id Subtype (1)"},
        {"0080c2 02 06 0064",
         "\n\t  Port and Protocol VLAN ID Subtype (2)\n\t    port and protocol vlan id (PPVID): 100, "
         "flags [supported, enabled] (0x06)"},
        {"0080c2 02 0600", "\n\t  Port and Protocol VLAN ID Subtype (2)"},
        {"0080c2 03 0014 04 766c3230",
         "\n\t  VLAN name Subtype (3)\n\t    vlan id (VID): 20\n\t    vlan name: vl20"},
        {"0080c2 03 0014 09 766c3230", "\n\t  VLAN name Subtype (3)\n\t    vlan id (VID): 20"},
        {"0080c2 03 0014", "\n\t  VLAN name Subtype (3)\n\t    vlan id (VID): 20"},
        {"0080c2 04 03 616263", "\n\t  Protocol Identity Subtype (4)\n\t    protocol identity: abc"},
        {"0080c2 04 04 616263", "\n\t  Protocol Identity Subtype (4)"},
        {"0080c2 08 05 80",
         "\n\t  Congestion Notification Subtype (8)\n\t    Pre-Priority CNPV Indicator"
         "\n\t     Priority : 0  1  2  3  4  5  6  7\n\t     Value    : 1  0  1  0  0  0  0  0  "
         "\n\t    Pre-Priority Ready Indicator\n\t     Priority : 0  1  2  3  4  5  6  7"
         "\n\t     Value    : 0  0  0  0  0  0  0  1  "},
        {"0080c2 09 c3 01234567 0a141e28323c4650 0002000200020002",
         "\n\t  ETS Configuration Subtype (9)\n\t    Willing:1, CBS:1, RES:0, Max TCs:3"
         "\n\t    Priority Assignment Table\n\t     Priority : 0   1   2   3   4   5   6   7"
         "\n\t     Value    : 0   1   2   3   4   5   6   7  "
         "\n\t    TC Bandwidth Table\n\t     TC%   : 0   1   2   3   4   5   6   7"
         "\n\t     Value : 10  20  30  40  50  60  70  80 "
         "\n\t    TSA Assignment Table\n\t     Traffic Class: 0   1   2   3   4   5   6   7"
         "\n\t     Value        : 0   2   0   2   0   2   0   2  "},
        {"0080c2 09 c3 01234567 0a141e28323c4650 00020002000200", "\n\t  ETS Configuration Subtype (9)"},
        {"0080c2 0a 00 00000000 0000000000000000 0000000000000000",
         "\n\t  ETS Recommendation Subtype (10)\n\t    RES: 0"
         "\n\t    Priority Assignment Table\n\t     Priority : 0   1   2   3   4   5   6   7"
         "\n\t     Value    : 0   0   0   0   0   0   0   0  "
         "\n\t    TC Bandwidth Table\n\t     TC%   : 0   1   2   3   4   5   6   7"
         "\n\t     Value : 0   0   0   0   0   0   0   0  "
         "\n\t    TSA Assignment Table\n\t     Traffic Class: 0   1   2   3   4   5   6   7"
         "\n\t     Value        : 0   0   0   0   0   0   0   0  "},
        {"0080c2 0b 98 03",
         "\n\t  Priority Flow Control Configuration Subtype (11)\n\t    Willing: 1, MBC: 0, RES: 1, PFC cap:8 "
         "\n\t    PFC Enable\n\t     Priority : 0  1  2  3  4  5  6  7"
         "\n\t     Value    : 1  1  0  0  0  0  0  0  "},
        {"0080c2 0c 00", "\n\t  Application Priority Subtype (12)\n\t    RES: 0"},
        {"0080c2 0c 00 a012", "\n\t  Application Priority Subtype (12)\n\t    RES: 0"},
        {"0080c2 0c 00 a1 0050 1a 1f90",
         "\n\t  Application Priority Subtype (12)\n\t    RES: 0\n\t    Application Priority Table"
         "\n\t      Priority: 5, RES: 0, Sel: 1, Protocol ID: 80"
         "\n\t      Priority: 0, RES: 3, Sel: 2, Protocol ID: 8080"},
        {"0080c2 0d 07 0b 4c 81 25",
         "\n\t  EVB Subtype (13)\n\t    EVB Bridge Status\n\t      RES: 0, BGID: 1, RRCAP: 1, RRCTR: 1"
         "\n\t    EVB Station Status\n\t      RES: 0, SGID: 1, RRREQ: 0,RRSTAT: 3"
         "\n\t    R: 2, RTE: 12, EVB Mode: EVB Staion [2]\n\t    ROL: 0, RWD: 1, RES: 0, ROL: 1, RKA: 5"},
        {"0080c2 0e 88 00 0fff 00a00b",
         "\n\t  CDCP Subtype (14)\n\t    Role: 1, RES: 0, Scomp: 1 ChnCap: 4095\n\t    SCID: 10, SVID: 11"},
        {"0080c2 0e 88 00 0fff 00a0", "\n\t  CDCP Subtype (14)\n\t    Role: 1, RES: 0, Scomp: 1 ChnCap: 4095"},
        // Not decoded: the subtype line, and the dump at -v.
        {"0080c2 05 ab", "\n\t  unknown Subtype (5)\n\t  0x0000:  0080 c205 ab"},
        {"0080c2 0f ab", "\n\t  unknown Subtype (15)\n\t  0x0000:  0080 c20f ab"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(org_text(c.value), c.expect) << c.value;
}

TEST(Lldp, Ieee8023)
{
    struct {
        const char *value;
        const char *expect;
    } cases[] = {
        {"00120f 01 03 6c01 0010",
         "\n\t  MAC/PHY configuration/status Subtype (1)\n\t    autonegotiation [supported, enabled] (0x03)"
         "\n\t    PMD autoneg capability [10BASE-T hdx, 10BASE-T fdx, 100BASE-TX hdx, 100BASE-TX fdx, "
         "1000BASE-T fdx] (0x6c01)"
         "\n\t    MAU type 100BASETX fdx (0x0010)"},
        {"00120f 01 00 0000 0029",
         "\n\t  MAC/PHY configuration/status Subtype (1)\n\t    autonegotiation [none] (0x00)"
         "\n\t    PMD autoneg capability [unknown] (0x0000)\n\t    MAU type unknown (0x0029)"},
        {"00120f 01 03 6c01 00", "\n\t  MAC/PHY configuration/status Subtype (1)"},
        {"00120f 02 0f 01 06",
         "\n\t  Power via MDI Subtype (2)\n\t    MDI power support [PSE, supported, enabled, can be controlled], "
         "power pair signal, power class unknown"},
        {"00120f 03 03 00000007",
         "\n\t  Link aggregation Subtype (3)\n\t    aggregation status [supported, enabled], aggregation port ID 7"},
        {"00120f 04 05ee", "\n\t  Max frame size Subtype (4)\n\t    MTU size 1518"},
        {"00120f 04 05", "\n\t  Max frame size Subtype (4)"},
        {"00120f 05 05", "\n\t  unknown Subtype (5)\n\t  0x0000:  0012 0f05 05"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(org_text(c.value), c.expect) << c.value;
    // The bit names of the PMD capabilities are in their own order.
    EXPECT_NE(org_text("00120f 01 03 6c01 0010").find("OUI"), 0u);
}

TEST(Lldp, Dcbx)
{
    const char *feature = "\n\t      Oper_Version: 0\n\t      Max_Version: 0"
                          "\n\t      Info block(0xE0): Enable bit: 1, Willing bit: 1, Error Bit: 1"
                          "\n\t      SubType: 0";
    struct {
        const char *value;
        std::string expect;
    } cases[] = {
        // Subtype 1 is not decoded.
        {"001b21 01 0000", "\n\t  DCB Capability Exchange Protocol Rev 1 Subtype (1)\n\t  0x0000:  001b 2101 0000"},
        {"001b21 02 020a 0000 00000001 00000002",
         "\n\t  DCB Capability Exchange Protocol Rev 1.01 Subtype (2)"
         "\n\t    Control - Protocol Control (type 0x1, length 10)\n\t      Oper_Version: 0"
         "\n\t      Max_Version: 0\n\t      Sequence Number: 1\n\t      Acknowledgement Number: 2"},
        {"001b21 02 0411 0000e000 01234567 0a141e28323c4650 08",
         std::string("\n\t  DCB Capability Exchange Protocol Rev 1.01 Subtype (2)"
                     "\n\t    Feature - Priority Group (type 0x2, length 17)") +
             feature +
             "\n\t      Priority Allocation\n\t          PgId_0: 0\n\t          PgId_1: 1"
             "\n\t          PgId_2: 2\n\t          PgId_3: 3\n\t          PgId_4: 4\n\t          PgId_5: 5"
             "\n\t          PgId_6: 6\n\t          PgId_7: 7\n\t      Priority Group Allocation"
             "\n\t          Pg percentage[0]: 10\n\t          Pg percentage[1]: 20"
             "\n\t          Pg percentage[2]: 30\n\t          Pg percentage[3]: 40"
             "\n\t          Pg percentage[4]: 50\n\t          Pg percentage[5]: 60"
             "\n\t          Pg percentage[6]: 70\n\t          Pg percentage[7]: 80"
             "\n\t      NumTCsSupported: 8"},
        {"001b21 02 0606 0000e000 8108",
         std::string("\n\t  DCB Capability Exchange Protocol Rev 1.01 Subtype (2)"
                     "\n\t    Feature - Priority Flow Control (type 0x3, length 6)") +
             feature +
             "\n\t      PFC Config (0x81)\n\t          Priority Bit 0: Enabled"
             "\n\t          Priority Bit 1: Disabled\n\t          Priority Bit 2: Disabled"
             "\n\t          Priority Bit 3: Disabled\n\t          Priority Bit 4: Disabled"
             "\n\t          Priority Bit 5: Disabled\n\t          Priority Bit 6: Disabled"
             "\n\t          Priority Bit 7: Enabled\n\t      NumTCPFCSupported: 8"},
        // Application with L of 9: the header lines and no entry.
        {"001b21 02 0809 0000e000 0000000000",
         std::string("\n\t  DCB Capability Exchange Protocol Rev 1.01 Subtype (2)"
                     "\n\t    Feature - Application (type 0x4, length 9)") +
             feature},
        {"001b21 02 080a 0000e000 0cbc 40001b 08",
         std::string("\n\t  DCB Capability Exchange Protocol Rev 1.01 Subtype (2)"
                     "\n\t    Feature - Application (type 0x4, length 10)") +
             feature +
             "\n\t      Application Value\n\t          Application Protocol ID: 0x0cbc"
             "\n\t          SF (0x1) Application Protocol ID is Socket Number"
             "\n\t          OUI: 0x00001b\n\t          User Priority Map: 0x08"},
        // An unknown sub-TLV is dumped, and being last makes the TLV dumped.
        {"001b21 02 0a02 abcd",
         "\n\t  DCB Capability Exchange Protocol Rev 1.01 Subtype (2)\n\t    0x0000:  abcd"
         "\n\t  0x0000:  001b 2102 0a02 abcd"},
        // A control sub-TLV shorter than 10 ends the walk.
        {"001b21 02 0209 000000000100000002",
         "\n\t  DCB Capability Exchange Protocol Rev 1.01 Subtype (2)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(org_text(c.value), c.expect) << c.value;
}

TEST(Lldp, LldpMed)
{
    struct {
        const char *value;
        const char *expect;
    } cases[] = {
        {"0012bb 01 0033 03",
         "\n\t  LLDP-MED Capabilities Subtype (1)\n\t    Media capabilities [LLDP-MED capabilities, network "
         "policy, extended power via MDI-PD, Inventory] (0x0033)\n\t    Device type [endpoint class 3] (0x03)"},
        {"0012bb 01 0033", "\n\t  LLDP-MED Capabilities Subtype (1)"},
        {"0012bb 02 01 40 c8 b8",
         "\n\t  Network policy Subtype (2)\n\t    Application type [voice] (0x01), Flags [Tagged]"
         "\n\t    Vlan id 100, L2 priority 2, DSCP value 56"},
        {"0012bb 02 09 00 0000 00",
         "\n\t  Network policy Subtype (2)\n\t    Application type [none] (0x09), Flags [none]"
         "\n\t    Vlan id 0, L2 priority 0, DSCP value 0"},
        {"0012bb 04 52 03ff",
         "\n\t  Extended power-via-MDI Subtype (4)\n\t    Power type [PD device], Power source [PSE - "
         "primary power source]\n\t    Power priority [high] (0x02), Power 102.3 Watts"},
        {"0012bb 04 0f 0400",
         "\n\t  Extended power-via-MDI Subtype (4)\n\t    Power type [PSE device], Power source [none]"
         "\n\t    Power priority [none] (0x0f), Power 1024 (Reserved)"},
        {"0012bb 05 312e30", "\n\t  Inventory - hardware revision Subtype (5)\n\t  Hardware revision 1.0"},
        {"0012bb 0b 61", "\n\t  Inventory - asset ID Subtype (11)\n\t  Asset ID a"},
        {"0012bb 0c 61", "\n\t  unknown Subtype (12)\n\t  0x0000:  0012 bb0c 61"},
        // Coordinate-based location.
        {"0012bb 03 01 29 4a038d7f 29 f9a7d2a0 11 c000000a 01",
         "\n\t  Location identification Subtype (3)\n\t    Location data format coordinate-based LCI (0x01)"
         "\n\t    Latitude resolution 10, latitude value 5536714111"
         "\n\t    Longitude resolution 10, longitude value 8483492512"
         "\n\t    Altitude type meters (1)\n\t    Altitude resolution 7, altitude value 0xa"
         "\n\t    Datum World Geodesic System 1984 (0x01)"},
        {"0012bb 03 01 29 4a038d7f 29 f9a7d2a0 11c0 00000a",
         "\n\t  Location identification Subtype (3)\n\t    Location data format coordinate-based LCI (0x01)"},
        // Civic address: an LCI that exactly fills the TLV; N = 3 has no
        // element; an element of type 0 ends the list; one too long too.
        {"0012bb 03 02 0a 02 5553 0302 4e59 0601 41",
         "\n\t  Location identification Subtype (3)\n\t    Location data format civic address LCI (0x02)"
         "\n\t    LCI length 10, LCI what location of the client (0x02), Country-code US"
         "\n\t      CA type 'city, township, shi' (3), length 2: NY"
         "\n\t      CA type 'street' (6), length 1: A"},
        // The last element's length runs past the LCI.
        {"0012bb 03 02 09 02 5553 0302 4e59 0601 41",
         "\n\t  Location identification Subtype (3)\n\t    Location data format civic address LCI (0x02)"
         "\n\t    LCI length 9, LCI what location of the client (0x02), Country-code US"
         "\n\t      CA type 'city, township, shi' (3), length 2: NY"
         "\n\t      CA type 'street' (6), length 1: "},
        {"0012bb 03 02 03 00 4445",
         "\n\t  Location identification Subtype (3)\n\t    Location data format civic address LCI (0x02)"
         "\n\t    LCI length 3, LCI what location of DHCP server (0x00), Country-code DE"},
        {"0012bb 03 02 07 01 4445 0003 6162",
         "\n\t  Location identification Subtype (3)\n\t    Location data format civic address LCI (0x02)"
         "\n\t    LCI length 7, LCI what location of the network element believed to be closest to the "
         "client (0x01), Country-code DE\n\t      CA type 'unknown' (0), length 3: "},
        {"0012bb 03 02 07 01 4445 0303 6162",
         "\n\t  Location identification Subtype (3)\n\t    Location data format civic address LCI (0x02)"
         "\n\t    LCI length 7, LCI what location of the network element believed to be closest to the "
         "client (0x01), Country-code DE\n\t      CA type 'city, township, shi' (3), length 3: "},
        {"0012bb 03 02 0b 02 5553 0302 4e59 0601 41",
         "\n\t  Location identification Subtype (3)\n\t    Location data format civic address LCI (0x02)"},
        {"0012bb 03 02 02 02 5553",
         "\n\t  Location identification Subtype (3)\n\t    Location data format civic address LCI (0x02)"},
        {"0012bb 03 03 393131", "\n\t  Location identification Subtype (3)\n\t    Location data format ECS "
                                "ELIN (0x03)\n\t    ECS ELIN id 911"},
        {"0012bb 03 07 abcd", "\n\t  Location identification Subtype (3)\n\t    Location data format unknown "
                              "(0x07)\n\t    Location ID \n\t      0x0000:  abcd"},
        {"0012bb 03", "\n\t  Location identification Subtype (3)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(org_text(c.value), c.expect) << c.value;
}

TEST(Lldp, IanaAndOthers)
{
    EXPECT_EQ(org_text("00005e 01 68747470"), "\n\t  MUD-URL Subtype (1)\n\t  MUD-URL=http");
    EXPECT_EQ(org_text("00005e 01 687474"), "");
    EXPECT_EQ(org_text("00005e 02 68747470"), "\n\t  unknown Subtype (2)\n\t  0x0000:  0000 5e02 6874 7470");
    // Any other organisation: the OUI line and the dump.
    EXPECT_EQ(print_lldp(lldp_frame({lldp_tlv(127, "00000c 01")}), 1),
              "LLDP, length 8\n\tOrganization specific TLV (127), length 4: OUI Cisco (0x00000c)"
              "\n\t  0x0000:  0000 0c01\n\tEnd TLV (0), length 0\n");
}
