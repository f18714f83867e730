// DHCPv6: scapy-made Solicit, Reply and Relay-Forward at every verbosity,
// the option table on hand-made options (wrong lengths, dumps bounded by
// their option, names that must not be compressed, NTP-server
// sub-options, AFTR-Name), relayed headers inside their length, nesting
// past the limit, and truncation.
#include <gtest/gtest.h>

#include "quillon_printers_app/bootp_builders.h"
#include "engine/nesting.h"
#include "quillon_printers_app/vectors/bootp_dhcp6_vectors.h"

namespace {

std::string vector_text(const char *hex, int verbose)
{
    return text_from(print_packet(RAW_IP, hex_bytes(hex), opts().v(verbose).K()), "dhcp6");
}

// An Information-request (11) with xid 0x000102 and `options`, at -v.
std::string with_options(const bytes_t &options)
{
    return dhcp6_text(cat({{11, 0, 1, 2}, options}), 1);
}

} // namespace

TEST(Dhcp6, ScapyMessagesAtEveryVerbosity)
{
    const std::string solicit =
        "dhcp6 solicit (xid=abcdef (client-ID hwaddr/time type 1 time 600000000 020000000001) "
        "(elapsed-time 100) (option-request DNS-server DNS-search-list) (IA_NA IAID:7 T1:0 T2:0))";
    const std::string reply =
        "dhcp6 reply (xid=42 (server-ID hwaddr type 1 020000000002) (client-ID hwaddr/time type 1 "
        "time 600000000 020000000001) (IA_NA IAID:7 T1:1800 T2:2880 (IA_ADDR 2001:db8::10 "
        "pltime:3600 vltime:7200)) (IA_PD IAID:8 T1:0 T2:0 (IA_PD-prefix 2001:db8:1::/56 "
        "pltime:100 vltime:200)) (DNS-server 2001:db8::53) (DNS-search-list example.test. lan.) "
        "(status-code NoAddrsAvail) (authentication proto: reconfigure, alg: HMAC-MD5, RDM: mono, "
        "RD: 0000 0000 0000 0001 reconfig-key value: 00010203 04050607 08090a0b 0c0d0e0f))";
    // The relayed message's option keeps the parenthesis it opens.
    const std::string relay =
        "dhcp6 relay-fwd (linkaddr=2001:db8::1 peeraddr=fe80::2 (Remote-ID 9 72656d6f74652d31...) "
        "(interface-ID 65746830...) (relay-message (dhcp6 solicit (xid=10 (elapsed-time 0))))";
    struct {
        const char *hex;
        std::string plain, verbose;
    } cases[] = {
        {SOLICIT, "dhcp6 solicit", solicit},
        {REPLY, "dhcp6 reply", reply},
        {RELAY_FORWARD, "dhcp6 relay-fwd", relay},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(vector_text(k.hex, 0), k.plain);
        for (int v = 1; v <= 3; v++)
            EXPECT_EQ(vector_text(k.hex, v), k.verbose) << v;
    }
}

