// Capture pseudo-headers: PPI and PKTAP around inner link types (nested
// too deep as well), NFLOG's TLV walk, ipnet, the Symantec firewall header
// and the Bluetooth H4 direction header.
#include <gtest/gtest.h>

#include <string>

#include "quillon_printers_link/vectors/wireless_vectors.h"

namespace {

const char *ACK = "d4000000 66778899aabb";
const char *ACK_TEXT = "Acknowledgment RA:66:77:88:99:aa:bb \n";

// IPv4 10.0.0.1.1000 > 10.0.0.2.2000 UDP with 4 bytes, and IPv6 ::1 > ::2
// with no next header (both built by hand).
const char *IP4_UDP = "4500002000010000401166ca0a0000010a00000203e807d0000c1b5561626364";
const char *IP4_TEXT = "IP 10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 4\n";
const char *IP6_NONE = "60000000 0000 3b 40 00000000000000000000000000000001 00000000000000000000000000000002";

// A PKTAP header of 108 bytes: length, record type, link type, "en0".
std::string pktap(const char *rectype, const char *dlt, const char *length = "6c000000")
{
    return std::string(length) + rectype + dlt + "656e3000" + std::string(2 * 20, '0') +
           std::string(2 * 72, '0');
}

// PPI headers naming PPI, the last one naming 802.11.
std::string ppi_chain(int levels, const char *inner)
{
    std::string s;
    for (int i = 1; i < levels; i++)
        s += "0000 0800 c0000000 ";
    return s + "0000 0800 69000000 " + inner;
}

} // namespace

TEST(Ppi, InnerLinkType)
{
    std::vector<uint8_t> f = hex_bytes(vec::ppi);
    EXPECT_EQ(print_packet(DLT_PPI, f, {}), ACK_TEXT);
    EXPECT_EQ(print_packet(DLT_PPI, f, opts().e()),
              std::string("V.0 DLT IEEE802_11 (105) len 28, length 38: RA:66:77:88:99:aa:bb "
                          "Acknowledgment\n"));
    EXPECT_EQ(print_packet(DLT_PPI, f, opts().e().q()),
              "IEEE802_11, length 38: RA:66:77:88:99:aa:bb Acknowledgment\n");
    // A header that ends where the capture does.
    EXPECT_EQ(print_packet(DLT_PPI, frame({"0000 0a00 39300000 abcd"}), {}),
              "V.0 DLT UNKNOWN (12345) len 10, length 10: \n");
    // No printer, no name: the header line without -e too, then the dump.
    EXPECT_EQ(print_packet(DLT_PPI, frame({"0000 0800 39300000 abcd"}), {}),
              "V.0 DLT UNKNOWN (12345) len 8, length 10: \n\t0x0000:  abcd"
              "                                     ..\n");
    struct {
        const char *hex;
        const char *dump; // -x after what the printer returned
    } shorts[] = {
        {"0000 0800 6900", ""},                  // shorter than 8
        {"0000 1000 69000000 d400", ""},         // shorter than its header
        {"0000 0400 69000000", "\n\t0x0000:  6900 0000"}, // header length below 8
        {"0000 0700 69000000", "\n\t0x0000:  00"}, // one below 8
        {"0000 0b00 39300000 abcd", ""},         // one past the capture
    };
    packet_options x;
    x.hex_dump = 1;
    for (const auto &c : shorts)
        EXPECT_EQ(print_packet(DLT_PPI, hex_bytes(c.hex), x), std::string("[|ppi]") + c.dump + "\n")
            << c.hex;
}

// Each PPI level takes 8 bytes and may name PPI again: the levels beyond
// the nesting limit stop with the marker.
TEST(Ppi, NestingIsBounded)
{
    EXPECT_EQ(print_packet(DLT_PPI, hex_bytes(ppi_chain(20, ACK).c_str()), {}), ACK_TEXT);
    std::string deep = print_packet(DLT_PPI, hex_bytes(ppi_chain(5000, ACK).c_str()), {});
    EXPECT_EQ(deep, "[|nesting too deep]\n");
    // PKTAP (and its other number) holding PPI holding PKTAP ...
    std::string mixed;
    for (int i = 0; i < 400; i++)
        mixed += pktap("01000000", "c0000000") + "0000 0800 02010000 ";
    mixed += ACK;
    EXPECT_EQ(print_packet(DLT_PKTAP_DARWIN, hex_bytes(mixed.c_str()), {}), "[|nesting too deep]\n");
    std::string lines = print_packet(DLT_PPI, hex_bytes(ppi_chain(100, ACK).c_str()), opts().e().q());
    EXPECT_NE(lines.find("PPI, length 810: PPI, length 802: "), std::string::npos) << lines.substr(0, 80);
    EXPECT_NE(lines.find("[|nesting too deep]"), std::string::npos);
}

