// SNMP versions 1, 2c and 3: every PDU type without and with -v, names
// through the built-in tree and with -n, the version-3 header checks, -T
// snmp, -q and short captures.
#include <gtest/gtest.h>

#include "engine/addrtoname.h"
#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "quillon_printers_app/vectors/snmp_vectors.h"

namespace {

const int RAW = 12;

int no_name(const uint8_t *, char *, size_t) { return 0; }

// Names without -n, and no reverse lookup of the addresses.
struct names_without_lookups {
    name_resolver old;
    names_without_lookups()
    {
        name_resolver r = {no_name, no_name};
        old = set_name_resolver(&r);
    }
    ~names_without_lookups() { set_name_resolver(&old); }
};

// What follows the UDP addresses.
std::string snmp_part(const std::string &s)
{
    size_t at = s.find(": ");
    return at == std::string::npos ? s : s.substr(at + 2);
}

} // namespace

TEST(Snmp, Messages)
{
    names_without_lookups offline;
    const std::string response = "noSuchName@1 system.sysDescr.0=\"quillon agent\" "
                                 "interfaces.ifTable.ifEntry.ifInOctets.1=12345 "
                                 "interfaces.ifTable.ifEntry.ifSpeed.1=100000000 system.sysUpTime.0=4242 "
                                 "ip.ipAddrTable.ipAddrEntry.ipAdEntAddr.10.0.0.2=10.0.0.2 "
                                 "system.sysObjectID.0=E:8072.3.2.10 system.sysServices.0=72 "
                                 "system.sysContact.0=01_02_78 system.sysLocation.0=";
    struct {
        const char *vector;
        int v;
        std::string expect;
    } cases[] = {
        {V1_GET, 0, " GetRequest(25)  system.sysName.0\n"},
        {V1_GET, 1, " { SNMPv1 { GetRequest(25) R=1  system.sysName.0 } } \n"},
        {V1_GET_PRIVATE, 0, " C=\"private\" GetRequest(25)  system.sysName.0\n"},
        {V2_NEXT, 0, " GetNextRequest(39)  E:cisco.9 S:1.1.5.1\n"},
        {V2_RESPONSE, 0, " GetResponse(186)  " + response + "\n"},
        {V2_RESPONSE, 1, " { SNMPv2c { GetResponse(186) R=3  " + response + " } } \n"},
        {V2_SET, 0, " C=\"private\" SetRequest(28)  system.sysLocation.0=\"lab\"\n"},
        {V2_BULK, 0, " GetBulk(24)  N=1 M=10 interfaces.ifTable\n"},
        {V2_INFORM, 0, " Inform(51)  system.sysUpTime.0=100 S:1.1.4.1.0=S:1.1.5.1\n"},
        {V2_TRAP, 1, " { SNMPv2c { V2Trap(26) R=7  system.sysUpTime.0=100 } } \n"},
        {V2_NEXT, 1, " { SNMPv2c { GetNextRequest(39) R=3  E:cisco.9 S:1.1.5.1 } } \n"},
        {V2_SET, 1, " { SNMPv2c C=\"private\" { SetRequest(28) R=4  system.sysLocation.0=\"lab\" } } \n"},
        {V2_BULK, 1, " { SNMPv2c { GetBulk(24) R=5  N=1 M=10 interfaces.ifTable } } \n"},
        {V2_INFORM, 1, " { SNMPv2c { Inform(51) R=6  system.sysUpTime.0=100 S:1.1.4.1.0=S:1.1.5.1 } } \n"},
        {V1_TRAP, 0, " Trap(45)  E:cisco.1.1 10.0.0.1 enterpriseSpecific s=3 1234 interfaces.ifTable.ifEntry.ifIndex.2=2\n"},
        {V1_TRAP, 1, " { SNMPv1 { Trap(45)  E:cisco.1.1 10.0.0.1 enterpriseSpecific s=3 1234 interfaces.ifTable.ifEntry.ifIndex.2=2 } } \n"},
        {V1_TRAP_LINKDOWN, 0, " Trap(25)  E:cisco 10.0.0.1 linkDown 5\n"},
        {V2_WITH_V1_TRAP, 0, " Trap(25) [v1 PDU in v2 message]\n"},
        {V2_WITH_V1_TRAP, 1, " { SNMPv2c { Trap(25) [v1 PDU in v2 message]} \n"},
        {V1_WITH_BULK, 0, " GetBulk(25) [v2 PDU in v1 message]\n"},
        {V3_GET, 0, " F=apr B=7 T=1234 U=\"alice\" E=_80_00_1f_88_80_e9_bd_0c_1d C=\"\" GetRequest(25)  system.sysName.0\n"},
        {V3_GET, 1,
         " { SNMPv3 { F=apr } { USM B=7 T=1234 U=\"alice\" } { ScopedPDU E=_80_00_1f_88_80_e9_bd_0c_1d C=\"\" "
         "{ GetRequest(25) R=9  system.sysName.0 } } } \n"},
        {V3_NOAUTH, 0, " F=r B=7 T=1234 U=\"alice\" E=_80_00_1f_88_80_e9_bd_0c_1d C=\"\" GetRequest(25)  system.sysName.0\n"},
        {V3_BAD_FLAGS, 0, " [msgFlags=0x02]\n"},
        {V3_MODEL_2, 1, " { SNMPv3 { F=r } [security model 2]} \n"},
    };
    for (const auto &c : cases) {
        std::string s = print_packet(RAW, hex_bytes(c.vector), opts().n(0).v(c.v));
        if (c.v > 0)
            s = s.substr(s.find("\n    ") + 5);
        EXPECT_EQ(snmp_part(s), c.expect) << c.vector << " -v" << c.v;
    }
}