TEST(Dhcp6, OptionTable)
{
    const bytes_t addr = cat({be16(0x2001), be16(0x0db8), zeros(11), {5}});
    const bytes_t next = opt6(14, {}); // rapid-commit after the option under test
    struct {
        const char *what;
        bytes_t option;
        std::string expect; // followed by " (rapid-commit)" and ")"
    } cases[] = {
        {"DUID of type 2", opt6(1, cat({be16(2), be32(9), {1, 2, 3, 4}})), " (client-ID vid 0000000901020304)"},
        {"DUID of type 3", opt6(2, cat({be16(3), be16(1), CLIENT_MAC})), " (server-ID hwaddr type 1 020000000001)"},
        {"DUID of type 1 too short", opt6(1, cat({be16(1), be16(1)})), " (client-ID ?)"},
        {"DUID of type 7", opt6(1, cat({be16(7), {1}})), " (client-ID type 7)"},
        {"DUID of 1 byte", opt6(1, {1}), " (client-ID ?)"},
        {"IA_TA", opt6(4, be32(3)), " (IA_TA IAID:3)"},
        {"IA_NA too short", opt6(3, zeros(11)), " (IA_NA ?)"},
        {"option request of odd length", opt6(6, {0, 23, 0}), " (option-request ?)"},
        {"preference", opt6(7, {255}), " (preference 255)"},
        {"elapsed time of 3 bytes", opt6(8, {0, 0, 1}), " (elapsed-time ?)"},
        {"status 300", opt6(13, cat({be16(300), {'x'}})), " (status-code INVALID code)"},
        {"status 99", opt6(13, be16(99)), " (status-code code99)"},
        {"interface id of 12 bytes", opt6(18, bytes_t(12, 0xab)), " (interface-ID abababababababababab...)"},
        {"reconfigure renew", opt6(19, {5}), " (reconfigure-message for renew)"},
        {"reconfigure other", opt6(19, {7}), " (reconfigure-message for ??" "?(07))"},
        {"SIP domain names", opt6(21, cat({{1, 'a', 0}, {1, 'b', 0}})), " (SIP-servers-domain a. b.)"},
        {"search list with a pointer", opt6(24, {1, 'a', 0, 0xc0, 0}), " (DNS-search-list a. <BAD PTR>[|dhcp6ext]"},
        {"DNS servers of 17 bytes", opt6(23, cat({addr, {0}})), " (DNS-server ?)"},
        {"prefix too short", opt6(26, zeros(24)), " (IA_PD-prefix ?)"},
        {"lifetime", opt6(32, be32(600)), " (lifetime 600)"},
        // The dumps stop at the option's end (the next option is not read).
        {"remote id of 6 bytes", opt6(37, cat({be32(9), {0xaa, 0xbb}})), " (Remote-ID 9 aabb...)"},
        {"remote id of 20 bytes", opt6(37, cat({be32(9), bytes_t(16, 0x11)})), " (Remote-ID 9 11111111111111111111...)"},
        {"relay data of 18 bytes", opt6(47, cat({addr, {0xcc, 0xdd}})), " (LQ-relay-data 2001:db8::5 ccdd...)"},
        {"timezone", opt6(41, {'E', 'S', 'T', '5', 'E'}), " (POSIX-timezone=EST5E)"},
        {"timezone too short", opt6(41, {'E', 'S', 'T'}), " (POSIX-timezone ?)"},
        {"lease query", opt6(44, cat({{1}, addr})), " (Lease-query by-address 2001:db8::5)"},
        {"client data nesting", opt6(45, opt6(46, be32(7))), " (LQ-client-data (Clt-time 7))"},
        {"auth, delayed, with realm", opt6(11, cat({{2, 1, 0}, zeros(8), {0xee}, be32(0x11223344), zeros(16)})),
         " (authentication proto: delayed, alg: HMAC-MD5, RDM: mono, RD: 0000 0000 0000 0000, realm: ee, "
         "key ID: 11223344, HMAC-MD5: 00000000 00000000 00000000 00000000)"},
        {"auth, delayed, short", opt6(11, cat({{2, 2, 1}, zeros(8), {1, 2}})),
         " (authentication proto: delayed, alg: 2, RDM: 1, RD: 0000 0000 0000 0000 ?" "?)"},
        {"auth, other protocol", opt6(11, cat({{4, 1, 0}, zeros(8)})),
         " (authentication proto: 4, alg: HMAC-MD5, RDM: mono, RD: 0000 0000 0000 0000 ?" "?)"},
        {"NTP server sub-options", opt6(56, cat({opt6(1, addr), opt6(3, {3, 'n', 't', 'p', 0}), opt6(9, {1})})),
         " (NTP-server subopt:1 2001:db8::5 subopt:3 ntp. subopt:9 ?)"},
        {"NTP server name with a pointer", opt6(56, opt6(3, {0xc0, 0})),
         " (NTP-server subopt:3 <BAD PTR>[|dhcp6ext]"},
        {"NTP server sub-option past the option", opt6(56, cat({be16(1), be16(20), addr})),
         " (NTP-server[|dhcp6ext]"},
        {"AFTR name", opt6(64, {4, 'a', 'f', 't', 'r', 3, 'n', 'e', 't', 0}), " (AFTR-Name aftr.net)"},
        {"AFTR name label too long", opt6(64, {4, 'a', 'f', 't', 'r', 9, 'x', 'y'}), " (AFTR-Name aftr. ?)"},
        {"unknown option", opt6(300, {1, 2}), " (opt_300)"},
        // Each minimum length met exactly and one byte short; the options
        // after a fixed part at the fixed part's end and one byte past it
        // (the marker, then the next option); the dumps' caps at their
        // length and one byte more.
        {"DUID of 2 bytes", opt6(1, be16(7)), " (client-ID type 7)"},
        {"DUID of type 1, 8 bytes", opt6(1, cat({be16(1), be16(1), be32(5)})), " (client-ID hwaddr/time type 1 time 5 )"},
        {"DUID of type 1, 7 bytes", opt6(1, cat({be16(1), be16(1), {0, 0, 5}})), " (client-ID ?)"},
        {"DUID of type 2, 9 bytes", opt6(1, cat({be16(2), be32(9), {1, 2, 3}})), " (client-ID ?)"},
        {"DUID of type 3, 4 bytes", opt6(1, cat({be16(3), be16(1)})), " (client-ID hwaddr type 1 )"},
        {"DUID of type 3, 3 bytes", opt6(1, cat({be16(3), {1}})), " (client-ID ?)"},
        {"IA_NA of 12", opt6(3, cat({be32(1), be32(2), be32(3)})), " (IA_NA IAID:1 T1:2 T2:3)"},
        {"IA_NA of 13", opt6(3, cat({be32(1), be32(2), be32(3), {0}})), " (IA_NA IAID:1 T1:2 T2:3[|dhcp6ext]) (rapid-commit)"},
        {"IA_NA of 16", opt6(3, cat({be32(1), be32(2), be32(3), opt6(14, {})})),
         " (IA_NA IAID:1 T1:2 T2:3 (rapid-commit))"},
        {"IA_TA of 3", opt6(4, {0, 0, 3}), " (IA_TA ?)"},
        {"IA_TA of 5", opt6(4, cat({be32(3), {0}})), " (IA_TA IAID:3[|dhcp6ext]) (rapid-commit)"},
        {"IA_TA of 8", opt6(4, cat({be32(3), opt6(14, {})})), " (IA_TA IAID:3 (rapid-commit))"},
        {"IA address of 24", opt6(5, cat({addr, be32(1), be32(2)})), " (IA_ADDR 2001:db8::5 pltime:1 vltime:2)"},
        {"IA address of 23", opt6(5, cat({addr, be32(1), {0, 0, 2}})), " (IA_ADDR ?)"},
        {"IA address of 25", opt6(5, cat({addr, be32(1), be32(2), {0}})),
         " (IA_ADDR 2001:db8::5 pltime:1 vltime:2[|dhcp6ext]) (rapid-commit)"},
        {"auth of 11", opt6(11, cat({{3, 1, 0}, zeros(8)})),
         " (authentication proto: reconfigure, alg: HMAC-MD5, RDM: mono, RD: 0000 0000 0000 0000 ?" "?)"},
        {"auth of 10", opt6(11, cat({{3, 1, 0}, zeros(7)})), " (authentication ?)"},
        {"auth, delayed, 20 bytes of information", opt6(11, cat({{2, 1, 0}, zeros(8), be32(0x11223344), zeros(16)})),
         " (authentication proto: delayed, alg: HMAC-MD5, RDM: mono, RD: 0000 0000 0000 0000, key ID: 11223344, "
         "HMAC-MD5: 00000000 00000000 00000000 00000000)"},
        {"auth, delayed, 19 bytes of information", opt6(11, cat({{2, 1, 0}, zeros(8), be32(0x11223344), zeros(15)})),
         " (authentication proto: delayed, alg: HMAC-MD5, RDM: mono, RD: 0000 0000 0000 0000 ?" "?)"},
        {"auth, delayed, no information", opt6(11, cat({{2, 1, 0}, zeros(8)})),
         " (authentication proto: delayed, alg: HMAC-MD5, RDM: mono, RD: 0000 0000 0000 0000)"},
        {"status of 1 byte", opt6(13, {0}), " (status-code ?)"},
        {"status 255", opt6(13, be16(255)), " (status-code code255)"},
        {"status 256", opt6(13, be16(256)), " (status-code INVALID code)"},
        {"interface id of 10 bytes", opt6(18, bytes_t(10, 0xab)), " (interface-ID abababababababababab...)"},
        {"interface id of 9 bytes", opt6(18, bytes_t(9, 0xab)), " (interface-ID ababababababababab...)"},
        {"prefix of 25", opt6(26, cat({be32(1), be32(2), {64}, addr})), " (IA_PD-prefix 2001:db8::5/64 pltime:1 vltime:2)"},
        {"prefix of 26", opt6(26, cat({be32(1), be32(2), {64}, addr, {0}})),
         " (IA_PD-prefix 2001:db8::5/64 pltime:1 vltime:2[|dhcp6ext]) (rapid-commit)"},
        {"remote id of 4 bytes", opt6(37, be32(9)), " (Remote-ID 9 ...)"},
        {"remote id of 3 bytes", opt6(37, {0, 0, 9}), " (Remote-ID ?)"},
        {"remote id of 14 bytes", opt6(37, cat({be32(9), bytes_t(10, 0x11)})), " (Remote-ID 9 11111111111111111111...)"},
        {"remote id of 15 bytes", opt6(37, cat({be32(9), bytes_t(11, 0x11)})), " (Remote-ID 9 11111111111111111111...)"},
        {"timezone of 4", opt6(41, {'E', 'S', 'T', '5'}), " (POSIX-timezone ?)"},
        {"lease query of 16", opt6(44, cat({{1}, bytes_t(addr.begin(), addr.end() - 1)})), " (Lease-query ?)"},
        {"lease query of 18", opt6(44, cat({{2}, addr, {0}})), " (Lease-query by-clientID 2001:db8::5[|dhcp6ext]) (rapid-commit)"},
        {"lease query of 21", opt6(44, cat({{2}, addr, opt6(14, {})})),
         " (Lease-query by-clientID 2001:db8::5 (rapid-commit))"},
        {"client data empty", opt6(45, {}), " (LQ-client-data)"},
        {"client data of 1", opt6(45, {0}), " (LQ-client-data[|dhcp6ext]) (rapid-commit)"},
        {"relay data of 16 bytes", opt6(47, addr), " (LQ-relay-data 2001:db8::5 ...)"},
        {"relay data of 15 bytes", opt6(47, bytes_t(addr.begin(), addr.end() - 1)), " (LQ-relay-data ?)"},
        {"relay data of 26 bytes", opt6(47, cat({addr, bytes_t(10, 0xcc)})),
         " (LQ-relay-data 2001:db8::5 cccccccccccccccccccc...)"},
        {"relay data of 27 bytes", opt6(47, cat({addr, bytes_t(11, 0xcc)})),
         " (LQ-relay-data 2001:db8::5 cccccccccccccccccccc...)"},
        {"NTP server of 3", opt6(56, {0, 9, 0}), " (NTP-server ?)"},
        {"NTP server of 4: an empty sub-option last is not shown", opt6(56, opt6(9, {})), " (NTP-server)"},
        {"NTP server sub-option filling the option", opt6(56, opt6(9, {1})), " (NTP-server subopt:9 ?)"},
        {"NTP server sub-option one byte past", opt6(56, cat({be16(9), be16(2), {1}})), " (NTP-server[|dhcp6ext]"},
        {"AFTR name of 3", opt6(64, {1, 'a', 0}), " (AFTR-Name a)"},
        {"AFTR name of 2", opt6(64, {0, 0}), " (AFTR-Name ?)"},
        {"AFTR label without its terminator", opt6(64, {1, 'a'}), " (AFTR-Name ?)"},
    };
    for (const auto &k : cases) {
        std::string want = "dhcp6 inf-req (xid=102" + k.expect;
        if (k.expect.find("[|dhcp6ext]") == std::string::npos)
            want += " (rapid-commit)";
        want += ")";
        EXPECT_EQ(with_options(cat({k.option, next})), want) << k.what;
    }
}