TEST(Pktap, Records)
{
    std::string packet = pktap("01000000", "69000000") + ACK;
    EXPECT_EQ(print_packet(DLT_PKTAP, hex_bytes(packet.c_str()), {}), ACK_TEXT);
    EXPECT_EQ(print_packet(DLT_PKTAP_DARWIN, hex_bytes(packet.c_str()), opts().e()),
              "DLT IEEE802_11 (105) len 108, length 118: RA:66:77:88:99:aa:bb Acknowledgment\n");
    EXPECT_EQ(print_packet(DLT_PKTAP, hex_bytes(packet.c_str()), opts().e().q()),
              "IEEE802_11, length 118: RA:66:77:88:99:aa:bb Acknowledgment\n");
    EXPECT_EQ(print_packet(DLT_PKTAP, hex_bytes((pktap("00000000", "69000000") + ACK).c_str()), {}),
              "no data\n");
    EXPECT_EQ(print_packet(DLT_PKTAP, hex_bytes((pktap("02000000", "69000000") + ACK).c_str()), {}),
              "\n");
    EXPECT_EQ(print_packet(DLT_PKTAP, hex_bytes((pktap("01000000", "39300000") + "abcd").c_str()), {}),
              "DLT UNKNOWN (12345) len 108, length 110: \n\t0x0000:  abcd"
              "                                     ..\n");
    packet_options x;
    x.hex_dump = 1;
    // Too short, a header length below 108 (nothing taken), one beyond the
    // capture (all of it taken).
    EXPECT_EQ(print_packet(DLT_PKTAP, hex_bytes(pktap("01000000", "69000000").c_str()), x, 100),
              "[|pktap]\n\t0x0000:  6c00 0000 0100 0000 6900 0000 656e 3000\n"
              "\t0x0010:  0000 0000 0000 0000 0000 0000 0000 0000\n"
              "\t0x0020:  0000 0000 0000 0000 0000 0000 0000 0000\n"
              "\t0x0030:  0000 0000 0000 0000 0000 0000 0000 0000\n"
              "\t0x0040:  0000 0000 0000 0000 0000 0000 0000 0000\n"
              "\t0x0050:  0000 0000 0000 0000 0000 0000 0000 0000\n"
              "\t0x0060:  0000 0000\n");
    EXPECT_EQ(print_packet(DLT_PKTAP, hex_bytes((pktap("01000000", "69000000", "6b000000") + ACK).c_str()), {}),
              "[|pktap]\n");
    EXPECT_EQ(print_packet(DLT_PKTAP, hex_bytes((pktap("01000000", "69000000", "80000000") + ACK).c_str()), x),
              "[|pktap]\n");
    // A header length that ends where the capture does, and one past it.
    EXPECT_EQ(print_packet(DLT_PKTAP, hex_bytes((pktap("01000000", "69000000", "76000000") + ACK).c_str()), x),
              "[|802.11]\n");
    EXPECT_EQ(print_packet(DLT_PKTAP, hex_bytes((pktap("01000000", "69000000", "77000000") + ACK).c_str()), x),
              "[|pktap]\n");
}

TEST(Nflog, TlvWalk)
{
    std::string ip6_line = print_packet(DLT_IPNET, frame({"0a1a0000 00000028 00000000 00000000 00000000 00000000", IP6_NONE}), {});
    // Family 10, a 5-byte prefix TLV padded to 8, then the packet TLV.
    std::vector<uint8_t> f = frame({"0a 00 0001", "0500 0100 aa000000", "2c00 0900", IP6_NONE});
    EXPECT_EQ(print_packet(DLT_NFLOG, f, {}), ip6_line);
    packet_options x;
    x.hex_dump = 1;
    // 16 header bytes taken: the dump starts at the IPv6 header.
    EXPECT_EQ(print_packet(DLT_NFLOG, f, x).find("\n\t0x0000:  6000 0000 0000 3b40"),
              ip6_line.size() - 1);
    EXPECT_EQ(print_packet(DLT_NFLOG, f, opts().e()).rfind("version 0, resource ID 1, family IPv6 (10), length 56: ", 0),
              0u);
    EXPECT_EQ(print_packet(DLT_NFLOG, f, opts().e().q()).rfind("version 0, resource ID 1, IPv6, length 56: ", 0),
              0u);
    // Family 2 without a packet TLV: the IPv4 printer over nothing.
    std::string ip_empty = print_packet(DLT_NFLOG, frame({"02000000", "0800 0100 00000000"}), {});
    EXPECT_EQ(ip_empty, "[|ip]\n");
    EXPECT_EQ(print_packet(DLT_NFLOG, frame({"02000000", "0800 0100 00000000 0001 0900", IP4_UDP}), {}),
              "[|nflog]\n");
    EXPECT_EQ(print_packet(DLT_NFLOG, frame({"02000000", "2400 0900", IP4_UDP}), {}), IP4_TEXT);
    // An unknown family: the header line with the rest's length, a dump.
    EXPECT_EQ(print_packet(DLT_NFLOG, frame({"07000000", "0800 0900 abcd 1234"}), {}),
              "version 0, resource ID 0, family Unknown (7), length 8: \n\t0x0000:  abcd 1234"
              "                                ...4\n");
    EXPECT_EQ(print_packet(DLT_NFLOG, frame({"07000000", "0800 0900 abcd 1234"}), opts().e().q()),
              "version 0, resource ID 0, Unknown NFLOG (0x07), length 12: \n");
    struct {
        const char *hex;
        const char *expect;
    } bad[] = {
        {"0a01 0000", "version 1 (unknown)\n"},
        {"0a00 00", "[|nflog]\n"},
        {"0a00 0000 0000 0100", "[|nflog]\n"},   // TLV length below 4
        {"0a00 0000 0900 0100 00", "[|nflog]\n"}, // past the packet
        {"0a00 0000 0800", "[|nflog]\n"},        // TLV header cut
        // A TLV padded to the packet's last byte, and padded one past it.
        {"0700 0000 0500 0100 aa000000", "version 0, resource ID 0, family Unknown (7), length 4: \n"},
        {"0700 0000 0500 0100 aa0000", "[|nflog]\n"},
    };
    for (const auto &c : bad)
        EXPECT_EQ(print_packet(DLT_NFLOG, hex_bytes(c.hex), {}), c.expect) << c.hex;
}