TEST(Snmp, NumericNames)
{
    EXPECT_EQ(snmp_part(print_packet(RAW, hex_bytes(V2_NEXT), opts())),
              " GetNextRequest(39)  .1.3.6.1.4.1.9.9 .1.3.6.1.6.3.1.1.5.1\n");
    EXPECT_EQ(snmp_part(print_packet(RAW, hex_bytes(V1_TRAP), opts())),
              " Trap(45)  .1.3.6.1.4.1.9.1.1 10.0.0.1 enterpriseSpecific s=3 1234 .1.3.6.1.2.1.2.2.1.1.2=2\n");
}

TEST(Snmp, HandMadeMessages)
{
    struct {
        const char *body;
        std::string expect;
    } cases[] = {
        // A Report PDU with a Counter64 and the three exception values.
        {"3033 020101 0406 7075626c6963 a826 020101 020100 020100 301b"
         " 300b 06062b0601020101 46010a 3005 06012b 8000 3005 06012b 8100",
         " Report(38)  system=10 .iso.org=[noSuchObject] .iso.org=[noSuchInstance]"},
        // Error fields that must be zero, and an index without a status.
        {"3021 020101 0406 7075626c6963 a014 020101 020105 020102 3009 3007 06032b0601 0500",
         " GetRequest(20) [errorStatus(genErr)!=0][errorIndex(2)!=0] .iso.org.dod.internet"},
        {"3021 020101 0406 7075626c6963 a214 020101 020100 020103 3009 3007 06032b0601 0500",
         " GetResponse(20) [errorIndex(3) w/o errorStatus] .iso.org.dod.internet="},
        {"3021 020101 0406 7075626c6963 a214 020101 020113 020100 3009 3007 06032b0601 0500",
         " GetResponse(20)  err=19[errorIndex==0] .iso.org.dod.internet="},
        // The last error status with a name and the last generic trap
        // (the first past them: "err=19" above, "gt=7" below).
        {"3021 020101 0406 7075626c6963 a214 020101 020112 020101 3009 3007 06032b0601 0500",
         " GetResponse(20)  inconsistentName@1 .iso.org.dod.internet="},
        {"3023 020100 0406 7075626c6963 a416 06032b0601 40040a000001 020106 020100 430100 3000",
         " Trap(22)  .iso.org.dod.internet 10.0.0.1 enterpriseSpecific s=0 0"},
        {"3023 020100 0406 7075626c6963 a416 06032b0601 40040a000001 020107 020100 430100 3000",
         " Trap(22)  .iso.org.dod.internet 10.0.0.1 gt=7 0"},
        // A request whose value is not NULL.
        {"3022 020101 0406 7075626c6963 a015 020101 020100 020100 300a 3008 06032b0601 020107",
         " GetRequest(21)  .iso.org.dod.internet[objVal!=NULL]7"},
        // Wrong kinds and versions.
        {"0201 01", " [!init SEQ]1"},
        {"3003 040100", " [version!=INT]00"},
        {"3003 020102", " SNMP [version = 2]"},
        {"3008 020101 020105 0500", " [comm!=STR]5"},
        {"300b 020101 0406 7075626c6963", " [nothing to parse]"},
        {"300e 020101 0406 7075626c6963 020100", " [no PDU]"},
    };
    for (const auto &c : cases) {
        std::string udp = std::string("45000000 00010000 4011 0000 0a000001 0a000002 9c40 00a1 0000 0000 ") + c.body;
        std::vector<uint8_t> f = hex_bytes(udp.c_str());
        f[2] = (uint8_t)(f.size() >> 8);
        f[3] = (uint8_t)f.size();
        f[24] = (uint8_t)((f.size() - 20) >> 8);
        f[25] = (uint8_t)(f.size() - 20);
        names_without_lookups offline;
        EXPECT_EQ(snmp_part(print_packet(RAW, f, opts().n(0))), c.expect + "\n") << c.body;
    }
}

TEST(Snmp, PacketTypeAndQuiet)
{
    std::vector<uint8_t> f = hex_bytes(V1_GET);
    f[22] = 0x30; // destination port 12345
    f[23] = 0x39;
    packet_options o = opts();
    EXPECT_EQ(print_packet(RAW, f, o), "IP 10.0.0.1.40000 > 10.0.0.2.12345: UDP, length 40\n");
    o.packet_type = PACKET_TYPE_SNMP;
    EXPECT_EQ(print_packet(RAW, f, o), "IP 10.0.0.1.40000 > 10.0.0.2.12345:  GetRequest(25)  .1.3.6.1.2.1.1.5.0\n");
    // With -q the UDP line stays the UDP printer's.
    o = opts();
    o.quiet = 1;
    EXPECT_EQ(print_packet(RAW, hex_bytes(V1_GET), o), "IP 10.0.0.1.40000 > 10.0.0.2.161: UDP, length 40\n");
}

TEST(Snmp, TruncationSweep)
{
    const char *vectors[] = {V3_GET, V1_TRAP, V2_RESPONSE};
    for (const char *v : vectors) {
        std::vector<uint8_t> f = hex_bytes(v);
        for (int level : {0, 1}) {
            std::vector<std::string> lines = truncation_sweep(RAW, f, opts().v(level));
            // Cut anywhere inside the message: the marker, and no fault.
            for (size_t n = 29; n < f.size(); n++)
                EXPECT_NE(lines[n].find("[|snmp]"), std::string::npos) << v << " " << n << lines[n];
        }
    }
}
