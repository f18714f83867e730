// RSVP in IPv4 (and IPv6): the header at each verbosity, Path and Resv
// messages, the object classes by hand, the integrity check with and
// without the secret, bundles, and the lengths that do not fit.
#include <gtest/gtest.h>

#include "printer_support/builders.h"

namespace {

// Messages from vectors/make_rsvp_vectors.py.
const char PATH[] = "110112343f000070001001070a000002000000010a000001000c03010a00000100000002000805010000"
                    "75300008130100000800000ccf07070704046c737031000c0b070a0000010000000500240c020000000701"
                    "0000067f00000547f42400447a00007f80000000000014000005dc";
const char RESV[] = "100222223f00006c001001070a000002000000010a000001000c03010a00000100000002000805010000"
                    "7530000808010000000a0024090200000007010000067f00000547f42400447a00007f8000000000001400"
                    "0005dc000c0a070a000001000000050008100100000010";
const char INTEGRITY[] = "10014d213f000044001001070a000002000000010a00000100240401800000000000abcd11223344"
                         "55667788594627418de8f8469e0691b4b83e72210008050100007530";
const char DIGEST[] = "594627418de8f8469e0691b4b83e7221";

std::string print(const bytes_t &msg, int verbose = 1, const char *secret = nullptr)
{
    packet_options o = opts().v(verbose);
    o.sig_secret = secret;
    std::string s = print_packet(RAW_IP, ipv4(46, msg), o);
    size_t at = s.find("RSVPv");
    size_t err = s.find("ERROR");
    if (err != std::string::npos && (at == std::string::npos || err < at))
        at = err;
    if (at == std::string::npos)
        return "(no RSVP) " + s;
    return s.substr(at >= 2 && s.compare(at - 2, 2, "\n\t") == 0 ? at - 2 : at);
}

bytes_t object(uint8_t cls, uint8_t ct, const bytes_t &body)
{
    return cat({be16((uint16_t)(4 + body.size())), {cls, ct}, body});
}

bytes_t message(uint8_t type, const bytes_t &objects)
{
    return cat({{0x10, type}, be16(0), {63, 0}, be16((uint16_t)(8 + objects.size())), objects});
}

// The text an object prints inside a Path message, after its header line.
std::string object_text(const bytes_t &obj, int verbose = 1)
{
    std::string s = print(message(1, obj), verbose);
    size_t at = s.find(" Object (");
    if (at == std::string::npos)
        return "(no object) " + s;
    size_t eol = s.find('\n', at);
    return eol == std::string::npos ? "" : s.substr(eol);
}

const bytes_t V6A = cat({be16(0x2001), be16(0xdb8), zeros(11), {1}});
const bytes_t V6B = cat({be16(0x2001), be16(0xdb8), zeros(11), {2}});

} // namespace

TEST(Rsvp, HeaderAtEachVerbosity)
{
    EXPECT_EQ(print(hex_bytes(PATH), 0), "RSVPv1 Path Message, length: 112\n");
    EXPECT_EQ(print(message(9, {}), 0), "RSVPv1 unknown (9) Message, length: 8\n");
    bytes_t v2 = hex_bytes(PATH);
    v2[0] = 0x21;
    EXPECT_EQ(print(v2), "ERROR: RSVP version 2 packet not supported\n");
    EXPECT_EQ(print(cat({{0x10, 1}, be16(0), {1, 0}, be16(6)})),
              "\n\tRSVPv1 Path Message (1), Flags: [none], length: 6, ttl: 1, checksum: "
              "0x0000ERROR: common header too short 6 < 8\n");
    // A type without objects to walk: the body dumped.
    EXPECT_EQ(print(message(9, {1, 2, 3, 4})),
              "\n\tRSVPv1 unknown, type: 9 Message (9), Flags: [none], length: 12, ttl: 63, checksum: "
              "0x0000\n\t    0x0000:  0102 0304\n");
}

