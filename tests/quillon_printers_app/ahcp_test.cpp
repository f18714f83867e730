// AHCP over UDP, written from its layout.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include "printer_support/builders.h"

namespace {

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
