// IPX through each link form (Ethernet II, 802.2, raw 802.3, the cooked
// link and the null link), with -e and without; RIP and SAP bodies, the
// other sockets, and the lengths that do not fit: a length field below the
// header, and RIP and SAP bodies that are not whole entries.
#include <gtest/gtest.h>

#include "printer_support/builders.h"

namespace {

const int ETHER = 1, SLL = 113, NULL_LINK = 0;

const bytes_t DST_MAC = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
const bytes_t SRC_MAC = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};

// IPX header from 00000001.00:11:22:33:44:55 socket 0x4001 to
// 00000002.ff:ff:ff:ff:ff:ff `socket`; `field` overrides the length field.
bytes_t ipx(uint16_t socket, const bytes_t &payload, int field = -1)
{
    uint16_t len = field >= 0 ? (uint16_t)field : (uint16_t)(30 + payload.size());
    return cat({be16(0xffff), be16(len), {0, 1}, be32(2), DST_MAC, be16(socket), be32(1), SRC_MAC,
                be16(0x4001), payload});
}

bytes_t ether2(const bytes_t &packet) { return cat({DST_MAC, SRC_MAC, be16(0x8137), packet}); }
bytes_t ether8022(const bytes_t &packet, uint8_t control = 0x03)
{
    return cat({DST_MAC, SRC_MAC, be16((uint16_t)(packet.size() + 3)), {0xe0, 0xe0, control}, packet});
}
bytes_t ether8023(const bytes_t &packet)
{
    return cat({DST_MAC, SRC_MAC, be16((uint16_t)packet.size()), packet});
}
// Cooked header: sent by us, ARPHRD_ETHER, protocol 1 (raw 802.3).
bytes_t cooked(const bytes_t &packet)
{
    return cat({be16(4), be16(1), be16(6), SRC_MAC, {0, 0}, be16(1), packet});
}
bytes_t null_family(const bytes_t &packet) { return cat({{23, 0, 0, 0}, packet}); }

// A RIP entry: network, hops, ticks.
bytes_t rip_entry(uint32_t net, uint16_t hops, uint16_t ticks)
{
    return cat({be32(net), be16(hops), be16(ticks)});
}

// A SAP entry: type, a name in 48 bytes, network, node, socket, hops.
bytes_t sap_entry(uint16_t type, const std::string &name, uint32_t net)
{
    bytes_t n(48, 0);
    for (size_t i = 0; i < name.size() && i < 48; i++)
        n[i] = (uint8_t)name[i];
    return cat({be16(type), n, be32(net), {0, 0, 0, 0, 0, 9}, be16(0x0451), be16(1)});
}

const char *const ADDRS = "00000001.00:11:22:33:44:55.4001 > 00000002.ff:ff:ff:ff:ff:ff.";

std::string print(int link, const bytes_t &frame, int e = 0, int numeric = 1)
{
    packet_options o;
    o.print_link_header = e;
    o.numeric = numeric;
    return print_packet(link, frame, o);
}

// What the IPX printer prints of a packet sent in Ethernet II without -e.
std::string ipx_text(const bytes_t &packet, int numeric = 1)
{
    std::string s = print(ETHER, ether2(packet), 0, numeric);
    const std::string lead = "(NOV-ETHII) IPX ";
    size_t at = s.find(lead);
    return at == std::string::npos ? "(no IPX) " + s : s.substr(at + lead.size());
}

} // namespace

TEST(Ipx, EachLinkForm)
{
    bytes_t rip = ipx(0x0453, cat({be16(1), rip_entry(0xffffffff, 0, 0)}));
    std::string body = std::string(ADDRS) + "0453: ipx-rip-req ffffffff/0.0\n";
    struct {
        const char *what;
        int link;
        bytes_t frame;
        const char *lead;   // without -e
        const char *lead_e; // with -e, after the link header
    } cases[] = {
        {"Ethernet II", ETHER, ether2(rip), "(NOV-ETHII) IPX ", "(NOV-ETHII) "},
        {"802.2", ETHER, ether8022(rip), "IPX ", "IPX 802.2: "},
        {"raw 802.3", ETHER, ether8023(rip), "IPX ", "IPX 802.3: "},
        {"cooked", SLL, cooked(rip), "IPX ", ""},
        {"null", NULL_LINK, null_family(rip), "IPX ", ""},
    };
    for (const auto &c : cases) {
        std::string plain = print(c.link, c.frame);
        EXPECT_NE(plain.find(std::string(c.lead) + body), std::string::npos) << c.what << "\n" << plain;
        std::string with_e = print(c.link, c.frame, 1);
        EXPECT_NE(with_e.find(std::string(c.lead_e) + body), std::string::npos)
            << c.what << "\n" << with_e;
        EXPECT_EQ(with_e.find("IPX 0000"), std::string::npos) << c.what << "\n" << with_e;
    }
    // Ethernet II exactly, and 802.2 frames other than UI are not IPX's.
    EXPECT_EQ(print(ETHER, ether2(rip)), "(NOV-ETHII) IPX " + body);
    EXPECT_EQ(print(ETHER, ether8022(rip, 0x13)).find("ipx-rip"), std::string::npos);
}

