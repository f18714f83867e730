// EIGRP over IPv4 and IPv6: the one-line summary, the -v header and TLV
// lines, the -vv value dumps, the errors of a bad header or TLV length
// and the prefix that would run past its TLV.
#include <gtest/gtest.h>

#include "printers/routing/eigrp.h"
#include "printer_support/builders.h"

namespace {

// Packets from vectors/make_eigrp_vectors.py.
const char HELLO[] = "4500003c000100000258ce5e0a000001e000000a0205ee68000000000000000000000000"
                     "000000640001000c010001000000000f000400080c040102";
const char UPDATE[] =
    "45000090000100000258ce0a0a000001e000000a02018cfe000000010000000700000003000000640102001c"
    "000000000001f400000001000005dc01ff010000180a01020102001d0a00000900000a00000186a00005dc00"
    "c803000020c0a807010103002f000000000a0909090000fde900001234000000140000060200000064000003"
    "e800057802fa04000010ac10";
const char SEQ_NMS[] = "45000039000100000258ce610a000001e000000a0205e1e1000000020000000000000000"
                       "0000000100030009040a0000020005000800000009";
const char UNDECODED[] =
    "45000056000100000258ce440a000001e000000a0201ce70000000000000000000000000000000010002002800"
    "020010000000010000000000000000000000003031323334353637383961626364656600060006000d";
const char V6_ROUTES[] =
    "60000000008258fffe800000000000000000000000000001ff02000000000000000000000000000a0201d36700"
    "0000000000000000000000000000050402002e000000000000000000000000000000000001f4000003e8000005"
    "dc01ff0000004020010db800000000000403004000000000000000000000000000000000c0a800010000000000"
    "0000000000000000000300000000000003e8000005dc01000100003020010db8000100";

// An EIGRP packet in IPv4 from 10.0.0.1 to 224.0.0.10.
bytes_t eigrp4(uint8_t version, uint8_t opcode, const bytes_t &tlvs, uint32_t flags = 0)
{
    bytes_t h = cat({{version, opcode}, be16(0x1234), be32(flags), be32(1), be32(2), be32(100)});
    return ipv4(88, cat({h, tlvs}), {10, 0, 0, 1}, {224, 0, 0, 10}, 0, 2);
}

bytes_t tlv(uint16_t type, const bytes_t &value)
{
    return cat({be16(type), be16((uint16_t)(value.size() + 4)), value});
}

std::string print(const bytes_t &pkt, int verbose)
{
    return print_packet(RAW_IP, pkt, opts().v(verbose));
}

} // namespace

const char *const V4 = "IP 10.0.0.1 > 224.0.0.10: ";
const char *const V4V = "IP (tos 0x0, ttl 2, id 1, offset 0, flags [none], proto EIGRP (88), ";

TEST(Eigrp, SummaryWithoutVerbose)
{
    EXPECT_EQ(print(hex_bytes(HELLO), 0), std::string(V4) + "EIGRP Hello, length: 40\n");
    EXPECT_EQ(print(hex_bytes(UPDATE), 0), std::string(V4) + "EIGRP Update, length: 124\n");
    EXPECT_EQ(print(hex_bytes(V6_ROUTES), 0), "IP6 fe80::1 > ff02::a: EIGRP Update, length: 130\n");
    EXPECT_EQ(print(eigrp4(2, 9, {}), 0), std::string(V4) + "EIGRP unknown (9), length: 20\n");
    // Any version but 2 prints only that, at every verbosity.
    for (int v = 0; v < 3; v++)
        EXPECT_EQ(print(eigrp4(1, 5, tlv(1, {1, 0, 1, 0, 0, 0, 0, 15})), v),
                  v ? std::string(V4V) + "length 52)\n    10.0.0.1 > 224.0.0.10: EIGRP version 1 "
                                         "packet not supported\n"
                    : std::string(V4) + "EIGRP version 1 packet not supported\n");
}

