// LMP over UDP port 701 and with -T lmp, built by hand from its layouts:
// the header at each verbosity, every object class and class type (and a
// body of the wrong length for each), Data Link subobjects, and lengths
// that do not fit.
#include <gtest/gtest.h>

#include "printer_support/builders.h"

namespace {

bytes_t udp(const bytes_t &payload, uint16_t port = 701)
{
    return ipv4(17, cat({be16(port), be16(port), be16((uint16_t)(8 + payload.size())), be16(0), payload}));
}

bytes_t object(uint8_t cls, uint8_t ctype, const bytes_t &body, bool negotiable = false)
{
    return cat({{(uint8_t)(ctype | (negotiable ? 0x80 : 0)), cls}, be16((uint16_t)(4 + body.size())), body});
}

bytes_t message(uint8_t type, const bytes_t &objects, uint8_t flags = 0, int len = -1)
{
    uint16_t l = len >= 0 ? (uint16_t)len : (uint16_t)(8 + objects.size());
    return cat({{0x10, 0, flags, type}, be16(l), be16(0), objects});
}

// What LMP printed of a datagram from port 701.
std::string print(const bytes_t &msg, int verbose = 1, int packet_type = 0, uint16_t port = 701)
{
    packet_options o = opts().v(verbose);
    o.packet_type = packet_type;
    std::string s = print_packet(RAW_IP, udp(msg, port), o);
    size_t at = s.find("LMP");
    if (at == std::string::npos)
        return "(no LMP) " + s;
    return s.substr(at >= 2 && s.compare(at - 2, 2, "\n\t") == 0 ? at - 2 : at);
}

const char *const HEAD = "\n\tLMPv1, msg-type: ";

} // namespace

TEST(Lmp, HeaderAtEachVerbosity)
{
    bytes_t hello = message(4, object(7, 1, cat({be32(5), be32(6)})));
    EXPECT_EQ(print(hello, 0), "LMPv1 Hello Message, length: 20\n");
    // The UDP length, not the header's.
    EXPECT_EQ(print(message(4, {}, 0, 200), 0), "LMPv1 Hello Message, length: 8\n");
    EXPECT_EQ(print(message(99, {}), 0), "LMPv1 unknown (99) Message, length: 8\n");
    EXPECT_EQ(print(hello),
              std::string(HEAD) + "Hello, Flags: [none], length: 20\n\t  Hello Object (7), Class-Type: 1 "
                                  "(1) Flags: [non-negotiable], length: 12\n\t    Tx Seq: 5, Rx Seq: 6\n");
    EXPECT_EQ(print(hello, 2),
              std::string(HEAD) + "Hello, Flags: [none], length: 20\n\t  Hello Object (7), Class-Type: 1 "
                                  "(1) Flags: [non-negotiable], length: 12\n\t    Tx Seq: 5, Rx Seq: "
                                  "6\n\t    0x0000:  0000 0005 0000 0006\n");
    bytes_t v2 = hello;
    v2[0] = 0x20;
    EXPECT_EQ(print(v2), "LMP version 2 packet not supported\n");
    EXPECT_EQ(print(message(1, {}, 3)), std::string(HEAD) + "Config, Flags: [Control Channel Down, LMP restart], length: 8\n");
    EXPECT_EQ(print(message(1, {}, 0, 6)), std::string(HEAD) + "Config, Flags: [none], length: 6 (too short)\n");
    // Longer than the datagram: clamped.
    EXPECT_EQ(print(message(50, object(7, 1, cat({be32(5), be32(6)})), 0, 40)),
              std::string(HEAD) + "Service Config, Flags: [none], length: 40 (too long)\n\t  Hello Object (7), "
                                  "Class-Type: 1 (1) Flags: [non-negotiable], length: 12\n\t    Tx Seq: 5, Rx Seq: 6\n");
    // -T lmp on another port.
    EXPECT_EQ(print(hello, 0, PACKET_TYPE_LMP, 4000), "LMPv1 Hello Message, length: 20\n");
}

