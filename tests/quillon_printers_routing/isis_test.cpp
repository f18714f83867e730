// IS-IS PDUs, TLVs and sub-TLVs. Fixtures marked (scapy) come from
// vectors/make_isis_vectors.py, which also signs them with the key "secret".
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "quillon_printers_routing/isis_support.h"

using namespace isist;

namespace {

// (scapy)
const char LAN_HELLO[] = "831b01000f01000001192168001001001e005040192168001001010104034900018102cc8e84040a000001e8102001"
                         "0db80000000000000000000000010a11365b09087084d18f115b3051abc86ba617";
const char P2P_HELLO[] = "831401001101000003192168001003001e0021010104034900018102cc8ef00100";
const char LSP[] = "831b010012010000008f04af19216800100100000000002295c8010104034900018102cc8e8902723184040a0000011633"
                   "1921680010020000000a1d03040000000f06040a00000108040a00000209044cee6b281203000014192168001003000000"
                   "050087170000000a180a00000000001458c0a80106010400000064ec0a0000000a002020010db886040a000001";
const char LSP_SIGNED[] = "831b010014010000003804af192168001001000000000023f65f03010403490001890272310a1136630137cbeb31"
                          "290f92d97d4a0a833e40";
const char CSNP[] = "83210100180100000033192168001001000000000000000000ffffffffffffffff091004af1921680010010000000000221234";
const char PSNP[] = "831101001a010000002319216800100200091004af1921680010010000000000221234";

const std::string COMMON_V = "\n\tL1 Lan IIH, hlen: 27, v: 1, pdu-v: 1, sys-id-len: 6 (0), max-area: 3 (0)";

} // namespace