TEST(Rsvp, PathAndResv)
{
    EXPECT_EQ(print(hex_bytes(PATH)),
              "\n\tRSVPv1 Path Message (1), Flags: [Refresh reduction capable], length: 112, ttl: 63, checksum: 0x1234"
              "\n\t  Session Object (1) Flags: [reject if unknown], Class-Type: Tunnel IPv4 (7), length: 16"
              "\n\t    IPv4 Tunnel EndPoint: 10.0.0.2, Tunnel ID: 0x0001, Extended Tunnel ID: 10.0.0.1"
              "\n\t  RSVP Hop Object (3) Flags: [reject if unknown], Class-Type: IPv4 (1), length: 12"
              "\n\t    Previous/Next Interface: 10.0.0.1, Logical Interface Handle: 0x00000002"
              "\n\t  Time Values Object (5) Flags: [reject if unknown], Class-Type: 1 (1), length: 8"
              "\n\t    Refresh Period: 30000ms"
              "\n\t  Label Request Object (19) Flags: [reject if unknown], Class-Type: without label range (1), length: 8"
              "\n\t    L3 Protocol ID: IPv4"
              "\n\t  Session Attribute Object (207) Flags: [ignore and forward if unknown], Class-Type: Tunnel IPv4 (7), length: 12"
              "\n\t    Session Name: lsp1"
              "\n\t    Setup Priority: 7, Holding Priority: 7, Flags: [SE Style] (0x4)"
              "\n\t  Sender Template Object (11) Flags: [reject if unknown], Class-Type: Tunnel IPv4 (7), length: 12"
              "\n\t    IPv4 Tunnel Sender Address: 10.0.0.1, LSP-ID: 0x0005"
              "\n\t  Sender TSpec Object (12) Flags: [reject if unknown], Class-Type: IntServ (2), length: 36"
              "\n\t    Msg-Version: 0, length: 28"
              "\n\t    Service Type: Default/Global Information (1), break bit not set, Service length: 24"
              "\n\t      Parameter ID: Token Bucket TSpec (127), length: 20, Flags: [0x00]"
              "\n\t\tToken Bucket Rate: 1 Mbps"
              "\n\t\tToken Bucket Size: 1000 bytes"
              "\n\t\tPeak Data Rate: inf Mbps"
              "\n\t\tMinimum Policed Unit: 20 bytes"
              "\n\t\tMaximum Packet Size: 1500 bytes\n");
    std::string resv = print(hex_bytes(RESV));
    EXPECT_NE(resv.find("\n\t  Style Object (8) Flags: [reject if unknown], Class-Type: 1 (1), length: 8"
                        "\n\t    Reservation Style: Fixed Filter, Flags: [0x00]"
                        "\n\t  Flowspec Object (9)"),
              std::string::npos)
        << resv;
    EXPECT_NE(resv.find("\n\t    Source Address: 10.0.0.1, LSP-ID: 0x0005\n\t  Label Object (16) Flags: "
                        "[reject if unknown], Class-Type: Label (1), length: 8\n\t    Label: 16\n"),
              std::string::npos)
        << resv;
    // -vv: each body dumped after its text.
    std::string vv = print(hex_bytes(RESV), 2);
    EXPECT_NE(vv.find("\n\t    Label: 16\n\t    0x0000:  0000 0010\n"), std::string::npos) << vv;
}

TEST(Rsvp, Integrity)
{
    const std::string head = "\n\t    Key-ID 0x00000000abcd, Sequence 0x1122334455667788, Flags "
                             "[Handshake]\n\t    MD5-sum 0x" + std::string(DIGEST) + " ";
    EXPECT_NE(print(hex_bytes(INTEGRITY)).find(head + " (unchecked)\n"), std::string::npos);
    EXPECT_NE(print(hex_bytes(INTEGRITY), 1, "rsvp-secret").find(head + " (valid)\n"), std::string::npos);
    std::string wrong = print(hex_bytes(INTEGRITY), 1, "wrong");
    size_t at = wrong.find(head);
    ASSERT_NE(at, std::string::npos) << wrong;
    // The computed digest, then the verdict.
    std::string rest = wrong.substr(at + head.size());
    EXPECT_EQ(rest.size() > 33 ? rest.substr(32, 11) : rest, " (invalid)\n") << wrong;
    EXPECT_EQ(rest.find(DIGEST), std::string::npos);
}

