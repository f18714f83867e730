// IEEE 802.11 management-frame bodies: the fixed fields, the information
// elements and their limits, the status texts.
#include <gtest/gtest.h>

#include <stdio.h>

#include "quillon_printers_link/vectors/wireless_vectors.h"

namespace {

std::string print80211(const char *hex, const packet_options &o = {})
{
    return print_packet(DLT_IEEE802_11, hex_bytes(hex), o);
}

// A management frame from 00:11:22:33:44:55 to 66:77:88:99:aa:bb (built by
// hand) with the given frame-control bytes and body.
std::vector<uint8_t> mgmt(const char *fc, const char *body)
{
    return frame({fc, "0000 66778899aabb 001122334455 001122334455 0000", body});
}

} // namespace

TEST(Ieee80211, ManagementBodies)
{
    struct {
        const char *hex;
        const char *expect;
    } cases[] = {
        {vec::beacon, "Beacon (home) [1.0* 2.0* 5.5 11.0 Mbit] ESS CH: 6, PRIVACY\n"},
        // An empty rates element is passed over; the first SSID is kept;
        // a DS element of length 2 gives no channel.
        {vec::beacon_ibss, "Beacon (home) [1.0* 2.0* 5.5 11.0 Mbit] IBSS\n"},
        {vec::probe_req, "Probe Request (home) [1.0* 2.0* 5.5 11.0 Mbit]\n"},
        {vec::probe_resp, "Probe Response (home) [1.0* 2.0* 5.5 11.0 Mbit] CH: 6, PRIVACY\n"},
        {vec::assoc_req, "Assoc Request (home) [1.0* 2.0* 5.5 11.0 Mbit]\n"},
        {vec::assoc_resp, "Assoc Response AID(1) : PRIVACY : Successful\n"},
        {vec::reassoc_req, "ReAssoc Request (home) AP : 00:aa:bb:cc:dd:ee\n"},
        {vec::reassoc_resp,
         "ReAssoc Response AID(2) :: Association denied because AP is unable to handle "
         "additionalassociated stations\n"},
        {vec::deauth,
         "DeAuthentication (00:11:22:33:44:55): Deauthenticated because sending station is "
         "leaving (or has left) IBSS or ESS\n"},
        {vec::disas, "Disassociation: Reserved\n"},
        {vec::atim, "ATIM\n"},
        {vec::action_ba, "Action (00:11:22:33:44:55): BA Act#5\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(print80211(c.hex), c.expect) << c.hex;
}

// Frames 2 and 4 of an authentication exchange carry the status; in 1 and
// 3 the field is reserved and nothing is printed for it.
TEST(Ieee80211, AuthenticationStatusOnlyInResponses)
{
    struct {
        const char *hex;
        const char *expect;
    } cases[] = {
        {vec::auth_open_1, "Authentication (Open System)-1: \n"},
        {vec::auth_open_2,
         "Authentication (Open System)-2: Responding station does not support the specified "
         "authentication algorithm \n"},
        {vec::auth_shared_2, "Authentication (Shared Key)-2 [Challenge Text] Successful\n"},
        {vec::auth_shared_3, "Authentication (Shared Key)-3 [Challenge Text] \n"},
        {vec::auth_reserved, "Authentication (Reserved)-4: n/a\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(print80211(c.hex), c.expect) << c.hex;
}

// The elements copied into the body's fixed arrays, each at its longest
// and one byte longer (which ends the walk): the SSID (32 of 33 bytes),
// the rates (16), the TIM's bitmap (251, after its 3 fixed bytes) and the
// challenge text (253 of 254 bytes). A rates element after each shows the
// walk went on.
TEST(Ieee80211, ElementsAtTheirArraysLimits)
{
    auto element = [](int id, size_t len, char fill) {
        char head[8];
        snprintf(head, sizeof head, "%02x%02x", id, (unsigned)len);
        return std::string(head) + std::string(2 * len, fill);
    };
    const std::string home = "0004 686f6d65", more = "010102";
    const std::string rates16 = "02040b16 0c121824 3048606c 82848b96";
    struct {
        std::string elements;
        std::string expect;
    } cases[] = {
        {element(0, 32, '6') + more, "Beacon (" + std::string(32, 'f') + ") [1.0 Mbit] ESS"},
        {element(0, 33, '6') + more, "Beacon ESS[|802.11]"},
        // A second rates element is passed over: the first is kept.
        {home + "0110" + rates16 + more,
         "Beacon (home) [1.0 2.0 5.5 11.0 6.0 9.0 12.0 18.0 24.0 36.0 48.0 54.0 1.0* 2.0* 5.5* 11.0* Mbit] ESS"},
        {home + "0111" + rates16 + "02" + more, "Beacon (home) ESS[|802.11]"},
        {home + element(5, 254, '1') + more, "Beacon (home) [1.0 Mbit] ESS"},
        {home + element(5, 255, '1') + more, "Beacon (home) ESS[|802.11]"},
        {home + element(16, 253, '1') + more, "Beacon (home) [1.0 Mbit] ESS"},
        {home + element(16, 254, '1') + more, "Beacon (home) ESS[|802.11]"},
    };
    for (const auto &c : cases) {
        std::string body = "0100000000000000 6400 0100" + c.elements;
        EXPECT_EQ(print_packet(DLT_IEEE802_11, mgmt("8000", body.c_str()), {}), c.expect + "\n") << c.elements;
    }
}

TEST(Ieee80211, SsidEscapesAndStopsAtZero)
{
    EXPECT_EQ(print_packet(DLT_IEEE802_11, mgmt("4000", "0005 610162 0063 010102"), {}),
              "Probe Request (a^Ab) [1.0 Mbit]\n");
}
