// Slow protocols (LACP, Marker, OAM), VTP, DTP, UDLD, VQP, RRCP, MPCP and
// the Ethernet loopback protocol.
#include <gtest/gtest.h>

#include "printer_support/sweep.h"
#include "quillon_printers_link/vectors/switch_vectors.h"

namespace {

// An Ethernet frame of the given type from 00:11:22:33:44:55.
std::vector<uint8_t> ether(const char *type, const std::string &body)
{
    return hex_bytes(("0180c2000002 001122334455 " + std::string(type) + body).c_str());
}

// A frame to Cisco's group address in SNAP with the given protocol id.
std::vector<uint8_t> cisco(const char *pid, const std::string &body)
{
    std::vector<uint8_t> b = hex_bytes(body.c_str());
    char len[8];
    snprintf(len, sizeof len, "%04x", (unsigned)(b.size() + 8));
    return hex_bytes(("01000ccccccc 001122334455 " + std::string(len) + "aaaa03 00000c " + pid + body).c_str());
}

struct text_case {
    std::vector<uint8_t> f;
    int v;
    std::string expect;
};

void check(const std::vector<text_case> &cases)
{
    int n = 0;
    for (const auto &c : cases)
        EXPECT_EQ(print_packet(DLT_EN10MB, c.f, opts().v(c.v)), c.expect + "\n") << "case " << n++;
}

const char *OAM_INFO_TLV = "01 10 01 0001 05 1f 05ee 00120f 01020304";

} // namespace

TEST(Slow, LacpAndMarker)
{
    EXPECT_EQ(print_packet(DLT_EN10MB, hex_bytes(vec::lacp), {}), "LACPv1, length 110\n");
    EXPECT_EQ(print_packet(DLT_EN10MB, hex_bytes(vec::lacp), opts().v()),
              "LACPv1, length 110"
              "\n\tActor Information TLV (0x01), length 20"
              "\n\t  System 00:11:22:33:44:55, System Priority 32768, Key 13, Port 1, Port Priority 255"
              "\n\t  State Flags [Activity, Aggregation, Synchronization, Collecting, Distributing]"
              "\n\tPartner Information TLV (0x02), length 20"
              "\n\t  System 00:aa:bb:cc:dd:ee, System Priority 32768, Key 14, Port 2, Port Priority 255"
              "\n\t  State Flags [Activity, Timeout, Aggregation, Synchronization, Collecting, Distributing]"
              "\n\tCollector Information TLV (0x03), length 16\n\t  Max Delay 5"
              "\n\tTerminator TLV (0x00), length 0\n");
    EXPECT_EQ(print_packet(DLT_EN10MB, hex_bytes(vec::marker), opts().v()),
              "MARKERv1, length 110\n\tMarker Information TLV (0x01), length 16"
              "\n\t  Request System 00:11:22:33:44:55, Request Port 7, Request Transaction ID 0x01020304"
              "\n\tTerminator TLV (0x00), length 0\n");
    check({
        {ether("8809", "0102"), 0, "LACP version 2 packet not supported"},
        {ether("8809", "0202"), 0, "MARKER version 2 packet not supported"},
        {ether("8809", ""), 0, " (packet is too short)"},
        {ether("8809", "01"), 1, "\n\t\t packet is too short"},
        // Subtype 10: dumped also without -v.
        {ether("8809", "0a01 abcd"), 0, "unknown (10), length 4\n\t0x0000:  0a01 abcd"},
        // An actor TLV of 18 bytes: the error, and a dump only at -vv.
        {ether("8809", "0101 0112 80000011223344550000000000000000 0000"), 1,
         "LACPv1, length 22\n\tActor Information TLV (0x01), length 18\n\t    ERROR: illegal length - should be 20"
         "\n\tTerminator TLV (0x00), length 0"},
        {ether("8809", "0101 0112 80000011223344550000000000000000"), 2,
         "LACPv1, length 20\n\tActor Information TLV (0x01), length 18\n\t    ERROR: illegal length - should be 20"
         "\n\t  0x0000:  8000 0011 2233 4455 0000 0000 0000 0000"},
        {ether("8809", "0101 0501"), 1,
         "LACPv1, length 4\n\tUnknown TLV (0x05), length 1\n\t    ERROR: illegal length - should be >= 2"},
        {ether("8809", "0101 0504 abcd"), 1, "LACPv1, length 6\n\tUnknown TLV (0x05), length 4\n\t  0x0000:  abcd"},
        {ether("8809", "0101 0508 abcd"), 1, "LACPv1, length 6\n\tUnknown TLV (0x05), length 8\n\t\t packet is too short"},
    });
    // Cut in the actor TLV: exceeded.
    EXPECT_EQ(print_packet(DLT_EN10MB, hex_bytes(vec::lacp), opts().v(), 14 + 10),
              "LACPv1, length 110\n\tActor Information TLV (0x01), length 20\n\t\t packet exceeded snapshot\n");
    EXPECT_EQ(print_packet(DLT_EN10MB, hex_bytes(vec::lacp), {}, 14 + 1), " (packet exceeded snapshot)\n");
    EXPECT_EQ(print_packet(DLT_EN10MB, hex_bytes(vec::lacp), {}, 14), " (packet exceeded snapshot)\n");
}