TEST(Isis, PduKindsFromScapy)
{
    EXPECT_EQ(isis(LAN_HELLO),
              "IS-IS, L1 Lan IIH, src-id 1921.6800.1001, lan-id 1921.6800.1001.01, prio 64, length 80");
    EXPECT_EQ(isis(LAN_HELLO, 0, 1, "secret"),
              "IS-IS, length 80" + COMMON_V +
                  "\n\t  source-id: 1921.6800.1001,  holding time: 30s, Flags: [Level 1 only]"
                  "\n\t  lan-id:    1921.6800.1001.01, Priority: 64, PDU length: 80"
                  "\n\t    Area address(es) TLV #1, length: 4\n\t      Area address (length: 3): 49.0001"
                  "\n\t    Protocols supported TLV #129, length: 2\n\t      NLPID(s): IPv4 (0xcc), IPv6 (0x8e)"
                  "\n\t    IPv4 Interface address(es) TLV #132, length: 4\n\t      IPv4 interface address: 10.0.0.1"
                  "\n\t    IPv6 Interface address(es) TLV #232, length: 16\n\t      IPv6 interface address: 2001:db8::1"
                  "\n\t    Authentication TLV #10, length: 17"
                  "\n\t      HMAC-MD5 password: 5b09087084d18f115b3051abc86ba617 (valid)");
    EXPECT_EQ(isis(P2P_HELLO, 1, 2),
              "unicast, ethertype OSI (0xfefe), length 37: OSI NLPID IS-IS (0x83): length 33"
              "\n\tp2p IIH, hlen: 20, v: 1, pdu-v: 1, sys-id-len: 6 (0), max-area: 3 (0)"
              "\n\t0x0000:  8314 0100 1101 0000"
              "\n\t  source-id: 1921.6800.1003, holding time: 30s, Flags: [Level 1, Level 2]"
              "\n\t  circuit-id: 0x01, PDU length: 33"
              "\n\t  0x0000:  0319 2168 0010 0300 1e00 2101"
              "\n\t    Area address(es) TLV #1, length: 4\n\t      Area address (length: 3): 49.0001"
              "\n\t      0x0000:  0349 0001"
              "\n\t    Protocols supported TLV #129, length: 2\n\t      NLPID(s): IPv4 (0xcc), IPv6 (0x8e)"
              "\n\t      0x0000:  cc8e"
              "\n\t    Point-to-point Adjacency State TLV #240, length: 1\n\t      Adjacency State: Up (0)"
              "\n\t      0x0000:  00");
    EXPECT_EQ(isis(LSP), "IS-IS, L1 LSP, lsp-id 1921.6800.1001.00-00, seq 0x00000022, lifetime  1199s, length 143");
    // Scapy computed the checksum: the verdict is its oracle.
    EXPECT_EQ(isis(LSP, 0, 1),
              "IS-IS, length 143\n\tL1 LSP, hlen: 27, v: 1, pdu-v: 1, sys-id-len: 6 (0), max-area: 3 (0)"
              "\n\t  lsp-id: 1921.6800.1001.00-00, seq: 0x00000022, lifetime:  1199s"
              "\n\t  chksum: 0x95c8 (correct), PDU length: 143, Flags: [ L1 IS ]"
              "\n\t    Area address(es) TLV #1, length: 4\n\t      Area address (length: 3): 49.0001"
              "\n\t    Protocols supported TLV #129, length: 2\n\t      NLPID(s): IPv4 (0xcc), IPv6 (0x8e)"
              "\n\t    Hostname TLV #137, length: 2\n\t      Hostname: r1"
              "\n\t    IPv4 Interface address(es) TLV #132, length: 4\n\t      IPv4 interface address: 10.0.0.1"
              "\n\t    Extended IS Reachability TLV #22, length: 51"
              "\n\t      IS Neighbor: 1921.6800.1002.00, Metric: 10, sub-TLVs present (29)"
              "\n\t        Administrative groups subTLV #3, length: 4, 0x0000000f"
              "\n\t        IPv4 interface address subTLV #6, length: 4, 10.0.0.1"
              "\n\t        IPv4 neighbor address subTLV #8, length: 4, 10.0.0.2"
              "\n\t        Maximum link bandwidth subTLV #9, length: 4, 1000.000 Mbps"
              "\n\t        Traffic Engineering Metric subTLV #18, length: 3, 20"
              "\n\t      IS Neighbor: 1921.6800.1003.00, Metric: 5, no sub-TLVs present"
              "\n\t    Extended IPv4 Reachability TLV #135, length: 23"
              "\n\t      IPv4 prefix:        10.0.0.0/24, Distribution: up, Metric: 10"
              "\n\t      IPv4 prefix:     192.168.1.0/24, Distribution: up, Metric: 20, sub-TLVs present (6)"
              "\n\t        32-Bit Administrative tag subTLV #1, length: 4, 0x00000064 (=100)"
              "\n\t    IPv6 reachability TLV #236, length: 10"
              "\n\t      IPv6 prefix: 2001:db8::/32, Distribution: up, Metric: 10, Internal"
              "\n\t    Traffic Engineering Router ID TLV #134, length: 4"
              "\n\t      Traffic Engineering Router ID: 10.0.0.1");
    EXPECT_EQ(isis(CSNP, 0, 1),
              "IS-IS, length 51\n\tL1 CSNP, hlen: 33, v: 1, pdu-v: 1, sys-id-len: 6 (0), max-area: 3 (0)"
              "\n\t  source-id:    1921.6800.1001.00, PDU length: 51"
              "\n\t  start lsp-id: 0000.0000.0000.00-00\n\t  end lsp-id:   ffff.ffff.ffff.ff-ff"
              "\n\t    LSP entries TLV #9, length: 16"
              "\n\t      lsp-id: 1921.6800.1001.00-00, seq: 0x00000022, lifetime:  1199s, chksum: 0x1234");
    EXPECT_EQ(isis(PSNP), "IS-IS, L1 PSNP, src-id 1921.6800.1002.00, length 35");
    EXPECT_EQ(isis(PSNP, 1, 0), "unicast, ethertype OSI (0xfefe), length 39: OSI NLPID IS-IS (0x83): L1 PSNP, "
                                "src-id 1921.6800.1002.00, length 35");
}