TEST(Dhcp6, MessagesInsideTheirLength)
{
    // An option running past the message.
    EXPECT_EQ(dhcp6_text(cat({{1, 0, 0, 9}, opt6(8, be16(1)), be16(1), be16(40), zeros(4)}), 1),
              "dhcp6 solicit (xid=9 (elapsed-time 1)[|dhcp6ext])");
    // A relay message option shorter than a message header: its type and
    // xid are not taken from the option after it.
    bytes_t short_relayed = cat({{12, 0}, zeros(32), opt6(9, {1, 0}), opt6(8, be16(5))});
    EXPECT_EQ(dhcp6_text(short_relayed, 1),
              "dhcp6 relay-fwd (linkaddr=:: peeraddr=:: (relay-message (dhcp6[|dhcp6]) (elapsed-time 5))");
    // A relayed relay message needs its 34 bytes inside the option.
    bytes_t short_relay = cat({{13, 0}, zeros(32), opt6(9, cat({{12, 0}, zeros(20)})), opt6(14, {})});
    EXPECT_EQ(dhcp6_text(short_relay, 1),
              "dhcp6 relay-reply (linkaddr=:: peeraddr=:: (relay-message (dhcp6 relay-fwd ([|dhcp6]) "
              "(rapid-commit))");
    EXPECT_EQ(dhcp6_text({1, 0, 0}, 0), "dhcp6[|dhcp6]");
}

