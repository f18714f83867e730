// LDP over UDP and TCP port 646: each message type at each verbosity, the
// TLVs by hand, the lengths that do not fit their PDU, message or TLV,
// and a segment of several PDUs.
#include <gtest/gtest.h>

#include "printer_support/builders.h"

namespace {

// PDUs from vectors/make_ldp_vectors.py.
const char HELLO[] = "000100160a00000100000100000c0000000104000004000f8000";
const char INIT[] = "000100200a000001000002000016000000020500000e000100b4000000000a0000020000";
const char KEEPALIVE[] = "0001000e0a00000100000201000400000003";
const char ADDRESS[] = "0001001c0a000001000003000012000000040101000a00010a000001c0a80101";
const char LABEL_MAPPING[] = "000100220a0000010000040000180000000501000008020001180a0102000200000400000011";
const char LABEL_REQUEST[] = "0001001a0a0000010000040100100000000601000008020001180a010200";
const char NOTIFICATION[] = "0001001c0a000001000000010012000000070300000a8000000a000000050100";

// A UDP datagram from 10.0.0.1 port 646 to 224.0.0.2 port 646 (no
// checksum), in IPv4.
bytes_t udp(const bytes_t &payload)
{
    return ipv4(17, cat({be16(646), be16(646), be16((uint16_t)(8 + payload.size())), be16(0), payload}),
                {10, 0, 0, 1}, {224, 0, 0, 2});
}

// A TCP segment from 10.0.0.1 port 646 to 10.0.0.2 port 40000 with its
// checksum, in IPv4.
bytes_t tcp(const bytes_t &payload)
{
    bytes_t t = cat({be16(646), be16(40000), be32(1000), be32(2000), {0x50, 0x18}, be16(65535),
                     be16(0), be16(0), payload});
    bytes_t ph = cat({{10, 0, 0, 1}, {10, 0, 0, 2}, {0, 6}, be16((uint16_t)t.size()), t});
    put16(t, 16, ones_sum(ph));
    return ipv4(6, t);
}

// The LDP text of a datagram: what follows the UDP line.
std::string print_udp(const bytes_t &pdus, int verbose = 1)
{
    std::string s = print_packet(RAW_IP, udp(pdus), opts().v(verbose));
    size_t at = s.find("LDP");
    if (at == std::string::npos)
        return "(no LDP) " + s;
    return s.substr(at >= 2 && s.compare(at - 2, 2, "\n\t") == 0 ? at - 2 : at);
}

bytes_t tlv(uint16_t type, const bytes_t &value)
{
    return cat({be16(type), be16((uint16_t)value.size()), value});
}

bytes_t message(uint16_t type, uint32_t id, const bytes_t &tlvs)
{
    return cat({be16(type), be16((uint16_t)(4 + tlvs.size())), be32(id), tlvs});
}

bytes_t pdu(const bytes_t &messages)
{
    return cat({be16(1), be16((uint16_t)(6 + messages.size())), {10, 0, 0, 1}, be16(0), messages});
}

const char *const PDU_LINE = "\n\tLDP, Label-Space-ID: 10.0.0.1:0, pdu-length: ";

} // namespace