TEST(Isis, Signatures)
{
    const std::string digest_lsp = "630137cbeb31290f92d97d4a0a833e40";
    auto auth_line = [](const std::string &text) { return text.substr(text.rfind("\n\t      HMAC")); };
    // A signed LSP and a signed hello are both valid: only an LSP has its
    // lifetime and checksum left out of the signature.
    EXPECT_EQ(auth_line(isis(LSP_SIGNED, 0, 1, "secret")),
              "\n\t      HMAC-MD5 password: " + digest_lsp + " (valid)");
    EXPECT_NE(isis(LAN_HELLO, 0, 1, "secret").find("(valid)"), std::string::npos);
    // Without -M: unchecked.
    EXPECT_EQ(auth_line(isis(LSP_SIGNED, 0, 1)), "\n\t      HMAC-MD5 password: " + digest_lsp + " (unchecked)");
    // One flipped bit of the hostname: invalid, with the digest computed.
    std::string flipped = LSP_SIGNED;
    size_t at = flipped.find("7231");
    flipped.replace(at, 4, "7331");
    std::string text = auth_line(isis(flipped, 0, 1, "secret"));
    EXPECT_EQ(text.substr(0, 52), "\n\t      HMAC-MD5 password: " + digest_lsp.substr(0, 25));
    EXPECT_EQ(text.substr(text.size() - 10), " (invalid)");
    EXPECT_EQ(text.size(), std::string("\n\t      HMAC-MD5 password: ").size() + 64 + 10);
    // A digest of 15 bytes, the last of the PDU, a captured byte after it:
    // the 16 bytes checked would end past the PDU, so it stays unchecked.
    std::string short_digest = LSP_SIGNED;
    short_digest.replace(short_digest.find("0a1136"), 6, "0a1036");
    short_digest.replace(short_digest.size() - 2, 2, "00");
    short_digest.replace(16, 4, "0037");
    EXPECT_EQ(auth_line(isis(short_digest, 0, 1, "secret")),
              "\n\t      HMAC-MD5 password: " + digest_lsp.substr(0, 30) + ", (invalid subTLV)  (unchecked)");
    // The same bit in a hello.
    std::string hello = LAN_HELLO;
    hello.replace(hello.find("0a000001"), 8, "0a000003");
    EXPECT_NE(isis(hello, 0, 1, "secret").find(" (invalid)"), std::string::npos);
}