TEST(Lmp, ObjectsByClass)
{
    bytes_t v6 = cat({be16(0x2001), be16(0xdb8), zeros(11), {1}});
    bytes_t v6b = cat({be16(0x2001), be16(0xdb8), zeros(11), {2}});
    struct {
        const char *what;
        bytes_t obj;
        const char *text;
    } rows[] = {
        {"control channel", object(1, 1, be32(7)),
         "Control Channel ID Object (1), Class-Type: Local (1) Flags: [non-negotiable], length: 8\n\t    "
         "Control Channel ID: 7 (0x00000007)"},
        {"node id", object(2, 2, {10, 0, 0, 1}, true),
         "Node ID Object (2), Class-Type: Remote (2) Flags: [negotiable], length: 8\n\t    Node ID: "
         "10.0.0.1 (0x0a000001)"},
        {"link id ipv4", object(3, 1, {10, 0, 0, 2}), "\n\t    IPv4 Link ID: 10.0.0.2 (0x0a000002)"},
        {"interface id ipv6", object(4, 3, v6),
         "Interface ID Object (4), Class-Type: IPv6 Local (3) Flags: [non-negotiable], length: 20\n\t    "
         "IPv6 Link ID: 2001:db8::1 (0x20010db8)"},
        {"link id unnumbered", object(3, 6, be32(9)), "\n\t    Link ID: 9 (0x00000009)"},
        {"message id ack", object(5, 2, be32(12)), "\n\t    Message ID Ack: 12 (0x0000000c)"},
        {"config", object(6, 1, cat({be16(10), be16(40)})), "\n\t    Hello Interval: 10\n\t    Hello Dead Interval: 40"},
        {"verify begin", object(8, 1, cat({be16(1), be16(20), be32(3), {8, 0}, be16(0x8000), be32(0x4cee6b28), be32(1550)})),
         "\n\t    Flags: Verify all links\n\t    Verify Interval: 20\n\t    Data links: 3\n\t    Encoding type: "
         "Lambda (photonic)\n\t    Verify Transport Mechanism: 32768 (0x8000) (Payload test messages "
         "capable)\n\t    Transmission Rate: 1000.000 Mbps\n\t    Wavelength: 1550"},
        {"verify begin ack", object(9, 1, cat({be16(30), be16(256)})),
         "\n\t    Verify Dead Interval: 30\n\t    Verify Transport Response: 256"},
        {"verify id", object(10, 1, be32(4)), "\n\t    Verify ID: 4"},
        {"te link ipv4", object(11, 1, cat({{3, 0, 0, 0}, {10, 0, 0, 1}, {10, 0, 0, 2}})),
         "\n\t    Flags: [Fault Management Supported, Link Verification Supported]\n\t    Local Link-ID: "
         "10.0.0.1 (0x0a000001)\n\t    Remote Link-ID: 10.0.0.2 (0x0a000002)"},
        {"te link ipv6", object(11, 2, cat({{0, 0, 0, 0}, v6, v6b})),
         "\n\t    Local Link-ID: 2001:db8::1 (0x20010db8)\n\t    Remote Link-ID: 2001:db8::2 (0x20010db8)"},
        {"te link unnumbered", object(11, 3, cat({{1, 0, 0, 0}, be32(5), be32(6)})),
         "\n\t    Local Link-ID: 5 (0x00000005)\n\t    Remote Link-ID: 6 (0x00000006)"},
        {"channel status, with a part entry", object(13, 1, cat({{10, 0, 0, 1}, be32(0xc0000002), be32(7)})),
         "\n\t    Interface ID: 10.0.0.1 (0x0a000001)\n\t\t    Active: Allocated (1)\n\t\t    Direction: "
         "Transmit (1)\n\t\t    Channel Status: Signal Degraded (2)\n"},
        {"channel status request", object(14, 3, cat({be32(5), be32(6)})),
         "\n\t    Interface ID: 5 (0x00000005)\n\t    Interface ID: 6 (0x00000006)\n"},
        {"error code 1", object(20, 1, be32(6)), "\n\t    Error Code: Unwilling to verify, Unsupported verification transport mechanism"},
        {"error code 0", object(20, 2, be32(0)), "\n\t    Error Code: none"},
        {"service config 1", object(51, 1, {3, 1, 0, 0}), "\n\t Flags: RSVP Supported, LDP Supported\n\t  UNI Version: 1"},
        {"service config 2", object(51, 2, cat({{5, 8, 1, 1}, be16(1), be16(2), be16(3), be16(4), {10, 0, 0, 1}})),
         "\n\t Link Type: SDH ITU-T G.707 (5)\n\t Signal Type: STM-1 (8)\n\t Transparency: Path/VC Overhead "
         "Transparency Supported\n\t Contiguous Concatenation Types: Contiguous Concatenation Types "
         "Supported\n\t Minimum NCC: 1\n\t Maximum NCC: 2\n\t Minimum NVC:3\n\t Maximum NVC:4\n\t    Local "
         "Interface ID: 10.0.0.1 (0x0a000001)"},
        {"service config 3", object(51, 3, cat({be32(2), {0, 0, 0, 1}})),
         "\n\t Transparency Flags: Standard LOH/MSOH Transparency Supported\n\t TCM Monitoring Flags: "
         "Transparent Tandem Connection Monitoring Supported"},
        {"service config 4", object(51, 4, {0, 0, 0, 5}),
         "\n\t Diversity: Flags: Node Diversity Supported, SRLG Diversity Supported"},
        // Undecoded: dumped at -v.
        {"message id class type 3", object(5, 3, be32(1)),
         "Message ID Object (5), Class-Type: Unknown (3) Flags: [non-negotiable], length: 8\n\t    "
         "0x0000:  0000 0001\n"},
        {"class 99", object(99, 1, be32(1)),
         "Unknown Object (99), Class-Type: Unknown (1) Flags: [non-negotiable], length: 8\n\t    0x0000:  "
         "0000 0001\n"},
    };
    for (const auto &r : rows) {
        std::string text = print(message(1, r.obj));
        EXPECT_NE(text.find(r.text), std::string::npos) << r.what << "\n" << text;
    }
    // Class 99 is dumped once at -vv too.
    std::string vv = print(message(1, object(99, 1, be32(1))), 2);
    EXPECT_EQ(vv.find("0001\n\t    0x0000"), std::string::npos) << vv;
}