TEST(Ipx, Rip)
{
    bytes_t many;
    for (uint32_t i = 0; i < 51; i++)
        many = cat({many, rip_entry(0x100 + i, 1, 2)});
    std::string fifty;
    for (uint32_t i = 0; i < 50; i++)
        fifty += " " + std::string(intoa(0)).substr(0, 0) + [&] {
            char b[32];
            snprintf(b, sizeof b, "%08x/1.2", 0x100 + i);
            return std::string(b);
        }();
    struct {
        const char *what;
        bytes_t body;
        std::string text;
    } cases[] = {
        {"request, no entry", be16(1), "ipx-rip-req"},
        {"request", cat({be16(1), rip_entry(0xc0a80001, 3, 7)}), "ipx-rip-req c0a80001/3.7"},
        {"response", cat({be16(2), rip_entry(0xa, 1, 2), rip_entry(0xb, 16, 300)}),
         "ipx-rip-resp 0000000a/1.2 0000000b/16.300"},
        {"51 entries", cat({be16(2), many}), "ipx-rip-resp" + fifty},
        {"other operation", cat({be16(7), rip_entry(1, 1, 1)}), "ipx-rip-?7"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ipx_text(ipx(0x0453, c.body)), std::string(ADDRS) + "0453: " + c.text + "\n")
            << c.what;
}

// A RIP response whose length holds one entry and 3 more bytes, in a
// frame padded as Ethernet pads: only the whole entry prints, nothing of
// the padding.
TEST(Ipx, RipResponseOfPartEntries)
{
    bytes_t body = cat({be16(2), rip_entry(0xa, 1, 2), {0, 0, 0}});
    bytes_t frame = cat({ether2(ipx(0x0453, body)), bytes_t(40, 0xee)});
    EXPECT_EQ(print(ETHER, frame),
              "(NOV-ETHII) IPX " + std::string(ADDRS) +
                  "0453: ipx-rip-resp 0000000a/1.2\n");
    // A length of 2 + 5 bytes: no whole entry, nothing after the operation.
    EXPECT_EQ(ipx_text(ipx(0x0453, cat({be16(2), bytes_t(5, 0xee)}))),
              std::string(ADDRS) + "0453: ipx-rip-resp\n");
}

TEST(Ipx, Sap)
{
    std::string full48(48, 'N');
    struct {
        const char *what;
        bytes_t body;
        int numeric;
        std::string text;
    } cases[] = {
        {"general request", cat({be16(1), be16(4)}), 0, "ipx-sap-req FileServer"},
        {"general request, -n", cat({be16(1), be16(4)}), 1, "ipx-sap-req 0004"},
        {"nearest request", cat({be16(3), be16(0x0640)}), 1, "ipx-sap-nearest-req 0640"},
        {"response",
         cat({be16(2), sap_entry(4, "FS1", 0x10), sap_entry(7, "PRINTER", 0x20)}), 0,
         "ipx-sap-resp FileServer 'FS1' addr 00000010.00:00:00:00:00:09 PrintServer 'PRINTER' "
         "addr 00000020.00:00:00:00:00:09"},
        {"nearest response, a name of 48 bytes", cat({be16(4), sap_entry(4, full48, 0x10)}), 1,
         "ipx-sap-nearest-resp 0004 '" + full48 + "' addr 00000010.00:00:00:00:00:09"},
        {"other operation", cat({be16(9)}), 1, "ipx-sap-?9"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ipx_text(ipx(0x0452, c.body), c.numeric), std::string(ADDRS) + "0452: " + c.text + "\n")
            << c.what;
}

// A SAP response shows at most 8 entries: 8 and 9 given.
TEST(Ipx, SapEntryLimit)
{
    for (size_t n : {8, 9}) {
        bytes_t body = be16(2);
        std::string expect = std::string(ADDRS) + "0452: ipx-sap-resp";
        for (size_t i = 0; i < n; i++) {
            body = cat({body, sap_entry(4, "S" + std::to_string(i), (uint32_t)i)});
            if (i < 8)
                expect += " 0004 'S" + std::to_string(i) + "' addr 0000000" + std::to_string(i) + ".00:00:00:00:00:09";
        }
        EXPECT_EQ(ipx_text(ipx(0x0452, body)), expect + "\n") << n;
    }
}

TEST(Ipx, SapCutShort)
{
    // The capture ends inside the second entry's name.
    bytes_t packet = ipx(0x0452, cat({be16(2), sap_entry(4, "FS1", 0x10), sap_entry(4, "LONGNAME", 0x20)}));
    bytes_t frame = ether2(packet);
    size_t cut = frame.size() - 64 + 2 + 4; // 4 name bytes of the second entry
    packet_options o;
    EXPECT_EQ(print_packet(ETHER, frame, o, cut),
              "(NOV-ETHII) IPX " + std::string(ADDRS) +
                  "0452: ipx-sap-resp 0004 'FS1' addr 00000010.00:00:00:00:00:09 0004 'LONG'[|ipx 64]\n");
    // A length that is one entry and 20 bytes: only the whole entry.
    bytes_t part = cat({be16(2), sap_entry(4, "FS1", 0x10), bytes_t(20, 'X')});
    EXPECT_EQ(ipx_text(ipx(0x0452, part)),
              std::string(ADDRS) + "0452: ipx-sap-resp 0004 'FS1' addr 00000010.00:00:00:00:00:09\n");
}

TEST(Ipx, OtherSockets)
{
    bytes_t six = zeros(6);
    struct {
        uint16_t socket;
        std::string text;
    } cases[] = {
        {0x0451, "0451: ipx-ncp 6"},
        {0x0456, "0456: ipx-diags 6"},
        {0x4000, "4000: ipx-#4000 6"},
        {0x0455, "0455: ipx-netbios 6"},
        {0x0553, "0553: ipx-nwlink-dgm 6"},
    };
    for (const auto &c : cases) {
        std::string text = ipx_text(ipx(c.socket, six));
        EXPECT_EQ(text.find(std::string(ADDRS) + c.text), 0u) << text;
    }
    // EIGRP for IPX: a hello with its parameters.
    bytes_t eigrp = cat({{2, 5}, be16(0), be32(0), be32(0), be32(0), be32(100),
                         be16(1), be16(12), {1, 0, 1, 0, 0, 0}, be16(15)});
    EXPECT_EQ(ipx_text(ipx(0x85be, eigrp)), std::string(ADDRS) + "85be: EIGRP Hello, length: 32\n");
}

TEST(Ipx, LengthFieldAndHeaderCut)
{
    bytes_t rip = cat({be16(2), rip_entry(0xa, 1, 2)});
    // A length field below the header: reported, nothing handed on.
    for (int field : {0, 29}) {
        EXPECT_EQ(ipx_text(ipx(0x0453, rip, field)),
                  "00000001.00:11:22:33:44:55.4001 > 00000002.ff:ff:ff:ff:ff:ff.0453 (invalid)\n")
            << field;
    }
    // A length field of 30: an empty payload (the operation word is read
    // from what is captured behind it).
    EXPECT_EQ(ipx_text(ipx(0x0453, rip, 30)), std::string(ADDRS) + "0453: ipx-rip-resp\n");
    // A header not captured.
    bytes_t frame = ether2(ipx(0x0453, rip));
    packet_options o;
    EXPECT_EQ(print_packet(ETHER, frame, o, 14 + 29),
              "(NOV-ETHII) IPX [|ipx 40]\n");
}

TEST(Ipx, TruncationSweep)
{
    // Each packet with the bytes at its end that are not read (the socket
    // and hops of a SAP entry).
    struct {
        bytes_t packet;
        size_t unread;
    } cases[] = {
        {ipx(0x0453, cat({be16(2), rip_entry(0xa, 1, 2), rip_entry(0xb, 1, 2)})), 0},
        {ipx(0x0453, cat({be16(1), rip_entry(0xa, 1, 2)})), 0},
        {ipx(0x0452, cat({be16(2), sap_entry(4, "FS1", 0x10), sap_entry(4, "FS2", 0x10)})), 4},
        {ipx(0x0452, cat({be16(1), be16(4)})), 0},
    };
    for (const auto &c : cases) {
        for (int e = 0; e < 2; e++) {
            packet_options o;
            o.print_link_header = e;
            bytes_t frame = ether2(c.packet);
            auto lines = truncation_sweep(ETHER, frame, o);
            for (size_t n = 14; n < frame.size() - c.unread; n++)
                EXPECT_NE(lines[n].find("[|ipx "), std::string::npos) << n << "\n" << lines[n];
        }
    }
}
