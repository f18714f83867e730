// IPv4 datagrams printed whole, as raw IP (link type 12) or inside
// Ethernet: header checks, the verbose line, options, fragments, header
// checksums and the payload hand-on.
#include <gtest/gtest.h>

#include <map>

#include "engine/addrtoname.h"
#include "engine/nesting.h"
#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "printers/core/ip.h"

namespace {

const int RAW = 12;
const int ETHER = 1;

// No test looks a name up in the DNS.
int no_name(const uint8_t *, char *, size_t) { return 0; }
int no_name6(const uint8_t *, char *, size_t) { return 0; }
struct offline_names {
    name_resolver old;
    offline_names()
    {
        name_resolver r = {no_name, no_name6};
        old = set_name_resolver(&r);
    }
    ~offline_names() { set_name_resolver(&old); }
};

// Datagrams from 10.0.0.1 to 10.0.0.2, id 7, ttl 64, protocol 253 (no
// printer) and the payload "AB" unless the name says otherwise; header
// checksums right unless the name says otherwise.
const std::map<std::string, const char *> D = {
    {"plain", "450000160007000040fd65e20a0000010a0000024142"},
    {"rr7p4", "4700001e0007000040fd52cf0a0000010a00000207070401020304004142"},
    {"rr7p8", "4700001e0007000040fd4ecf0a0000010a00000207070801020304004142"},
    {"lsrr", "480000220007000040fdc7b60a0000010a000002830b040101010109090909004142"},
    {"ssrr_badptr", "4700001e0007000040fdcfce0a0000010a00000289070501020304004142"},
    {"rr9", "480000220007000040fd4bc40a0000010a0000020709040102030405060000004142"},
    {"rr_short", "4600001a0007000040fd5ddc0a0000010a000002070200004142"},
    {"rr3", "4600001a0007000040fd59db0a0000010a000002070304004142"},
    {"ts4", "4600001a0007000040fd1bda0a0000010a000002440405004142"},
    {"ts0", "480000220007000040fd15ca0a0000010a000002440c090000000001fffffffe4142"},
    {"ts1", "480000220007000040fd159e0a0000010a000002440c052101020304000000054142"},
    {"ts3full", "480000220007000040fd0dbc0a0000010a000002440c0d0301020304000000054142"},
    {"ts_badtype", "4700001e0007000040fd1ecd0a0000010a00000244080105000000004142"},
    {"ts0_len9", "480000220007000040fd18c60a0000010a0000024409050000000007010000004142"},
    {"ts1_len10", "480000220007000040fd15c50a0000010a000002440a050101020304000000004142"},
    {"ts_len3", "4600001a0007000040fd1bdb0a0000010a000002440305004142"},
    {"ra", "4600001a0007000040fdd0d90a0000010a000002940400004142"},
    {"ra5", "4600001a0007000040fdd0d40a0000010a000002940400054142"},
    {"ra_short", "4600001a0007000040fdcfdb0a0000010a000002940201004142"},
    {"nop_eol", "4700001e0007000040fd5f580a0000010a00000201820300000000004142"},
    {"badlen1", "4600001a0007000040fde2dc0a0000010a000002820100004142"},
    {"badlen_big", "4600001a0007000040fde2d40a0000010a000002820900004142"},
    {"unknown_opt", "4600001a0007000040fd4adc0a0000010a000002190201004142"},
    {"ecn3", "451f00160007000040fd65c30a0000010a0000024142"},
    {"ecn1", "450100160007000040fd65e10a0000010a0000024142"},
    {"ecn2", "450200160007000040fd65e00a0000010a0000024142"},
    {"ttl0_df", "450000160007400000fd65e20a0000010a0000024142"},
    {"ttl1_allflags", "450000160007e00001fdc4e10a0000010a0000024142"},
    {"first_fragment", "4500001c00072000" "40fd" "45dc" "0a0000010a0000020000000000000000"},
    {"tcp_fragment", "4500001c000700b94006661a0a0000010a0000020000000000000000"},
    {"nd", "4500001600070000404d66920a0000010a0000024142"},
    {"hopopt", "4500001600070000400066df0a0000010a0000024142"},
    {"ipip", "4500002a00070000400466c70a0000010a000002450000160007000040fd65e20a0000010a0000024142"},
    {"ip6in4", "4500003e000700004029668e0a0000010a000002600000000002fd0520010db8000000000000000000000001"
               "20010db80000000000000000000000024142"},
    // The outer total length ends inside the inner IPv6 header.
    {"cut_inner", "4500002800070000402966a40a0000010a000002600000000002fd0520010db8000000000000000000000001"
                  "20010db80000000000000000000000024142"},
    {"total_30", "4500001e0007000040fd65da0a0000010a0000024142"},
    {"total_19", "450000130007000040fd65e50a0000010a0000024142"},
    {"hlen_16", "440000180007000040fd65e20a0000010a0000024142"},
    {"bad_cksum", "450000160007000040fd12340a0000010a0000024142"},
};

std::vector<uint8_t> dg(const char *name) { return hex_bytes(D.at(name)); }

const std::string VHEAD = "IP (tos 0x0, ttl 64, id 7, offset 0, flags [none], proto unknown (253), length ";
const std::string ADDRS = "10.0.0.1 > 10.0.0.2: ";

} // namespace