TEST(Slow, Oam)
{
    const char *local_text =
        "\n\t  Local Information Type (1), length 16\n\t    OAM-Version 1, Revision 1"
        "\n\t    State-Parser-Action looping back, State-MUX-Action discarding"
        "\n\t    OAM-Config Flags [Active, Unidirectional, Remote-Loopback, Link-Events, Variable-Retrieval], "
        "OAM-PDU-Config max-PDU size 1518\n\t    OUI IEEE 802.3 Private (0x00120f), Vendor-Private 0x01020304";
    check({
        {ether("8809", std::string("03 0050 00 ") + OAM_INFO_TLV + "0000"), 1,
         std::string("OAM, length 22\n\tCode Information OAM PDU, Flags [Local Stable, Remote Stable]") +
             local_text + "\n\t  End of TLV marker Information Type (0), length 0"},
        {ether("8809", std::string("03 0050 00 ") + OAM_INFO_TLV), 0, "OAM, length 20"},
        // A local TLV of the wrong length is flagged and dumped.
        {ether("8809", "03 0000 00 020300"), 1,
         "OAM, length 7\n\tCode Information OAM PDU, Flags [none]\n\t  Remote Information Type (2), length 3"
         "\n\t    ERROR: illegal length - should be 16\n\t  0x0000:  0203 00"},
        {ether("8809", "03 0000 00 fe03ab"), 1,
         "OAM, length 7\n\tCode Information OAM PDU, Flags [none]\n\t  Organization specific Information Type "
         "(254), length 3\n\t  0x0000:  fe03 ab"},
        // The four link events at their own lengths.
        {ether("8809", "03 0000 01 0007 0128 000a 0000000000000001 0000000000000002 0000000000000003 "
                       "0000000000000004 00000005"),
         1,
         "OAM, length 46\n\tCode Event Notification OAM PDU, Flags [none]\n\t  Sequence Number 7"
         "\n\t  Errored Symbol Period Event Link Event Type (1), length 40\n\t    Timestamp 1000 ms, Errored Window 1"
         "\n\t    Errored Threshold 2\n\t    Errors 3\n\t    Error Running Total 4\n\t    Event Running Total 5"},
        {ether("8809", "03 0000 01 0007 021a 000a 000a 00000001 00000002 0000000000000003 00000004"), 1,
         "OAM, length 32\n\tCode Event Notification OAM PDU, Flags [none]\n\t  Sequence Number 7"
         "\n\t  Errored Frame Event Link Event Type (2), length 26\n\t    Timestamp 1000 ms, Errored Window 10"
         "\n\t    Errored Threshold 1\n\t    Errors 2\n\t    Error Running Total 3\n\t    Event Running Total 4"},
        {ether("8809", "03 0000 01 0007 031c 000a 000f4240 00000001 00000002 0000000000000003 00000004"), 1,
         "OAM, length 34\n\tCode Event Notification OAM PDU, Flags [none]\n\t  Sequence Number 7"
         "\n\t  Errored Frame Period Event Link Event Type (3), length 28\n\t    Timestamp 1000 ms, Errored Window "
         "1000000\n\t    Errored Threshold 1\n\t    Errors 2\n\t    Error Running Total 3\n\t    Event Running Total 4"},
        {ether("8809", "03 0000 01 0007 0412 000a 0258 0001 0002 00000003 00000004"), 1,
         "OAM, length 24\n\tCode Event Notification OAM PDU, Flags [none]\n\t  Sequence Number 7"
         "\n\t  Errored Frame Seconds Summary Event Link Event Type (4), length 18\n\t    Timestamp 1000 ms, "
         "Errored Window 600\n\t    Errored Threshold 1\n\t    Errors 2\n\t    Error Running Total 3"
         "\n\t    Event Running Total 4"},
        {ether("8809", "03 0000 01 0007 0428 000a 0000000000000001 0000000000000002 0000000000000003 "
                       "0000000000000004 00000005"),
         1,
         "OAM, length 46\n\tCode Event Notification OAM PDU, Flags [none]\n\t  Sequence Number 7"
         "\n\t  Errored Frame Seconds Summary Event Link Event Type (4), length 40"
         "\n\t    ERROR: illegal length - should be 18\n\t  0x0000:  0428 000a 0000 0000 0000 0001 0000 0000"
         "\n\t  0x0010:  0000 0002 0000 0000 0000 0003 0000 0000\n\t  0x0020:  0000 0004 0000 0005"},
        // The first event type past the four with a layout.
        {ether("8809", "03 0000 01 0007 0504 abcd"), 1,
         "OAM, length 10\n\tCode Event Notification OAM PDU, Flags [none]\n\t  Sequence Number 7"
         "\n\t  Reserved Link Event Type (5), length 4\n\t  0x0000:  0504 abcd"},
        {ether("8809", "03 0000 04 01"), 1,
         "OAM, length 5\n\tCode Loopback Control OAM PDU, Flags [none]\n\t  Command Enable OAM Remote Loopback (1)"},
        // A variable request: dumped at -v, only its line at -vv.
        {ether("8809", "03 0000 02 abcd"), 1,
         "OAM, length 6\n\tCode Variable Request OAM PDU, Flags [none]\n\t  0x0000:  abcd"},
        {ether("8809", "03 0000 02 abcd"), 2, "OAM, length 6\n\tCode Variable Request OAM PDU, Flags [none]"},
        {ether("8809", "03 00"), 1, "OAM, length 2\n\t\t packet is too short"},
    });
}