TEST(Ipnet, Families)
{
    const char *hdr6 = "011a0000 00000028 00000000 00000000 01000000 02000000";
    std::string line = print_packet(DLT_IPNET, frame({hdr6, IP6_NONE}), opts().e());
    EXPECT_EQ(line.rfind("1 > 2, family IPv6 (26), length 64: ", 0), 0u) << line;
    EXPECT_NE(line.find("::1 > ::2"), std::string::npos) << line;
    EXPECT_EQ(print_packet(DLT_IPNET, frame({"01020000 00000020 00000000 00000000 01000000 02000000", IP4_UDP}), {}),
              IP4_TEXT);
    EXPECT_EQ(print_packet(DLT_IPNET, frame({"01070000 00000000 00000000 00000000 ffffffff 02000000 abcd"}), {}),
              "-1 > 2, family Unknown (7), length 26: \n\t0x0000:  abcd"
              "                                     ..\n");
    EXPECT_EQ(print_packet(DLT_IPNET, frame({"01070000 00000000 00000000 00000000 ffffffff 02000000 abcd"}),
                           opts().e().q()),
              "-1 > 2, Unknown Ethertype (0x0007), length 26: \n");
    packet_options x;
    x.hex_dump = 1;
    EXPECT_EQ(print_packet(DLT_IPNET, hex_bytes("011a0000 0000"), x), "[|ipnet]\n");
}

TEST(Symantec, Ethertypes)
{
    std::string hdr = "000000000000 0800" + std::string(72, '0');
    EXPECT_EQ(print_packet(DLT_SYMANTEC_FIREWALL, frame({hdr.c_str(), IP4_UDP}), {}), IP4_TEXT);
    EXPECT_EQ(print_packet(DLT_SYMANTEC_FIREWALL, frame({hdr.c_str(), IP4_UDP}), opts().e()),
              std::string("ethertype IPv4 (0x0800), length 76: ") +
                  "10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 4\n");
    std::string len = "000000000000 05dc" + std::string(72, '0');
    EXPECT_EQ(print_packet(DLT_SYMANTEC_FIREWALL, frame({len.c_str(), "abcd"}), {}),
              "invalid ethertype 1500, length 46: \n\t0x0000:  abcd"
              "                                     ..\n");
    std::string unknown = "000000000000 88b5" + std::string(72, '0');
    EXPECT_EQ(print_packet(DLT_SYMANTEC_FIREWALL, frame({unknown.c_str(), "abcd"}), opts().q()),
              "Unknown Ethertype (0x88b5), length 46: \n");
    EXPECT_EQ(print_packet(DLT_SYMANTEC_FIREWALL, frame({unknown.c_str(), "abcd"}), {}),
              "ethertype Unknown (0x88b5), length 46: \n\t0x0000:  abcd"
              "                                     ..\n");
    EXPECT_EQ(print_packet(DLT_SYMANTEC_FIREWALL, frame({unknown.c_str()}), {}, 43), "[|symantec]\n");
}

TEST(BluetoothH4, Direction)
{
    std::vector<uint8_t> f = hex_bytes(vec::h4);
    EXPECT_EQ(print_packet(DLT_BLUETOOTH_HCI_H4_WITH_PHDR, f, opts().e()),
              "hci length 4, direction in, \n\t0x0000:  0100 0000"
              "                                ....\n");
    f[3] = 0;
    EXPECT_EQ(print_packet(DLT_BLUETOOTH_HCI_H4_WITH_PHDR, f, opts().e().q()),
              "hci length 4, direction out, \n");
    EXPECT_EQ(print_packet(DLT_BLUETOOTH_HCI_H4_WITH_PHDR, f, {}, 3), "[|bt]\n");
}
