// MPLS LSP ping: the one-line form, the header with its NTP time stamps,
// the TLV walk and the Target FEC Stack sub-TLVs with their length rules,
// the downstream mapping, dumps with -vv, short lengths and captures, and
// time stamps that leave the -ttt delta base alone.
#include <gtest/gtest.h>

#include "engine/timestamp.h"
#include "printer_support/packet.h"

namespace {

const int RAW = 12;
const std::string A = "IP 10.0.0.1.3503 > 10.0.0.2.3503: ";

// Echo request, reply mode 2, handle 0xabcd, sequence 5, sent at
// 2024-01-01 00:00:00.5 UTC (NTP), no receive time.
const std::string HEADER = "0001 0000 01 02 00 00 0000abcd 00000005 e93c7f00 80000000 00000000 00000000 ";

std::vector<uint8_t> udp(const std::string &payload)
{
    auto b = hex_bytes(payload.c_str());
    auto p = hex_bytes("45000000 0001 0000 4011 0000 0a000001 0a000002 0daf 0daf 0000 0000");
    p[2] = (uint8_t)((28 + b.size()) >> 8);
    p[3] = (uint8_t)(28 + b.size());
    p[24] = (uint8_t)((8 + b.size()) >> 8);
    p[25] = (uint8_t)(8 + b.size());
    set_ipv4_checksum(p);
    p.insert(p.end(), b.begin(), b.end());
    return p;
}

// What LSP ping printed: the text after the UDP addresses.
std::string lsp(const std::vector<uint8_t> &f, int verbose, size_t caplen = 0, int ts_mode = 1)
{
    packet_options o;
    o.verbose = verbose;
    o.timestamp_mode = ts_mode;
    std::string s = print_packet(RAW, f, o, caplen != 0 ? caplen : f.size());
    const std::string at = "10.0.0.2.3503: ";
    size_t i = s.find(at);
    if (i == std::string::npos)
        return s;
    s = s.substr(i + at.size());
    if (s.compare(0, 11, "[no cksum] ") == 0)
        s = s.substr(11);
    return s;
}

std::string lsp(const std::string &payload, int verbose) { return lsp(udp(payload), verbose); }

const std::string HEAD_V = "\n\tLSP-PINGv1, msg-type: MPLS Echo Request (1), length: %LEN%"
                           "\n\t  reply-mode: Reply via an IPv4/IPv6 UDP packet (2)"
                           "\n\t  Return Code: No return code or return code contained in the Error Code TLV (0)"
                           "\n\t  Return Subcode: (0)"
                           "\n\t  Sender Handle: 0x0000abcd, Sequence: 5"
                           "\n\t  Sender Timestamp: Receiver Timestamp: no timestamp";

std::string head_v(unsigned length)
{
    std::string h = HEAD_V;
    h.replace(h.find("%LEN%"), 5, std::to_string(length));
    return h;
}

} // namespace

TEST(LspPing, HeaderForms)
{
    EXPECT_EQ(lsp(HEADER, 0), "LSP-PINGv1, MPLS Echo Request, seq 5, length: 32\n");
    EXPECT_EQ(lsp(HEADER, 1), head_v(32) + "\n");
    std::string reply = HEADER;
    reply.replace(10, 2, "09");
    EXPECT_EQ(lsp(reply, 0), "LSP-PINGv1, unknown (9), seq 5, length: 32\n");
    // Return codes that carry a stack depth print the subcode twice.
    std::string code8 = HEADER;
    code8.replace(16, 5, "08 01");
    EXPECT_NE(lsp(code8, 1).find("\n\t  Return Code: Label switched at stack-depth 1 (8)\n\t  Return Subcode: (1)"),
              std::string::npos);
    std::string code9 = HEADER;
    code9.replace(16, 5, "09 01");
    EXPECT_NE(lsp(code9, 1).find("\n\t  Return Code: Label switched but no MPLS forwarding at stack-depth (9)\n"
                                 "\t  Return Subcode: (1)"),
              std::string::npos);
    std::string v2 = HEADER;
    v2.replace(0, 4, "0002");
    EXPECT_EQ(lsp(v2, 1), "LSP-PING version 2 packet not supported\n");
    // Too short, and not captured.
    std::string h31 = HEADER.substr(0, HEADER.size() - 3);
    EXPECT_EQ(lsp(h31, 1), "\n\t\t packet is too short\n");
    std::vector<uint8_t> f = udp(HEADER);
    EXPECT_EQ(lsp(f, 1, f.size() - 1), "\n\t\t packet exceeded snapshot\n");
}

