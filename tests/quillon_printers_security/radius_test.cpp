// RADIUS: each value printer, tagged tunnel attributes, Error-Cause, the
// bogus lengths, -v, -vv, -T radius, and short captures.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "printer_support/packet.h"
#include "quillon_printers_security/vectors/radius_eap_aoe_vectors.h"
#include "quillon_printers_app/bootp_builders.h"

namespace {

const int RAW = 12;

// The RADIUS text: what follows the UDP addresses of the -v line.
std::string radius_part(const std::string &s)
{
    size_t at = s.find("RADIUS");
    return at == std::string::npos ? s : s.substr(at);
}

struct utc_zone {
    utc_zone()
    {
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

} // namespace

TEST(Radius, Messages)
{
    utc_zone utc;
    const std::string auth = "Authenticator: 000102030405060708090a0b0c0d0e0f";
    struct {
        const char *vector;
        int v;
        std::string expect;
    } cases[] = {
        {RADIUS_ACCESS_REQUEST, 0, "RADIUS, Access-Request (1), id: 0x2a length: 110\n"},
        {RADIUS_ACCESS_REQUEST, 1,
         "RADIUS, length: 110\n\tAccess-Request (1), id: 0x2a, " + auth +
             "\n\t  User-Name Attribute (1), length: 7, Value: alice"
             "\n\t  NAS-IP-Address Attribute (4), length: 6, Value: 10.0.0.1"
             "\n\t  NAS-Port Attribute (5), length: 6, Value: 7"
             "\n\t  Service-Type Attribute (6), length: 6, Value: Framed"
             "\n\t  NAS-Port-Type Attribute (61), length: 6, Value: Ethernet"
             "\n\t  Calling-Station-Id Attribute (31), length: 19, Value: 02-00-00-00-00-01"
             "\n\t  Vendor-Specific Attribute (26), length: 10, Value: Vendor: Microsoft (311)"
             "\n\t    Vendor Attribute: 26, Length: 2, Value: ms"
             "\n\t  EAP-Message Attribute (79), length: 12, Value: .."
             "\n\t  Message-Authenticator Attribute (80), length: 18, Value: \n"},
        {RADIUS_ACCESS_ACCEPT, 1,
         "RADIUS, length: 157\n\tAccess-Accept (2), id: 0x2a, " + auth +
             "\n\t  Tunnel-Type Attribute (64), length: 6, Value: Tag[1] L2TP"
             "\n\t  Tunnel-Medium-Type Attribute (65), length: 6, Value: Tag[Unused] IPv4"
             "\n\t  Tunnel-Private-Group-ID Attribute (81), length: 9, Value: Tag[1] vlan10"
             "\n\t  Tunnel-Client-Endpoint Attribute (66), length: 11, Value: Tag[Unused] endpoint"
             "\n\t  Tunnel-Password Attribute (69), length: 11, Value: Tag[2] Salt 4660 secret"
             "\n\t  Session-Timeout Attribute (27), length: 6, Value: 01:01:01 hours"
             "\n\t  Idle-Timeout Attribute (28), length: 6, Value: 59 secs"
             "\n\t  Acct-Interim-Interval Attribute (85), length: 6, Value: 10:00 min"
             "\n\t  Service-Type Attribute (6), length: 6, Value: #12"
             "\n\t  Framed-IP-Address Attribute (8), length: 6, Value: NAS Select"
             "\n\t  NAS-IPv6-Address Attribute (95), length: 18, Value: 2001:db8::1"
             "\n\t  Framed-IPv6-Prefix Attribute (97), length: 12, Value: 2001:db8:1::/64"
             "\n\t  Delegated-IPv6-Prefix Attribute (123), length: 8, Value: 2001:db8::/70 (inconsistent prefix length)"
             "\n\t  Egress-VLANID Attribute (56), length: 6, Value: Tagged (0x31) 10"
             "\n\t  Egress-VLAN-Name Attribute (58), length: 9, Value: Untagged (0x32) office"
             "\n\t  Tunnel-Preference Attribute (83), length: 6, Value: Tag[3] 5"
             "\n\t  Unknown Attribute (200), length: 5, Value: \n"},
        {RADIUS_ACCOUNTING, 1,
         "RADIUS, length: 56\n\tAccounting-Request (4), id: 0x07, " + auth +
             "\n\t  Acct-Status-Type Attribute (40), length: 6, Value: Start"
             "\n\t  Event-Timestamp Attribute (55), length: 6, Value: Sun Sep  9 01:46:40 2001"
             "\n\t  Acct-Terminate-Cause Attribute (49), length: 6, Value: Idle Timeout"
             "\n\t  Framed-IPX-Network Attribute (23), length: 6, Value: NAS Select"
             "\n\t  Framed-AppleTalk-Link Attribute (37), length: 6, Value: Unnumbered"
             "\n\t  Framed-AppleTalk-Network Attribute (38), length: 6, Value: NAS assigned\n"},
        {RADIUS_DISCONNECT_NAK, 1,
         "RADIUS, length: 76\n\tDisconnect-NAK (42), id: 0x09, " + auth +
             "\n\t  Error-Cause Attribute (101), length: 6, Value: Error cause 503: Session Context Not Found"
             "\n\t  Error-Cause Attribute (101), length: 6, Value: Error cause 999: Error-Cause 999 not known"
             "\n\t  ARAP-Password Attribute (70), length: 18, Value: User_challenge (0001020304050607) User_resp(08090A0B0C0D0E0F)"
             "\n\t  ARAP-Features Attribute (71), length: 16, Value: User can change password, Min password length: 6, "
             "created at: 00010203, expires in: 04050607, Current Time: 08090A0B"
             "\n\t  ARAP-Challenge-Response Attribute (84), length: 10, Value: 0001020304050607\n"},
        {RADIUS_BAD_LENGTHS, 1,
         "RADIUS, length: 34\n\tAccess-Request (1), id: 0x01, " + auth +
             "\n\t  NAS-Port Attribute (5), length: 5, Value: ERROR: length 3 != 4"
             "\n\t  NAS-IP-Address Attribute (4), length: 7, Value: ERROR: length 5 != 4"
             "\n\t  Framed-IP-Netmask Attribute (9), length: 1 (bogus, must be >= 2)\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(radius_part(print_packet(RAW, hex_bytes(c.vector), opts().v(c.v))), c.expect)
            << c.vector;
}

TEST(Radius, DumpAfterEachAttributeAtVV)
{
    std::string s = print_packet(RAW, hex_bytes(RADIUS_ACCESS_REQUEST), opts().v(2));
    EXPECT_NE(s.find("Value: alice\n\t    0x0000:  616c 6963 65\n"), std::string::npos) << s;
    EXPECT_NE(s.find("Value: 10.0.0.1\n\t    0x0000:  0a00 0001\n"), std::string::npos) << s;
}

TEST(Radius, AttributeAreaBounds)
{
    // An attribute running past the packet's length field.
    std::vector<uint8_t> f = hex_bytes(RADIUS_ACCESS_REQUEST);
    f[28 + 2] = 0;
    f[28 + 3] = 20 + 7 + 3; // length field: the User-Name is cut by it
    std::string s = radius_part(print_packet(RAW, f, opts().v()));
    EXPECT_EQ(s.substr(s.find("\n\t  ")),
              "\n\t  User-Name Attribute (1), length: 7, Value: alice"
              "\n\t  NAS-IP-Address Attribute (4), length: 6 (bogus, goes past end of packet)\n");
    // A length field below 20.
    f[28 + 3] = 19;
    EXPECT_EQ(radius_part(print_packet(RAW, f, {})), "IP 10.0.0.1.40000 > 10.0.0.2.1812:  [|radius]\n");
}

TEST(Radius, PacketTypeOption)
{
    // -T radius takes a datagram on any port.
    std::vector<uint8_t> f = hex_bytes(RADIUS_ACCESS_REQUEST);
    f[22] = 0x30; // destination port 12345
    f[23] = 0x39;
    packet_options o;
    EXPECT_EQ(print_packet(RAW, f, o), "IP 10.0.0.1.40000 > 10.0.0.2.12345: UDP, length 110\n");
    o.packet_type = PACKET_TYPE_RADIUS;
    EXPECT_EQ(print_packet(RAW, f, o),
              "IP 10.0.0.1.40000 > 10.0.0.2.12345: RADIUS, Access-Request (1), id: 0x2a length: 110\n");
}

TEST(Radius, TruncationSweep)
{
    utc_zone utc;
    const char *vectors[] = {RADIUS_ACCESS_REQUEST, RADIUS_ACCESS_ACCEPT, RADIUS_ACCOUNTING,
                             RADIUS_DISCONNECT_NAK, RADIUS_BAD_LENGTHS};
    for (const char *v : vectors) {
        std::vector<uint8_t> f = hex_bytes(v);
        for (int level : {0, 1, 2}) {
            std::vector<std::string> lines = truncation_sweep(RAW, f, opts().v(level));
            // Cut inside the header: the marker.
            EXPECT_NE(lines[28 + 19].find("[|radius]"), std::string::npos) << lines[28 + 19];
            // Cut inside the last attribute at -v: the marker ends the line
            // (the unknown attribute ending the Access-Accept has no printer).
            if (level > 0 && v != RADIUS_ACCESS_ACCEPT) {
                EXPECT_NE(lines[f.size() - 1].find("[|radius]"), std::string::npos) << lines[f.size() - 1];
            }
        }
    }
}

// Each check that guards a copy into a fixed buffer, an index into a
// value table or a fixed value length, at its limit and one past it.
TEST(Radius, LengthAndIndexLimits)
{
    utc_zone utc;
    auto attr = [](uint8_t type, const bytes_t &value) {
        return cat({{type, (uint8_t)(2 + value.size())}, value});
    };
    bytes_t v6 = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    struct {
        bytes_t attrs;
        const char *expect; // the attribute lines, after the authenticator
    } cases[] = {
        // Framed-IPv6-Prefix: a value of 2..18 bytes, the address copied into 16.
        {attr(97, cat({{0, 128}, v6})), "Framed-IPv6-Prefix Attribute (97), length: 20, Value: 2001:db8::1/128"},
        {attr(97, cat({{0, 128}, v6, {0xff}})),
         "Framed-IPv6-Prefix Attribute (97), length: 21, Value: ERROR: length 19 not in range (2..18)"},
        {attr(97, {0, 0}), "Framed-IPv6-Prefix Attribute (97), length: 4, Value: ::/0"},
        {attr(97, {0}), "Framed-IPv6-Prefix Attribute (97), length: 3, Value: ERROR: length 1 not in range (2..18)"},
        {attr(97, {0, 129}), "Framed-IPv6-Prefix Attribute (97), length: 4, Value: ERROR: netmask 129 not in range (0..128)"},
        {attr(97, {0, 8, 0x20}), "Framed-IPv6-Prefix Attribute (97), length: 5, Value: 2000::/8"},
        {attr(97, {0, 9, 0x20}),
         "Framed-IPv6-Prefix Attribute (97), length: 5, Value: 2000::/9 (inconsistent prefix length)"},
        // The attribute table: its last row and the first type past it.
        {attr(123, {0, 64, 0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0}),
         "Delegated-IPv6-Prefix Attribute (123), length: 12, Value: 2001:db8::/64"},
        {attr(124, {0, 0, 0, 1}), "Unknown Attribute (124), length: 6, Value: "},
        // Value names: below the first, the last, one past the last.
        {attr(6, {0, 0, 0, 0}), "Service-Type Attribute (6), length: 6, Value: #0"},
        {attr(6, {0, 0, 0, 11}), "Service-Type Attribute (6), length: 6, Value: Callback Administrative"},
        {attr(6, {0, 0, 0, 12}), "Service-Type Attribute (6), length: 6, Value: #12"},
        {attr(10, {0, 0, 0, 0}), "Framed-Routing Attribute (10), length: 6, Value: None"},
        {attr(10, {0, 0, 0, 3}), "Framed-Routing Attribute (10), length: 6, Value: Send&Listen"},
        {attr(10, {0, 0, 0, 4}), "Framed-Routing Attribute (10), length: 6, Value: #4"},
        {attr(64, {1, 0, 0, 13}), "Tunnel-Type Attribute (64), length: 6, Value: Tag[1] VLAN"},
        {attr(64, {1, 0, 0, 14}), "Tunnel-Type Attribute (64), length: 6, Value: Tag[1] #14"},
        {attr(61, {0, 0, 0, 19}), "NAS-Port-Type Attribute (61), length: 6, Value: Wireless - IEEE 802.11"},
        {attr(61, {0, 0, 0, 20}), "NAS-Port-Type Attribute (61), length: 6, Value: #20"},
        // Fixed value lengths.
        {attr(95, v6), "NAS-IPv6-Address Attribute (95), length: 18, Value: 2001:db8::1"},
        {attr(95, bytes_t(v6.begin(), v6.end() - 1)), "NAS-IPv6-Address Attribute (95), length: 17, Value: ERROR: length 15 != 16"},
        {attr(95, cat({v6, {0}})), "NAS-IPv6-Address Attribute (95), length: 19, Value: ERROR: length 17 != 16"},
        {attr(70, zeros(15)), "ARAP-Password Attribute (70), length: 17, Value: ERROR: length 15 != 16"},
        {attr(70, zeros(17)), "ARAP-Password Attribute (70), length: 19, Value: ERROR: length 17 != 16"},
        {attr(71, zeros(13)), "ARAP-Features Attribute (71), length: 15, Value: ERROR: length 13 != 14"},
        {attr(71, zeros(15)), "ARAP-Features Attribute (71), length: 17, Value: ERROR: length 15 != 14"},
        {attr(84, zeros(7)), "ARAP-Challenge-Response Attribute (84), length: 9, Value: ERROR: length 7 != 8"},
        {attr(84, cat({zeros(8), {0xff}})),
         "ARAP-Challenge-Response Attribute (84), length: 11, Value: 0000000000000000"},
        {attr(101, {0, 0, 1}), "Error-Cause Attribute (101), length: 5, Value: Error: length 3 != 4"},
        {attr(101, {0, 0, 1, 0xf7, 0}), "Error-Cause Attribute (101), length: 7, Value: Error: length 5 != 4"},
        {attr(55, {0, 0, 0}), "Event-Timestamp Attribute (55), length: 5, Value: ERROR: length 3 != 4"},
        {attr(55, {0, 0, 0, 0, 0}), "Event-Timestamp Attribute (55), length: 7, Value: ERROR: length 5 != 4"},
        // Tunnel-Password: a tag and a two-byte salt before the text.
        {attr(69, {0x1f, 0x12, 0x34}), "Tunnel-Password Attribute (69), length: 5, Value: Tag[31] Salt 4660 "},
        {attr(69, {0x20, 0x12}), "Tunnel-Password Attribute (69), length: 4, Value:  [|radius]"},
        {attr(81, {0x1f, 'a'}), "Tunnel-Private-Group-ID Attribute (81), length: 4, Value: Tag[31] a"},
        {attr(81, {0x20, 'a'}), "Tunnel-Private-Group-ID Attribute (81), length: 4, Value:  a"},
        // Vendor-Specific: the vendor number, then sub-attributes that
        // fill the value exactly or run one byte past it.
        {attr(26, {0, 0, 1}), "Vendor-Specific Attribute (26), length: 5, Value:  [|radius]"},
        {attr(26, {0, 0, 1, 0x37}), "Vendor-Specific Attribute (26), length: 6, Value: Vendor: Microsoft (311)"},
        {attr(26, {0, 0, 1, 0x37, 1, 4, 'a', 'b'}),
         "Vendor-Specific Attribute (26), length: 10, Value: Vendor: Microsoft (311)"
         "\n\t    Vendor Attribute: 1, Length: 2, Value: ab"},
        {attr(26, {0, 0, 1, 0x37, 1, 5, 'a', 'b'}),
         "Vendor-Specific Attribute (26), length: 10, Value: Vendor: Microsoft (311)"
         "\n\t    Vendor Attribute: 1, Length: 5 (bogus, goes past end of vendor-specific attribute)"},
        {attr(26, {0, 0, 1, 0x37, 1, 2}),
         "Vendor-Specific Attribute (26), length: 8, Value: Vendor: Microsoft (311)"
         "\n\t    Vendor Attribute: 1, Length: 0, Value: "},
        {attr(26, {0, 0, 1, 0x37, 1, 1}),
         "Vendor-Specific Attribute (26), length: 8, Value: Vendor: Microsoft (311)"
         "\n\t    Vendor Attribute: 1, Length: 1 (bogus, must be >= 2)"},
        // The attribute area: the last attribute ends at the packet's
        // length, or one byte past it.
        {attr(1, {}), "User-Name Attribute (1), length: 2, Value: "},
        {cat({attr(1, {'a'}), {1, 3}}), "User-Name Attribute (1), length: 3, Value: a"
                                        "\n\t  User-Name Attribute (1), length: 3 (bogus, goes past end of packet)"},
    };
    for (const auto &c : cases) {
        bytes_t radius = cat({{1, 1}, be16((uint16_t)(20 + c.attrs.size())), zeros(16), c.attrs});
        std::string s = radius_part(print_packet(RAW, udp4(40000, 1812, radius), opts().v()));
        size_t at = s.find("\n\t  ");
        EXPECT_EQ(at == std::string::npos ? s : s.substr(at + 4), std::string(c.expect) + "\n")
            << testing::PrintToString(c.attrs);
    }
}
