// SLIP with its compressed-TCP summary. Payloads marked (scapy) come from
// vectors/make_legacy_lan_vectors.py.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "printer_support/sweep.h"
#include "printers/link/slip.h"

namespace {

const int SLIP = 8;
const int SLIP_BSDOS = 15;

std::string line(int link_type, const std::vector<uint8_t> &frame, const packet_options &o)
{
    std::string s = print_packet(link_type, frame, o);
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

std::string line(int link_type, const std::string &hex, int e = 0, int v = 0)
{
    return line(link_type, hex_bytes(hex.c_str()), opts().e(e).v(v));
}

// (scapy) payloads
const std::string IP_UDP = "4500001c00010000401166ce0a0000010a00000203e807d00008e023";
const std::string TCP100 =
    "4500008c00050000400666650a0000010a00000203e800500000000100000001501820007227000061616161616161616161"
    "6161616161616161616161616161616161616161616161616161616161616161616161616161616161616161616161616161"
    "61616161616161616161616161616161616161616161616161616161616161616161616161616161";
const std::string TCP20 = "4500003c00060000400666b40a0000010a00000203e800500000006500000001501820009f4000006262"
                          "626262626262626262626262626262626262";

const std::string UDP_LINE = "IP 10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 0";

// A SLIP pseudo-header: direction and 15 bytes of the compressed header.
std::string slip(int dir, const std::string &chdr15, const std::string &ip)
{
    std::vector<uint8_t> c = hex_bytes(chdr15.c_str());
    c.resize(15, 0);
    char d[4];
    snprintf(d, sizeof d, "%02x", dir);
    std::string h = d;
    for (uint8_t b : c) {
        char x[4];
        snprintf(x, sizeof x, "%02x", b);
        h += x;
    }
    return h + ip;
}

// The uncompressed-TCP form of a datagram's first 15 bytes: version nibble
// 7, the connection number in the protocol field.
std::string utcp_chdr(const std::string &ip, int conn)
{
    std::vector<uint8_t> c = hex_bytes(ip.c_str());
    c.resize(15);
    c[0] = (uint8_t)(0x70 | (c[0] & 0x0f));
    c[9] = (uint8_t)conn;
    std::string h;
    for (uint8_t b : c) {
        char x[4];
        snprintf(x, sizeof x, "%02x", b);
        h += x;
    }
    return h;
}

// The SLIP header text: what comes before the IP line.
std::string slip_header(const std::string &hex, int numeric = 0)
{
    std::string s = line(SLIP, hex_bytes(hex.c_str()), opts().e().n(numeric));
    size_t at = s.find("10.0.0.1.");
    return at == std::string::npos ? s : s.substr(0, at);
}

} // namespace

// No reverse lookups: the SLIP header lines are printed without -n.
int no_name4(const uint8_t *, char *, size_t) { return 0; }
int no_name6(const uint8_t *, char *, size_t) { return 0; }

TEST(Slip, PlainAndUncompressedAndCompressedHeaders)
{
    name_resolver none = {no_name4, no_name6};
    name_resolver old = set_name_resolver(&none);
    slip_state_reset();
    const std::string tcp_line = "IP 10.0.0.1.1000 > 10.0.0.2.80: Flags [P.], seq ";
    // Plain IP: the direction and the datagram length with the header.
    EXPECT_EQ(slip_header(slip(0, IP_UDP.substr(0, 30), IP_UDP)), "I ip 44: ");
    EXPECT_EQ(line(SLIP, slip(0, IP_UDP.substr(0, 30), IP_UDP), 0), UDP_LINE);
    // Uncompressed TCP for connection 5 with 100 data bytes, then two
    // compressed headers repeating that length.
    EXPECT_EQ(slip_header(slip(0, utcp_chdr(TCP100, 5), TCP100)), "I utcp 5: ");
    EXPECT_EQ(slip_last_length[0][5], 100u);
    EXPECT_EQ(slip_last_connection, 5u);
    EXPECT_EQ(slip_header(slip(0, "cb 05 abcd", TCP20)), "I ctcp 5 *SA+100 20 (4): ");
    EXPECT_EQ(slip_last_length[0][5], 20u);
    EXPECT_EQ(slip_header(slip(0, "8f abcd", TCP100)), "I ctcp * *S+20 100 (3): ");
    // The other direction keeps its own lengths.
    EXPECT_EQ(slip_header(slip(1, "8b abcd", TCP20)), "O ctcp * *SA+0 20 (3): ");
    // Each delta, one-byte and long forms; a negative window delta.
    EXPECT_EQ(slip_header(slip(0, "c7 07 abcd 05 00fff6 0a", TCP20)), "I ctcp 7 U=5 W-10 A+10 20 (9): ");
    EXPECT_EQ(slip_header(slip(0, "aa abcd 03 000100 09", TCP20)), "I ctcp * W+3 S+256 I+9 20 (8): ");
    // Long deltas running past the 15 copied bytes stop at the marker.
    EXPECT_EQ(slip_header(slip(0, "e7 07 abcd 000001 000002 000003 000004", TCP20)),
              "I ctcp 7 U=1 W+2 A+3[|slip]: ");
    // Other types and directions.
    EXPECT_EQ(slip_header(slip(0, "30", TCP20)), "I slip-48!: ");
    EXPECT_EQ(slip_header(slip(7, "cb 05 abcd", TCP20)), "Invalid direction 7 ");
    EXPECT_EQ(slip_header(slip(7, IP_UDP.substr(0, 30), IP_UDP)), "Invalid direction 7 ip 44: ");
    // -n: the 15 bytes in hex, and no state change.
    slip_state_reset();
    EXPECT_EQ(slip_header(slip(1, utcp_chdr(TCP100, 9), TCP100), 1),
              "O 75.00.00.8c.00.05.00.00.40.09.66.65.0a.00.00: ");
    EXPECT_EQ(slip_last_length[1][9], 0u);
    EXPECT_EQ(slip_last_connection, 255u);
    // The datagram after the pseudo-header.
    EXPECT_EQ(line(SLIP, slip(0, "", "5f00"), 0), "ip v5");
    EXPECT_EQ(line(SLIP, slip(0, "", ""), 0), "[|slip]");
    EXPECT_EQ(line(SLIP, "00 0102", 0), "[|slip]");
    EXPECT_EQ(line(SLIP, slip(0, "", TCP100), 0).substr(0, tcp_line.size()), tcp_line);
    EXPECT_EQ(line(SLIP_BSDOS, slip(0, "", IP_UDP), 0), UDP_LINE);
    EXPECT_EQ(line(SLIP_BSDOS, "00 0102", 0), "[|slip]");

    // A compressed header whose datagram is cut before the TCP header:
    // nothing remembered.
    slip_state_reset();
    for (int numeric = 0; numeric <= 1; numeric++) {
        const std::string long_deltas = slip(1, "e7 07 abcd 000001 000002 000003 000004", TCP20);
        for (const std::string &hex : {slip(0, utcp_chdr(TCP100, 5), TCP100), slip(0, "c7 07 abcd 05 00fff6 0a", TCP20),
                                       long_deltas}) {
            sweep_rule r;
            r.whole_unmarked = hex != long_deltas; // its deltas run past the copied bytes
            expect_sweep(SLIP, hex_bytes(hex.c_str()), opts().e().n(numeric), r);
        }
    }
    EXPECT_EQ(slip_last_length[0][5], 100u);
    slip_state_reset();
    set_name_resolver(&old);
}