TEST(LspPing, NtpTimeStamps)
{
    // -tt: the sender's NTP time as seconds since 1970 and microseconds; a
    // receive time with a zero word is "no timestamp".
    std::string t = HEADER;
    t.replace(t.size() - 18, 17, "e93c7f01 40000000");
    std::vector<uint8_t> f = udp(t);
    EXPECT_NE(lsp(f, 1, 0, 2).find("Sender Timestamp: 1704067200.500000 Receiver Timestamp: 1704067201.250000 "),
              std::string::npos)
        << lsp(f, 1, 0, 2);
    t.replace(t.size() - 9, 8, "00000000");
    EXPECT_NE(lsp(udp(t), 1, 0, 2).find("Receiver Timestamp: no timestamp"), std::string::npos);

    // -ttt: the next packet's delta is from the previous packet's capture
    // time, not from a time stamp inside the LSP ping.
    ts_reset_delta_base();
    packet_options o;
    o.verbose = 1;
    o.timestamp_mode = 3;
    o.ts_seconds = 100;
    print_packet(RAW, udp(HEADER), o);
    o.ts_seconds = 102;
    o.verbose = 0;
    std::string second = print_packet(RAW, udp(HEADER), o);
    ts_reset_delta_base();
    EXPECT_NE(second.find("00:00:02.000000 IP"), std::string::npos) << second;
}

