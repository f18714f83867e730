// CDP PDUs with their TLVs, address and prefix lists.
#include <gtest/gtest.h>

#include "quillon_printers_link/vectors/switch_vectors.h"

namespace {

// A CDP PDU in SNAP with the given TLVs (hex).
std::vector<uint8_t> cdp_frame(const std::string &tlvs)
{
    std::string pdu = "02 b4 0000 " + tlvs;
    size_t n = hex_bytes(pdu.c_str()).size() + 8;
    char len[8];
    snprintf(len, sizeof len, "%04x", (unsigned)n);
    return hex_bytes(("01000ccccccc 001122334455 " + std::string(len) + "aaaa03 00000c 2000 " + pdu).c_str());
}

} // namespace

TEST(Cdp, Tlvs)
{
    std::vector<uint8_t> f = hex_bytes(vec::cdp);
    EXPECT_EQ(print_packet(DLT_EN10MB, f, {}), "CDPv2, ttl: 180s, Device-ID 'router1', length 132\n");
    EXPECT_EQ(print_packet(DLT_EN10MB, f, opts().v()),
              "CDPv2, ttl: 180s, checksum: 0xf016 (unverified), length 132"
              "\n\tDevice-ID (0x01), value length: 7 bytes: 'router1'"
              "\n\tAddress (0x02), value length: 41 bytes: IPv4 (2) 10.0.0.1 IPv6 (1) 2001:db8::1"
              "\n\tPort-ID (0x03), value length: 5 bytes: 'Gi0/1'"
              "\n\tCapability (0x04), value length: 4 bytes: (0x00000029): Router, L2 Switch, IGMP snooping"
              "\n\tVersion String (0x05), value length: 16 bytes: \n\t  IOS 15.2\n\t  Release"
              "\n\tPlatform (0x06), value length: 5 bytes: 'C2960'"
              "\n\tPrefixes (0x07), value length: 5 bytes:  IPv4 Prefixes (1): 192.168.1.0/24"
              "\n\tNative VLAN ID (0x0a), value length: 2 bytes: 10"
              "\n\tDuplex (0x0b), value length: 1 byte: full"
              "\n\tpower consumption (0x10), value length: 2 bytes: 8.00W\n");
}