TEST(Rsvp, Bundles)
{
    bytes_t sub = message(1, object(5, 1, be32(1000)));
    bytes_t bundle = message(12, sub);
    EXPECT_EQ(print(bundle),
              "\n\tRSVPv1 Bundle Message (12), Flags: [none], length: 24, ttl: 63, checksum: 0x0000"
              "\n\t  RSVPv1 Path Message (1), Flags: [none], length: 16, ttl: 63, checksum: 0x0000"
              "\n\t    Time Values Object (5) Flags: [reject if unknown], Class-Type: 1 (1), length: 8"
              "\n\t      Refresh Period: 1000ms\n");
    bytes_t big = sub;
    big[7] = 40;
    EXPECT_NE(print(message(12, big)).find("ERROR: common header too large 40 > 16\n"), std::string::npos);
    bytes_t small = sub;
    small[7] = 4;
    EXPECT_NE(print(message(12, small)).find("ERROR: common header too short 4 < 8\n"), std::string::npos);
}

TEST(Rsvp, ObjectFraming)
{
    EXPECT_NE(print(message(1, cat({be16(6), {5, 1}, zeros(4)}))).find("\n\t  ERROR: object header size 6 not a multiple of 4\n"),
              std::string::npos);
    EXPECT_NE(print(message(1, cat({be16(0), {5, 1}, zeros(4)}))).find("\n\t  ERROR: object header too short 0 < 4\n"),
              std::string::npos);
    bytes_t m = message(1, object(5, 1, be32(1)));
    m[7] = 12; // the message ends inside the object
    EXPECT_NE(print(cat({m, zeros(4)})).find("length: 8\n\t  ERROR: object goes past end of objects TLV\n"),
              std::string::npos)
        << print(cat({m, zeros(4)}));
    // Class flags: ignore silently, and the undecoded body dumped at -v.
    EXPECT_EQ(object_text(object(160, 1, {1, 2, 3, 4})), "\n\t    0x0000:  0102 0304\n");
    EXPECT_NE(print(message(1, object(160, 1, {1, 2, 3, 4}))).find("Unknown Object (160) Flags: [ignore silently if unknown]"),
              std::string::npos);
}