TEST(LspPing, TargetFecStack)
{
    struct {
        const char *subtlv;
        std::string expect;
    } cases[] = {
        {"0001 0005 0a000001 18000000", "LDP IPv4 prefix subTLV (1), length: 5\n\t      10.0.0.1/24"},
        {"000c 0005 0a000001 18000000", "BGP labeled IPv4 prefix subTLV (12), length: 5\n\t      10.0.0.1/24"},
        {"0002 0011 20010db8000000000000000000000001 40000000",
         "LDP IPv6 prefix subTLV (2), length: 17\n\t      2001:db8::1/64"},
        {"0003 0014 0a000001 0000 0007 0a000002 0a000003 0000 0009",
         "RSVP IPv4 Session Query subTLV (3), length: 20\n\t      tunnel end-point 10.0.0.1, tunnel sender "
         "10.0.0.3, lsp-id 0x0009\n\t      tunnel-id 0x0007, extended tunnel-id 10.0.0.2"},
        {"0006 000d 00000064 00000001 0a000000 08 000000",
         "VPN IPv4 prefix subTLV (6), length: 13\n\t      RD: 100:1 (= 0.0.0.1), 10.0.0.0/8"},
        {"0008 000e 00000064 00000001 0001 0002 0005 0000",
         "L2 VPN endpoint subTLV (8), length: 14\n\t      RD: 100:1 (= 0.0.0.1), Sender VE ID: 1, Receiver VE ID: 2"
         "\n\t      Encapsulation Type: Ethernet (5)"},
        {"0009 000a 0a000002 00000064 0004 0000",
         "FEC 128 pseudowire (old) subTLV (9), length: 10\n\t      Remote PE: 10.0.0.2\n\t      PW ID: "
         "0x00000064, PW Type: Ethernet VLAN (4)"},
        {"000a 000e 0a000001 0a000002 00000064 0005 0000",
         "FEC 128 pseudowire subTLV (10), length: 14\n\t      Sender PE: 10.0.0.1, Remote PE: 10.0.0.2"
         "\n\t      PW ID: 0x00000064, PW Type: Ethernet (5)"},
        // A length other than the type's own: the text and a dump.
        {"0001 0006 0a000001 1800 0000", "LDP IPv4 prefix subTLV (1), length: 6\n\t      invalid subTLV length, "
                                         "should be 5\n\t      0x0000:  0a00 0001 1800"},
        {"0003 0010 0a000001 0000 0007 0a000002 0a000003",
         "RSVP IPv4 Session Query subTLV (3), length: 16\n\t      invalid subTLV length, should be 20"
         "\n\t      0x0000:  0a00 0001 0000 0007 0a00 0002 0a00 0003"},
        // Reserved and unknown types are dumped.
        {"0005 0004 01020304", "Reserved subTLV (5), length: 4\n\t      0x0000:  0102 0304"},
        {"0063 0002 0102 0000", "Unknown subTLV (99), length: 2\n\t      0x0000:  0102"},
    };
    for (const auto &c : cases) {
        std::string tlv = c.subtlv;
        size_t v = hex_bytes(tlv.c_str()).size();
        char head[16];
        snprintf(head, sizeof head, "0001 %04zx ", v);
        EXPECT_EQ(lsp(HEADER + head + tlv, 1),
                  head_v((unsigned)(32 + 4 + v)) + "\n\t  Target FEC Stack TLV (1), length: " + std::to_string(v) +
                      "\n\t    " + c.expect + "\n")
            << c.subtlv;
    }

    // Each decoded sub-TLV type one byte short of its length and one byte
    // over it: the length text, not the fields.
    const struct {
        uint16_t type;
        unsigned length;
    } rules[] = {{1, 5}, {12, 5}, {2, 17}, {13, 17}, {3, 20}, {4, 56}, {6, 13}, {7, 25}, {8, 14}, {9, 10}, {10, 14}};
    for (const auto &r : rules)
        for (unsigned len : {r.length - 1, r.length + 1}) {
            char head[32];
            snprintf(head, sizeof head, "0001 %04x %04x %04x ", 4 + ((len + 3) & ~3u), r.type, len);
            std::string tlv = HEADER + head + std::string(2 * ((len + 3) & ~3u), '0');
            std::string text = lsp(tlv, 1);
            EXPECT_NE(text.find(", length: " + std::to_string(len) + "\n\t      invalid subTLV length, should be " +
                                std::to_string(r.length) + "\n\t      0x0000:  0000"),
                      std::string::npos)
                << r.type << " " << len << "\n" << text;
        }

    // Two sub-TLVs, the first padded from 5 to 8 bytes; with -vv each
    // sub-TLV and the TLV are dumped.
    std::string two = HEADER + "0001 0020 0001 0005 0a000001 18000000 000a 000e 0a000001 0a000002 00000064 0005 0000";
    std::string s = lsp(two, 2);
    EXPECT_NE(s.find("10.0.0.1/24\n\t      0x0000:  0a00 0001 18\n\t    FEC 128 pseudowire subTLV (10)"),
              std::string::npos)
        << s;
    EXPECT_NE(s.find("Ethernet (5)\n\t      0x0000:  0a00 0001 0a00 0002 0000 0064 0005\n\t    0x0000:  0001 0005"),
              std::string::npos)
        << s;

    // A sub-TLV longer than the TLV, and padding past it.
    EXPECT_EQ(lsp(HEADER + "0001 0008 0001 0008 0a000001", 1),
              head_v(44) + "\n\t  Target FEC Stack TLV (1), length: 8\n\t      TLV is too short\n\t    0x0000:  "
                           "0001 0008 0a00 0001\n");
    EXPECT_EQ(lsp(HEADER + "0001 0009 0001 0005 0a000001 18000000", 1),
              head_v(48) + "\n\t  Target FEC Stack TLV (1), length: 9\n\t    LDP IPv4 prefix subTLV (1), length: "
                           "5\n\t      10.0.0.1/24\n\t\t TLV is too short\n");
}