TEST(Eigrp, HelloHeaderAndParameters)
{
    EXPECT_EQ(print(hex_bytes(HELLO), 1),
              std::string(V4V) +
                  "length 60)\n    10.0.0.1 > 224.0.0.10: \n"
                  "\tEIGRP v2, opcode: Hello (5), chksum: 0xee68, Flags: [none]\n"
                  "\tseq: 0x00000000, ack: 0x00000000, AS: 100, length: 20\n"
                  "\t  General Parameters TLV (0x0001), length: 12\n"
                  "\t    holdtime: 15s, k1 1, k2 0, k3 1, k4 0, k5 0\n"
                  "\t  Software Version TLV (0x0004), length: 8\n"
                  "\t    IOS version: 12.4, EIGRP version 1.2\n");
    // -vv adds the dump of every value after its text.
    EXPECT_EQ(print(hex_bytes(HELLO), 2),
              std::string(V4V) +
                  "length 60)\n    10.0.0.1 > 224.0.0.10: \n"
                  "\tEIGRP v2, opcode: Hello (5), chksum: 0xee68, Flags: [none]\n"
                  "\tseq: 0x00000000, ack: 0x00000000, AS: 100, length: 20\n"
                  "\t  General Parameters TLV (0x0001), length: 12\n"
                  "\t    holdtime: 15s, k1 1, k2 0, k3 1, k4 0, k5 0\n"
                  "\t    0x0000:  0100 0100 0000 000f\n"
                  "\t  Software Version TLV (0x0004), length: 8\n"
                  "\t    IOS version: 12.4, EIGRP version 1.2\n"
                  "\t    0x0000:  0c04 0102\n");
}

TEST(Eigrp, IpRoutes)
{
    EXPECT_EQ(print(hex_bytes(UPDATE), 1),
              std::string(V4V) +
                  "length 144)\n    10.0.0.1 > 224.0.0.10: \n"
                  "\tEIGRP v2, opcode: Update (1), chksum: 0x8cfe, Flags: [Init]\n"
                  "\tseq: 0x00000007, ack: 0x00000003, AS: 100, length: 104\n"
                  "\t  IP Internal routes TLV (0x0102), length: 28\n"
                  "\t    IPv4 prefix:        10.1.2.0/24, nexthop: self\n"
                  "\t      delay 1280 ms, bandwidth 256 Kbps, mtu 1500, hop 1, reliability 255, "
                  "load 1\n"
                  "\t  IP Internal routes TLV (0x0102), length: 29\n"
                  "\t    IPv4 prefix:     192.168.7.1/32, nexthop: 10.0.0.9\n"
                  "\t      delay 25 ms, bandwidth 100000 Kbps, mtu 1500, hop 0, reliability 200, "
                  "load 3\n"
                  "\t  IP External routes TLV (0x0103), length: 47\n"
                  "\t    IPv4 prefix:      172.16.0.0/16, nexthop: self\n"
                  "\t      origin-router 10.9.9.9, origin-as 65001, origin-proto OSPF, flags "
                  "[0x02], tag 0x00001234, metric 20\n"
                  "\t      delay 1 ms, bandwidth 1000 Kbps, mtu 1400, hop 2, reliability 250, "
                  "load 4\n");
    std::string vv = print(hex_bytes(UPDATE), 2);
    EXPECT_NE(vv.find("load 1\n\t    0x0000:  0000 0000 0001 f400 0000 0100 0005 dc01\n"
                      "\t    0x0010:  ff01 0000 180a 0102\n"),
              std::string::npos)
        << vv;
}

