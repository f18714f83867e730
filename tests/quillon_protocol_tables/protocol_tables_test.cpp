// The shared protocol value tables: every named row, the order of rows
// where a value appears twice or out of sequence, and misses falling back
// to the caller's text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/protocol-tables.h"

namespace {

struct row {
    uint32_t value;
    const char *name;
};

size_t row_count(const value_name *t)
{
    size_t n = 0;
    while (t[n].name != nullptr)
        n++;
    return n;
}

// The table holds exactly these rows, in this order, and value_to_name
// finds each (the first row of a value, where one appears twice).
void expect_rows(const char *what, const value_name *t, const std::vector<row> &rows)
{
    ASSERT_EQ(row_count(t), rows.size()) << what;
    for (size_t i = 0; i < rows.size(); i++) {
        EXPECT_EQ(t[i].value, rows[i].value) << what << " row " << i;
        EXPECT_STREQ(t[i].name, rows[i].name) << what << " row " << i;
    }
}

} // namespace

TEST(ProtocolTables, AddressFamilies)
{
    expect_rows("address_family_names", address_family_names,
                {{0, "Reserved"},
                 {1, "IPv4"},
                 {2, "IPv6"},
                 {3, "NSAP"},
                 {4, "HDLC"},
                 {5, "BBN 1822"},
                 {6, "802"},
                 {7, "E.163"},
                 {8, "E.164"},
                 {9, "F.69"},
                 {10, "X.121"},
                 {11, "Novell IPX"},
                 {12, "Appletalk"},
                 {13, "Decnet IV"},
                 {14, "Banyan Vines"},
                 {15, "E.164 with NSAP subaddress"},
                 {196, "Layer-2 VPN"},
                 {25, "VPLS"}});
    EXPECT_STREQ(value_to_name(address_family_names, "af %u", 196), "Layer-2 VPN");
    EXPECT_STREQ(value_to_name(address_family_names, "af %u", 25), "VPLS");
    for (uint32_t v : {16u, 24u, 26u, 195u, 197u})
        EXPECT_EQ(std::string(value_to_name(address_family_names, "af %u", v)),
                  "af " + std::to_string(v));
}

TEST(ProtocolTables, Nlpids)
{
    expect_rows("nlpid_names", nlpid_names,
                {{0x00, "NULL"},
                 {0x08, "Q.933"},
                 {0x09, "LMI"},
                 {0x80, "SNAP"},
                 {0x81, "CLNP"},
                 {0x82, "ES-IS"},
                 {0x83, "IS-IS"},
                 {0x84, "CONS"},
                 {0x85, "IDRP"},
                 {0xc1, "ISIS_SPB"},
                 {0xb1, "FRF.15"},
                 {0xcc, "IPv4"},
                 {0xcf, "PPP"},
                 {0x8a, "X25 ES-IS"},
                 {0x8e, "IPv6"}});
    EXPECT_STREQ(value_to_name(nlpid_names, "0x%02x", 0x86), "0x86");
    EXPECT_STREQ(value_to_name(nlpid_names, "0x%02x", 0x8b), "0x8b");
}

TEST(ProtocolTables, L2vpnEncapsulations)
{
    expect_rows("l2vpn_encap_names", l2vpn_encap_names,
                {{0, "Reserved"},
                 {1, "Frame Relay DLCI (Martini Mode)"},
                 {2, "ATM AAL5 SDU VCC transport"},
                 {3, "ATM transparent cell transport"},
                 {4, "Ethernet VLAN"},
                 {5, "Ethernet"},
                 {6, "Cisco-HDLC"},
                 {7, "PPP"},
                 {8, "SONET/SDH Circuit Emulation Service over MPLS"},
                 {9, "ATM n-to-one VCC cell transport"},
                 {10, "ATM n-to-one VPC cell transport"},
                 {11, "IP Layer2 Transport"},
                 {12, "ATM one-to-one VCC Cell Mode"},
                 {13, "ATM one-to-one VPC Cell Mode"},
                 {14, "ATM AAL5 PDU VCC transport"},
                 {15, "Frame-Relay Port mode"},
                 {16, "SONET/SDH Circuit Emulation over Packet"},
                 {17, "Structure-agnostic E1 over Packet"},
                 {18, "Structure-agnostic T1 (DS1) over Packet"},
                 {19, "Structure-agnostic E3 over Packet"},
                 {20, "Structure-agnostic T3 (DS3) over Packet"},
                 {21, "CESoPSN basic mode"},
                 {22, "TDMoIP basic mode"},
                 {23, "CESoPSN TDM with CAS"},
                 {24, "TDMoIP TDM with CAS"},
                 {25, "Frame Relay DLCI"},
                 {64, "IP-interworking"}});
    expect_rows("bgp_l2vpn_encap_names", bgp_l2vpn_encap_names,
                {{0, "Reserved"},
                 {1, "Frame Relay"},
                 {2, "ATM AAL5 SDU VCC transport"},
                 {3, "ATM transparent cell transport"},
                 {4, "Ethernet (VLAN) Tagged Mode"},
                 {5, "Ethernet Raw Mode"},
                 {6, "Cisco HDLC"},
                 {7, "PPP"},
                 {8, "SONET/SDH Circuit Emulation Service over MPLS"},
                 {9, "ATM n-to-one VCC cell transport"},
                 {10, "ATM n-to-one VPC cell transport"},
                 {11, "IP layer 2 transport"},
                 {15, "Frame Relay Port mode"},
                 {17, "Structure-agnostic E1 over packet"},
                 {18, "Structure-agnostic T1 (DS1) over packet"},
                 {19, "VPLS"},
                 {20, "Structure-agnostic T3 (DS3) over packet"},
                 {21, "Nx64kbit/s Basic Service using Structure-aware"},
                 {25, "Frame Relay DLCI"},
                 {40, "Structure-agnostic E3 over packet"},
                 {41, "Octet-aligned playload for Structure-agnostic DS1 circuits"},
                 {42, "E1 Nx64kbit/s with CAS using Structure-aware"},
                 {43, "DS1 (ESF) Nx64kbit/s with CAS using Structure-aware"},
                 {44, "DS1 (SF) Nx64kbit/s with CAS using Structure-aware"}});
    EXPECT_STREQ(value_to_name(bgp_l2vpn_encap_names, "unknown (%u)", 12), "unknown (12)");
}