TEST(LspPing, OtherTlvs)
{
    struct {
        std::string tlv;
        std::string expect;
    } cases[] = {
        // A Downstream Mapping is always dumped.
        {"0002 0014 05dc 0100 0a000003 0a000004 00000000 00000000",
         "Downstream Mapping TLV (2), length: 20\n\t    MTU: 1500, Address-Type: IPv4 (1)\n\t    Downstream "
         "IP: 10.0.0.3\n\t    Downstream Interface IP: 10.0.0.4\n\t    0x0000:  05dc 0100 0a00 0003 0a00 0004 "
         "0000 0000\n\t    0x0010:  0000 0000"},
        {"0002 000c 05dc 0200 0a000003 00000007",
         "Downstream Mapping TLV (2), length: 12\n\t    MTU: 1500, Address-Type: Unnumbered IPv4 (2)\n\t    "
         "Downstream IP: 10.0.0.3\n\t    Downstream Interface Index: 0x00000007\n\t      TLV is too short\n\t    "
         "0x0000:  05dc 0200 0a00 0003 0000 0007"},
        {"0002 0008 05dc 0100 0a000003",
         "Downstream Mapping TLV (2), length: 8\n\t    MTU: 1500, Address-Type: IPv4 (1)\n\t      TLV is too "
         "short\n\t    0x0000:  05dc 0100 0a00 0003"},
        {"0005 0004 00000009", "Vendor Enterprise Code TLV (5), length: 4\n\t    Vendor: Cisco (0x0009)"},
        {"000f 0004 12345678", "BFD Discriminator TLV (15), length: 4\n\t    BFD Discriminator 0x12345678"},
        {"000f 0002 1234 0000", "BFD Discriminator TLV (15), length: 2\n\t      TLV is too short\n\t    0x0000:  1234"},
        {"0003 0003 010203 00", "Pad TLV (3), length: 3\n\t    0x0000:  0102 03"},
        // A TLV of length 0 takes its header only.
        {"0009 0000 000f 0004 00000001",
         "Error Code TLV (9), length: 0\n\t  BFD Discriminator TLV (15), length: 4\n\t    BFD Discriminator 0x00000001"},
    };
    for (const auto &c : cases) {
        size_t v = hex_bytes(c.tlv.c_str()).size();
        EXPECT_EQ(lsp(HEADER + c.tlv, 1), head_v((unsigned)(32 + v)) + "\n\t  " + c.expect + "\n") << c.tlv;
    }
    // A TLV longer than the packet, one not captured, a header cut short.
    EXPECT_EQ(lsp(HEADER + "000f 0008 12345678", 1),
              head_v(40) + "\n\t  BFD Discriminator TLV (15), length: 8\n\t\t packet is too short\n");
    EXPECT_EQ(lsp(HEADER + "000f", 1), head_v(34) + "\n\t\t packet is too short\n");
    std::vector<uint8_t> f = udp(HEADER + "000f 0004 12345678");
    EXPECT_EQ(lsp(f, 1, f.size() - 1),
              head_v(40) + "\n\t  BFD Discriminator TLV (15), length: 4\n\t\t packet exceeded snapshot\n");
    // Every cut ends in a marker.
    std::vector<uint8_t> whole = udp(HEADER + "0001 0020 0001 0005 0a000001 18000000 000a 000e 0a000001 0a000002 "
                                              "00000064 0005 0000 0002 0014 05dc 0100 0a000003 0a000004 00000000 "
                                              "00000000");
    for (size_t n = 28; n < whole.size(); n++)
        EXPECT_NE(lsp(whole, 2, n).find("packet exceeded snapshot"), std::string::npos) << n;
}
