// The Cisco switch protocols: VTP, DTP, UDLD and VQP.
#include <gtest/gtest.h>

#include "quillon_printers_link/switch_support.h"
#include "quillon_printers_link/vectors/switch_vectors.h"

using namespace switcht;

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