TEST(Ipv4, HeaderLine)
{
    offline_names names;
    auto d = dg("plain");
    struct {
        const char *what;
        packet_options o;
        std::string expect;
    } cases[] = {
        {"plain", {}, "IP " + ADDRS + " ip-proto-253 2\n"},
        {"names", [] { packet_options o; o.numeric = 0; return o; }(), "IP " + ADDRS + " exptest-253 2\n"},
        {"-v", opts().v(), VHEAD + "22)\n    " + ADDRS + " ip-proto-253 2\n"},
        {"-e", [] { packet_options o; o.print_link_header = 1; return o; }(),
         "ip: " + ADDRS + " ip-proto-253 2\n"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(print_packet(RAW, d, k.o), k.expect) << k.what;
}

TEST(Ipv4, VerboseFields)
{
    struct {
        const char *name;
        std::string expect; // the verbose line up to the length
    } cases[] = {
        {"ecn1", "IP (tos 0x1,ECT(1), ttl 64, id 7, offset 0, flags [none], proto unknown (253), length 22)"},
        {"ecn2", "IP (tos 0x2,ECT(0), ttl 64, id 7, offset 0, flags [none], proto unknown (253), length 22)"},
        {"ecn3", "IP (tos 0x1f,CE, ttl 64, id 7, offset 0, flags [none], proto unknown (253), length 22)"},
        {"ttl0_df", "IP (tos 0x0, id 7, offset 0, flags [DF], proto unknown (253), length 22)"},
        {"ttl1_allflags",
         "IP (tos 0x0, ttl 1, id 7, offset 0, flags [+, DF, rsvd], proto unknown (253), length 22)"},
        {"first_fragment", "IP (tos 0x0, ttl 64, id 7, offset 0, flags [+], proto unknown (253), length 28)"},
        {"tcp_fragment", "IP (tos 0x0, ttl 64, id 7, offset 1480, flags [none], proto TCP (6), length 28)"},
        {"bad_cksum", VHEAD + "22, bad cksum 1234 (->65e2)!)"},
    };
    for (const auto &k : cases) {
        std::string got = print_packet(RAW, dg(k.name), opts().v());
        EXPECT_EQ(got.substr(0, got.find('\n')), k.expect) << k.name;
    }
}

TEST(Ipv4, Options)
{
    struct {
        const char *name;
        std::string options; // text between "options (" and ")"
    } cases[] = {
        {"rr7p4", "RR 1.2.3.4,EOL"},
        {"rr7p8", "RR 1.2.3.4,,EOL"},
        {"lsrr", "LSRR 1.1.1.1 9.9.9.9,EOL"},
        {"ssrr_badptr", "SSRR [bad ptr 5] 1.2.3.4,,EOL"},
        {"rr_short", "RR [bad length 2],EOL"},
        {"rr3", "RR,EOL"}, // the shortest route and time-stamp options
        {"ts4", "timestamp TS{TSONLY ^ }"},
        {"ts0", "timestamp TS{TSONLY 1@ ^ -2@}"},
        {"ts1", "timestamp TS{TS+ADDR ^ 5@1.2.3.4 [2 hops not recorded]} "},
        {"ts3full", "timestamp TS{PRESPEC 5@1.2.3.4 ^ }"},
        {"ts_badtype", "timestamp TS{[bad length 8][bad ptr 1][bad ts type 5] ^ }"},
        {"ts_len3", "timestamp[bad length 3],EOL"},
        {"ra", "RA"},
        {"ra5", "RA value 5"},
        {"ra_short", "RA [bad length 2],NOP,EOL"},
        {"nop_eol", "NOP,security,EOL"},
        {"badlen1", "security [bad length 1]"},
        {"badlen_big", "security [bad length 9]"},
        {"unknown_opt", "unknown 25,NOP,EOL"},
        // Lengths that do not hold whole entries: the walk ends at the
        // option's end and never reads the next option's bytes.
        {"rr9", "RR [bad length 9] 1.2.3.4,EOL"},
        {"ts0_len9", "timestamp TS{[bad length 9]TSONLY ^ 7@},EOL"},
        {"ts1_len10", "timestamp TS{[bad length 10]TS+ADDR ^ },EOL"},
    };
    for (const auto &k : cases) {
        auto d = dg(k.name);
        std::string got = print_packet(RAW, d, opts().v());
        std::string expect = VHEAD + std::to_string(d.size()) + ", options (" + k.options + "))\n    " +
                             ADDRS + " ip-proto-253 2\n";
        EXPECT_EQ(got, expect) << k.name;
    }
}

TEST(Ipv4, HeaderChecksum)
{
    // -K, or a header not wholly captured, prints no checksum text.
    auto d = dg("bad_cksum");
    captured_context c;
    c.ctx.verbose = 1;
    c.ctx.numeric = 1;
    c.ctx.no_checksum_verify = 1;
    c.packet(d.data(), d.size());
    ip_print(&c.ctx, d.data(), (uint32_t)d.size());
    EXPECT_EQ(c.text, VHEAD + "22)\n    " + ADDRS + " ip-proto-253 2");

    auto o = dg("lsrr");
    o[10] ^= 0xff;
    EXPECT_EQ(print_packet(RAW, o, opts().v(), 21), VHEAD + "34, options (LSRR[|ip]))\n    " + ADDRS +
                                                       " ip-proto-253 2\n");
    o[10] ^= 0xff;
    o[8] = 1; // ttl 1: the stored checksum no longer fits
    std::string got = print_packet(RAW, o, opts().v());
    EXPECT_NE(got.find(", bad cksum c7b6 (->6b7)!)"), std::string::npos) << got;
}

TEST(Ipv4, BadHeaders)
{
    struct {
        const char *name;
        int64_t wire;  // -1: the datagram's size
        size_t caplen; // 0: all
        std::string expect;
    } cases[] = {
        {"hlen_16", -1, 0, "IP bad-hlen 16\n"},
        {"total_19", -1, 0, "IP bad-len 19\n"},
        {"total_30", -1, 0, "IP truncated-ip - 8 bytes missing! " + ADDRS + " ip-proto-253 10\n"},
        {"plain", -1, 19, "IP [|ip]\n"},
        {"plain", -1, 1, "IP [|ip]\n"},
    };
    for (const auto &k : cases) {
        auto d = dg(k.name);
        packet_options o;
        o.wire_length = k.wire;
        EXPECT_EQ(print_packet(RAW, d, o, k.caplen ? k.caplen : d.size()), k.expect) << k.name;
    }
    // A caller that delivers less than a header.
    auto d = dg("plain");
    captured_context c;
    c.packet(d.data(), d.size());
    ip_print(&c.ctx, d.data(), 19);
    EXPECT_EQ(c.text, "IP truncated-ip 19");
    // Another version through an IPv4 ethertype.
    auto v6 = hex_bytes("001122334455 001b21010203 0800 6000000000000000");
    EXPECT_EQ(print_packet(ETHER, v6, packet_options()), "IP6, wrong link-layer encapsulation \n");
    auto v5 = hex_bytes("001122334455 001b21010203 0800 5000000000000000");
    EXPECT_EQ(print_packet(ETHER, v5, packet_options()), "IP5 \n");
}

TEST(Ipv4, Fragments)
{
    offline_names names;
    auto f = dg("tcp_fragment");
    packet_options o;
    EXPECT_EQ(print_packet(RAW, f, o), "IP 10.0.0.1 > 10.0.0.2: ip-proto-6\n");
    o.numeric = 0;
    EXPECT_EQ(print_packet(RAW, f, o), "IP 10.0.0.1 > 10.0.0.2: tcp\n");
    o.quiet = 2;
    EXPECT_EQ(print_packet(RAW, f, o), "IP \n");
    // A first fragment is decoded as a whole datagram would be.
    EXPECT_EQ(print_packet(RAW, dg("first_fragment"), packet_options()),
              "IP " + ADDRS + " ip-proto-253 8\n");
}

TEST(Ipv4, ProtocolHandOn)
{
    offline_names names;
    struct {
        const char *name;
        packet_options o;
        std::string expect;
    } cases[] = {
        {"nd", {}, "IP " + ADDRS + " nd 2\n"},
        {"hopopt", {}, "IP " + ADDRS + " ip-proto-0 2\n"},
        {"hopopt", [] { packet_options o; o.numeric = 0; return o; }(), "IP " + ADDRS + " hopopt 2\n"},
        {"ipip", {}, "IP " + ADDRS + "IP " + ADDRS + " ip-proto-253 2 (ipip-proto-4)\n"},
        {"ipip", opts().v(),
         "IP (tos 0x0, ttl 64, id 7, offset 0, flags [none], proto IPIP (4), length 42)\n    " + ADDRS +
             VHEAD + "22)\n    " + ADDRS + " ip-proto-253 2\n"},
        {"ip6in4", {}, "IP " + ADDRS + "IP6 2001:db8::1 > 2001:db8::2: ip-proto-253 2\n"},
        // The outer datagram ends inside the inner header: the inner
        // printer sees only what the outer one holds.
        {"cut_inner", {}, "IP " + ADDRS + "[|ip6]\n"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(print_packet(RAW, dg(k.name), k.o), k.expect) << k.name;
}

TEST(Ipv4, EthernetPaddingIsNotPartOfTheDatagram)
{
    // IPv6 in IPv4: the inner packet claims a hop-by-hop header that the
    // outer datagram does not hold; the frame's padding holds one, and it
    // is not taken for it.
    auto f = hex_bytes("001122334455 001b21010203 0800"
                       " 4500003c 0007 0000 4029 0000 0a000001 0a000002"
                       " 60000000 0008 00 40 20010db8000000000000000000000001 20010db8000000000000000000000002"
                       " 3b00 0104 00000000");
    EXPECT_EQ(print_packet(ETHER, f, packet_options()),
              "IP " + ADDRS + "IP6 truncated-ip6 - 8 bytes missing!2001:db8::1 > 2001:db8::2: [|HBH]\n");
}

TEST(Ipv4, NestingLimit)
{
    // 200 IPv4 headers in a row, then a datagram of protocol 253: the
    // printers stop at the limit with one marker, and the depth unwinds.
    std::vector<uint8_t> d = dg("plain");
    for (int i = 0; i < 200; i++) {
        std::vector<uint8_t> outer = hex_bytes("45000000 0007 0000 4004 0000 0a000001 0a000002");
        uint16_t total = (uint16_t)(20 + d.size());
        outer[2] = (uint8_t)(total >> 8);
        outer[3] = (uint8_t)total;
        outer.insert(outer.end(), d.begin(), d.end());
        d.swap(outer);
    }
    std::string got = print_packet(RAW, d, packet_options());
    size_t headers = 0;
    for (size_t at = got.find("IP "); at != std::string::npos; at = got.find("IP ", at + 1))
        headers++;
    EXPECT_EQ(headers, (size_t)PRINT_NESTING_LIMIT);
    EXPECT_NE(got.find(std::string(nesting_marker) + " (ipip-proto-4)"), std::string::npos);
    EXPECT_EQ(got.find("ip-proto-253"), std::string::npos);
    EXPECT_EQ(print_nesting_depth(), 0);
    // Alternating IPv6 and IPv4 nests the same way.
    std::vector<uint8_t> m = dg("plain");
    for (int i = 0; i < 100; i++) {
        std::vector<uint8_t> outer;
        if (i % 2 == 0) {
            outer = hex_bytes("60000000 0000 04 40 20010db8000000000000000000000001 20010db8000000000000000000000002");
            outer[4] = (uint8_t)(m.size() >> 8);
            outer[5] = (uint8_t)m.size();
        } else {
            outer = hex_bytes("45000000 0007 0000 4029 0000 0a000001 0a000002");
            outer[2] = (uint8_t)((20 + m.size()) >> 8);
            outer[3] = (uint8_t)(20 + m.size());
        }
        outer.insert(outer.end(), m.begin(), m.end());
        m.swap(outer);
    }
    got = print_packet(RAW, m, packet_options());
    EXPECT_NE(got.find(nesting_marker), std::string::npos);
    EXPECT_EQ(print_nesting_depth(), 0);
}

TEST(Ipv4, TruncationSweep)
{
    // Every datagram cut at every length, in every verbosity: nothing read
    // past the capture (the guard page faults); a cut fixed header prints
    // the marker and nothing of the addresses; any later cut either shows
    // a marker or prints just what the whole datagram prints (the bytes
    // cut off were not needed).
    for (const auto &k : D) {
        std::vector<uint8_t> d = hex_bytes(k.second);
        size_t header = (d[0] & 0x0f) * 4u;
        for (int v = 0; v < 3; v++) {
            auto lines = truncation_sweep(RAW, d, opts().v(v));
            for (size_t n = 0; n < 20; n++) {
                EXPECT_NE(lines[n].find("[|ip]"), std::string::npos) << k.first << " at " << n << ": " << lines[n];
                EXPECT_EQ(lines[n].find("10.0.0."), std::string::npos) << k.first << " at " << n << ": " << lines[n];
            }
            for (size_t n = 20; n < d.size(); n++) {
                if (lines[n].find("[|") == std::string::npos) {
                    EXPECT_EQ(lines[n], lines.back()) << k.first << " -v" << v << " at " << n;
                }
            }
            // With -v the options are printed: cutting them shows.
            if (v > 0 && header > 20 && header <= d.size()) {
                EXPECT_NE(lines[20].find("options ([|ip])"), std::string::npos) << k.first << ": " << lines[20];
            }
        }
    }
}
