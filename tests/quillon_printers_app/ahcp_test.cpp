// AHCP and wb over UDP, written from their layouts, and M3UA in SCTP DATA
// chunks (scapy, vectors/make_mobility_m3ua_vectors.py).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include "printer_support/builders.h"

namespace {

bytes_t udp4(uint16_t sport, uint16_t dport, const bytes_t &payload)
{
    return ipv4(17, cat({be16(sport), be16(dport), be16((uint16_t)(8 + payload.size())), be16(0), payload}));
}

// The text after "<text>" in the line.
std::string after(const std::string &line, const std::string &text)
{
    size_t at = line.find(text);
    return at == std::string::npos ? "(no " + text + ") " + line : line.substr(at + text.size());
}

// An AHCP packet: the header, then an Offer holding `options`.
bytes_t ahcp(const bytes_t &options, uint8_t magic = 43, uint8_t version = 1)
{
    bytes_t header = cat({{magic, version, 5, 7}, be32(0x01020304), hex_bytes("0011223344556677 8899aabbccddeeff")});
    return udp4(5359, 5359, cat({header, {1, 0}, be16((uint16_t)options.size()), options}));
}

const bytes_t OPTIONS = hex_bytes("02 04 5e0be100"         // Origin Time 2020-01-01
                                  "03 04 00000e10"         // Expires 3600 s
                                  "09 08 0a000001 0a000002" // IPv4 Address x 2
                                  "07 02 aabb"             // IPv4 Prefix: no decoder
                                  "0c 10 20010db8000000000000000000000053"
                                  "0b 05 0a000000 08"      // IPv4 Prefix Delegation
                                  "20 01 ff"               // type 32: past the decoder table
                                  "00 01");                // Pad, Mandatory

const std::string AHCP_HEADER = "AHCP Version 1\n\tHopcount 5, Original Hopcount 7, Nonce 0x01020304, Source Id "
                                "00:11:22:33:44:55:66:77, Destination Id 88:99:aa:bb:cc:dd:ee:ff";

} // namespace

TEST(Ahcp, Verbosities)
{
    bytes_t p = ahcp(OPTIONS);
    const std::string at = "10.0.0.2.5359: ";
    EXPECT_EQ(after(print_packet(RAW_IP, p, opts()), at), "AHCP Version 1\n");
    EXPECT_EQ(after(print_packet(RAW_IP, p, opts().v()), at), AHCP_HEADER + "\n\tOffer, Length 56\n");
    EXPECT_EQ(after(print_packet(RAW_IP, p, opts().v(2)), at + "[no cksum] "),
              AHCP_HEADER + "\n\tOffer, Length 56"
                            "\n\t Origin Time: 2020-01-01 00:00:00 UTC"
                            "\n\t Expires: 3600s"
                            "\n\t IPv4 Address: 10.0.0.1, 10.0.0.2"
                            "\n\t IPv4 Prefix (Length 2)"
                            "\n\t Name Server: 2001:db8::53"
                            "\n\t IPv4 Prefix Delegation: 10.0.0.0/8"
                            "\n\t Unknown-32 (Length 1)"
                            "\n\t Pad"
                            "\n\t Mandatory\n");
}

TEST(Ahcp, OriginTimeIsUtcWhateverTheLocalZone)
{
    const char *old = getenv("TZ");
    std::string saved = old != nullptr ? old : "";
    setenv("TZ", "EST5EDT", 1);
    tzset();
    std::string line = print_packet(RAW_IP, ahcp(hex_bytes("02 04 5e0be100")), opts().v(2));
    if (old != nullptr)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_NE(line.find("\n\t Origin Time: 2020-01-01 00:00:00 UTC\n"), std::string::npos) << line;
}