// Each decoded class type with a body 4 bytes short (or long, for exact
// lengths): the not-correct text, then the next object.
TEST(Lmp, BodiesOfTheWrongLength)
{
    struct {
        uint8_t cls, ctype;
        size_t len;
    } rows[] = {{1, 1, 8},   {2, 1, 0},   {3, 1, 8},   {3, 3, 12},  {3, 5, 0},  {4, 2, 8},
                {5, 1, 8},   {6, 1, 0},   {7, 1, 4},   {8, 1, 16},  {9, 1, 8},  {10, 1, 0},
                {11, 1, 8},  {11, 2, 32}, {11, 3, 16}, {12, 1, 8},  {12, 2, 32}, {12, 3, 8},
                {20, 1, 8},  {20, 2, 0},  {51, 1, 8},  {51, 2, 12}, {51, 3, 4}, {51, 4, 0}};
    for (const auto &r : rows) {
        bytes_t msg = message(1, cat({object(r.cls, r.ctype, zeros(r.len)), object(10, 1, be32(4))}));
        std::string text = print(msg);
        EXPECT_NE(text.find(" (not correct for object)\n\t  Verify ID Object (10)"), std::string::npos)
            << (int)r.cls << "/" << (int)r.ctype << "\n" << text;
    }
}

TEST(Lmp, DataLinkSubobjects)
{
    bytes_t ids = cat({{1, 0, 0, 0}, {10, 0, 0, 1}, {10, 0, 0, 2}});
    bytes_t switching = cat({{1, 12, 51, 2}, be32(0x4cee6b28), be32(0x4d6e6b28)});
    bytes_t wavelength = cat({{2, 8, 0, 0}, be32(1550)});
    std::string text = print(message(14, object(12, 1, cat({ids, switching, wavelength}))));
    EXPECT_NE(text.find("\n\t    Flags: [Data Link Port]\n\t    Local Interface ID: 10.0.0.1 (0x0a000001)\n\t    Remote "
                        "Interface ID: 10.0.0.2 (0x0a000002)\n\t    Subobject, Type: Interface Switching Type (1), "
                        "Length: 12\n\t      Switching Type: Layer-2 Switch Capable (51)\n\t      Encoding Type: "
                        "Ethernet V2/DIX (2)\n\t      Min Reservable Bandwidth: 1000.000 Mbps\n\t      Max "
                        "Reservable Bandwidth: 2000.000 Mbps\n\t    Subobject, Type: Wavelength (2), Length: "
                        "8\n\t      Wavelength: 1550\n"),
              std::string::npos)
        << text;
    // An undecoded type: the subobject's line, then the whole body dumped.
    text = print(message(14, object(12, 3, cat({ids, wavelength, {7, 4, 0, 0}}))));
    EXPECT_NE(text.find("Wavelength: 1550\n\t    Subobject, Type: Unknown (7), Length: 4\n\t    0x0000:  0100 0000"),
              std::string::npos)
        << text;
    struct {
        const char *what;
        bytes_t sub;
        const char *text;
    } bad[] = {
        {"length 2", {2, 2, 0, 0}, "Length: 2 (too short)\n"},
        {"length 6", {2, 6, 0, 0, 0, 0, 0, 0}, "Length: 6 (not a multiple of 4)\n"},
        {"past the object", {2, 12, 0, 0, 0, 0, 0, 0}, "Length: 12 (goes past the end of the object)\n"},
        {"switching type of 8 bytes", {1, 8, 51, 2, 0, 0, 0, 0}, "Length: 8 (too short)\n"},
        {"wavelength of 4 bytes", {2, 4, 0, 0}, "Length: 4 (too short)\n"},
    };
    for (const auto &b : bad) {
        text = print(message(14, object(12, 1, cat({ids, b.sub}))));
        EXPECT_NE(text.find(b.text), std::string::npos) << b.what << "\n" << text;
    }
}

