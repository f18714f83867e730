// The OSI network layer (CLNP, ES-IS, the NLPID demultiplexer), and the
// truncation sweeps of its PDUs and of the Cisco HDLC, MPLS and MEDSA frames
// that carry them or IP (those printers' own tests are in
// quillon_printers_link/). Fixtures marked (scapy) come from
// vectors/make_osi_vectors.py, which also fills in the OSI checksums.
#include <gtest/gtest.h>

#include <chrono>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "printer_support/sweep.h"

namespace {

const int ETHER = 1;
const int PPP = 9;
const int CHDLC = 104;

std::string line(int link_type, const std::string &hex, const packet_options &o)
{
    std::string s = print_packet(link_type, hex_bytes(hex.c_str()), o);
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

// An OSI PDU behind Cisco HDLC's 0xfefe and its pad byte.
std::string osi(const char *pdu, int e = 0, int v = 0)
{
    return line(CHDLC, std::string("0f00fefe00") + pdu, opts().e(e).v(v));
}

const char CLNP_DATA[] = "811f011f1c00236fb40a490001111111111111000a4900012222222222220061626364";
const char CLNP_OPTIONS[] = "8140011fdc00429be80a490001111111111111000a49000122222222222200123400000040"
                            "cd0105c301e5c5024007cc020000c80b000303aabbcc04112233447879";
const char CLNP_ERROR[] = "8123011f010046c6860a490001111111111111000a49000122222222222200c1020205"
                          "811f011f1c00236fb40a490001111111111111000a4900012222222222220061626364";
// CLNP_DATA with one bit of the lifetime changed.
const char CLNP_BAD_CKSUM[] = "811f011e1c00236fb40a490001111111111111000a4900012222222222220061626364";
const char ESIS_ESH[] = "8219010002001eac6f010a49000122222222222200c602003c";
const char ESIS_ISH[] = "8214010004001ead770a49000122222222222200";
const char ESIS_REDIRECT[] = "822a010006001e58150a49000111111111111100060011223344550a490001222222222222008102cc8e";

const char CHDLC_IP[] = "0f0008004500001c00010000401166ce0a0000010a00000203e807d00008e023";
const char SLARP_REPLY[] = "8f008035000000010a010101fffffffc0000";
const char SLARP_KEEPALIVE[] = "8f008035000000020000000500000004ffff055e38c8";

const char ETH[] = "ffffffffffff001122334455";
const char MPLS_IP[] = "000001404500001c00010000401166ce0a0000010a00000203e807d00008e023";
const char MPLS_IP6[] = "00064040000c8b3f600000000008114020010db800000000000000000000000120010db800000000"
                        "000000000000000203e807d0000898b1";
const char MPLS_OSI[] = "0006410a811f011f1c00236fb40a490001111111111111000a4900012222222222220061626364";

const std::string UDP_LINE = "IP 10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 0";
const char IP_UDP[] = "4500001c00010000401166ce0a0000010a00000203e807d00008e023";

const std::string CLNP_DATA_V =
    "\n\tData PDU, hlen: 31, v: 1, lifetime: 15.5s, Segment PDU length: 35, checksum: 0x6fb4 (correct)"
    "\n\tFlags [none]"
    "\n\tsource address (length 10): 49.0001.2222.2222.2222.00"
    "\n\tdest   address (length 10): 49.0001.1111.1111.1111.00"
    "\n\t  undecoded non-header data, length 4\n\t  0x0000:  6162 6364";

} // namespace

TEST(Clnp, Pdus)
{
    EXPECT_EQ(osi(CLNP_DATA),
              "CLNP, 49.0001.2222.2222.2222.00 > 49.0001.1111.1111.1111.00, Data, length 35");
    EXPECT_EQ(osi(CLNP_DATA, 0, 1), "CLNP, length 35" + CLNP_DATA_V);
    EXPECT_EQ(osi(CLNP_DATA, 1, 1),
              "unicast, ethertype OSI (0xfefe), length 40: OSI NLPID CLNP (0x81): length 35" + CLNP_DATA_V);
    // One changed byte: the checksum is wrong.
    EXPECT_EQ(osi(CLNP_BAD_CKSUM, 0, 1).substr(0, 133),
              "CLNP, length 35\n\tData PDU, hlen: 31, v: 1, lifetime: 15.0s, Segment PDU length: 35, "
              "checksum: 0x6fb4 (incorrect should be 0x74b0)\n\tFl");
    // Segmentation and options, with their value dumps at -vv.
    EXPECT_EQ(osi(CLNP_OPTIONS, 0, 2),
              "CLNP, length 66"
              "\n\tData PDU, hlen: 64, v: 1, lifetime: 15.5s, Segment PDU length: 66, checksum: 0x9be8 (correct)"
              "\n\tFlags [Segmentation permitted, more Segments]"
              "\n\tsource address (length 10): 49.0001.2222.2222.2222.00"
              "\n\tdest   address (length 10): 49.0001.1111.1111.1111.00"
              "\n\tData Unit ID: 0x1234, Segment Offset: 0, Total PDU Length: 64"
              "\n\t  Priority Option #205, length 1, value: 0x5\n\t  0x0000:  05"
              "\n\t  QoS Maintenance Option #195, length 1, value: "
              "\n\t    Format Code: Globally unique"
              "\n\t    QoS Flags [reserved, delay vs. cost, error vs. cost]\n\t  0x0000:  e5"
              "\n\t  Security Option #197, length 2, value: "
              "\n\t    Format Code: Source Address Specific, Security-Level 7\n\t  0x0000:  4007"
              "\n\t  Padding Option #204, length 2, value: padding data\n\t  0x0000:  0000"
              "\n\t  Source Routing Option #200, length 11, value: partial source routing"
              "\n\t    NSAP address (length 3): aa.bbcc"
              "\n\t    NSAP address (length 4): 11.2233.44"
              "\n\t  0x0000:  0003 03aa bbcc 0411 2233 44"
              "\n\t  undecoded non-header data, length 2\n\t  0x0000:  7879");
    // An error report quotes the PDU it reports on.
    EXPECT_EQ(osi(CLNP_ERROR, 0, 1),
              "CLNP, length 70"
              "\n\tError Report PDU, hlen: 35, v: 1, lifetime: 15.5s, Segment PDU length: 70, checksum: 0xc686 (correct)"
              "\n\tFlags [none]"
              "\n\tsource address (length 10): 49.0001.2222.2222.2222.00"
              "\n\tdest   address (length 10): 49.0001.1111.1111.1111.00"
              "\n\t  Discard Reason Option #193, length 2, value: "
              "\n\t    Class: General Error (0x0), Incorrect checksum (0x2)"
              "\n\t-----original packet-----\n\tCLNP, length 35" + CLNP_DATA_V);

    struct {
        std::string pdu;
        int v;
        std::string expect;
    } cases[] = {
        // Malformed headers are dumped by the demultiplexer.
        {"811f021f1c00230000", 0, "CLNPversion 2 packet not supported\n\t0x0000:  811f 021f 1c00 2300 00"},
        {"811f011f1c0023", 0, "[|clnp]"},
        {"8140011f1c00230000", 0, "CLNP length indicator(64) > PDU size (9)!\n\t0x0000:  8140 011f 1c00 2300 00"},
        {"8108011f1c000a0000ff", 0, "CLNP length indicator 8 < min PDU size:8108011F1C000A0000FF\n\t0x0000:  8108 011f 1c00 0a00 00ff"},
        {"810c011f1c000c00000a4900", 0,
         "CLNPli < size of fixed part of CLNP header and addresses\n\t0x0000:  810c 011f 1c00 0c00 000a 4900"},
        // Source routes with a bad offset, an address past the option.
        {"811b011f1c001b 0000 01aa 01bb c802 0000 c802 0005 c804 0003 0511", 1,
         "CLNP, length 27"
         "\n\tData PDU, hlen: 27, v: 1, lifetime: 15.5s, Segment PDU length: 27, checksum: 0x0000 (unverified)"
         "\n\tFlags [none]\n\tsource address (length 1): bb\n\tdest   address (length 1): aa"
         "\n\t  Source Routing Option #200, length 2, value: partial source routing Bad NSAP offset (0)"
         "\n\t  Source Routing Option #200, length 2, value: partial source routing Bad NSAP offset (past end of option)"
         "\n\t  Source Routing Option #200, length 4, value: partial source routing"
         "\n\t    NSAP address goes past end of option"},
        // A route option's NSAP address ending with the option and the PDU,
        // and one byte past both; an offset at the option's end and one past.
        {"8114011f1c0014 0000 01aa 01bb c805 0003 02ccdd", 1,
         "CLNP, length 20"
         "\n\tData PDU, hlen: 20, v: 1, lifetime: 15.5s, Segment PDU length: 20, checksum: 0x0000 (unverified)"
         "\n\tFlags [none]\n\tsource address (length 1): bb\n\tdest   address (length 1): aa"
         "\n\t  Source Routing Option #200, length 5, value: partial source routing"
         "\n\t    NSAP address (length 2): cc.dd"},
        {"8113011f1c0013 0000 01aa 01bb c804 0003 02cc", 1,
         "CLNP, length 19"
         "\n\tData PDU, hlen: 19, v: 1, lifetime: 15.5s, Segment PDU length: 19, checksum: 0x0000 (unverified)"
         "\n\tFlags [none]\n\tsource address (length 1): bb\n\tdest   address (length 1): aa"
         "\n\t  Source Routing Option #200, length 4, value: partial source routing"
         "\n\t    NSAP address goes past end of option"},
        {"8111011f1c0011 0000 01aa 01bb c802 0003", 1,
         "CLNP, length 17"
         "\n\tData PDU, hlen: 17, v: 1, lifetime: 15.5s, Segment PDU length: 17, checksum: 0x0000 (unverified)"
         "\n\tFlags [none]\n\tsource address (length 1): bb\n\tdest   address (length 1): aa"
         "\n\t  Source Routing Option #200, length 2, value: partial source routing"},
        {"8111011f1c0011 0000 01aa 01bb c802 0004", 1,
         "CLNP, length 17"
         "\n\tData PDU, hlen: 17, v: 1, lifetime: 15.5s, Segment PDU length: 17, checksum: 0x0000 (unverified)"
         "\n\tFlags [none]\n\tsource address (length 1): bb\n\tdest   address (length 1): aa"
         "\n\t  Source Routing Option #200, length 2, value: partial source routing Bad NSAP offset (past end of option)"},
        // A security option of one byte, and a discard option one byte past the header.
        {"8110011f1c0010 0000 01aa 01bb c501 40", 1,
         "CLNP, length 16"
         "\n\tData PDU, hlen: 16, v: 1, lifetime: 15.5s, Segment PDU length: 16, checksum: 0x0000 (unverified)"
         "\n\tFlags [none]\n\tsource address (length 1): bb\n\tdest   address (length 1): aa"
         "\n\t  Security Option #197, length 1, value: , bad opt len\n\t0x0000:  8110 011f 1c00 1000 0001 aa01 bbc5 0140"},
        {"810f011f1c000f 0000 01aa 01bb c101", 1, std::string("CLNP, length 15")
         + "\n\tData PDU, hlen: 15, v: 1, lifetime: 15.5s, Segment PDU length: 15, checksum: 0x0000 (unverified)"
         "\n\tFlags [none]\n\tsource address (length 1): bb\n\tdest   address (length 1): aa"
         ", opt (193) too long\n\t0x0000:  810f 011f 1c00 0f00 0001 aa01 bbc1 01"},
        // A segmentation part that ends the header, and one a byte short.
        {"8113011f9c0013 0000 01aa 01bb 1234 0000 0013", 1,
         "CLNP, length 19"
         "\n\tData PDU, hlen: 19, v: 1, lifetime: 15.5s, Segment PDU length: 19, checksum: 0x0000 (unverified)"
         "\n\tFlags [Segmentation permitted]\n\tsource address (length 1): bb\n\tdest   address (length 1): aa"
         "\n\tData Unit ID: 0x1234, Segment Offset: 0, Total PDU Length: 19"},
        {"8112011f9c0013 0000 01aa 01bb 1234 0000 0013", 1,
         "CLNP, length 19"
         "\n\tData PDU, hlen: 18, v: 1, lifetime: 15.5s, Segment PDU length: 19, checksum: 0x0000 (unverified)"
         "\n\tFlags [Segmentation permitted]\n\tsource address (length 1): bb\n\tdest   address (length 1): aa"
         "li < size of fixed part of CLNP header, addresses, and segment part"
         "\n\t0x0000:  8112 011f 9c00 1300 0001 aa01 bb12 3400\n\t0x0010:  0000 13"},
        // Addresses of 20 bytes, the longest NSAP, and of 21.
        {"8120011f1c0020 0000 14 47000580ffef0000000100000102030405060708 01aa", 0,
         "CLNP, aa > 47.0005.80ff.ef00.0000.0100.0001.0203.0405.0607.08, Data, length 32"},
        {"8121011f1c0021 0000 15 47000580ffef000000010000010203040506070809 01aa", 0,
         "CLNP, aa > isonsap_string: illegal length, Data, length 33"},
        {"810f011f1c000f 0000 01aa 01bb c105", 1, std::string("CLNP, length 15")
         + "\n\tData PDU, hlen: 15, v: 1, lifetime: 15.5s, Segment PDU length: 15, checksum: 0x0000 (unverified)"
         "\n\tFlags [none]\n\tsource address (length 1): bb\n\tdest   address (length 1): aa"
         ", opt (193) too long\n\t0x0000:  810f 011f 1c00 0f00 0001 aa01 bbc1 05"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(osi(c.pdu.c_str(), 0, c.v), c.expect) << c.pdu;
}

TEST(Esis, Pdus)
{
    EXPECT_EQ(osi(ESIS_ESH), "ES-IS, ESH, length 25");
    EXPECT_EQ(osi(ESIS_ESH, 0, 1),
              "ES-IS, length 25"
              "\n\tESH (2), v: 1, checksum: 0xac6f (correct), holding time: 30s, length indicator: 25"
              "\n\t  Number of Source Addresses: 1"
              "\n\t  NET (length: 10): 49.0001.2222.2222.2222.00"
              "\n\t  ES Configuration Time Option #198, length 2, value: 60s");
    EXPECT_EQ(osi(ESIS_ISH, 1, 2),
              "unicast, ethertype OSI (0xfefe), length 25: OSI NLPID ES-IS (0x82): length 20"
              "\n\tISH (4), v: 1, checksum: 0xad77 (correct), holding time: 30s, length indicator: 20"
              "\n\t0x0000:  8214 0100 0400 1ead 77"
              "\n\t  NET (length: 10): 49.0001.2222.2222.2222.00");
    EXPECT_EQ(osi(ESIS_REDIRECT, 0, 1),
              "ES-IS, length 42"
              "\n\tredirect (6), v: 1, checksum: 0x5815 (correct), holding time: 30s, length indicator: 42"
              "\n\t  49.0001.1111.1111.1111.00"
              "\n\t  SNPA (length: 6): 00:11:22:33:44:55"
              "\n\t  NET (length: 10) 49.0001.2222.2222.2222.00"
              "\n\t  Protocols supported Option #129, length 2, value: IPv4 (0xcc), IPv6 (0x8e)");
    struct {
        const char *pdu;
        std::string expect;
    } cases[] = {
        {"820b020004001e0000 0100", "ES-IS version 2 packet not supported"},
        {"820a010004001e0000 0100", "ES-IS length indicator 10 < min PDU size:820A010004001E00000100"},
        {"820c010002001e0000 0203aa", "ES-IS, length 12\n\tESH (2), v: 1, checksum: 0x0000 (unverified), "
                                      "holding time: 30s, length indicator: 12\n\t  Number of Source Addresses: 2"
                                      ", bad esh/li"},
        {"820c010004001e0000 01aa 81", "ES-IS, length 12\n\tISH (4), v: 1, checksum: 0x0000 (unverified), "
                                       "holding time: 30s, length indicator: 12\n\t  NET (length: 1): aa, bad opts/li"},
        {"820f010004001e0000 01aa c603 0102", "ES-IS, length 15\n\tISH (4), v: 1, checksum: 0x0000 (unverified), "
                                              "holding time: 30s, length indicator: 15\n\t  NET (length: 1): aa, opt (198) too long"},
        // A NET that ends with the header, and one a byte longer than it.
        {"820b010004001e0000 01aa", "ES-IS, length 11\n\tISH (4), v: 1, checksum: 0x0000 (unverified), "
                                    "holding time: 30s, length indicator: 11\n\t  NET (length: 1): aa"},
        {"820b010004001e0000 02aabb", "ES-IS, length 12\n\tISH (4), v: 1, checksum: 0x0000 (unverified), "
                                      "holding time: 30s, length indicator: 11, bad ish/li"},
        {"8202", "ES-ISno header at all!"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(osi(c.pdu, 0, 1), c.expect) << c.pdu;
}

TEST(Osi, NlpidDemultiplexer)
{
    // Through the Ethernet type, whose first payload byte is skipped.
    EXPECT_EQ(line(ETHER, std::string(ETH) + "fefe 00" + ESIS_ISH, opts()), "ES-IS, ISH, length 20");
    EXPECT_EQ(line(ETHER, std::string(ETH) + "fefe", opts()), " [|osi]");
    // Through LLC with SAP 0xfe.
    EXPECT_EQ(line(ETHER, std::string(ETH) + "0017 fefe03" + ESIS_ISH, opts()), "ES-IS, ISH, length 20");
    // Through PPP.
    EXPECT_EQ(line(PPP, std::string("ff030023") + ESIS_ISH, opts()), "ES-IS, ISH, length 20");

    struct {
        const char *pdu;
        int e;
        std::string expect;
    } cases[] = {
        {"", 0, "|OSI"},
        {"00 0102", 0, ", length: 3"},
        {"00 0102", 1, "OSI (0x0023), length 7: OSI NLPID NULL (0x00): length: 3"},
        {"85 0102", 0, "OSI NLPID 0x85 unknown, length: 3\n\t0x0000:  8501 02"},
        {"85", 0, "OSI NLPID 0x85 unknown, length: 1"},
        {"cc4500001c00010000401166ce0a0000010a00000203e807d00008e023", 0, UDP_LINE},
        {"cf 0021 4500001c00010000401166ce0a0000010a00000203e807d00008e023", 0, UDP_LINE},
    };
    for (const auto &c : cases)
        EXPECT_EQ(line(PPP, std::string("ff030023") + c.pdu, opts().e(c.e)), c.expect) << c.pdu;
}

TEST(Osi, CyclesStopAtTheNestingLimit)
{
    // OSI hands PPP to PPP, which hands OSI back: three bytes a level.
    std::string frame = "ff030023";
    for (int i = 0; i < 20000; i++)
        frame += "cf0023";
    auto start = std::chrono::steady_clock::now();
    std::string text = line(PPP, frame, opts());
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(text, "[|nesting too deep]");
    EXPECT_LT(ms.count(), 2000);

    // An error report quoting an error report quoting ...
    std::string er;
    for (int i = 0; i < 3000; i++)
        er += "810f011f010000000001aa01bb0000";
    text = osi(er.c_str(), 0, 1);
    EXPECT_NE(text.find("-----original packet-----"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 19), "[|nesting too deep]");
}

TEST(Osi, TruncationSweeps)
{
    packet_options o[] = {opts().e(), opts().v(), opts().e().v(2)};
    sweep_rule r; // a cut PDU's checksum is not verified
    r.unsure = {"[udp sum ok] ", "(correct)", "(unverified)"};
    for (const char *pdu : {CLNP_DATA, CLNP_OPTIONS, CLNP_ERROR, ESIS_ESH, ESIS_ISH, ESIS_REDIRECT})
        for (const packet_options &opt : o) {
            sweep_rule pr = r;
            // A report cut where its header ends: the byte that would show
            // a returned CLNP header is not there, so what follows is
            // undecoded data, its dump empty.
            if (pdu == CLNP_ERROR)
                pr.skip = {5 + 35};
            expect_sweep(CHDLC, hex_bytes((std::string("0f00fefe00") + pdu).c_str()), opt, pr);
        }
    for (const char *f : {CHDLC_IP, SLARP_REPLY, SLARP_KEEPALIVE})
        for (const packet_options &opt : o)
            expect_sweep(CHDLC, hex_bytes(f), opt, r);
    for (const char *m : {MPLS_IP, MPLS_IP6, MPLS_OSI})
        for (const packet_options &opt : o)
            expect_sweep(ETHER, hex_bytes((std::string(ETH) + "8847" + m).c_str()), opt, r);
    for (const packet_options &opt : o)
        expect_sweep(ETHER, hex_bytes((std::string(ETH) + "dada 0000 232b600a 0800" + IP_UDP).c_str()), opt, r);
}