TEST(Isis, HeaderChecks)
{
    struct {
        std::string pdu;
        std::string expect;
    } cases[] = {
        {"831b0100 0f0100", " [|isis]"},
        {"831b0200 0f010000", "IS-ISversion 2 packet not supported\n\t0x0000:  831b 0200 0f01 0000"},
        {"831b0108 0f010000", "IS-ISsystem ID length of 8 is not supported\n\t0x0000:  831b 0108 0f01 0000"},
        {"83ff0100 0f010000", "IS-ISfixed header length 255 > packet length 8\n\t0x0000:  83ff 0100 0f01 0000"},
        {"83070100 0f010000", "IS-ISfixed header length 7 < minimum header size 8\n\t0x0000:  8307 0100 0f01 0000"},
        {"83080100 0f0100ff", "IS-ISbad packet -- 255 areas\n\t0x0000:  8308 0100 0f01 00ff"},
        {"831a0100 12010000" + std::string(40, '0'),
         "IS-IS, L1 LSP, bogus fixed header length 26 should be 27\n\t0x0000:  831a 0100 1201 0000 0000 0000 0000 0000"
         "\n\t0x0010:  0000 0000 0000 0000 0000 0000"},
        {"83120100 1a010000" + std::string(40, '0'),
         "IS-IS, L1 PSNP- bogus fixed header length 18 should be 17\n\t0x0000:  8312 0100 1a01 0000 0000 0000 0000 0000"
         "\n\t0x0010:  0000 0000 0000 0000 0000 0000"},
        // An unknown PDU type: at -v its bytes after the common header, no
        // more, then the whole PDU by the OSI printer.
        {"83080100 03010000 aabb", "IS-IS, unknown PDU-Type 3, length 10"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isis(c.pdu), c.expect) << c.pdu;
    EXPECT_EQ(isis("83080100 03010000 aabb", 0, 1),
              "IS-IS, length 10\n\tunknown, type 3, hlen: 8, v: 1, pdu-v: 1, sys-id-len: 6 (0), max-area: 3 (0)"
              "\n\t  0x0000:  aabb\n\t0x0000:  8308 0100 0301 0000 aabb");
}

TEST(Isis, LengthsThatDoNotFit)
{
    // A PDU-length field below the fixed header leaves no TLVs.
    std::string hello = "831b01000f01000001192168001001001e000540192168001001010104034900018102cc8e";
    EXPECT_EQ(isis(hello, 0, 1),
              "IS-IS, length 37" + COMMON_V +
                  "\n\t  source-id: 1921.6800.1001,  holding time: 30s, Flags: [Level 1 only]"
                  "\n\t  lan-id:    1921.6800.1001.01, Priority: 64, PDU length: 5");
    // A PDU-length field below the frame stops the TLVs there.
    hello.replace(34, 4, "0021");
    EXPECT_EQ(isis(hello, 0, 1).substr(isis(hello, 0, 1).find("\n\t    ")),
              "\n\t    Area address(es) TLV #1, length: 4\n\t      Area address (length: 3): 49.0001");

    struct {
        std::string tlvs;
        std::string expect;
    } cases[] = {
        // A TLV longer than what is left.
        {"8905 7231", "\n\t    Hostname TLV #137, length: 5 [|isis]"},
        // IS reachability: entries counted after the virtual-flag byte, so
        // no entry takes a byte of the next TLV.
        {"020b 00 0a808080 192168001002 8102cc8e",
         "\n\t    IS Reachability TLV #2, length: 11\n\t      IsNotVirtual"
         "\n\t    Protocols supported TLV #129, length: 2\n\t      NLPID(s): IPv4 (0xcc), IPv6 (0x8e)"},
        {"020c 00 0a808080 1921680010020a",
         "\n\t    IS Reachability TLV #2, length: 12\n\t      IsNotVirtual"
         "\n\t      IS Neighbor: 1921.6800.1002.0a, Default Metric: 10, Internal"},
        // A sub-TLV area longer than the entry's TLV ends with the marker.
        {"160d 19216800100200 00000a 02 0904 8102cc8e",
         "\n\t    Extended IS Reachability TLV #22, length: 13"
         "\n\t      IS Neighbor: 1921.6800.1002.00, Metric: 10, sub-TLVs present (2)\n\t\t [|isis]"},
        {"1610 19216800100200 00000a 05 0604 0a0000 8102cc8e",
         "\n\t    Extended IS Reachability TLV #22, length: 16"
         "\n\t      IS Neighbor: 1921.6800.1002.00, Metric: 10, sub-TLVs present (5)\n\t\t [|isis]"},
        {"160e 19216800100200 00000a 03 0904 0a",
         "\n\t    Extended IS Reachability TLV #22, length: 14"
         "\n\t      IS Neighbor: 1921.6800.1002.00, Metric: 10, sub-TLVs present (3)\n\t\t [|isis]"},
        {"870b 0000000a 58 c0a801 04 0104 0000",
         "\n\t    Extended IPv4 Reachability TLV #135, length: 11"
         "\n\t      IPv4 prefix:     192.168.1.0/24, Distribution: up, Metric: 10, sub-TLVs present (4)\n\t\t [|isis]"},
        {"8705 0000000a 21", "\n\t    Extended IPv4 Reachability TLV #135, length: 5"
                             "\n\t      IPv4 prefix: bad bit length 33\n\t\t [|isis]"},
        // The longest prefixes, and one bit more with the bytes for it there.
        {"8709 0000000a 20 0a000001", "\n\t    Extended IPv4 Reachability TLV #135, length: 9"
                                      "\n\t      IPv4 prefix:        10.0.0.1/32, Distribution: up, Metric: 10"},
        {"870a 0000000a 21 0a00000102", "\n\t    Extended IPv4 Reachability TLV #135, length: 10"
                                        "\n\t      IPv4 prefix: bad bit length 33\n\t\t [|isis]"},
        {"ec16 0000000a 00 80 20010db8000000000000000000000001",
         "\n\t    IPv6 reachability TLV #236, length: 22"
         "\n\t      IPv6 prefix: 2001:db8::1/128, Distribution: up, Metric: 10, Internal"},
        {"ec17 0000000a 00 81 20010db8000000000000000000000001 02",
         "\n\t    IPv6 reachability TLV #236, length: 23\n\t      IPv6 prefix: bad bit length 129\n\t\t [|isis]"},
        // A prefix one byte longer than its TLV.
        {"8708 0000000a 20 0a0000 01", "\n\t    Extended IPv4 Reachability TLV #135, length: 8\n\t\t [|isis]"},
        // An address sub-TLV of 4 bytes and of 3, the last bytes of the frame.
        {"1611 19216800100200 00000a 06 0604 0a000001",
         "\n\t    Extended IS Reachability TLV #22, length: 17"
         "\n\t      IS Neighbor: 1921.6800.1002.00, Metric: 10, sub-TLVs present (6)"
         "\n\t        IPv4 interface address subTLV #6, length: 4, 10.0.0.1"},
        {"1610 19216800100200 00000a 05 0803 0a0000",
         "\n\t    Extended IS Reachability TLV #22, length: 16"
         "\n\t      IS Neighbor: 1921.6800.1002.00, Metric: 10, sub-TLVs present (5)"
         "\n\t        IPv4 neighbor address subTLV #8, length: 3"},
        // Area addresses of the longest NSAP, and one byte more.
        {"0115 14 47000580ffef0000000100000102030405060708",
         "\n\t    Area address(es) TLV #1, length: 21"
         "\n\t      Area address (length: 20): 47.0005.80ff.ef00.0000.0100.0001.0203.0405.0607.08"},
        {"0116 15 47000580ffef000000010000010203040506070809",
         "\n\t    Area address(es) TLV #1, length: 22"
         "\n\t      Area address (length: 21): isonsap_string: illegal length"},
        // An SPB MCID sub-TLV one byte short of its two MCIDs.
        {"8f69 0000 0465 " + std::string(202, '0'),
         "\n\t    Multi-Topology-Aware Port Capability TLV #143, length: 105\n\t       RES: 0, MTID(s): 0"
         "\n\t       SPB MCID subTLV #4, length: 101"},
        // Old IPv4 reachability of 18 bytes: one prefix, then the short line.
        {"8012 0a808080 0a000000 ffffff00 000000000000",
         "\n\t    IPv4 Internal Reachability TLV #128, length: 18"
         "\n\t      IPv4 prefix:        10.0.0.0/24, Distribution: up, Metric: 10, Internal"
         "short IPv4 Reachability (6 vs 12)"},
        // SPBM service entries end with their sub-TLV.
        {"900c 0000 0308 001122334455 0064 8102cc8e",
         "\n\t    Multi-Topology Capability TLV #144, length: 12\n\t      O: 0, RES: 0, MTID(s): 0"
         "\n\t      SPBM Service Identifier and Unicast Address subTLV #3, length: 8"
         "\n\t        BMAC: 00112233"
         "4455, RES: 0, VID: 100"
         "\n\t    Protocols supported TLV #129, length: 2\n\t      NLPID(s): IPv4 (0xcc), IPv6 (0x8e)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tlv_text(c.tlvs), c.expect) << c.tlvs;
}

TEST(Isis, TlvsByHand)
{
    struct {
        std::string tlvs;
        std::string expect;
    } cases[] = {
        // Multi-topology, restart, purge originator, SRLG, IDRP, vendor.
        {"e504 8002 4000", "\n\t    Multi Topology TLV #229, length: 4"
                           "\n\t      IPv6 unicast Topology (0x002), Flags: [Overload bit set]"
                           "\n\t      IPv4 unicast Topology (0x000), Flags: [ATT bit set]"},
        {"d309 03 001e 192168001002", "\n\t    Restart Signaling TLV #211, length: 9"
                                      "\n\t      Flags [Restart Request, Restart Acknowledgement], Remaining holding time 30s, for 1921.6800.1002"},
        {"0d0d 02 192168001001 192168001002", "\n\t    Purge Originator Identifier TLV #13, length: 13"
                                              "\n\t      Purge Originator System-ID: 1921.6800.1001"
                                              "\n\t      Received from System-ID: 1921.6800.1002"},
        {"8a14 19216800100200 01 0a000001 0a000002 00000007",
         "\n\t    Shared Risk Link Group TLV #138, length: 20\n\t      IS Neighbor: 1921.6800.1002.00, Flags: [numbered]"
         "\n\t      IPv4 interface address: 10.0.0.1\n\t      IPv4 neighbor address: 10.0.0.2"
         "\n\t      Link-ID: 0x00000007"},
        {"8303 02 fde8", "\n\t    Inter-Domain Information Type TLV #131, length: 3"
                         "\n\t      Inter-Domain Information Type: AS Number TagAS Number: 65000"},
        {"fa05 00000c abcd", "\n\t    Vendor Private TLV #250, length: 5\n\t      Vendor: Cisco (12)\n\t\t0x0000:  abcd"},
        // MT IS reachability, MT IPv4 reachability, IS alias.
        {"de0f 0002 19216800100200 00000a 02 0300",
         "\n\t    Multi Topology IS Reachability TLV #222, length: 15"
         "\n\t      IPv6 unicast Topology (0x002), Flags: [none]"
         "\n\t      IS Neighbor: 1921.6800.1002.00, Metric: 10, sub-TLVs present (2)"
         "\n\t        Administrative groups subTLV #3, length: 0"},
        {"eb0a 0000 0000000a 18 0a0000",
         "\n\t    Multi-Topology IPv4 Reachability TLV #235, length: 10"
         "\n\t      IPv4 unicast Topology (0x000), Flags: [none]"
         "\n\t      IPv4 prefix:        10.0.0.0/24, Distribution: up, Metric: 10"},
        {"1808 19216800100200 00", "\n\t    IS Alias ID TLV #24, length: 8"
                                   "\n\t      IS Neighbor: 1921.6800.1002.00, no sub-TLVs present"},
        // Authentication in plain text and with a key id; the LSP buffer size.
        {"0a05 01 70617373", "\n\t    Authentication TLV #10, length: 5\n\t      simple text password: pass"},
        {"0a05 03 0007 abcd", "\n\t    Authentication TLV #10, length: 5\n\t      Generic Crypto key-id: 7, password: abcd"},
        {"0e02 05dc", "\n\t    LSP Buffersize TLV #14, length: 2\n\t      LSP Buffersize: 1500"},
        {"f104 00000009", "\n\t    Hello PDU Sequence Number TLV #241, length: 4\n\t      Sequence number: 9"},
        // Prefix and variable-length neighbours, adjacency state, ES neighbours, the
        // checksum TLV, SPB MCIDs and instances, switching capability, IPv6 sub-TLVs.
        {"0509 80808080 04 1234 0122",
         "\n\t    Prefix Neighbors TLV #5, length: 9\n\t      Metric Block, Default Metric: 0, Internal\n\t\tAddress: 12.34/16\n\t\tAddress: prefix length 1 < 2"},
        {"070d 06 001122334455 66778899aabb",
         "\n\t    IS Neighbor(s) (variable length) TLV #7, length: 13\n\t      LAN address length 6 bytes \n\t\tIS Neighbor: 0011.2233.4455\n\t\tIS Neighbor: 6677.8899.aabb"},
        {"f00f 00 00000001 192168001002 00000002",
         "\n\t    Point-to-point Adjacency State TLV #240, length: 15\n\t      Adjacency State: Up (0)\n\t      Extended Local circuit-ID: 0x00000001\n\t      Neighbor System-ID: 1921.6800.1002\n\t      Neighbor Extended Local circuit-ID: 0x00000002"},
        {"030a 0a808080 192168001002",
         "\n\t    ES Neighbor(s) TLV #3, length: 10\n\t      ES Neighbor: 1921.6800.1002, Default Metric: 10, Internal"},
        {"0c02 0000",
         "\n\t    Checksum TLV #12, length: 2\n\t      checksum: 0x0000  (unverified)"},
        {"8f6a 0000 0466 01 6d73746900000000000000000000000000000000000000000000000000000000 0001 00112233445566778899aabbccddeeff 02 6175780000000000000000000000000000000000000000000000000000000000 0002 00112233445566778899aabbccddeeff",
         "\n\t    Multi-Topology-Aware Port Capability TLV #143, length: 106\n\t       RES: 0, MTID(s): 0\n\t       SPB MCID subTLV #4, length: 102\n\t         MCID: ID: 1, Name: msti\n\t              Lvl: 1, Digest: 00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff \n\t         AUX-MCID: ID: 2, Name: aux\n\t              Lvl: 2, Digest: 00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff "},
        {"1631 19216800100200 00000a 26 1524 01 01 0000 4cee6b28 4cee6b28 4cee6b28 4cee6b28 4cee6b28 4cee6b28 4cee6b28 4cee6b28",
         "\n\t    Extended IS Reachability TLV #22, length: 49\n\t      IS Neighbor: 1921.6800.1002.00, Metric: 10, sub-TLVs present (38)\n\t        Interface Switching Capability subTLV #21, length: 36\n\t          Interface Switching Capability:Packet-Switch Capable-1, LSP Encoding: Packet\n\t          Max LSP Bandwidth:\n\t            priority level 0: 1000.000 Mbps\n\t            priority level 1: 1000.000 Mbps\n\t            priority level 2: 1000.000 Mbps\n\t            priority level 3: 1000.000 Mbps\n\t            priority level 4: 1000.000 Mbps\n\t            priority level 5: 1000.000 Mbps\n\t            priority level 6: 1000.000 Mbps\n\t            priority level 7: 1000.000 Mbps"},
        {"9017 0000 0113 00000001 00000002 00000003 0005 00100064 00",
         "\n\t    Multi-Topology Capability TLV #144, length: 23\n\t      O: 0, RES: 0, MTID(s): 0\n\t      SPB Instance subTLV #1, length: 19\n\t        CIST Root-ID: 00000001 00000002, Path Cost: 00000003, Prio: 5\n\t        RES: 0, V: 1, SPSource-ID: 100, No of Trees: 0"},
        {"ec0d 0000000a 60 20 20010db8 02 0100",
         "\n\t    IPv6 reachability TLV #236, length: 13\n\t      IPv6 prefix: 2001:db8::/32, Distribution: up, Metric: 10, External, sub-TLVs present (2)\n\t        32-Bit Administrative tag subTLV #1, length: 0"},
        // TE sub-TLVs: unreserved bandwidth, link attribute, protection.
        {"1631 19216800100200 00000a 26 0b20 4cee6b28 4cee6b28 4cee6b28 4cee6b28 4cee6b28 4cee6b28 4cee6b28 4cee6b28"
         " 1302 0001",
         "\n\t    Extended IS Reachability TLV #22, length: 49"
         "\n\t      IS Neighbor: 1921.6800.1002.00, Metric: 10, sub-TLVs present (38)"
         "\n\t        Unreserved bandwidth subTLV #11, length: 32"
         "\n\t          TE-Class 0: 1000.000 Mbps\n\t          TE-Class 1: 1000.000 Mbps\n\t          TE-Class 2: 1000.000 Mbps"
         "\n\t          TE-Class 3: 1000.000 Mbps\n\t          TE-Class 4: 1000.000 Mbps\n\t          TE-Class 5: 1000.000 Mbps"
         "\n\t          TE-Class 6: 1000.000 Mbps\n\t          TE-Class 7: 1000.000 Mbps"
         "\n\t        Link Attribute subTLV #19, length: 2, [ Local Protection Available ] (0x0001)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tlv_text(c.tlvs), c.expect) << c.tlvs;
}

// Each TLV one byte short of the length its first field or entry needs
// prints its header line only; at that length it prints more.
TEST(Isis, TlvMinimumsAtTheirLimits)
{
    const struct {
        uint8_t type;
        unsigned min;
    } rows[] = {{2, 1},  {3, 10},  {4, 6},   {5, 4},   {6, 6},    {7, 3},     {9, 16},    {12, 2},
                {13, 7}, {14, 2},  {22, 11}, {24, 8},  {131, 1},  {132, 4},   {134, 4},   {138, 7},
                {143, 2}, {144, 2}, {232, 16}, {250, 3}};
    for (const auto &r : rows)
        for (unsigned len : {r.min - 1, r.min}) {
            char head[16];
            snprintf(head, sizeof head, "%02x%02x ", r.type, len);
            std::string text = tlv_text(head + std::string(2 * len, '0'));
            bool header_only = text.find("\n\t", 1) == std::string::npos;
            EXPECT_EQ(header_only, len < r.min) << (int)r.type << " " << len << "\n" << text;
        }
    // A multi-topology IS reachability of 15 bytes holds a neighbour after
    // its topology; of 14, none.
    EXPECT_NE(tlv_text("de0f 0000 " + std::string(26, '0')).find("IS Neighbor"), std::string::npos);
    EXPECT_EQ(tlv_text("de0e 0000 " + std::string(24, '0')).find("IS Neighbor"), std::string::npos);
    // A purge originator of 13 bytes names both systems; of 12, one.
    std::string both = tlv_text("0d0d 00 192168001001 192168001002");
    EXPECT_NE(both.find("Received from System-ID: 1921.6800.1002"), std::string::npos) << both;
    std::string one = tlv_text("0d0c 00 192168001001 1921680010");
    EXPECT_EQ(one.find("Received from"), std::string::npos) << one;
    EXPECT_NE(one.find("Purge Originator System-ID: 1921.6800.1001"), std::string::npos) << one;
    EXPECT_EQ(one.find("[|isis]"), std::string::npos) << one;
    // A shared risk link group of 7 bytes holds the neighbour and no flags.
    std::string srlg = tlv_text("8a07 19216800100200");
    EXPECT_EQ(srlg, "\n\t    Shared Risk Link Group TLV #138, length: 7\n\t      IS Neighbor: 1921.6800.1002.00");
}

TEST(Isis, TruncationSweeps)
{
    packet_options o[] = {opts().e(), opts().v(), opts().e().v(2).M("secret")};
    for (const char *pdu : {LAN_HELLO, LSP, LSP_SIGNED, P2P_HELLO, CSNP, PSNP})
        for (const packet_options &opt : o) {
            std::vector<std::string> lines = truncation_sweep(CHDLC, frame(pdu), opt);
            EXPECT_EQ(lines.back().find("[|"), std::string::npos) << pdu;
            // Every cut inside the fixed header shows the marker.
            for (size_t n = 4; n < 4 + 17 && n < lines.size(); n++)
                EXPECT_NE(lines[n].find("[|"), std::string::npos) << pdu << " at " << n;
        }
}