TEST(CiscoVlan, Vtp)
{
    EXPECT_EQ(print_packet(DLT_EN10MB, hex_bytes(vec::vtp_summary), opts().v()),
              "VTPv1, Message Summary advertisement (0x01), length 72\n\tDomain name: lab1, Followers: 1"
              "\n\t  Config Rev 5, Updater 10.0.0.1, Timestamp 0x39333033 0x30313030 0x30303030, MD5 digest: "
              "01010101010101010101010101010101\n");
    EXPECT_EQ(print_packet(DLT_EN10MB, hex_bytes(vec::vtp_subset), opts().v()),
              "VTPv1, Message Subset advertisement (0x02), length 60\n\tDomain name: lab1, Seq number: 1, "
              "Config Rev 5\n\tVLAN info status Operational, type Ethernet, VLAN-id 10, MTU 1500, SAID "
              "0x0100000a, Name vlan10\n");
    std::string hdr2 = "0102 0104 6c616231" + std::string(56, '0') + "00000005";
    const char *line2 = "VTPv1, Message Subset advertisement (0x02), length %d\n\tDomain name: lab1, Seq number: 1, "
                        "Config Rev 5\n\tVLAN info status Operational, type Ethernet, VLAN-id 10, MTU 1500, "
                        "SAID 0x0100000a, Name vlan1";
    auto subset = [&](int len) {
        char b[512];
        snprintf(b, sizeof b, line2, len);
        return std::string(b);
    };
    check({
        {cisco("2003", "0101 0104 6c616231" + std::string(54, '0')), 0, "[|vtp]"},
        {cisco("2003", "0101 0100 6c616231" + std::string(56, '0')), 1,
         "VTPv1, Message Summary advertisement (0x01), length 36\n\tDomain name:  [invalid MgmtD Len 0]"},
        // The longest domain name, and one byte longer than its field.
        {cisco("2003", "0101 0120 " + std::string(64, '6') + std::string(72, '0')), 1,
         "VTPv1, Message Summary advertisement (0x01), length 72\n\tDomain name: " + std::string(32, 'f') +
             ", Followers: 1\n\t  Config Rev 0, Updater 0.0.0.0, Timestamp 0x00000000 0x00000000 0x00000000, "
             "MD5 digest: 00000000000000000000000000000000"},
        {cisco("2003", "0101 0121 " + std::string(64, '6') + std::string(72, '0')), 1,
         "VTPv1, Message Summary advertisement (0x01), length 72\n\tDomain name:  [invalid MgmtD Len 33]"},
        // Name length 5 skips 8 name bytes, then an STP type TLV and a
        // pruning TLV.
        {cisco("2003", hdr2 + "1c 00 01 05 000a 05dc 0100000a 766c616e31000000 0301 0002 0601 0001"), 1,
         subset(68) + "\n\t\tSTP type TLV (0x0003) TLV, SRB (2)\n\t\tPruning TLV (0x0006) TLV, Enabled (1)"},
        {cisco("2003", hdr2 + "18 00 01 05 000a 05dc 0100000a 766c616e31000000 0302 0002"), 1,
         subset(64) + "\n\t\tSTP type TLV (0x0003) TLV (TLV goes past the end of the packet)"},
        {cisco("2003", hdr2 + "1a 00 01 05 000a 05dc 0100000a 766c616e31000000 0302 0002 0000"), 1,
         subset(66) + "\n\t\tSTP type TLV (0x0003) TLV (invalid TLV length 2 != 1)"},
        {cisco("2003", hdr2 + "18 00 01 05 000a 05dc 0100000a 766c616e31000000 0101 0002"), 1,
         subset(64) + "\n\t\tSource-Routing Ring Number TLV (0x0001) TLV\n\t\t  0x0000:  0101 0002"},
        // A record running past the PDU's end.
        {cisco("2003", hdr2 + "20 00 01 05 000a 05dc 0100000a 766c616e31000000"), 1,
         "VTPv1, Message Subset advertisement (0x02), length 60\n\tDomain name: lab1, Seq number: 1, "
         "Config Rev 5[|vtp]"},
        {cisco("2003", "0103 0004 6c616231" + std::string(56, '0') + "00000009"), 1,
         "VTPv1, Message Advertisement request (0x03), length 40\n\tDomain name: lab1, Rsvd: 0\n\tStart value: 9"},
    });
}

