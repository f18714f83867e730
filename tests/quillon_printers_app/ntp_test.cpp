// NTP: the short line, the time header at -v (key id and both digest sizes,
// the reference id by stratum), control messages, the time and difference
// formatters. Fixtures from vectors/make_ntp_vectors.py.
#include <gtest/gtest.h>

#include "quillon_printers_app/textproto_builders.h"
#include "printers/app/ntp.h"

namespace {

const char NTP_CLIENT[] =
    "e30006ec000000000001800000000000000000000000000000000000000000000000000000000000e000000080000000";
const char NTP_SERVER_MD5[] =
    "24020ae90000080000001000c0000201e875470040000000e875470a80000000e875470ac0000000e875470b00000000"
    "00000007000102030405060708090a0b0c0d0e0f";
// scapy keeps a 16-byte digest: the SHA-1 one gets its last 4 bytes here.
const char NTP_SERVER_SHA1[] =
    "2401fae3000000000000000047505300e875470000000000e875470a80000000e875470980000000e875470c00000000"
    "00000063202122232425262728292a2b2c2d2e2f" "30313233";
const char NTP_CONTROL[] = "16220005061500090000000461623d31";
const char NTP_CONTROL_EMPTY[] = "160100010000000000000000";
const char NTP_PRIVATE[] = "1700002a00000000";

std::string ntp(const bytes_t &payload, int verbose = 0, size_t cut = 0)
{
    return udp_text(123, payload, opts().v(verbose).K(), cut);
}

// A formatter's output on its own.
template <typename Fn> std::string formatted(Fn fn)
{
    captured_context c;
    fn(&c.ctx);
    return c.text;
}

} // namespace

TEST(Ntp, ShortLine)
{
    EXPECT_EQ(ntp(hex_bytes(NTP_CLIENT)), "NTPv4, Client, length 48");
    EXPECT_EQ(ntp(hex_bytes(NTP_SERVER_MD5)), "NTPv4, Server, length 68");
    EXPECT_EQ(ntp(hex_bytes(NTP_CONTROL)), "NTPv2, Control Message, length 16");
    EXPECT_EQ(ntp(hex_bytes(NTP_PRIVATE)), "NTPv2, Reserved, length 8");
    EXPECT_EQ(ntp({}), "  [|ntp]");
    // -q: the UDP printer's own line.
    packet_options q = opts().K();
    q.quiet = 1;
    EXPECT_EQ(udp_text(123, hex_bytes(NTP_CLIENT), q), "UDP, length 48");
}

TEST(Ntp, TimeHeader)
{
    EXPECT_EQ(ntp(hex_bytes(NTP_CLIENT), 1),
              "NTPv4, Client, length 48\n"
              "\tLeap indicator: clock unsynchronized (192), Stratum 0 (unspecified), poll 6 (64s), "
              "precision -20\n"
              "\tRoot Delay: 0.000000, Root dispersion: 1.500000, Reference-ID: (unspec)\n"
              "\t  Reference Timestamp:  0.000000000\n"
              "\t  Originator Timestamp: 0.000000000\n"
              "\t  Receive Timestamp:    0.000000000\n"
              "\t  Transmit Timestamp:   3758096384.500000000 (2019-02-02T11:39:44)\n"
              "\t    Originator - Receive Timestamp:  0.000000000\n"
              "\t    Originator - Transmit Timestamp: 3758096384.500000000 (2019-02-02T11:39:44)");
    EXPECT_EQ(ntp(hex_bytes(NTP_SERVER_MD5), 1),
              "NTPv4, Server, length 68\n"
              "\tLeap indicator:  (0), Stratum 2 (secondary reference), poll 10 (1024s), "
              "precision -23\n"
              "\tRoot Delay: 0.031250, Root dispersion: 0.062500, Reference-ID: 0xc0000201\n"
              "\t  Reference Timestamp:  3900000000.250000000 (2023-08-02T21:20:00)\n"
              "\t  Originator Timestamp: 3900000010.500000000 (2023-08-02T21:20:10)\n"
              "\t  Receive Timestamp:    3900000010.750000000 (2023-08-02T21:20:10)\n"
              "\t  Transmit Timestamp:   3900000011.000000000 (2023-08-02T21:20:11)\n"
              "\t    Originator - Receive Timestamp:  +0.250000000\n"
              "\t    Originator - Transmit Timestamp: +0.500000000\n"
              "\tKey id: 7\n"
              "\tAuthentication: 000102030405060708090a0b0c0d0e0f");
    std::string sha1 = ntp(hex_bytes(NTP_SERVER_SHA1), 1);
    EXPECT_NE(sha1.find("Stratum 1 (primary reference), poll -6 (1/64s), precision -29\n"), std::string::npos)
        << sha1;
    EXPECT_NE(sha1.find("Reference-ID: GPS^@\n"), std::string::npos) << sha1;
    EXPECT_NE(sha1.find("Originator - Receive Timestamp:  -1.000000000\n"), std::string::npos) << sha1;
    EXPECT_NE(sha1.find("Originator - Transmit Timestamp: +1.500000000\n"), std::string::npos) << sha1;
    EXPECT_NE(sha1.find("\n\tKey id: 99\n\tAuthentication: 202122232425262728292a2b2c2d2e2f30313233"),
              std::string::npos)
        << sha1;
}