TEST(Rsvp, ObjectBodies)
{
    struct {
        const char *what;
        bytes_t obj;
        const char *text;
    } rows[] = {
        {"session ipv4", object(1, 1, cat({{10, 0, 0, 2}, {17, 1}, be16(5001)})),
         "\n\t    IPv4 DestAddress: 10.0.0.2, Protocol ID: 0x11\n\t    Flags: [0x01], DestPort 5001\n"},
        {"session ipv6", object(1, 2, cat({V6A, {6, 0}, be16(80)})),
         "\n\t    IPv6 DestAddress: 2001:db8::1, Protocol ID: 0x06\n\t    Flags: [0x00], DestPort 80\n"},
        {"session ipv6 tunnel", object(1, 8, cat({V6A, be16(0), be16(9), V6B})),
         "\n\t    IPv6 Tunnel EndPoint: 2001:db8::1, Tunnel ID: 0x0009, Extended Tunnel ID: 2001:db8::2\n"},
        {"session p2mp ipv4", object(1, 13, cat({{10, 0, 0, 9}, be16(0), be16(3), {10, 0, 0, 1}})),
         "\n\t    IPv4 P2MP LSP ID: 10.0.0.9, Tunnel ID: 0x0003, Extended Tunnel ID: 10.0.0.1\n"},
        // The RFC 4875 body is 24 bytes.
        {"session p2mp ipv6", object(1, 14, cat({be32(0x77), be16(0), be16(3), V6A})),
         "\n\t    IPv6 P2MP LSP ID: 0x00000077, Tunnel ID: 0x0003, Extended Tunnel ID: 2001:db8::1\n"},
        {"hop ipv6", object(3, 2, cat({V6A, be32(7)})),
         "\n\t    Previous/Next Interface: 2001:db8::1, Logical Interface Handle: 0x00000007\n\t    0x0000:  2001"},
        {"error spec routing", object(6, 1, cat({{10, 0, 0, 1}, {1, 24}, be16(5)})),
         "\n\t    Error Node Address: 10.0.0.1, Flags: [0x01]\n\t    Error Code: Routing Problem (24), Error Value: No route available toward destination (5)\n"},
        {"error spec diffserv", object(6, 1, cat({{10, 0, 0, 1}, {0, 28}, be16(2)})),
         "Error Code: Diffserv TE Error (28), Error Value: Unsupported CT (2)\n"},
        {"error spec other", object(6, 1, cat({{10, 0, 0, 1}, {0, 25}, be16(2)})),
         "Error Code: Notify Error (25), Unknown Error Value (2)\n"},
        {"error spec ipv6", object(6, 2, cat({V6A, {0, 28}, be16(2)})),
         "\n\t    Error Node Address: 2001:db8::1, Flags: [0x00]\n\t    Error Code: Diffserv TE Error (28)\n"},
        {"filterspec ipv6 lsp", object(10, 8, cat({V6A, be16(0), be16(0x55)})),
         "\n\t    Source Address: 2001:db8::1, LSP-ID: 0x0055\n"},
        {"filterspec flow label", object(10, 3, cat({V6A, {0, 0, 1, 2}})),
         "\n\t    Source Address: 2001:db8::1, Flow Label: 258\n"},
        // The sub-group ID is at 14, after a must-be-zero field.
        {"filterspec p2mp ipv4", object(10, 12, cat({{10, 0, 0, 1}, be16(0), be16(5), {10, 0, 0, 9}, be16(0xffff), be16(0x0042)})),
         "\n\t    IPv4 Tunnel Sender Address: 10.0.0.1, LSP ID: 0x0005\n\t    Sub-Group Originator ID: 10.0.0.9, Sub-Group ID: 0x0042\n"},
        {"sender template p2mp ipv6", object(11, 13, cat({V6A, be16(0), be16(5), V6B, be16(0), be16(0x42)})),
         "\n\t    IPv6 Tunnel Sender Address: 2001:db8::1, LSP ID: 0x0005\n\t    Sub-Group Originator ID: 2001:db8::2, Sub-Group ID: 0x0042\n"},
        {"confirm ipv6", object(15, 2, V6A), "\n\t    IPv6 Receiver Address: 2001:db8::1\n"},
        {"generalized label", object(16, 2, be32(99)), "\n\t    Generalized Label: 99\n"},
        {"waveband", object(35, 3, cat({be32(1), be32(2), be32(3)})),
         "\n\t    Waveband ID: 1\n\t    Start Label: 2, Stop Label: 3\n"},
        // VPIs 12 bits, VCIs 16 bits.
        {"label request atm", object(19, 2, cat({be16(0), be16(0x0800), be16(0x8fff), be16(0xffff), be16(0x0123), be16(0x8000)})),
         "\n\t    L3 Protocol ID: IPv4,no merge capability\n\t    Minimum VPI/VCI: 4095/65535\n\t    Maximum VPI/VCI: 291/32768\n"},
        {"label request fr", object(19, 3, cat({be16(0), be16(0x0800), be32(0x01000100), be32(0x00000200)})),
         "\n\t    L3 Protocol ID: IPv4\n\t    Minimum/Maximum DLCI: 256/512, 23 bit DLCI\n"},
        {"label request gmpls", object(19, 4, cat({{8, 150}, be16(37)})),
         "\n\t    LSP Encoding Type: Lambda (photonic) (8)\n\t    Switching Type: Lambda-Switch Capable (150), Payload ID: Lambda (0x0025)\n"},
        {"ero", object(20, 1, cat({{0x01, 8, 10, 0, 0, 1, 32, 0}, {0x81, 8, 10, 0, 0, 2, 32, 0}, {0x20, 4, 0xfd, 0xe8}})),
         "\n\t    Subobject Type: IPv4 prefix, length 8, Strict, 10.0.0.1/32, Flags: [none]\n\t    Subobject Type: "
         "IPv4 prefix, length 8, Loose, 10.0.0.2/32, Flags: [none]\n\t    Subobject Type: Autonomous system number, length 4\n"},
        {"rro with label", object(21, 1, cat({{0x01, 8, 10, 0, 0, 1, 32, 9}, {0x03, 8, 1, 1}, be32(16)})),
         "Flags: [Local protection available, Node protection]\n\t    Subobject Type: Label, length 8, Flags: [Global] (0x1), Class-Type: IPv4 (1), 16\n"},
        {"ero zero length", object(20, 1, {0x01, 0, 0, 0}),
         "\n\t    Subobject Type: IPv4 prefix, length 0\n\t    ERROR: zero length ERO subtype\n"},
        {"hello", object(22, 1, cat({be32(1), be32(2)})),
         "\n\t    Source Instance: 0x00000001, Destination Instance: 0x00000002\n"},
        {"message id list", object(25, 1, cat({{1, 0, 0, 7}, be32(10), be32(11)})),
         "\n\t    Flags [0x01], epoch: 7\n\t      Message-ID 0x0000000a (10)\n\t      Message-ID 0x0000000b (11)\n"},
        {"label set list", object(36, 1, cat({{0, 0, 0, 1}, be32(5), be32(6)})),
         "\n\t    Action: Inclusive list (0), Label type: 1\n\t    Subchannel #1: 5\n\t    Subchannel #2: 6\n"},
        {"label set range", object(36, 1, cat({{2, 0, 0, 1}, be32(5), be32(6)})),
         "\n\t    Action: Inclusive range (2), Label type: 1\n\t    Start range: 5, End range: 6\n"},
        {"sub-lsp", object(50, 1, {10, 0, 0, 3}), "\n\t    Sub-LSP destination address: 10.0.0.3\n"},
        {"detour", object(63, 7, cat({{10, 0, 0, 1}, {10, 0, 0, 2}})),
         "\n\t    PLR-ID: 10.0.0.1, Avoid-Node-ID: 10.0.0.2\n"},
        {"class type", object(66, 1, be32(0x0b)), "\n\t    CT: 3\n"},
        {"restart", object(131, 1, cat({be32(100), be32(200)})), "\n\t    Restart  Time: 100ms, Recovery Time: 200ms\n"},
        {"notify request", object(195, 2, V6A), "\n\t    IPv6 Notify Node Address: 2001:db8::1\n"},
        {"admin status", object(196, 1, be32(0x80000003)), "\n\t    Flags [Reflect, Admin-down, Delete-in-progress]\n"},
        {"properties", object(204, 1, cat({be16(1), be16(0), {2, 4, 0xaa, 0xbb}})),
         "\n\t    TLV count: 1, padding bytes: 0\n\t      Metric 1 TLV (0x02), length: 4\n\t\t0x0000:  aabb\n"},
        {"fast reroute", object(205, 1, cat({{7, 0, 16, 0}, be32(0x4cee6b28), be32(1), be32(2), be32(3)})),
         "\n\t    Setup Priority: 7, Holding Priority: 0, Hop-limit: 16, Bandwidth: 1000 Mbps\n\t    Include-any: "
         "0x00000001, Exclude-any: 0x00000002, Include-all: 0x00000003\n"},
        {"fast reroute 7", object(205, 7, cat({{7, 0, 16, 0}, be32(0), be32(1), be32(2)})),
         "\n\t    Include Colors: 0x00000001, Exclude Colors: 0x00000002\n"},
        {"generalized uni", object(229, 1, cat({be16(8), {1, 1}, {10, 0, 0, 1}, be16(8), {5, 0}, be32(0x05000000)})),
         "\n\t    Subobject Type: Source TNA address (1), AF: IPv4 (1), length: 8\n\t      UNI IPv4 TNA address: "
         "10.0.0.1\n\t    Subobject Type: Service level (5), AF: Reserved (0), length: 8\n\t      Service level: 5\n"},
        {"intserv guaranteed", object(9, 2, cat({be16(0), be16(6), {2, 0}, be16(5), {130, 0}, be16(2), be32(0x47f42400), be32(9), {6, 0}, be16(1), be32(0)})),
         "\n\t    Service Type: Guaranteed Service (2), break bit not set, Service length: 20\n\t      Parameter ID: "
         "Guaranteed Service RSpec (130), length: 8, Flags: [0x00]\n\t\tRate: 1 Mbps\n\t\tSlack Term: 9\n\t      "
         "Parameter ID: Path b/w estimate (6), length: 4, Flags: [0x00]\n\t\tPath b/w estimate: 0 Mbps\n"},
        // A token bucket of 4 words prints only its parameter line.
        {"token bucket of 4 words", object(12, 2, cat({be16(0), be16(6), {1, 0}, be16(5), {127, 0}, be16(4), zeros(16)})),
         "Parameter ID: Token Bucket TSpec (127), length: 16, Flags: [0x00]\n"},
    };
    for (const auto &r : rows) {
        std::string text = object_text(r.obj);
        EXPECT_NE(text.find(r.text), std::string::npos) << r.what << "\n" << text;
    }
}