TEST(Ahcp, LengthsThatDoNotFit)
{
    const std::string at = "10.0.0.2.5359: ";
    struct {
        bytes_t packet;
        std::string expect;
    } cases[] = {
        {udp4(5359, 5359, {43}), "AHCP (invalid)"},
        {ahcp({}, 42), "AHCP (invalid)"},
        {ahcp({}, 43, 2), "AHCP Version 2 (unknown)"},
        // An Origin Time of 8 bytes: the walk goes on.
        {ahcp(hex_bytes("02 08 0000000000000000 03 04 00000e10")),
         "\n\t Origin Time (invalid)\n\t Expires: 3600s"},
        {ahcp(hex_bytes("09 06 0a000001 0a00")), "\n\t IPv4 Address: 10.0.0.1 (invalid)"},
        // An option running past the body.
        {ahcp(hex_bytes("03 09 00000e10")), "\n\t Expires (invalid)"},
        // An option one byte past the body, and one ending with it; the
        // last type with a decoder and the first past the table.
        {ahcp(hex_bytes("20 02 ff")), "\n\t Unknown-32 (invalid)"},
        {ahcp(hex_bytes("20 01 ff")), "\n\t Unknown-32 (Length 1)"},
        {ahcp(hex_bytes("0d 01 ff")), "\n\t NTP Server (invalid)"},
        {ahcp(hex_bytes("0e 01 ff")), "\n\t Unknown-14 (Length 1)"},
    };
    for (const auto &k : cases) {
        std::string line = after(print_packet(RAW_IP, k.packet, opts().v(2)), at + "[no cksum] ");
        EXPECT_NE(line.find(k.expect + "\n"), std::string::npos) << k.expect << " in " << line;
        EXPECT_EQ(line.find("[|ahcp]"), std::string::npos) << line;
    }
    // The same packets cut: the marker.
    auto lines = truncation_sweep(RAW_IP, ahcp(OPTIONS), opts().v(2));
    for (size_t n = 28; n + 1 < lines.size(); n++)
        EXPECT_NE(lines[n].find("[|ahcp]"), std::string::npos) << n << ": " << lines[n];
}

namespace {

const vector_row M3UA[] = {
    {"aspup", "45000048000100004084662f0a0000010a0000020b590b5900000001381bbef100000028000000010000000000000003010003010000001800110008000000010004000561000000"},
    {"aspac", "4500004000010000408466370a0000010a0000020b590b59000000011ea5fa5e0000002000000001000000000000000301000401000000100006000800000001"},
    {"class7", "45000038000100004084663f0a0000010a0000020b590b59000000013b77c4a5000000180000000100000000000000030100070100000008"},
    {"corrupted", "45000038000100004084663f0a0000010a0000020b590b5900000001fe1cb43b000000180000000100000000000000030100030100000064"},
    {"long_param", "4500006000010000408466170a0000010a0000020b590b5900000001169d0d420000002000000001000000000000000301000301000000100011000c000000010000002000000002000000000000000301000303000000100009000801020304"},
};

} // namespace

TEST(M3ua, MessagesAtVeryVerbose)
{
    struct {
        const char *name;
        std::string expect;
    } cases[] = {
        // A 5-byte parameter is padded to 8: the next is read at 8.
        {"aspup", "\n\t\tASP Up Message\n\t\t\tASP Identifier: (length 8)\n\t\t\tINFO String: (length 5)"},
        {"aspac", "\n\t\tASP Active Message\n\t\t\tRouting Context: 0x00000001"},
        {"class7", "\n\t\tUnknown message class 7"},
        {"corrupted", "\n\t\tASP Up Message\n\t\t\t@@@@@@ Corrupted length 100 of message @@@@@@"},
        // A parameter whose end lies in the next chunk is not read there.
        {"long_param", "\n\t\tASP Up Message (invalid)"},
    };
    for (const auto &k : cases) {
        bytes_t p;
        for (const vector_row &v : M3UA)
            if (std::string(v.name) == k.name)
                p = hex_bytes(v.hex);
        std::string line = print_packet(RAW_IP, p, opts().v(2));
        EXPECT_NE(line.find(k.expect), std::string::npos) << k.name << ": " << line;
        EXPECT_EQ(line.find("[|m3ua]"), std::string::npos) << k.name << ": " << line;
        // Below -vv nothing of M3UA.
        EXPECT_EQ(print_packet(RAW_IP, p, opts().v()).find("Message"), std::string::npos) << k.name;
    }
    // The Routing Context parameter's length: its value needs 8 (at 4 the
    // next parameter starts at the value); below 4, or one byte past the
    // message, the parameters are invalid.
    for (const auto &k : std::vector<std::pair<uint8_t, std::string>>{
             {8, "\n\t\t\tRouting Context: 0x00000001"}, {7, "\n\t\t\tRouting Context:  (invalid)"},
             {4, "\n\t\t\tRouting Context:  (invalid) (invalid)"}, {3, " (invalid)"}, {9, " (invalid)"}}) {
        bytes_t q;
        for (const vector_row &v : M3UA)
            if (std::string(v.name) == "aspac")
                q = hex_bytes(v.hex);
        q[20 + 12 + 16 + 8 + 3] = k.first;
        std::string line = print_packet(RAW_IP, q, opts().v(2));
        EXPECT_NE(line.find("\n\t\tASP Active Message" + k.second + "\n"), std::string::npos)
            << (int)k.first << ": " << line;
    }
    bytes_t p = hex_bytes(M3UA[0].hex);
    auto lines = truncation_sweep(RAW_IP, p, opts().v(2));
    // Cut in the M3UA header or a parameter (the chunk's data starts at 48).
    for (size_t n = 48; n + 1 < p.size(); n++)
        EXPECT_NE(lines[n].find("[|"), std::string::npos) << n << ": " << lines[n];
}