TEST(Ntp, HeaderLengthsAndStrata)
{
    bytes_t base = hex_bytes(NTP_SERVER_MD5);
    base.resize(48);
    auto tail_of = [](const std::string &s) { return s.substr(s.rfind('\n') + 1); };
    bytes_t b52 = cat({base, be32(0x01020304)});
    EXPECT_EQ(tail_of(ntp(b52, 1)), "\tKey id: 16909060");
    bytes_t b50 = cat({base, {0, 0}});
    EXPECT_EQ(tail_of(ntp(b50, 1)), "\t(2 more bytes after the header)");
    EXPECT_EQ(tail_of(ntp(base, 1)), "\t    Originator - Transmit Timestamp: +0.500000000");
    bytes_t short47(base.begin(), base.begin() + 47);
    EXPECT_EQ(ntp(short47, 1), "NTPv4, Server, length 47\n\tLeap indicator:  (0)  (invalid)");
    // Stratum 62: the reference id as an address, then nothing more.
    bytes_t s62 = base;
    s62[1] = 62;
    std::string t = ntp(s62, 1);
    EXPECT_EQ(t.substr(t.find("Reference-ID: ")), "Reference-ID: 192.0.2.1 INFO_QUERY");
    s62[1] = 63;
    t = ntp(s62, 1);
    EXPECT_EQ(t.substr(t.find("Reference-ID: ")), "Reference-ID: 192.0.2.1 INFO_REPLY");
    // Strata 16 and up are reserved; a poll outside -31..31 has no interval.
    bytes_t odd = base;
    odd[1] = 16;
    odd[2] = 40;
    t = ntp(odd, 1);
    EXPECT_NE(t.find("Stratum 16 (reserved), poll 40, precision"), std::string::npos) << t;
    // The last secondary stratum; one byte after the header; the last
    // mode with the time header (broadcast, 5).
    odd[1] = 15;
    t = ntp(odd, 1);
    EXPECT_NE(t.find("Stratum 15 (secondary reference), poll 40, precision"), std::string::npos) << t;
    bytes_t b49 = cat({base, {0}});
    EXPECT_EQ(tail_of(ntp(b49, 1)), "\t(1 more bytes after the header)");
    bytes_t broadcast = base;
    broadcast[0] = 0x25;
    t = ntp(broadcast, 1);
    EXPECT_EQ(t.substr(0, t.find('\n')), "NTPv4, Broadcast, length 48");
    EXPECT_EQ(tail_of(t), "\t    Originator - Transmit Timestamp: +0.500000000");
}

TEST(Ntp, ControlMessages)
{
    EXPECT_EQ(ntp(hex_bytes(NTP_CONTROL), 1),
              "NTPv2, Control Message, length 16\n\tLeap indicator:  (0), Request, OK, More, OpCode=2\n"
              "\tSequence=5, Status=0x615, Assoc.=9, Offset=0, Count=4\n\tTO-BE-DONE: data not interpreted");
    EXPECT_EQ(ntp(hex_bytes(NTP_CONTROL_EMPTY), 1),
              "NTPv2, Control Message, length 12\n\tLeap indicator:  (0), Request, OK, Last, OpCode=1\n"
              "\tSequence=1, Status=0, Assoc.=0, Offset=0, Count=0");
    // A count beyond the message; a message shorter than its header.
    bytes_t over = hex_bytes(NTP_CONTROL);
    over[11] = 9;
    std::string t = ntp(over, 1);
    EXPECT_EQ(t.substr(t.find("Count=9")), "Count=9  (invalid)");
    EXPECT_EQ(ntp(hex_bytes("1682000506"), 1),
              "NTPv2, Control Message, length 5\n\tLeap indicator:  (0)  (invalid)");
    // The data cut by the capture; the header cut by it.
    t = ntp(hex_bytes(NTP_CONTROL), 1, 2);
    EXPECT_EQ(t.substr(t.find("Count=4")), "Count=4  [|ntp]");
    t = ntp(hex_bytes(NTP_CONTROL), 1, 9);
    EXPECT_EQ(t.substr(t.find("Sequence")), "Sequence=5, Status=0x615  [|ntp]");
}