// Lengths inside bodies that do not fit what holds them.
TEST(Rsvp, LengthsInsideBodies)
{
    // An ERO subobject longer than the rest of the body.
    std::string ero = print(message(1, cat({object(20, 1, {0x01, 12, 10, 0, 0, 1, 32, 0}), object(5, 1, be32(1))})));
    EXPECT_NE(ero.find("Subobject Type: IPv4 prefix, length 12 (invalid)\n"), std::string::npos) << ero;
    EXPECT_EQ(ero.find("Time Values"), std::string::npos) << ero;
    std::string prefix24 = object_text(object(20, 1, {0x01, 8, 10, 0, 0, 1, 24, 0}));
    EXPECT_NE(prefix24.find(" ERROR: Prefix length 24 != 32 (invalid)\n"), std::string::npos) << prefix24;
    // An IntServ service longer than its object: the parameter inside it
    // is bounded by the object, and a parameter longer than its service
    // is not read.
    std::string svc = object_text(object(12, 2, cat({be16(0), be16(20), {1, 0}, be16(20), {4, 0}, be16(1), be32(3)})));
    EXPECT_NE(svc.find("Service length: 80\n\t      Parameter ID: IS hop cnt (4), length: 4, Flags: [0x00]\n\t\tIS hop count: 3\n"),
              std::string::npos)
        << svc;
    std::string param = object_text(object(12, 2, cat({be16(0), be16(3), {1, 0}, be16(1), {4, 0}, be16(2), be32(3), be32(4)})));
    EXPECT_NE(param.find("Parameter ID: IS hop cnt (4), length: 8, Flags: [0x00]\n"), std::string::npos) << param;
    EXPECT_EQ(param.find("IS hop count"), std::string::npos) << param;
    // A session name longer than its body ends the walk.
    EXPECT_EQ(object_text(object(207, 7, {7, 7, 0, 9, 'a', 'b', 'c', 'd'})), "\n");
    // Generalized UNI leftovers.
    EXPECT_NE(object_text(object(229, 1, cat({be16(8), {5, 0}, be32(0), zeros(4)}))).find(" (invalid)\n"),
              std::string::npos);
}