TEST(CiscoVlan, DtpUdldVqp)
{
    EXPECT_EQ(print_packet(DLT_EN10MB, hex_bytes(vec::dtp), opts().v()),
              "DTPv1, length 30\n\tDomain TLV (0x0001) TLV, length 9, lab1\n\tStatus TLV (0x0002) TLV, length 5, "
              "0x3\n\tDTP type TLV (0x0003) TLV, length 5, 0xa5\n\tNeighbor TLV (0x0004) TLV, length 10, "
              "00:11:22:33:44:55\n");
    EXPECT_NE(print_packet(DLT_EN10MB, hex_bytes(vec::vqp), opts().v()).find(
                  std::string("\n\tVQPv1, Request, Join Port Message, error-code No error (0), seq 0x00000007, items 3, "
                          "length 41\n\t  Client IP Address Object (0x00000c01), length 4, value: 10.0.0.9 "
                          "(0x0a000009)\n\t  Port Name Object (0x00000c02), length 5, value: Fa0/1\n\t  MAC Address "
                          "Object (0x00000c08), length 6, value: 00:11:22:33:44:55\n")),
              std::string::npos);
    std::string udld_tlvs = "0001 0008 46414b45 0004 0005 07 0007 0008 00000009";
    check({
        {cisco("2004", "01 0001 0003"), 1, "DTPv1, length 5\n\tDomain TLV (0x0001) TLV, length 3 (invalid)"},
        // TLVs at their shortest, and a status TLV one byte below it.
        {cisco("2004", "01 0001 0004"), 1, "DTPv1, length 5\n\tDomain TLV (0x0001) TLV, length 4, "},
        {cisco("2004", "01 0002 0004 0003 0005 a5"), 1, "DTPv1, length 10\n\tStatus TLV (0x0002) TLV, length 4 (invalid)"},
        {cisco("2004", "01 0004 0009 0011223344"), 1, "DTPv1, length 10\n\tNeighbor TLV (0x0004) TLV, length 9 (invalid)"},
        // A TLV running past the PDU is not read from the bytes after it.
        {cisco("2004", "01 0001 0009 6c6162"), 1, "DTPv1, length 8\n\tDomain TLV (0x0001) TLV, length 9 (invalid)"},
        {cisco("2004", "01 0001 0006 6c61 0004 0005"), 1,
         "DTPv1, length 11\n\tDomain TLV (0x0001) TLV, length 6, la\n\tNeighbor TLV (0x0004) TLV, length 5 (invalid)"},
        // UDLD flags are bits.
        {cisco("0111", "21 00 1234"), 0, "UDLDv1, Code Probe message (1), Flags [none] (0x00), length 4"},
        {cisco("0111", "21 01 1234"), 0, "UDLDv1, Code Probe message (1), Flags [RT] (0x01), length 4"},
        {cisco("0111", "22 02 1234"), 0, "UDLDv1, Code Echo message (2), Flags [RSY] (0x02), length 4"},
        {cisco("0111", "23 03 1234"), 0, "UDLDv1, Code Flush message (3), Flags [RT, RSY] (0x03), length 4"},
        {cisco("0111", "21 01 1234" + udld_tlvs), 1,
         "UDLDv1, Code Probe message (1), Flags [RT] (0x01), length 25\n\tChecksum 0x1234 (unverified)"
         "\n\tDevice-ID TLV (0x0001) TLV, length 8, FAKE\n\tMessage Interval TLV (0x0004) TLV, length 5, 7s"
         "\n\tSequence Number TLV (0x0007) TLV, length 8, 9"},
        {cisco("0111", "21 01 1234 0004 0006 07"), 1,
         "UDLDv1, Code Probe message (1), Flags [RT] (0x01), length 9\n\tChecksum 0x1234 (unverified)"
         "\n\tMessage Interval TLV (0x0004) TLV, length 6 (invalid)"},
        {cisco("0111", "21 01 1234 0003 0004"), 1,
         "UDLDv1, Code Probe message (1), Flags [RT] (0x01), length 8\n\tChecksum 0x1234 (unverified)"
         "\n\tEcho TLV (0x0003) TLV, length 4 (invalid)"},
        {cisco("0111", "21 01 12"), 0, " [|udld]"},
    });
    // VQP: no items, a wrong client address length.
    struct {
        const char *vqp;
        const char *tail;
    } vqp[] = {
        {"01 01 00 00 00000007", "\n\tVQPv1, Request, Join Port Message, error-code No error (0), seq 0x00000007, "
                                 "items 0, length 8\n"},
        {"01 01 00 01 00000007 00000c01 0005 0a00000909",
         "\n\tVQPv1, Request, Join Port Message, error-code No error (0), seq 0x00000007, items 1, length 19"
         "\n\t  Client IP Address Object (0x00000c01), length 5, value: \n\t[|VQP]\n"},
        {"02 01 00 00 00000007", "VQP version 2 packet not supported\n"},
    };
    for (const auto &c : vqp) {
        std::vector<uint8_t> body = hex_bytes(c.vqp);
        std::string udp = "0635 0635 " + std::string(4, '0') + "0000";
        char len[8];
        snprintf(len, sizeof len, "%04x", (unsigned)(body.size() + 8));
        udp.replace(10, 4, len);
        std::string ip = "4500 0000 0001 0000 4011 0000 0a000001 0a000002";
        std::string f = "00aabbccddee 001122334455 0800 " + ip + udp + c.vqp;
        std::vector<uint8_t> frame = hex_bytes(f.c_str());
        uint16_t total = (uint16_t)(frame.size() - 14);
        frame[16] = (uint8_t)(total >> 8);
        frame[17] = (uint8_t)total;
        packet_options o = opts().v();
        o.no_checksum_verify = 1;
        std::string line = print_packet(DLT_EN10MB, frame, o);
        EXPECT_EQ(line.substr(line.size() - strlen(c.tail)), c.tail) << line;
    }
}