TEST(Lmp, ObjectLengthsThatDoNotFit)
{
    bytes_t hello = object(7, 1, cat({be32(5), be32(6)}));
    // An object longer than the message: its line, " (invalid)", no more.
    bytes_t msg = message(4, cat({hello, object(10, 1, be32(4))}), 0, 8 + 12 + 4);
    EXPECT_EQ(print(msg),
              std::string(HEAD) + "Hello, Flags: [none], length: 24\n\t  Hello Object (7), Class-Type: 1 (1) "
                                  "Flags: [non-negotiable], length: 12\n\t    Tx Seq: 5, Rx Seq: 6\n\t  Verify "
                                  "ID Object (10), Class-Type: 1 (1) Flags: [non-negotiable], length: 8 (invalid)\n");
    bytes_t short_obj = cat({{1, 7}, be16(2), zeros(8)});
    EXPECT_NE(print(message(4, short_obj)).find("length: 2 (too short)\n"), std::string::npos);
    bytes_t odd = cat({{1, 7}, be16(10), zeros(8)});
    EXPECT_NE(print(message(4, odd)).find("length: 10 (not a multiple of 4)\n"), std::string::npos);
}

TEST(Lmp, TruncationSweep)
{
    bytes_t ids = cat({{1, 0, 0, 0}, {10, 0, 0, 1}, {10, 0, 0, 2}});
    bytes_t subs = cat({{1, 12, 51, 2}, be32(0x4cee6b28), be32(0x4d6e6b28), {2, 8, 0, 0}, be32(1550)});
    bytes_t pkt = udp(message(1, cat({object(1, 1, be32(7)), object(5, 1, be32(1)), object(2, 1, {10, 0, 0, 1}),
                                      object(6, 1, cat({be16(10), be16(40)})), object(12, 1, cat({ids, subs}))})));
    auto lines = truncation_sweep(RAW_IP, pkt, opts().v());
    for (size_t n = 28; n < pkt.size(); n++)
        EXPECT_NE(lines[n].find("packet exceeded snapshot"), std::string::npos) << n << "\n" << lines[n];
}