TEST(Cdp, LengthsAndLists)
{
    struct {
        std::string tlvs;
        int v;
        const char *expect;
    } cases[] = {
        {"0001 0003", 1, "CDPv2, ttl: 180s, checksum: 0x0000 (unverified), length 8\n\tDevice-ID (0x01), TLV "
                         "length: 3 bytes (too short)"},
        {"0001 0001", 0, "CDPv2, ttl: 180s, Device-ID TLV length 1 too short, length 8"},
        {"0004 0008 00000001 0001 0006 6162", 0, "CDPv2, ttl: 180s, Device-ID 'ab', length 18"},
        // A TLV running past the PDU length is not read from what follows.
        {"0001 0010 6162", 0, "CDPv2, ttl: 180s[|cdp]"},
        {"000b 0005 00", 1, "CDPv2, ttl: 180s, checksum: 0x0000 (unverified), length 9\n\tDuplex (0x0b), "
                            "value length: 1 byte: half"},
        {"000a 0005 00", 1, "CDPv2, ttl: 180s, checksum: 0x0000 (unverified), length 9\n\tNative VLAN ID "
                            "(0x0a), value length: 1 byte: [|cdp]"},
        {"0007 000b 0a00000008 0a01", 1, "CDPv2, ttl: 180s, checksum: 0x0000 (unverified), length 15\n"
                                           "\tPrefixes (0x07), value length: 7 bytes: [|cdp]"},
        {"0010 0008 00001f40", 1, "CDPv2, ttl: 180s, checksum: 0x0000 (unverified), length 12\n\tpower "
                                  "consumption (0x10), value length: 4 bytes: 8.00W"},
        {"000e 0007 01 0064", 1, "CDPv2, ttl: 180s, checksum: 0x0000 (unverified), length 11\n\tATA-186 "
                                 "VoIP VLAN request (0x0e), value length: 3 bytes: app 1, vlan 100"},
        {"0011 0008 000005dc", 1, "CDPv2, ttl: 180s, checksum: 0x0000 (unverified), length 12\n\tMTU "
                                  "(0x11), value length: 4 bytes: 1500 bytes"},
        {"0012 0005 01 0013 0005 02", 1, "CDPv2, ttl: 180s, checksum: 0x0000 (unverified), length 14\n"
                                         "\tAVVID trust bitmap (0x12), value length: 1 byte: 0x01\n\tAVVID "
                                         "untrusted ports CoS (0x13), value length: 1 byte: 0x02"},
        {"0017 0007 05 6162", 1, "CDPv2, ttl: 180s, checksum: 0x0000 (unverified), length 11\n\tPhysical "
                                 "Location (0x17), value length: 3 bytes: 0x05/ab"},
        {"0014 0006 6162 0009 0005 64 0008 0004", 1,
         "CDPv2, ttl: 180s, checksum: 0x0000 (unverified), length 19\n\tSystem Name (0x14), value length: 2 "
         "bytes: 'ab'\n\tVTP Management Domain (0x09), value length: 1 byte: 'd'\n\tProtocol-Hello option "
         "(0x08), value length: 0 bytes: "},
        {"0015 0006 abcd", 1, "CDPv2, ttl: 180s, checksum: 0x0000 (unverified), length 10\n\tSystem Object "
                              "ID (not decoded) (0x15), value length: 2 bytes: \n\t  0x0000:  abcd"},
        {"0063 0005 ab", 1, "CDPv2, ttl: 180s, checksum: 0x0000 (unverified), length 9\n\tunknown field "
                            "type (0x63), value length: 1 byte: \n\t  0x0000:  ab"},
        // Count 1 with two entries: both, the second with counter 0; a blank
        // follows each entry after which the counter is not 0.
        {"0002 001a 00000001 0101cc 0004 0a000001 0101cc 0004 0a000002", 1,
         "CDPv2, ttl: 180s, checksum: 0x0000 (unverified), length 30\n\tAddress (0x02), value length: 22 "
         "bytes: IPv4 (1) 10.0.0.1IPv4 (0) 10.0.0.2 "},
        // A count with its top bit set prints nothing.
        {"0016 0011 80000001 0101cc 0004 0a000001", 1,
         "CDPv2, ttl: 180s, checksum: 0x0000 (unverified), length 21\n\tManagement Addresses (0x16), value "
         "length: 13 bytes: "},
        {"0002 0010 00000001 0102 cc00 0002 0102", 1,
         "CDPv2, ttl: 180s, checksum: 0x0000 (unverified), length 20\n\tAddress (0x02), value length: 12 "
         "bytes: pt=0x01, pl=2, pb= cc 00, al=2, a= 01 02"},
        // A protocol field of 9 bytes, one more than the 8 compared with
        // the IPv6 one: the entry's bytes as they are.
        {"0002 0015 00000001 0209 aaaa0300000086dd00 0000", 1,
         "CDPv2, ttl: 180s, checksum: 0x0000 (unverified), length 25\n\tAddress (0x02), value length: 17 "
         "bytes: pt=0x02, pl=9, pb= aa aa 03 00 00 00 86 dd 00, al=0, a="},
        {"0002 000f 00000001 0101cc 0004 0a00", 1,
         "CDPv2, ttl: 180s, checksum: 0x0000 (unverified), length 19\n\tAddress (0x02), value length: 11 "
         "bytes: [|cdp]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(print_packet(DLT_EN10MB, cdp_frame(c.tlvs), opts().v(c.v)), std::string(c.expect) + "\n")
            << c.tlvs;
}