TEST(EtherControl, RrcpMpcpLoopback)
{
    check({
        // RRCP hello query and reply, get, RRCP-REP.
        {ether("8899", "01 00 2379"), 0, "00:11:22:33:44:55 > 01:80:c2:00:00:02, RRCP query: hello, auth=0x2379"},
        {ether("8899", "01 80 2379 01 02 00aabbccddee 5988 00000000"), 0,
         "00:11:22:33:44:55 > 01:80:c2:00:00:02, RRCP reply: hello, auth=0x2379 downlink_port=1, uplink_port=2, "
         "uplink_mac=00:aa:bb:cc:dd:ee, vendor_id=00000000 ,chip_id=5988 "},
        {ether("8899", "01 01 2379 0203 04030201 11111111 22222222"), 0,
         "00:11:22:33:44:55 > 01:80:c2:00:00:02, RRCP query: get addr=0x0302, data=0x01020304, auth=0x2379, "
         "cookie=0x2222222211111111 "},
        {ether("8899", "02 00 0000 000000000000 11111111 22222222"), 0,
         "00:11:22:33:44:55 > 01:80:c2:00:00:02, RRCP-REP query, cookie=0x2222222211111111 "},
        {ether("8899", "01 01 2379 02"), 0, "00:11:22:33:44:55 > 01:80:c2:00:00:02, RRCP query: get[|rrcp]"},
        // MPCP.
        {ether("8808", "0002 00000064 00 0005"), 1,
         "MPCP, Opcode Gate, Timestamp 100 ticks, length 9\n\tGrant Numbers 0, Flags [ ? ]\n\tSync-Time 5 ticks"},
        {ether("8808", "0002 00000064 09 00000200 0010 0005"), 1,
         "MPCP, Opcode Gate, Timestamp 100 ticks, length 15\n\tGrant Numbers 1, Flags [ Discovery ]"
         "\n\tGrant #1, Start-Time 512 ticks, duration 16 ticks\n\tSync-Time 5 ticks"},
        {ether("8808", "0003 00000064 01 05 0010 0020"), 1,
         "MPCP, Opcode Report, Timestamp 100 ticks, length 12\n\tTotal Queue-Sets 1"
         "\n\t  Queue-Set #1, Report-Bitmap [ Q0, Q2 ]\n\t    Q0 Report, Duration 16 ticks"
         "\n\t    Q2 Report, Duration 32 ticks"},
        {ether("8808", "0004 00000064 03 02"), 1,
         "MPCP, Opcode Register Request, Timestamp 100 ticks, length 8\n\tFlags [ De-Register ], Pending-Grants 2"},
        {ether("8808", "0005 00000064 0007 03 0010 02"), 1,
         "MPCP, Opcode Register, Timestamp 100 ticks, length 12\n\tAssigned-Port 7, Flags [ ACK ]"
         "\n\tSync-Time 16 ticks, Echoed-Pending-Grants 2"},
        // Register ACK flags are values: 1 is ACK alone.
        {ether("8808", "0006 00000064 01 0007 0010"), 1,
         "MPCP, Opcode Register ACK, Timestamp 100 ticks, length 11\n\tEchoed-Assigned-Port 7, Flags [ ACK ]"
         "\n\tEchoed-Sync-Time 16 ticks"},
        {ether("8808", "0006 00000064 07 0007 0010"), 1,
         "MPCP, Opcode Register ACK, Timestamp 100 ticks, length 11\n\tEchoed-Assigned-Port 7, Flags [ Reserved ]"
         "\n\tEchoed-Sync-Time 16 ticks"},
        {ether("8808", "0001 00000064"), 1, "MPCP, Opcode Pause, length 6"},
        {ether("8808", "0009 00000064"), 1, "MPCP, Opcode Unknown (9), Timestamp 100 ticks, length 6\n\t0x0000:  0009 0000 0064"},
        {ether("8808", "0003 00000064 01 05 0010"), 1,
         "MPCP, Opcode Report, Timestamp 100 ticks, length 10\n\tTotal Queue-Sets 1"
         "\n\t  Queue-Set #1, Report-Bitmap [ Q0, Q2 ]\n\t    Q0 Report, Duration 16 ticks\n\t[|MPCP]"},
        // Loopback.
        {ether("9000", "0000 0100 0700 abcd"), 0, "Loopback, skipCount 0, Reply, receipt number 7, data (2 octets)"},
        {ether("9000", "0000 0200 001122334455 ab"), 0,
         "Loopback, skipCount 0, Forward Data, forwarding address 00:11:22:33:44:55, data (1 octets)"},
        {ether("9000", "0900 0100"), 0, "Loopback, skipCount 9 (bogus) (invalid)"},
        {ether("9000", "0000 0300 ab"), 0, "Loopback, skipCount 0,  invalid (3)"},
        {ether("9000", "0800 0000000000000000 0100 0700"), 0,
         "Loopback, skipCount 8, Reply, receipt number 7, data (0 octets)"},
        {ether("9000", "0000 0100"), 0, "Loopback, skipCount 0, Reply (invalid)"},
    });
}

TEST(SwitchSweep, SlowAndCisco)
{
    std::vector<std::vector<uint8_t>> frames = {
        hex_bytes(vec::lacp), hex_bytes(vec::marker), hex_bytes(vec::vtp_summary), hex_bytes(vec::vtp_subset),
        hex_bytes(vec::dtp), hex_bytes(vec::vqp),
        ether("8809", std::string("03 0050 00 ") + OAM_INFO_TLV + "0000"),
        ether("8809", "03 0000 01 0007 021a 000a 000a 00000001 00000002 0000000000000003 00000004"),
        cisco("0111", "21 01 1234 0001 0008 46414b45 0004 0005 07 0007 0008 00000009"),
        ether("8899", "01 80 2379 01 02 00aabbccddee 5988 00000000"),
        ether("8808", "0003 00000064 01 05 0010 0020"),
        ether("9000", "0800 0000000000000000 0200 001122334455 ab"),
    };
    sweep_rule r;
    r.markers = {"[|", " (packet exceeded snapshot)", "\n\t\t packet exceeded snapshot"};
    for (const auto &f : frames)
        for (int v = 0; v < 3; v++)
            expect_sweep(DLT_EN10MB, f, opts().v(v), r);
}
