// EAPOL and EAP: each frame type and EAP type at -v, the EAP packet held
// to the EAPOL body, and short captures.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "printer_support/sweep.h"
#include "quillon_printers_security/vectors/radius_eap_aoe_vectors.h"

namespace {

const int ETHER = 1;

// An EAPOL frame from its EAPOL header on, as hex.
std::vector<uint8_t> eapol(const char *hex)
{
    std::string s = std::string("0180c2000003 020000000001 888e ") + hex;
    return hex_bytes(s.c_str());
}

} // namespace

TEST(Eap, Frames)
{
    struct {
        const char *vector;
        int v;
        std::string expect;
    } cases[] = {
        {EAPOL_START, 0, "EAPOL start (1) v2, len 0\n"},
        {EAPOL_START, 2, "EAPOL start (1) v2, len 0\n"},
        {EAPOL_KEY, 1, "EAPOL key (3) v2, len 95\n"},
        {EAP_IDENTITY_RESPONSE, 0, "EAP packet (0) v1, len 10\n"},
        {EAP_IDENTITY_REQUEST, 1, "EAP packet (0) v2, len 5, Request (1), id 1, len 5\n\t\t Type Identity (1)\n"},
        {EAP_IDENTITY_RESPONSE, 1,
         "EAP packet (0) v1, len 10, Response (2), id 1, len 10\n\t\t Type Identity (1), Identity: alice\n"},
        {EAP_NAK, 1, "EAP packet (0) v2, len 7, Response (2), id 2, len 7\n\t\t Type Nak (3) TLS (13), TTLS (21),\n"},
        {EAP_MD5, 1, "EAP packet (0) v2, len 22, Request (1), id 3, len 22\n\t\t Type MD5-challenge (4)\n"},
        {EAP_TLS_START, 1,
         "EAP packet (0) v2, len 6, Request (1), id 4, len 6\n\t\t Type TLS (13) flags [Start bit] 0x20,\n"},
        {EAP_TLS_FRAGMENT, 1,
         "EAP packet (0) v2, len 13, Response (2), id 5, len 13\n\t\t Type TLS (13) flags [L bit, More fragments bit] 0xc0, len 2000\n"},
        {EAP_TTLS, 1,
         "EAP packet (0) v2, len 6, Request (1), id 6, len 6\n\t\t Type TTLS (21) TTLSv1 flags [Start bit] 0x21,\n"},
        {EAP_FAST, 1,
         "EAP packet (0) v2, len 6, Request (1), id 7, len 6\n\t\t Type FAST (43) FASTv1 flags [Start bit] 0x21,\n"},
        {EAP_SUCCESS, 1, "EAP packet (0) v2, len 4, Success (3), id 8, len 4\n"},
        {EAP_AKA, 1, "EAP packet (0) v1, len 8, Request (1), id 10, len 8\n\t\t Type AKA (23) subtype [Challenge] 0x01,\n"},
        // The padding after the EAPOL body is not EAP data.
        {EAP_PADDED, 1, "EAP packet (0) v1, len 8, Response (2), id 9, len 9 (invalid)\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(print_packet(ETHER, hex_bytes(c.vector), opts().v(c.v)), c.expect) << c.vector;
}

TEST(Eap, FieldsOnlyInsideTheEapLength)
{
    struct {
        const char *hex;
        std::string expect;
    } cases[] = {
        // A request of length 4 has no type byte; a TLS packet of length 5
        // no flags; the L bit without the 4 length bytes inside.
        {"0100 0004 0101 0004 0d20", "EAP packet (0) v1, len 4, Request (1), id 1, len 4\n"},
        {"0100 0005 0101 0005 0d20", "EAP packet (0) v1, len 5, Request (1), id 1, len 5\n\t\t Type TLS (13)\n"},
        {"0100 0008 0101 0008 0d80 0000 0010",
         "EAP packet (0) v1, len 8, Request (1), id 1, len 8\n\t\t Type TLS (13) flags [L bit] 0x80,\n"},
        // An identity runs to the EAP length, not further.
        {"0100 0008 0201 0008 0161 6263 6465", "EAP packet (0) v1, len 8, Response (2), id 1, len 8\n\t\t Type Identity (1), Identity: abc\n"},
        {"0100 0008 0101 0008 1200 0000", "EAP packet (0) v1, len 8, Request (1), id 1, len 8\n\t\t Type SIM (18) subtype [unknown] 0x00,\n"},
        // Each length at which a field starts, and one byte short of it:
        // the identity's first byte, the L bit's four length bytes, the
        // SIM subtype; and the last code with a type byte and the first
        // without one.
        {"0100 0005 0201 0005 01", "EAP packet (0) v1, len 5, Response (2), id 1, len 5\n\t\t Type Identity (1)\n"},
        {"0100 0006 0201 0006 0161", "EAP packet (0) v1, len 6, Response (2), id 1, len 6\n\t\t Type Identity (1), Identity: a\n"},
        {"0100 0006 0101 0006 0261", "EAP packet (0) v1, len 6, Request (1), id 1, len 6\n\t\t Type Notification (2), Notification: a\n"},
        {"0100 0009 0101 0009 0d80 0000 00",
         "EAP packet (0) v1, len 9, Request (1), id 1, len 9\n\t\t Type TLS (13) flags [L bit] 0x80,\n"},
        {"0100 000a 0101 000a 0d80 0000 0010",
         "EAP packet (0) v1, len 10, Request (1), id 1, len 10\n\t\t Type TLS (13) flags [L bit] 0x80, len 16\n"},
        {"0100 0005 0101 0005 12", "EAP packet (0) v1, len 5, Request (1), id 1, len 5\n\t\t Type SIM (18)\n"},
        {"0100 0006 0101 0006 1201", "EAP packet (0) v1, len 6, Request (1), id 1, len 6\n\t\t Type SIM (18) subtype [Challenge] 0x01,\n"},
        {"0100 0006 0201 0006 1701", "EAP packet (0) v1, len 6, Response (2), id 1, len 6\n\t\t Type AKA (23) subtype [Challenge] 0x01,\n"},
        {"0100 0005 0301 0005 01", "EAP packet (0) v1, len 5, Success (3), id 1, len 5\n"},
        // The EAP length at the EAPOL body's end and one byte past it.
        {"0100 0007 0201 0007 0161 62", "EAP packet (0) v1, len 7, Response (2), id 1, len 7\n\t\t Type Identity (1), Identity: ab\n"},
        {"0100 0006 0201 0007 0161 62", "EAP packet (0) v1, len 6, Response (2), id 1, len 7 (invalid)\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(print_packet(ETHER, eapol(c.hex), opts().v()), c.expect) << c.hex;
}

TEST(Eap, TruncationSweep)
{
    std::vector<uint8_t> f = hex_bytes(EAP_TLS_FRAGMENT);
    std::vector<std::string> lines = truncation_sweep(ETHER, f, opts().v());
    EXPECT_EQ(lines[14 + 3], "\n\t[|EAP]\n");
    EXPECT_EQ(lines[14 + 6], "EAP packet (0) v2, len 13\n\t[|EAP]\n");
    EXPECT_EQ(lines[f.size() - 1], "EAP packet (0) v2, len 13, Response (2), id 5, len 13\n\t[|EAP]\n");
    const char *vectors[] = {EAP_IDENTITY_RESPONSE, EAP_NAK, EAP_TTLS, EAP_AKA, EAP_PADDED, EAPOL_START};
    for (const char *v : vectors)
        expect_sweep(ETHER, hex_bytes(v), opts().v());
}