namespace {

bytes_t wb(uint8_t type, const bytes_t &body, uint8_t flags = 0, uint16_t dport = 4567)
{
    return udp4(1234, dport, cat({zeros(10), {type, flags}, body}));
}

bytes_t addr(uint8_t last) { return {10, 0, 0, last}; }

// Draw-operation header (source 10.1.1.1, page 3, operations 1 to 2) and
// the operations given.
bytes_t dop_header(const bytes_t &ops) { return cat({{10, 1, 1, 1}, be32(3), be32(1), be32(2), ops}); }
bytes_t dop(uint32_t seq, uint8_t type) { return cat({be32(seq), be16(1), {0, type}, zeros(4)}); }

} // namespace

TEST(Wb, MessageTypes)
{
    bytes_t id = cat({be32(10), addr(9), be32(11), be32(12), addr(8), be32(13), be16(1), zeros(2), addr(7), be32(14),
                      {'s', 'e', 's', 's'}});
    bytes_t big_count = id;
    big_count[24] = 0x03; // 1000 entries: no name, entries end at the message end
    big_count[25] = 0xe8;
    struct {
        bytes_t packet;
        int verbose;
        std::string expect;
    } cases[] = {
        {wb(0, dop_header(cat({dop(1, 2), dop(2, 3)}))), 0, " wb-dop: 10.1.1.1:3<1:2>"},
        {wb(0, dop_header(cat({dop(1, 2), dop(2, 3)}))), 1, " wb-dop: 10.1.1.1:3<1:2> < RECT LINE >"},
        {wb(0, dop_header(dop(5, 14))), 1, " wb-dop: 10.1.1.1:3<1:2> < SKIP5[|] >"},
        // The last name and the first type past the table.
        {wb(0, dop_header(cat({dop(1, 15), dop(2, 16)}))), 1, " wb-dop: 10.1.1.1:3<1:2> < HOLE1 dop-16! >"},
        {wb(0, dop_header(dop(1, 2))), 1, " wb-dop: 10.1.1.1:3<1:2> < RECT[|wb] >"},
        {wb(1, id), 0, " wb-id: 12/10.0.0.8:13 (max 10/10.0.0.9:11) \"sess\"<10.0.0.7:14>"},
        {wb(1, big_count), 0, " wb-id: 12/10.0.0.8:13 (max 10/10.0.0.9:11) <10.0.0.7:14[|wb]"},
        {wb(2, cat({addr(1), dop_header({})})), 0, " wb-rreq: please repair 10.0.0.1 10.1.1.1:3<1:2>"},
        {wb(3, cat({addr(1), dop_header(cat({dop(1, 9), dop(2, 10)}))})), 1,
         " wb-rrep: for 10.0.0.1 10.1.1.1:3<1:2> < STR NOP >"},
        {wb(4, {}), 0, " wb-kill"},
        {wb(5, cat({addr(1), be32(8), be32(9), zeros(4)})), 0, " wb-preq: need 9/10.0.0.1:8"},
        {wb(6, {}), 0, " wb-6!"},
        {wb(7, cat({be32(1), be32(5), addr(2), be32(6), be16(2), zeros(2), addr(3), be32(7), addr(4), be32(8)})), 0,
         " wb-prep: 5/10.0.0.2:6<10.0.0.3:7,10.0.0.4:8>"},
        {wb(4, {}, 1), 0, "* wb-kill"},
        {udp4(1234, 4567, zeros(11)), 0, "[|wb]"},
    };
    for (const auto &k : cases) {
        std::string line = after(print_packet(RAW_IP, k.packet, opts().v(k.verbose)), "10.0.0.2.4567: ");
        EXPECT_EQ(line, k.expect + "\n");
    }
    // -T wb on any port; without it, another port is plain UDP.
    packet_options t = opts();
    t.packet_type = PACKET_TYPE_WB;
    EXPECT_NE(print_packet(RAW_IP, wb(4, {}, 0, 9999), t).find(" wb-kill"), std::string::npos);
    EXPECT_EQ(print_packet(RAW_IP, wb(4, {}, 0, 9999), opts()).find("wb-"), std::string::npos);
    auto lines = truncation_sweep(RAW_IP, wb(1, id), opts());
    for (size_t n = 28; n < 28 + 12 + 36; n++)
        EXPECT_NE(lines[n].find("[|"), std::string::npos) << n << ": " << lines[n];
}