// Route TLVs by hand: a prefix length above 32, one whose prefix bytes
// would run past the value (the route TLV ends the packet, so a read past
// it faults against the guard page), and values shorter than the fixed
// part of each decoded type.
TEST(Eigrp, RouteLengthErrors)
{
    auto internal = [](uint8_t bits, const bytes_t &prefix) {
        return tlv(0x0102, cat({{10, 0, 0, 9}, be32(100), be32(10), {0, 5, 0xdc, 1, 255, 1},
                                be16(0), {bits}, prefix}));
    };
    auto external = [](uint8_t bits, const bytes_t &prefix) {
        return tlv(0x0103, cat({{10, 0, 0, 9}, {10, 9, 9, 9}, be32(1), be32(2), be32(3), be16(0),
                                {4, 0}, be32(100), be32(10), {0, 5, 0xdc, 1, 255, 1}, be16(0),
                                {bits}, prefix}));
    };
    struct {
        const char *what;
        bytes_t tlvs;
        const char *tail;
    } cases[] = {
        {"prefix 24", internal(24, {10, 1, 2}),
         "IPv4 prefix:        10.1.2.0/24, nexthop: 10.0.0.9\n\t      delay 1 ms"},
        {"prefix 33", internal(33, {10, 1, 2, 3, 4}),
         "IP Internal routes TLV (0x0102), length: 30\n\t    illegal prefix length 33\n"},
        {"internal prefix past the value", internal(24, {10}),
         "IP Internal routes TLV (0x0102), length: 26\n\t    illegal prefix length 24\n"},
        {"internal prefix 0 in the bare value", internal(0, {0}),
         "IPv4 prefix:         0.0.0.0/0, nexthop: 10.0.0.9\n"},
        {"external prefix past the value", external(32, {172, 16}),
         "IP External routes TLV (0x0103), length: 47\n\t    illegal prefix length 32\n"},
        // The longest prefix, and prefixes whose bytes end one byte past the value.
        {"prefix 32", internal(32, {10, 1, 2, 3}),
         "IPv4 prefix:        10.1.2.3/32, nexthop: 10.0.0.9\n\t      delay 1 ms"},
        {"internal prefix one byte past the value", internal(24, {10, 1}),
         "IP Internal routes TLV (0x0102), length: 27\n\t    illegal prefix length 24\n"},
        {"external prefix 32", external(32, {172, 16, 0, 1}),
         "IPv4 prefix:      172.16.0.1/32, nexthop: 10.0.0.9\n\t      origin-router 10.9.9.9"},
        {"external prefix one byte past the value", external(32, {172, 16, 0}),
         "IP External routes TLV (0x0103), length: 48\n\t    illegal prefix length 32\n"},
        {"internal too short", tlv(0x0102, zeros(21)),
         "IP Internal routes TLV (0x0102), length: 25 (too short, < 26)\n"},
        {"external too short", tlv(0x0103, zeros(41)),
         "IP External routes TLV (0x0103), length: 45 (too short, < 46)\n"},
        {"parameters too short", tlv(0x0001, zeros(7)),
         "General Parameters TLV (0x0001), length: 11 (too short, < 12)\n"},
        {"version too short", tlv(0x0004, zeros(3)),
         "Software Version TLV (0x0004), length: 7 (too short, < 8)\n"},
        {"AppleTalk internal too short", tlv(0x0202, zeros(23)),
         "AppleTalk Internal routes TLV (0x0202), length: 27 (too short, < 28)\n"},
        {"AppleTalk external too short", tlv(0x0203, zeros(39)),
         "AppleTalk External routes TLV (0x0203), length: 43 (too short, < 44)\n"},
        {"cable setup too short", tlv(0x0204, zeros(7)),
         "AppleTalk Cable setup TLV (0x0204), length: 11 (too short, < 12)\n"},
    };
    for (const auto &c : cases) {
        std::string text = print(eigrp4(2, 1, c.tlvs), 1);
        EXPECT_NE(text.find(c.tail), std::string::npos) << c.what << "\n" << text;
        EXPECT_EQ(text.find("exceeded"), std::string::npos) << c.what << "\n" << text;
    }
}

TEST(Eigrp, AppleTalkRoutes)
{
    bytes_t metric = cat({be32(2000), be32(56), {0, 2, 0x40, 3, 254, 7}});
    bytes_t tlvs = cat({tlv(0x0202, cat({be16(0), be16(0), metric, be16(0), be16(100), be16(110)})),
                        tlv(0x0203, cat({be16(12), be16(34), be32(77), be32(65000), be32(0xabcd),
                                         {9, 0x40}, be16(600), metric, be16(0), be16(200),
                                         be16(201)})),
                        tlv(0x0204, cat({be16(5), be16(9), be32(4242)}))});
    std::string text = print(eigrp4(2, 1, tlvs), 1);
    EXPECT_NE(text.find("\t  AppleTalk Internal routes TLV (0x0202), length: 28\n"
                        "\t     Cable-Range: 100-110, nexthop: self\n"
                        "\t      delay 20 ms, bandwidth 56 Kbps, mtu 576, hop 3, reliability 254, "
                        "load 7\n"
                        "\t  AppleTalk External routes TLV (0x0203), length: 44\n"
                        "\t     Cable-Range: 200-201, nexthop: 12.34\n"
                        "\t      origin-router 77, origin-as 65000, origin-proto BGP, flags [0x40], "
                        "tag 0x0000abcd, metric 600\n"
                        "\t      delay 20 ms, bandwidth 56 Kbps, mtu 576, hop 3, reliability 254, "
                        "load 7\n"
                        "\t  AppleTalk Cable setup TLV (0x0204), length: 12\n"
                        "\t    Cable-range: 5-9, Router-ID 4242\n"),
              std::string::npos)
        << text;
}