TEST(Dhcp6, RelayChainPastTheNestingLimit)
{
    bytes_t msg = cat({{1, 0, 0, 1}});
    for (int i = 0; i < PRINT_NESTING_LIMIT + 5; i++)
        msg = cat({{12, 0}, zeros(32), opt6(9, msg)});
    std::string s = dhcp6_text(msg, 1);
    EXPECT_NE(s.find(nesting_marker), std::string::npos) << s;
    EXPECT_EQ(s.find("solicit"), std::string::npos) << s;
    // Options nested in options, as little as 4 bytes a level.
    bytes_t opt = opt6(14, {});
    for (int i = 0; i < 2000; i++)
        opt = opt6(45, opt);
    s = dhcp6_text(cat({{11, 0, 0, 1}, opt}), 1);
    EXPECT_NE(s.find(nesting_marker), std::string::npos);
    EXPECT_EQ(s.find("rapid-commit"), std::string::npos);
}

TEST(Dhcp6, TruncationSweepOfARelayForward)
{
    bytes_t frame = hex_bytes(RELAY_FORWARD);
    std::vector<std::string> lines = truncation_sweep(RAW_IP, frame, opts().v().K());
    const size_t start = 48; // IPv6 and UDP headers
    // The options end with the capture: a cut between two options ends the
    // list quietly (after the relay header, Remote-ID and interface-ID);
    // every other cut is marked.
    std::vector<size_t> quiet;
    for (size_t n = start; n < frame.size(); n++) {
        const std::string &s = lines[n];
        if (s.find("[|dhcp6]") == std::string::npos && s.find("[|dhcp6ext]") == std::string::npos)
            quiet.push_back(n);
    }
    EXPECT_EQ(quiet, (std::vector<size_t>{start + 34, start + 50, start + 58}));
    EXPECT_EQ(lines[frame.size()].find("[|"), std::string::npos);
}