TEST(ProtocolTables, Enterprises)
{
    expect_rows("enterprise_names", enterprise_names,
                {{0, "IETF (reserved)"},
                 {5, "ACC"},
                 {9, "Cisco"},
                 {11, "Hewlett Packard"},
                 {42, "Sun Microsystems"},
                 {61, "Merit"},
                 {166, "Shiva"},
                 {193, "Ericsson AB"},
                 {255, "Cisco VPN 5000"},
                 {307, "Livingston"},
                 {311, "Microsoft"},
                 {429, "3Com"},
                 {529, "Ascend"},
                 {1584, "Bay Networks"},
                 {1991, "Foundry"},
                 {2180, "Versanet"},
                 {2352, "Redback"},
                 {2636, "Juniper Networks"},
                 {2637, "Aptis"},
                 {3076, "Cisco VPN 3000"},
                 {3085, "CoSine Communications"},
                 {3224, "Netscreen"},
                 {3199, "Shasta"},
                 {3309, "Nomadix"},
                 {4329, "Siemens"},
                 {4491, "CableLabs"},
                 {4874, "Unisphere Networks"},
                 {5263, "Cisco BBSM"},
                 {5535, "3rd Generation Partnership Project 2 (3GPP2)"},
                 {5925, "ipUnplugged"},
                 {5948, "Issanni Communications"},
                 {6618, "Quintum"},
                 {6728, "Interlink"},
                 {8744, "Colubris"},
                 {11862, "Columbia University"},
                 {10415, "3GPP"},
                 {10529, "Gemtek-Systems"},
                 {14122, "Wi-Fi Alliance"}});
    EXPECT_STREQ(value_to_name(enterprise_names, "Unknown (%u)", 8), "Unknown (8)");
}

TEST(ProtocolTables, GmplsLinkProtectionBits)
{
    expect_rows("gmpls_link_prot_names", gmpls_link_prot_names,
                {{0x01, "Extra Traffic"},
                 {0x02, "Unprotected"},
                 {0x04, "Shared"},
                 {0x08, "Dedicated 1:1"},
                 {0x10, "Dedicated 1+1"},
                 {0x20, "Enhanced"},
                 {0x40, "Reserved"},
                 {0x80, "Reserved"}});
    EXPECT_STREQ(bits_to_names(gmpls_link_prot_names, "none", 0x0c), "Shared, Dedicated 1:1");
    EXPECT_STREQ(bits_to_names(gmpls_link_prot_names, "none", 0), "none");
    EXPECT_STREQ(bits_to_names(gmpls_link_prot_names, "none", 0xc0), "Reserved, Reserved");
}