// Undecoded TLVs are dumped once, at -v and at -vv alike; IPv6 route TLVs
// are among them.
TEST(Eigrp, UndecodedTlvsDumpedOnce)
{
    const char *body = "\tEIGRP v2, opcode: Update (1), chksum: 0xce70, Flags: [none]\n"
                       "\tseq: 0x00000000, ack: 0x00000000, AS: 1, length: 46\n"
                       "\t  Authentication TLV (0x0002), length: 40\n"
                       "\t    0x0000:  0002 0010 0000 0001 0000 0000 0000 0000\n"
                       "\t    0x0010:  0000 0000 3031 3233 3435 3637 3839 6162\n"
                       "\t    0x0020:  6364 6566\n"
                       "\t  Unknown TLV (0x0006), length: 6\n"
                       "\t    0x0000:  000d\n";
    for (int v = 1; v <= 2; v++) {
        std::string text = print(hex_bytes(UNDECODED), v);
        EXPECT_NE(text.find(body), std::string::npos) << text;
    }
    std::string seq = print(hex_bytes(SEQ_NMS), 1);
    EXPECT_NE(seq.find("Flags: [Conditionally Received]"), std::string::npos) << seq;
    EXPECT_NE(seq.find("\t  Sequence TLV (0x0003), length: 9\n\t    0x0000:  040a 0000 02\n"
                       "\t  Next Multicast Sequence TLV (0x0005), length: 8\n"
                       "\t    0x0000:  0000 0009\n"),
              std::string::npos)
        << seq;
    std::string v6 = print(hex_bytes(V6_ROUTES), 1);
    EXPECT_NE(v6.find("\t  Unknown TLV (0x0402), length: 46\n\t    0x0000:  0000"), std::string::npos)
        << v6;
    EXPECT_NE(v6.find("\t  Unknown TLV (0x0403), length: 64\n"), std::string::npos) << v6;
}

// A TLV length below 4 or past the packet ends the walk with a dump of
// what the packet holds after that TLV header.
TEST(Eigrp, BadTlvLengthEndsWithDump)
{
    bytes_t params = tlv(0x0001, {1, 0, 1, 0, 0, 0, 0, 15});
    bytes_t bad = cat({be16(0x0004), be16(2), {0xaa, 0xbb, 0xcc}});
    std::string text = print(eigrp4(2, 5, cat({params, bad})), 1);
    EXPECT_NE(text.find("k5 0\n\t    0x0000:  aabb cc\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Software Version"), std::string::npos) << text;
    bytes_t longer = cat({be16(0x0004), be16(40), {1, 2, 3, 4}});
    text = print(eigrp4(2, 5, longer), 1);
    EXPECT_NE(text.find("length: 8\n\t    0x0000:  0102 0304\n"), std::string::npos) << text;
    // A length of 3, of 4 (the header alone), and one byte past the packet.
    text = print(eigrp4(2, 5, cat({be16(0x0004), be16(3), {0xaa, 0xbb, 0xcc}})), 1);
    EXPECT_NE(text.find("length: 7\n\t    0x0000:  aabb cc\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Software Version"), std::string::npos) << text;
    text = print(eigrp4(2, 5, cat({be16(0x0004), be16(4)})), 1);
    EXPECT_NE(text.find("length: 4\n\t  Software Version TLV (0x0004), length: 4 (too short, < 8)\n"),
              std::string::npos)
        << text;
    text = print(eigrp4(2, 5, cat({be16(0x0004), be16(10), {1, 2, 3, 4, 5}})), 1);
    EXPECT_NE(text.find("length: 9\n\t    0x0000:  0102 0304 05\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Software Version"), std::string::npos) << text;
}

// Called with a length below the header (as a carrier whose own length
// says so would): the too-short line under -v.
TEST(Eigrp, LengthBelowHeader)
{
    bytes_t h = cat({{2, 5}, be16(0), be32(0), be32(0), be32(0), be32(1)});
    for (int v = 0; v < 2; v++) {
        captured_context c;
        c.ctx.verbose = v;
        guarded_buffer buf(h.size());
        const uint8_t *p = buf.place(h.data(), h.size());
        c.packet(p, h.size());
        eigrp_print(&c.ctx, p, 12);
        EXPECT_EQ(c.text, v ? "EIGRP Hello, length: 12 (too short, < 20)" : "EIGRP Hello, length: 12");
    }
}

TEST(Eigrp, TruncationSweep)
{
    for (const char *hex : {HELLO, UPDATE, UNDECODED, V6_ROUTES}) {
        bytes_t pkt = hex_bytes(hex);
        size_t ip_header = pkt[0] == 0x45 ? 20 : 40;
        for (int v = 1; v < 3; v++) {
            auto lines = truncation_sweep(RAW_IP, pkt, opts().v(v));
            for (size_t n = ip_header; n < pkt.size(); n++) {
                const std::string &l = lines[n];
                EXPECT_NE(l.find("\t\t packet exceeded snapshot"), std::string::npos)
                    << n << " -v" << v << "\n" << l;
            }
        }
    }
}