TEST(Ntp, Formatters)
{
    struct {
        uint32_t value;
        const char *expect;
    } sfix[] = {{0x00018000, "1.500000"}, {0, "0.000000"}, {0xffffffff, "65535.999984"}, {0x00000001, "0.000015"}};
    for (const auto &k : sfix)
        EXPECT_EQ(formatted([&](print_context *c) { p_sfix(c, k.value); }), k.expect) << k.value;
    struct {
        int e;
        const char *expect;
    } poll[] = {{6, " (64s)"}, {-6, " (1/64s)"}, {0, " (1s)"}, {31, " (2147483648s)"}, {-31, " (1/2147483648s)"}, {32, ""}, {-32, ""}};
    for (const auto &k : poll)
        EXPECT_EQ(formatted([&](print_context *c) { p_poll(c, k.e); }), k.expect) << k.e;

    struct {
        ntp_timestamp t;
        const char *expect;
    } times[] = {
        {{0, 0}, "0.000000000"},
        {{0, 0x80000000}, "0.500000000"},
        {{0xe0000000, 0x80000000}, "3758096384.500000000 (2019-02-02T11:39:44)"},
        {{2208988800u, 0}, "2208988800.000000000 (1970-01-01T00:00:00)"},
        {{2208988799u, 0xffffffff}, "2208988799.999999999 (unrepresentable)"},
        {{0xffffffff, 0}, "4294967295.000000000 (2036-02-07T06:28:15)"},
    };
    for (const auto &k : times)
        EXPECT_EQ(formatted([&](print_context *c) { p_ntp_time(c, k.t); }), k.expect) << k.t.seconds;

    struct {
        ntp_timestamp first, second;
        const char *expect;
    } deltas[] = {
        {{0, 0}, {5, 0}, "5.000000000 (unrepresentable)"},           // no first: the second itself
        {{10, 0x40000000}, {10, 0x40000000}, "-0.000000000"},        // equal: negative zero
        {{10, 0}, {10, 0x80000000}, "+0.500000000"},
        {{10, 0x80000000}, {10, 0}, "-0.500000000"},
        {{8, 0x80000000}, {10, 0}, "+1.500000000"},                  // a borrowed second
        {{10, 0}, {8, 0x80000000}, "-1.500000000"},                  // one given back
        {{10, 0}, {12, 0}, "+2.000000000"},
        {{1, 0}, {0x80000001u, 0}, "+2147483648.000000000"},         // 2^31 s apart
        {{0x80000001u, 0}, {1, 0}, "-2147483648.000000000"},
        {{1, 0}, {0xffffffff, 0}, "+4294967294.000000000"},
        {{0xffffffff, 0}, {0, 1}, "-4294967294.999999999"},
    };
    for (const auto &k : deltas)
        EXPECT_EQ(formatted([&](print_context *c) { p_ntp_delta(c, k.first, k.second); }), k.expect)
            << k.first.seconds << " " << k.second.seconds;
}

TEST(Ntp, TruncationSweep)
{
    for (const char *fixture : {NTP_SERVER_SHA1, NTP_CONTROL}) {
        bytes_t f = udp4(123, 123, hex_bytes(fixture));
        auto lines = truncation_sweep(RAW_IP, f, opts().v(2).K());
        std::string whole = lines.back();
        for (size_t n = 28; n + 1 < lines.size(); n++) {
            // Every cut ends in the marker and prints a prefix of the whole.
            const std::string &l = lines[n];
            EXPECT_NE(l.find("[|ntp]"), std::string::npos) << n << ": " << l;
            std::string before = l.substr(0, l.find("  [|ntp]"));
            EXPECT_EQ(whole.compare(0, before.size(), before), 0) << n << ": " << l;
        }
    }
}