TEST(Ldp, MessagesOfEachType)
{
    EXPECT_EQ(print_udp(hex_bytes(HELLO), 0), "LDP, Label-Space-ID: 10.0.0.1:0, pdu-length: 22\n");
    struct {
        const char *hex;
        std::string text;
    } rows[] = {
        {HELLO,
         "22\n\t  Hello Message (0x0100), length: 12, Message ID: 0x00000001, Flags: [ignore if "
         "unknown]\n\t    Common Hello Parameters TLV (0x0400), length: 4, Flags: [ignore and don't "
         "forward if unknown]\n\t      Hold Time: 15s, Flags: [Targeted Hello]\n"},
        {INIT,
         "32\n\t  Initialization Message (0x0200), length: 22, Message ID: 0x00000002, Flags: "
         "[ignore if unknown]\n\t    Common Session Parameters TLV (0x0500), length: 14, Flags: "
         "[ignore and don't forward if unknown]\n\t      Version: 1, Keepalive: 180s, Flags: "
         "[Downstream Unsolicited, Loop Detection Disabled]\n"},
        {KEEPALIVE,
         "14\n\t  Keepalive Message (0x0201), length: 4, Message ID: 0x00000003, Flags: [ignore if "
         "unknown]\n"},
        {ADDRESS,
         "28\n\t  Address Message (0x0300), length: 18, Message ID: 0x00000004, Flags: [ignore if "
         "unknown]\n\t    Address List TLV (0x0101), length: 10, Flags: [ignore and don't forward "
         "if unknown]\n\t      Address Family: IPv4, addresses 10.0.0.1 192.168.1.1\n"},
        {LABEL_MAPPING,
         "34\n\t  Label Mapping Message (0x0400), length: 24, Message ID: 0x00000005, Flags: "
         "[ignore if unknown]\n\t    FEC TLV (0x0100), length: 8, Flags: [ignore and don't forward "
         "if unknown]\n\t      Prefix FEC (0x02): IPv4 prefix 10.1.2.0/24\n\t    Generic Label TLV "
         "(0x0200), length: 4, Flags: [ignore and don't forward if unknown]\n\t      Label: 17\n"},
        // Not decoded into TLVs: dumped at -v.
        {LABEL_REQUEST,
         "26\n\t  Label Request Message (0x0401), length: 16, Message ID: 0x00000006, Flags: "
         "[ignore if unknown]\n\t  0x0000:  0100 0008 0200 0118 0a01 0200\n"},
        {NOTIFICATION,
         "28\n\t  Notification Message (0x0001), length: 18, Message ID: 0x00000007, Flags: [ignore "
         "if unknown]\n\t    Status TLV (0x0300), length: 10, Flags: [ignore and don't forward if "
         "unknown]\n\t      Status: 0x0a, Flags: [Fatal error and don't forward], causing Message "
         "ID: 0x00000005\n"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(print_udp(hex_bytes(r.hex)), PDU_LINE + r.text) << r.hex;
    // -vv dumps each message body after its TLVs, the length after the ID.
    EXPECT_EQ(print_udp(hex_bytes(HELLO), 2),
              std::string(PDU_LINE) +
                  "22\n\t  Hello Message (0x0100), length: 12, Message ID: 0x00000001, Flags: "
                  "[ignore if unknown]\n\t    Common Hello Parameters TLV (0x0400), length: 4, "
                  "Flags: [ignore and don't forward if unknown]\n\t      Hold Time: 15s, Flags: "
                  "[Targeted Hello]\n\t  0x0000:  0400 0004 000f 8000\n");
    // Over TCP as over UDP.
    packet_options o = opts().v();
    o.absolute_tcp_seq = 1;
    std::string t = print_packet(RAW_IP, tcp(hex_bytes(KEEPALIVE)), o);
    EXPECT_NE(t.find("length 18\n\tLDP, Label-Space-ID: 10.0.0.1:0, pdu-length: 14\n\t  Keepalive"),
              std::string::npos)
        << t;
}

TEST(Ldp, SeveralPdus)
{
    bytes_t two = cat({hex_bytes(KEEPALIVE), hex_bytes(HELLO)});
    std::string v = print_udp(two);
    EXPECT_NE(v.find("pdu-length: 14\n\t  Keepalive Message"), std::string::npos) << v;
    EXPECT_NE(v.find("pdu-length: 22\n\t  Hello Message"), std::string::npos) << v;
    // Without -v the first PDU's line only.
    EXPECT_EQ(print_udp(two, 0), "LDP, Label-Space-ID: 10.0.0.1:0, pdu-length: 14\n");
    // A version 2 PDU, a PDU length below 6.
    bytes_t v2 = hex_bytes(KEEPALIVE);
    v2[1] = 2;
    EXPECT_EQ(print_udp(v2), "\n\tLDP version 2 packet not supported\n");
    bytes_t short_len = hex_bytes(KEEPALIVE);
    short_len[3] = 5;
    EXPECT_EQ(print_udp(short_len), "\n\tLDP, pdu-length: 5 (too short, < 6)\n");
}

// Lengths that do not fit what holds them.
TEST(Ldp, LengthsThatDoNotFit)
{
    // A PDU longer than the datagram.
    bytes_t longer = hex_bytes(KEEPALIVE);
    longer[3] = 40;
    EXPECT_EQ(print_udp(longer), std::string(PDU_LINE) + "40 (invalid)\n");
    // A PDU one byte longer than the datagram.
    longer = hex_bytes(KEEPALIVE);
    longer[3] = 15;
    EXPECT_EQ(print_udp(longer), std::string(PDU_LINE) + "15 (invalid)\n");
    // A message one byte longer than its PDU, the byte captured after it.
    bytes_t one_past = cat({hex_bytes(KEEPALIVE), {0}});
    one_past[13] = 5;
    EXPECT_EQ(print_udp(one_past),
              std::string(PDU_LINE) + "14\n\t  Keepalive Message (0x0201), length: 5, Message ID: "
                                      "0x00000003, Flags: [ignore if unknown] (invalid)\n");
    // A TLV one byte longer than its message, the byte captured after it.
    bytes_t t5 = pdu(message(0x0100, 1, cat({be16(0x0400), be16(5), be32(0x000f8000)})));
    t5.push_back(0);
    EXPECT_NE(print_udp(t5).find("Flags: [ignore if unknown]\n\t\t TLV contents go past end of message\n"),
              std::string::npos)
        << print_udp(t5);
    // A message longer than its PDU: the PDU says 14, the message 20.
    bytes_t msg_long = cat({hex_bytes(KEEPALIVE), zeros(16)});
    msg_long[13] = 20;
    EXPECT_EQ(print_udp(msg_long),
              std::string(PDU_LINE) + "14\n\t  Keepalive Message (0x0201), length: 20, Message ID: "
                                      "0x00000003, Flags: [ignore if unknown] (invalid)\n");
    // A message length below 4.
    bytes_t msg_short = hex_bytes(KEEPALIVE);
    msg_short[13] = 2;
    EXPECT_EQ(print_udp(msg_short),
              std::string(PDU_LINE) + "14\n\t  Keepalive Message (0x0201), length: 2 (too short, < 4)\n");
    // A TLV longer than its message.
    bytes_t t = pdu(message(0x0100, 1, cat({be16(0x0400), be16(8), be32(0x000f8000)})));
    EXPECT_NE(print_udp(t).find("Flags: [ignore if unknown]\n\t\t TLV contents go past end of message\n"),
              std::string::npos)
        << print_udp(t);
}

TEST(Ldp, TlvValues)
{
    auto fec = [](const bytes_t &element) { return tlv(0x0100, element); };
    bytes_t mtu_param = {1, 4, 0x05, 0xdc};
    bytes_t desc_param = {3, 6, 'e', 't', 'h', '0'};
    bytes_t vccv_param = {12, 4, 0x03, 0x06};
    bytes_t short_mtu = {1, 2};
    struct {
        const char *what;
        bytes_t tlv;
        const char *text;
    } rows[] = {
        {"ipv6 prefix", fec(cat({{2}, be16(2), {32, 0x20, 0x01, 0x0d, 0xb8}})),
         "Prefix FEC (0x02): IPv6 prefix 2001:db8::/32"},
        {"ipv6 prefix 129", fec(cat({{2}, be16(2), {129}})), "Prefix FEC (0x02): IPv6 prefix (invalid length)"},
        {"ipv4 prefix past the TLV", cat({fec(cat({{2}, be16(1), {24, 10, 1}})), tlv(0x0200, be32(1))}),
         "Prefix FEC (0x02): IPv4 prefix (goes past end of TLV)"},
        {"family 3", fec(cat({{2}, be16(3), {0}})), "Prefix FEC (0x02): Address family 3 prefix"},
        {"wildcard", fec({1}), "Wildcard FEC (0x01)\n"},
        {"martini, no VC info", fec(cat({{128}, be16(0x8005), {0}, be32(7)})),
         "Martini VC FEC (0x80): Ethernet, control word, group-ID 7, VC-info-length: 0\n"},
        {"martini, VC info 2", fec(cat({{128}, be16(0x0004), {2}, be32(7), be32(100)})),
         "Martini VC FEC (0x80): Ethernet VLAN, no control word, group-ID 7, VC-ID 100, "
         "VC-info-length: 2 (invalid, < 4\n"},
        {"martini with parameters",
         fec(cat({{128}, be16(0x0005), {4 + 14}, be32(7), be32(100), mtu_param, desc_param, vccv_param})),
         "VC-ID 100, VC-info-length: 18\n\t\tInterface Parameter: MTU (0x01), len 4: 1500\n\t\tInterface "
         "Parameter: Description (0x03), len 6: eth0\n\t\tInterface Parameter: VCCV (0x0c), len "
         "4\n\t\t  Control Channels (0x03) = [PWE3 control word, MPLS Router Alert Label]\n\t\t  CV "
         "Types (0x06) = [LSP Ping, BFD]\n"},
        // An MTU parameter of 2 bytes holds no MTU: dumped as unknown.
        {"martini, MTU of 2 bytes", fec(cat({{128}, be16(0x0005), {4 + 2 + 4}, be32(7), be32(100), short_mtu, mtu_param})),
         "VC-info-length: 10\n\t\tInterface Parameter: MTU (0x01), len 2\n\t\tInterface Parameter: "
         "MTU (0x01), len 4: 1500\n"},
        {"martini, parameters past the TLV", fec(cat({{128}, be16(0x0005), {4 + 8}, be32(7), be32(100), mtu_param})),
         "VC-info-length: 12\n\t\t TLV contents go past end of TLV\n"},
        // The lengths each part of an element needs, at the limit and one
        // byte short, another TLV behind the FEC.
        {"prefix FEC of 3 bytes", cat({fec({2, 0, 1}), tlv(0x0200, be32(1))}),
         "Prefix FEC (0x02): IPv4 prefix (goes past end of TLV)\n"},
        {"prefix FEC of 2 bytes", cat({fec({2, 0}), tlv(0x0200, be32(1))}),
         "Prefix FEC (0x02)\n\t\t TLV contents go past end of TLV\n\t    Generic Label TLV"},
        {"martini of 7 bytes", cat({fec(cat({{128}, be16(0x0005), {0}, {0, 0, 7}})), tlv(0x0200, be32(1))}),
         "Martini VC FEC (0x80)\n\t\t TLV contents go past end of TLV\n\t    Generic Label TLV"},
        {"martini of 12 bytes, VC info 4",
         cat({fec(cat({{128}, be16(0x0005), {4}, be32(7), be32(100)})), tlv(0x0200, be32(1))}),
         "Martini VC FEC (0x80): Ethernet, no control word, group-ID 7, VC-ID 100, VC-info-length: 4\n"
         "\t    Generic Label TLV"},
        {"martini of 11 bytes, VC info 4",
         cat({fec(cat({{128}, be16(0x0005), {4}, be32(7), {0, 0, 100}})), tlv(0x0200, be32(1))}),
         "Martini VC FEC (0x80)\n\t\t TLV contents go past end of TLV\n\t    Generic Label TLV"},
        {"martini, parameters one byte past the TLV",
         fec(cat({{128}, be16(0x0005), {4 + 5}, be32(7), be32(100), mtu_param})),
         "VC-info-length: 9\n\t\t TLV contents go past end of TLV\n"},
        {"martini, a parameter one byte past the parameters",
         cat({fec(cat({{128}, be16(0x0005), {4 + 4}, be32(7), be32(100), {1, 5, 0x05, 0xdc}})), tlv(0x0200, be32(1))}),
         "VC-info-length: 8\n\t    Generic Label TLV"},
        {"martini, a parameter of 2 bytes and one of 1",
         cat({fec(cat({{128}, be16(0x0005), {4 + 4}, be32(7), be32(100), {7, 2, 7, 1}})), tlv(0x0200, be32(1))}),
         "VC-info-length: 8\n\t\tInterface Parameter: Unknown (0x07), len 2\n\t    Generic Label TLV"},
        {"ipv6 addresses", tlv(0x0101, cat({be16(2), {0x20, 1, 0xd, 0xb8}, zeros(11), {1}})),
         "Address Family: IPv6, addresses 2001:db8::1\n"},
        {"ipv4 transport", tlv(0x0401, {10, 0, 0, 9}), "IPv4 Transport Address: 10.0.0.9\n"},
        {"config sequence", tlv(0x0402, be32(77)), "Sequence Number: 77\n"},
        {"fault tolerant", tlv(0x0503, cat({be16(0x800b), be16(0), be32(1000), be32(0)})),
         "Flags: [Reconnect, Save State, No All-Label Protection, Sequence Numbered Label Checkpoint, "
         "Re-Learn State], Reconnect Timeout: 1000ms\n"},
        // 8 bytes are not the whole value.
        {"fault tolerant of 8 bytes", tlv(0x0503, cat({be16(0x800b), be16(0), be32(1000)})),
         "length: 8, Flags: [ignore and don't forward if unknown]\n\t\t TLV contents go past end of TLV\n"},
        {"mtu", tlv(0x0601, be16(9000)), "MTU: 9000\n"},
        {"label of 2 bytes", tlv(0x0200, be16(1)),
         "length: 2, Flags: [ignore and don't forward if unknown]\n\t\t TLV contents go past end of TLV\n"},
        {"unknown", tlv(0xc777, {1, 2}),
         "Unknown TLV (0x0777), length: 2, Flags: [continue processing and do forward if unknown]\n\t      "
         "0x0000:  0102\n"},
    };
    for (const auto &r : rows) {
        std::string text = print_udp(pdu(message(0x0400, 9, r.tlv)));
        EXPECT_NE(text.find(r.text), std::string::npos) << r.what << "\n" << text;
    }
}

TEST(Ldp, TruncationSweep)
{
    bytes_t pkt = udp(cat({hex_bytes(HELLO), hex_bytes(LABEL_MAPPING), hex_bytes(NOTIFICATION)}));
    for (int v = 1; v <= 2; v++) {
        auto lines = truncation_sweep(RAW_IP, pkt, opts().v(v));
        // The Status TLV's last 2 bytes (the message type) are not read.
        for (size_t n = 28; n < pkt.size() - 2; n++)
            EXPECT_NE(lines[n].find("packet exceeded snapshot"), std::string::npos) << n << "\n" << lines[n];
    }
}