// The lengths inside a body at their limit and one past it: a subobject
// or parameter that fits decodes and the walk goes on to the Time Values
// object behind it; one that does not fit is not read.
TEST(Rsvp, SubobjectLengthsAtTheirLimits)
{
    struct {
        const char *what;
        bytes_t object;
        const char *text;
        bool walks_on;
    } rows[] = {
        {"ERO prefix of 8", object(20, 1, {0x01, 8, 10, 0, 0, 1, 32, 0}),
         "\n\t    Subobject Type: IPv4 prefix, length 8, Strict, 10.0.0.1/32, Flags: [none]", true},
        {"ERO prefix of 9", object(20, 1, {0x01, 9, 10, 0, 0, 1, 32, 0, 0, 0, 0, 0}),
         "\n\t    Subobject Type: IPv4 prefix, length 9 ERROR: length != 8 (invalid)\n", false},
        {"ERO prefix of 7", object(20, 1, {0x01, 7, 10, 0, 0, 1, 32, 0}),
         "\n\t    Subobject Type: IPv4 prefix, length 7 ERROR: length != 8 (invalid)\n", false},
        {"ERO prefix one byte past the body", object(20, 1, {0x01, 9, 10, 0, 0, 1, 32, 0}),
         "\n\t    Subobject Type: IPv4 prefix, length 9 (invalid)\n", false},
        {"ERO label of 9", object(20, 1, {0x03, 9, 0x01, 2, 0, 0, 0, 5, 0, 0, 0, 0}),
         "\n\t    Subobject Type: Label, length 9 ERROR: length != 8 (invalid)\n", false},
        {"ERO label of 7", object(20, 1, {0x03, 7, 0x01, 2, 0, 0, 0, 5}),
         "\n\t    Subobject Type: Label, length 7 ERROR: length != 8 (invalid)\n", false},
        {"UNI IPv4 address of 8", object(229, 1, {0, 8, 1, 1, 10, 0, 0, 1}),
         "\n\t    Subobject Type: Source TNA address (1), AF: IPv4 (1), length: 8"
         "\n\t      UNI IPv4 TNA address: 10.0.0.1", true},
        {"UNI IPv4 address of 7", object(229, 1, {0, 7, 1, 1, 10, 0, 0, 1}),
         "\n\t    Subobject Type: Source TNA address (1), AF: IPv4 (1), length: 7\n", false},
        {"UNI IPv6 address of 20", object(229, 1, cat({{0, 20, 1, 2}, V6A})),
         "\n\t    Subobject Type: Source TNA address (1), AF: IPv6 (2), length: 20"
         "\n\t      UNI IPv6 TNA address: 2001:db8::1", true},
        {"UNI IPv6 address of 19", object(229, 1, cat({{0, 19, 1, 2}, V6A})),
         "\n\t    Subobject Type: Source TNA address (1), AF: IPv6 (2), length: 19\n", false},
        {"UNI label of 16", object(229, 1, cat({{0, 16, 4, 0}, be32(0x80000001), be32(2), be32(3)})),
         "\n\t    Subobject Type: Egress label (4), AF: Reserved (0), length: 16"
         "\n\t      U-bit: 1, Label type: 1, Logical port id: 2, Label: 3", true},
        {"UNI label of 15", object(229, 1, cat({{0, 15, 4, 0}, be32(0x80000001), be32(2), be32(3)})),
         "\n\t    Subobject Type: Egress label (4), AF: Reserved (0), length: 15\n", false},
        {"UNI service level of 8", object(229, 1, cat({{0, 8, 5, 0}, be32(0x07000000)})),
         "\n\t    Subobject Type: Service level (5), AF: Reserved (0), length: 8\n\t      Service level: 7", true},
        {"UNI service level of 7", object(229, 1, cat({{0, 7, 5, 0}, be32(0x07000000)})),
         "\n\t    Subobject Type: Service level (5), AF: Reserved (0), length: 7\n", false},
        {"UNI subobject of 4", object(229, 1, {0, 4, 3, 0}),
         "\n\t    Subobject Type: Diversity (3), AF: Reserved (0), length: 4\n\t    0x0000:  0004 0300", true},
        {"UNI subobject of 3", object(229, 1, {0, 3, 3, 0, 4, 3, 0, 0}),
         "\n\t    Subobject Type: Diversity (3), AF: Reserved (0), length: 3 (invalid)\n", false},
        {"UNI subobject one byte past the body", object(229, 1, {0, 9, 1, 1, 10, 0, 0, 1}),
         "\n\t    Subobject Type: Source TNA address (1), AF: IPv4 (1), length: 9 (invalid)\n", false},
        // An IntServ parameter that fills its service, and one a word longer
        // than its service (whose bytes the next object holds).
        {"IntServ parameter filling its service",
         object(12, 2, cat({be16(0), be16(3), {1, 0}, be16(2), {4, 0}, be16(1), be32(3)})),
         "\n\t    Msg-Version: 0, length: 12"
         "\n\t    Service Type: Default/Global Information (1), break bit not set, Service length: 8"
         "\n\t      Parameter ID: IS hop cnt (4), length: 4, Flags: [0x00]\n\t\tIS hop count: 3", true},
        {"IntServ parameter a word past its service",
         object(12, 2, cat({be16(0), be16(3), {1, 0}, be16(2), {130, 0}, be16(2), be32(3)})),
         "\n\t    Msg-Version: 0, length: 12"
         "\n\t    Service Type: Default/Global Information (1), break bit not set, Service length: 8"
         "\n\t      Parameter ID: Guaranteed Service RSpec (130), length: 8, Flags: [0x00]", true},
    };
    const std::string time_values = "\n\t  Time Values Object (5) Flags: [reject if unknown], Class-Type: 1 (1), "
                                    "length: 8\n\t    Refresh Period: 1ms\n";
    // A row that fits goes on to the Time Values object; one that does not
    // ends the message.
    for (const auto &r : rows) {
        // What follows the object's line.
        std::string text = print(message(1, cat({r.object, object(5, 1, be32(1))})));
        size_t line = text.find(" Object (");
        ASSERT_NE(line, std::string::npos) << r.what << "\n" << text;
        text = text.substr(text.find('\n', line));
        EXPECT_EQ(text, r.walks_on ? r.text + time_values : std::string(r.text)) << r.what;
    }
}