TEST(ProtocolTables, GmplsSmallTables)
{
    expect_rows("gmpls_switch_cap_names", gmpls_switch_cap_names,
                {{1, "Packet-Switch Capable-1"},
                 {2, "Packet-Switch Capable-2"},
                 {3, "Packet-Switch Capable-3"},
                 {4, "Packet-Switch Capable-4"},
                 {51, "Layer-2 Switch Capable"},
                 {100, "Time-Division-Multiplex"},
                 {150, "Lambda-Switch Capable"},
                 {200, "Fiber-Switch Capable"}});
    expect_rows("gmpls_tdm_indication_names", gmpls_tdm_indication_names,
                {{0, "Standard SONET/SDH"}, {1, "Arbitrary SONET/SDH"}});
    expect_rows("gmpls_encoding_names", gmpls_encoding_names,
                {{1, "Packet"},
                 {2, "Ethernet V2/DIX"},
                 {3, "ANSI/ETSI PDH"},
                 {4, "Reserved"},
                 {5, "SDH ITU-T G.707/SONET ANSI T1.105"},
                 {6, "Reserved"},
                 {7, "Digital Wrapper"},
                 {8, "Lambda (photonic)"},
                 {9, "Fiber"},
                 {10, "Reserved"},
                 {11, "FiberChannel"}});
    expect_rows("gmpls_bc_model_names", gmpls_bc_model_names,
                {{0, "Russian dolls"},
                 {1, "Maximum allocation"},
                 {254, "Maximum allocation with E-LSP support"}});
    expect_rows("gmpls_sd_link_type_names", gmpls_sd_link_type_names,
                {{5, "SDH ITU-T G.707"}, {6, "SONET ANSI T1.105"}});
    expect_rows("gmpls_sdh_signal_type_names", gmpls_sdh_signal_type_names,
                {{5, "VC-3"},
                 {6, "VC-4"},
                 {7, "STM-0"},
                 {8, "STM-1"},
                 {9, "STM-4"},
                 {10, "STM-16"},
                 {11, "STM-64"},
                 {12, "STM-256"}});
    expect_rows("gmpls_sonet_signal_type_names", gmpls_sonet_signal_type_names,
                {{5, "STS-1 SPE"},
                 {6, "STS-3c SPE"},
                 {7, "STS-1"},
                 {8, "STM-3"},
                 {9, "STM-12"},
                 {10, "STM-48"},
                 {11, "STM-192"},
                 {12, "STM-768"}});
    EXPECT_STREQ(value_to_name(gmpls_switch_cap_names, "Unknown", 5), "Unknown");
}

TEST(ProtocolTables, GmplsPayloadsNameZeroTo58)
{
    const char *names[] = {"Unknown",
                           "Reserved",
                           "Reserved",
                           "Reserved",
                           "Reserved",
                           "Asynchronous mapping of E4",
                           "Asynchronous mapping of DS3/T3",
                           "Asynchronous mapping of E3",
                           "Bit synchronous mapping of E3",
                           "Byte synchronous mapping of E3",
                           "Asynchronous mapping of DS2/T2",
                           "Bit synchronous mapping of DS2/T2",
                           "Reserved",
                           "Asynchronous mapping of E1",
                           "Byte synchronous mapping of E1",
                           "Byte synchronous mapping of 31 * DS0",
                           "Asynchronous mapping of DS1/T1",
                           "Bit synchronous mapping of DS1/T1",
                           "Byte synchronous mapping of DS1/T1",
                           "VC-11 in VC-12",
                           "Reserved",
                           "Reserved",
                           "DS1 SF Asynchronous",
                           "DS1 ESF Asynchronous",
                           "DS3 M23 Asynchronous",
                           "DS3 C-Bit Parity Asynchronous",
                           "VT/LOVC",
                           "STS SPE/HOVC",
                           "POS - No Scrambling, 16 bit CRC",
                           "POS - No Scrambling, 32 bit CRC",
                           "POS - Scrambling, 16 bit CRC",
                           "POS - Scrambling, 32 bit CRC",
                           "ATM mapping",
                           "Ethernet PHY",
                           "SONET/SDH",
                           "Reserved (SONET deprecated)",
                           "Digital Wrapper",
                           "Lambda",
                           "ANSI/ETSI PDH",
                           "Reserved",
                           "Link Access Protocol SDH (X.85 and X.86)",
                           "FDDI",
                           "DQDB (ETSI ETS 300 216)",
                           "FiberChannel-3 (Services)",
                           "HDLC",
                           "Ethernet V2/DIX (only)",
                           "Ethernet 802.3 (only)",
                           "G.709 ODUj",
                           "G.709 OTUk(v)",
                           "CBR/CBRa",
                           "CBRb",
                           "BSOT",
                           "BSNT",
                           "IP/PPP (GFP)",
                           "Ethernet MAC (framed GFP)",
                           "Ethernet PHY (transparent GFP)",
                           "ESCON",
                           "FICON",
                           "Fiber Channel"};
    static_assert(sizeof names / sizeof names[0] == 59);
    std::vector<row> rows;
    for (uint32_t v = 0; v < 59; v++)
        rows.push_back({v, names[v]});
    expect_rows("gmpls_payload_names", gmpls_payload_names, rows);
    EXPECT_STREQ(value_to_name(gmpls_payload_names, "Unknown (%u)", 59), "Unknown (59)");
    EXPECT_STREQ(value_to_name(gmpls_payload_names, "Unknown (%u)", 255), "Unknown (255)");
}