// Every decoded class and class type with a body one word short of its
// minimum: the object line, then nothing more of the message.
TEST(Rsvp, BodiesOneWordShort)
{
    struct {
        uint8_t cls, ct;
        size_t min;
    } rows[] = {{1, 1, 8},    {1, 2, 20},  {1, 7, 12},  {1, 8, 36},   {1, 13, 12}, {1, 14, 24},
                {3, 1, 8},    {3, 2, 20},  {5, 1, 4},   {6, 1, 8},    {6, 2, 20},  {8, 1, 4},
                {10, 1, 8},   {10, 2, 20}, {10, 3, 20}, {10, 7, 8},   {10, 8, 20}, {10, 12, 16},
                {10, 13, 40}, {11, 7, 8},  {15, 1, 4},  {15, 2, 16},  {16, 2, 4},  {16, 3, 12},
                {19, 2, 12},  {19, 3, 12}, {19, 4, 4},  {22, 1, 8},   {23, 1, 8},  {36, 1, 4},
                {50, 2, 16},  {66, 1, 4},  {131, 1, 8}, {195, 1, 4},  {196, 1, 4}, {204, 1, 4},
                {205, 1, 20}, {205, 7, 16}, {207, 7, 4}, {229, 1, 4}, {4, 1, 32},  {9, 2, 4}};
    for (const auto &r : rows) {
        bytes_t body = zeros(r.min - 4);
        std::string text = print(message(1, cat({object(r.cls, r.ct, body), object(5, 1, be32(1))})));
        size_t line = text.find(" Object (");
        ASSERT_NE(line, std::string::npos) << (int)r.cls << "/" << (int)r.ct << text;
        size_t eol = text.find('\n', line);
        EXPECT_EQ(text.substr(eol), "\n") << (int)r.cls << "/" << (int)r.ct << text;
        // The minimum itself decodes and walks on (a zeroed UNI body holds
        // a subobject of length 0, which is invalid).
        if (r.cls == 229)
            continue;
        std::string whole = print(message(1, cat({object(r.cls, r.ct, zeros(r.min)), object(5, 1, be32(1))})));
        EXPECT_NE(whole.find("Refresh Period: 1ms"), std::string::npos) << (int)r.cls << "/" << (int)r.ct << whole;
    }
}

TEST(Rsvp, TruncationSweepAndIpv6)
{
    bytes_t pkt = ipv4(46, hex_bytes(PATH));
    auto lines = truncation_sweep(RAW_IP, pkt, opts().v());
    for (size_t n = 20; n < 28; n++)
        EXPECT_NE(lines[n].find(" [|rsvp]"), std::string::npos) << n << "\n" << lines[n];
    // Past the header a cut object ends the walk without text: the text
    // grows with the length and never repeats a line.
    for (size_t n = 28; n < pkt.size(); n++)
        EXPECT_LE(lines[n].size(), lines[pkt.size()].size()) << n;
    packet_options o = opts();
    EXPECT_NE(print_packet(RAW_IP, ipv6(46, hex_bytes(PATH)), o).find("RSVPv1 Path Message, length: 112"),
              std::string::npos);
}
