// ICMPv6 over IPv6, printed whole as raw IP: error messages, echo,
// neighbour discovery with every option, home agent and mobile prefix
// messages, the checksum with -v and -K, and truncation.
#include <gtest/gtest.h>

#include "printer_support/builders.h"
#include "printers/core/icmp6.h"
#include "printers/core/icmp6-mld.h"

namespace {

const bytes_t SRC = ipv6_addr({1});
const bytes_t DST = ipv6_addr({1}, 0xff02);
const bytes_t DB8_2 = cat({be16(0x2001), be16(0x0db8), zeros(11), {2}});
const bytes_t DB8_3 = cat({be16(0x2001), be16(0x0db8), zeros(11), {3}});

// What follows "fe80::1 > ff02::1: " (or the verbose IPv6 part).
std::string body6(const bytes_t &pkt, const packet_options &o = opts(), size_t caplen = 0)
{
    packet_options p = o;
    p.wire_length = (int64_t)pkt.size();
    std::string s = print_packet(RAW_IP, pkt, p, caplen ? caplen : pkt.size());
    size_t at = s.find(" > ");
    at = at == std::string::npos ? at : s.find(": ", at);
    return at == std::string::npos ? "(no addresses) " + s : s.substr(at + 2);
}

// A quoted IPv6 packet from 2001:db8::2 to 2001:db8::3 with `nh` and then
// `rest` (extension headers and a transport header).
bytes_t quoted6(uint8_t nh, const bytes_t &rest)
{
    return cat({{0x60, 0, 0, 0}, be16((uint16_t)rest.size()), {nh, 64}, DB8_2, DB8_3, rest});
}

const bytes_t UDP53 = {0x04, 0xd2, 0x00, 0x35, 0x00, 0x08, 0x00, 0x00};

bytes_t unreach(uint8_t code, const bytes_t &q = quoted6(17, UDP53))
{
    return icmp6(1, code, cat({zeros(4), q}));
}

// An ND option of `type` with `body` padded to a multiple of 8.
bytes_t ndopt(uint8_t type, bytes_t body)
{
    while ((body.size() + 2) % 8 != 0)
        body.push_back(0);
    return cat({{type, (uint8_t)((body.size() + 2) / 8)}, body});
}

const bytes_t LLADDR = ndopt(1, {0x02, 0, 0, 0, 0, 0x01});

} // namespace

TEST(Icmp6, ErrorMessages)
{
    bytes_t hbh = {6, 0, 1, 4, 0, 0, 0, 0}; // hop-by-hop, PadN, then TCP
    bytes_t tcp53 = cat({UDP53, zeros(12)});
    bytes_t frag0 = {17, 0, 0, 0, 0, 0, 0, 1};  // fragment, offset 0, UDP next
    bytes_t frag8 = {17, 0, 0, 8, 0, 0, 0, 1};  // fragment, offset 8
    bytes_t ah = {17, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1}; // AH of 12 bytes, UDP next
    struct {
        const char *what;
        bytes_t pkt;
        std::string expect;
    } cases[] = {
        {"no route", unreach(0), "ICMP6, destination unreachable, unreachable route 2001:db8::3, length 56"},
        {"prohibited", unreach(1),
         "ICMP6, destination unreachable,  unreachable prohibited 2001:db8::3, length 56"},
        {"beyond scope", unreach(2),
         "ICMP6, destination unreachable, beyond scope 2001:db8::3, source address 2001:db8::2, "
         "length 56"},
        {"address", unreach(3), "ICMP6, destination unreachable, unreachable address 2001:db8::3, length 56"},
        {"udp port", unreach(4),
         "ICMP6, destination unreachable, unreachable port, 2001:db8::3 udp port 53, length 56"},
        {"tcp port after hop-by-hop", unreach(4, quoted6(0, cat({hbh, tcp53}))),
         "ICMP6, destination unreachable, unreachable port, 2001:db8::3 tcp port 53, length 76"},
        {"udp port after first fragment", unreach(4, quoted6(44, cat({frag0, UDP53}))),
         "ICMP6, destination unreachable, unreachable port, 2001:db8::3 udp port 53, length 64"},
        {"udp port after AH", unreach(4, quoted6(51, cat({ah, UDP53}))),
         "ICMP6, destination unreachable, unreachable port, 2001:db8::3 udp port 53, length 68"},
        {"port of a later fragment", unreach(4, quoted6(44, cat({frag8, UDP53}))),
         "ICMP6, destination unreachable, unreachable port[|icmp6]"},
        {"port of another protocol", unreach(4, quoted6(253, UDP53)),
         "ICMP6, destination unreachable, unreachable port[|icmp6]"},
        {"port not captured", unreach(4, quoted6(17, {0x04})),
         "ICMP6, destination unreachable, unreachable port[|icmp6]"},
        {"packet too big", icmp6(2, 0, cat({be32(1280), quoted6(17, UDP53)})),
         "ICMP6, packet too big, mtu 1280, length 56"},
        {"hop limit", icmp6(3, 0, cat({zeros(4), quoted6(17, UDP53)})),
         "ICMP6, time exceeded in-transit for 2001:db8::3, length 56"},
        {"reassembly", icmp6(3, 1, cat({zeros(4), quoted6(17, UDP53)})),
         "ICMP6, time exceeded in-transit (reassembly), length 56"},
        {"time exceeded code 2", icmp6(3, 2, cat({zeros(4), quoted6(17, UDP53)})),
         "ICMP6, time exceeded in-transit, unknown code (2), length 56"},
        {"erroneous field", icmp6(4, 0, cat({be32(40), quoted6(17, UDP53)})),
         "ICMP6, parameter problem, erroneous - octet 40, length 56"},
        {"next header", icmp6(4, 1, cat({be32(6), quoted6(17, UDP53)})),
         "ICMP6, parameter problem, next header - octet 6, length 56"},
        {"option", icmp6(4, 2, cat({be32(42), quoted6(17, UDP53)})),
         "ICMP6, parameter problem, option - octet 42, length 56"},
        {"parameter problem code 3", icmp6(4, 3, cat({be32(42), quoted6(17, UDP53)})),
         "ICMP6, parameter problem, code-#3, length 56"},
        {"echo request", icmp6(128, 0, {0, 1, 0, 5}), "ICMP6, echo request, seq 5, length 8"},
        {"echo reply", icmp6(129, 0, {0, 1, 0, 6, 'x'}), "ICMP6, echo reply, seq 6, length 9"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(body6(k.pkt), k.expect + "\n") << k.what;

    // An unknown code: the message dumped, no length item; with -vv nothing.
    bytes_t code5 = icmp6(1, 5, cat({zeros(4), quoted6(17, UDP53)}));
    std::string dump = body6(code5);
    EXPECT_EQ(dump.rfind("ICMP6, destination unreachable, unknown unreach code (5)\n\t0x0000:  0105 ", 0), 0u)
        << dump;
    EXPECT_EQ(dump.find("length"), std::string::npos) << dump;
    EXPECT_EQ(body6(code5, opts().v(2)),
              "[icmp6 sum ok] ICMP6, destination unreachable, unknown unreach code (5)\n");
}

TEST(Icmp6, ChecksumWithVerboseAndWithoutVerification)
{
    bytes_t good = icmp6(128, 0, {0, 1, 0, 5});
    bytes_t bad = good;
    put16(bad, 42, (uint16_t)((bad[42] << 8 | bad[43]) ^ 0x1100));
    uint16_t field = (uint16_t)(bad[42] << 8 | bad[43]);
    uint16_t right = (uint16_t)(good[42] << 8 | good[43]);
    char verdict[64];
    snprintf(verdict, sizeof verdict, "[bad icmp6 cksum 0x%04x -> 0x%04x!] ", field, right);
    const std::string text = "ICMP6, echo request, seq 5";
    // The same message behind a fragment header (first fragment, no more):
    // not verified.
    bytes_t msg(bad.begin() + 40, bad.end());
    bytes_t frag = ipv6(44, cat({{58, 0, 0, 0, 0, 0, 0, 9}, msg}));
    struct {
        const char *what;
        const bytes_t &pkt;
        packet_options o;
        std::string expect;
    } cases[] = {
        {"good, -v", good, opts().v(), "[icmp6 sum ok] " + text + "\n"},
        {"bad, no -v", bad, opts(), text + ", length 8\n"},
        {"bad, -v", bad, opts().v(), verdict + text + "\n"},
        {"bad, -v -K", bad, opts().v().K(), text + "\n"},
        {"good, -vv -K", good, opts().v(2).K(), text + "\n"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(body6(k.pkt, k.o), k.expect) << k.what;
    std::string f = body6(frag, opts().v());
    EXPECT_EQ(f.find("cksum"), std::string::npos) << f;
    EXPECT_EQ(f.find("sum ok"), std::string::npos) << f;
    EXPECT_NE(f.find(text), std::string::npos) << f;
    // A message not captured in full is not verified.
    std::string part = body6(good, opts().v(), good.size() - 1);
    EXPECT_EQ(part.find("sum ok"), std::string::npos) << part;
}

TEST(Icmp6, NeighbourDiscovery)
{
    bytes_t target = ipv6_addr({2});
    bytes_t ns = icmp6(135, 0, cat({zeros(4), target, LLADDR}));
    bytes_t na = icmp6(136, 0, cat({be32(0xe0000000), target, ndopt(2, {0x02, 0, 0, 0, 0, 0x02})}));
    bytes_t rs = icmp6(133, 0, cat({zeros(4), LLADDR}));
    bytes_t redirect = icmp6(137, 0, cat({zeros(4), target, DB8_3, ndopt(4, cat({zeros(5), {0xab}}))}));
    struct {
        const char *what;
        bytes_t pkt;
        std::string plain, verbose;
    } cases[] = {
        {"neighbour solicitation", ns, "ICMP6, neighbor solicitation, who has fe80::2, length 32",
         "ICMP6, neighbor solicitation, length 32, who has fe80::2\n"
         "\t  source link-address option (1), length 8 (1): 02:00:00:00:00:01"},
        {"neighbour advertisement", na, "ICMP6, neighbor advertisement, tgt is fe80::2, length 32",
         "ICMP6, neighbor advertisement, length 32, tgt is fe80::2, Flags [router, solicited, override]\n"
         "\t  destination link-address option (2), length 8 (1): 02:00:00:00:00:02"},
        {"router solicitation", rs, "ICMP6, router solicitation, length 16",
         "ICMP6, router solicitation, length 16\n"
         "\t  source link-address option (1), length 8 (1): 02:00:00:00:00:01"},
        {"redirect", redirect, "ICMP6, redirect, 2001:db8::3 to fe80::2, length 48",
         "ICMP6, redirect, length 48, 2001:db8::3 to fe80::2\n"
         "\t  redirected header option (4), length 8 (1): \n\t    0x0000:  0401 0000 0000 00ab"},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(body6(k.pkt), k.plain + "\n") << k.what;
        EXPECT_EQ(body6(k.pkt, opts().v()), "[icmp6 sum ok] " + k.verbose + "\n") << k.what;
    }
}

TEST(Icmp6, RouterAdvertisementWithEveryOption)
{
    bytes_t prefix = cat({be16(0x2001), be16(0x0db8), zeros(12)});
    bytes_t pi = ndopt(3, cat({{64, 0xc0}, be32(0xffffffff), be32(3600), zeros(4), prefix}));
    bytes_t mtu = ndopt(5, cat({zeros(2), be32(1500)}));
    bytes_t adv = ndopt(7, cat({zeros(2), be32(2000)}));
    bytes_t ha = ndopt(8, cat({zeros(2), be16(10), be16(1800)}));
    bytes_t ri1 = ndopt(24, cat({{0, 0x08}, be32(600)}));
    bytes_t ri2 = ndopt(24, cat({{48, 0x18}, be32(0xffffffff), be16(0x2001), be16(0x0db8), be16(1), be16(0)}));
    bytes_t ri3 = ndopt(24, cat({{64, 0x00}, be32(7), DB8_3}));
    bytes_t rdnss = ndopt(25, cat({zeros(2), be32(600), DB8_2}));
    bytes_t rdnss2 = ndopt(25, cat({zeros(2), be32(60), DB8_2, DB8_3}));
    bytes_t dnssl = ndopt(31, cat({zeros(2), be32(300), {4, 'h', 'o', 'm', 'e', 0}}));
    bytes_t ra = icmp6(134, 0, cat({{64, 0xc8}, be16(1800), be32(30000), be32(1000), pi, mtu, adv,
                                    ha, ri1, ri2, ri3, rdnss, rdnss2, dnssl}));
    std::string expect =
        "[icmp6 sum ok] ICMP6, router advertisement, length 200\n"
        "\thop limit 64, Flags [managed, other stateful], pref high, router lifetime 1800s, "
        "reachable time 30000s, retrans time 1000s\n"
        "\t  prefix info option (3), length 32 (4): 2001:db8::/64, Flags [onlink, auto], valid "
        "time infinity, pref. time 3600s\n"
        "\t  mtu option (5), length 8 (1):  1500\n"
        "\t  advertisement interval option (7), length 8 (1):  2000ms\n"
        "\t  homeagent information option (8), length 8 (1):  preference 10, lifetime 1800\n"
        "\t  route info option (24), length 8 (1):  ::/0, pref=high, lifetime=600s\n"
        "\t  route info option (24), length 16 (2):  2001:db8:1::/48, pref=low, lifetime=infinity\n"
        "\t  route info option (24), length 24 (3):  2001:db8::3/64, pref=medium, lifetime=7s\n"
        "\t  rdnss option (25), length 24 (3):  lifetime 600s, addr: 2001:db8::2\n"
        "\t  rdnss option (25), length 40 (5):  lifetime 60s, addr: 2001:db8::2 addr: 2001:db8::3\n"
        "\t  dnssl option (31), length 16 (2):  lifetime 300s, domain(s): home.\n";
    EXPECT_EQ(body6(ra, opts().v()), expect);
    EXPECT_EQ(body6(ra), "ICMP6, router advertisement, length 200\n");

    // -vv: every option's body follows it as hex.
    std::string vv = body6(ra, opts().v(2));
    EXPECT_NE(vv.find("\t  mtu option (5), length 8 (1):  1500\n\t    0x0000:  0000 0000 05dc\n"),
              std::string::npos)
        << vv;
}

TEST(Icmp6, OptionWalkEdges)
{
    auto ns_with = [](const bytes_t &options) {
        return icmp6(135, 0, cat({zeros(4), ipv6_addr({2}), options}));
    };
    const std::string ns = "[icmp6 sum ok] ICMP6, neighbor solicitation, length ";
    bytes_t unknown6 = ndopt(6, {0x11, 0x22});
    bytes_t badlen = cat({{3, 3, 64, 0x80}, be32(10), be32(5), zeros(12), DB8_2}); // 24 bytes, then more
    bytes_t zero_len = {1, 0, 0, 0, 0, 0, 0, 0};
    bytes_t ri4 = cat({{24, 4, 0, 0}, be32(1), zeros(24)});
    struct {
        const char *what;
        bytes_t pkt;
        packet_options o;
        std::string expect;
    } cases[] = {
        {"unknown option ends the walk", ns_with(cat({unknown6, LLADDR})), opts().v(),
         ns + "40, who has fe80::2\n\t  unknown option (6), length 8 (1): \n\t  0x0000:  1122 0000 0000\n"},
        {"unknown option with -vv", ns_with(cat({unknown6, LLADDR})), opts().v(2),
         ns + "40, who has fe80::2\n\t  unknown option (6), length 8 (1): \n\t    0x0000:  1122 0000 0000"
              "\n\t  source link-address option (1), length 8 (1): 02:00:00:00:00:01"
              "\n\t    0x0000:  0200 0000 0001\n"},
        {"prefix info of length 3", ns_with(cat({badlen, zeros(8)})), opts().v(),
         ns + "72, who has fe80::2\n\t  prefix info option (3), length 24 (3): "
              "::2001:db8:0:0/64badlen, Flags [onlink], valid time 10s, pref. time 5s\n\t  "
              "unknown option (32)"},
        {"length 0", ns_with(zero_len), opts().v(),
         ns + "32, who has fe80::2[ndp opt]\n"},
        {"option past the capture", ns_with(cat({LLADDR, {1, 2, 0, 0}})), opts().v(),
         ns + "36, who has fe80::2\n\t  source link-address option (1), length 8 (1): "
              "02:00:00:00:00:01[ndp opt]\n"},
        {"route info of length 4", ns_with(ri4), opts().v(),
         ns + "56, who has fe80::2\n\t  route info option (24), length 32 (4): [ndp opt]\n"},
    };
    for (const auto &k : cases) {
        std::string got = body6(k.pkt, k.o);
        if (std::string(k.what) == "prefix info of length 3")
            got = got.substr(0, k.expect.size());
        EXPECT_EQ(got, k.expect) << k.what;
    }
}

TEST(Icmp6, LifetimeAndLinkAddressHelpers)
{
    EXPECT_STREQ(nd_lifetime_string(0xffffffff), "infinity");
    EXPECT_STREQ(nd_lifetime_string(0), "0s");
    EXPECT_STREQ(nd_lifetime_string(4294967294u), "4294967294s");
}

TEST(Icmp6, HomeAgentMobilePrefixAndOtherTypes)
{
    bytes_t ha_req = icmp6(144, 0, {0x12, 0x34, 0, 0});
    bytes_t ha_reply = icmp6(145, 0, cat({{0xab, 0xcd, 0, 0}, DB8_2, DB8_3}));
    bytes_t mp_sol = icmp6(146, 0, {0, 7, 0, 0});
    bytes_t mp_adv = icmp6(147, 0, cat({{0, 1, 0xc0, 0}, ndopt(5, cat({zeros(2), be32(1280)}))}));
    bytes_t mp_adv_o = icmp6(147, 0, {0, 1, 0x40, 0});
    bytes_t ind = icmp6(141, 0, zeros(4));
    bytes_t mtrace = icmp6(200, 0, {0xaa, 0xbb});
    bytes_t type5 = icmp6(5, 0, zeros(4));
    struct {
        const char *what;
        const bytes_t &pkt;
        std::string plain, verbose;
    } cases[] = {
        {"ha request", ha_req, "ICMP6, ha discovery request, id 0x1234, length 8",
         "ICMP6, ha discovery request, id 0x1234"},
        {"ha reply", ha_reply, "ICMP6, ha discovery reply, length 40",
         "ICMP6, ha discovery reply, length 40, id 0xabcd, 2001:db8::2, 2001:db8::3"},
        {"mobile solicitation", mp_sol, "ICMP6, mobile router solicitation, id 0x0007, length 8",
         "ICMP6, mobile router solicitation, id 0x0007"},
        {"mobile advertisement", mp_adv, "ICMP6, mobile router advertisement, length 16",
         "ICMP6, mobile router advertisement, length 16, id 0x0001 MO\n"
         "\t  mtu option (5), length 8 (1):  1280"},
        {"mobile advertisement, O only", mp_adv_o, "ICMP6, mobile router advertisement, length 8",
         "ICMP6, mobile router advertisement, length 8, id 0x0001 O"},
        {"inverse solicitation", ind, "ICMP6, inverse neighbor solicitation, length 8",
         "ICMP6, inverse neighbor solicitation"},
        {"mtrace", mtrace, "ICMP6, mtrace response, length 6\n\t0x0000:  c800 ",
         "ICMP6, mtrace response, length 6\n\t0x0000:  c800 "},
        {"type 5", type5, "ICMP6, unknown icmp6 type (5), length 8\n\t0x0000:  0500 ",
         "ICMP6, unknown icmp6 type (5), length 8\n\t0x0000:  0500 "},
    };
    for (const auto &k : cases) {
        std::string plain = body6(k.pkt), verbose = body6(k.pkt, opts().v());
        if (k.plain.find("0x0000") != std::string::npos) {
            // The checksum bytes vary: compare up to them.
            EXPECT_EQ(plain.substr(0, k.plain.size()), k.plain) << k.what;
            EXPECT_EQ(verbose.substr(0, k.verbose.size() + 15), "[icmp6 sum ok] " + k.verbose)
                << k.what;
            EXPECT_EQ(body6(k.pkt, opts().v(2)).find("0x0000"), std::string::npos) << k.what;
        } else {
            EXPECT_EQ(plain, k.plain + "\n") << k.what;
            EXPECT_EQ(verbose, "[icmp6 sum ok] " + k.verbose + "\n") << k.what;
        }
    }
}

TEST(Icmp6, TruncationAtEachField)
{
    // Fixtures whose fields are each needed in turn; at every captured
    // length the line is the full one or ends with a marker, and never
    // reads past the capture (the buffer ends at an inaccessible page).
    bytes_t pi = ndopt(3, cat({{64, 0xc0}, be32(1), be32(2), zeros(4), DB8_2}));
    struct {
        const char *what;
        bytes_t pkt;
        packet_options o;
    } fixtures[] = {
        {"unreach port", unreach(4, quoted6(0, cat({{17, 0, 1, 4, 0, 0, 0, 0}, UDP53}))), opts().v()},
        {"neighbour solicitation", icmp6(135, 0, cat({zeros(4), ipv6_addr({2}), LLADDR, pi})), opts().v(2)},
        {"router advertisement",
         icmp6(134, 0, cat({{64, 0}, be16(1), be32(2), be32(3), pi,
                            ndopt(24, cat({{48, 0}, be32(1), DB8_2})),
                            ndopt(25, cat({zeros(2), be32(1), DB8_2}))})),
         opts().v()},
        {"redirect", icmp6(137, 0, cat({zeros(4), ipv6_addr({2}), DB8_3})), opts()},
        {"ha reply", icmp6(145, 0, cat({{0, 1, 0, 0}, DB8_2, DB8_3})), opts().v()},
        {"mobile advertisement", icmp6(147, 0, cat({{0, 1, 0x80, 0}, pi})), opts().v()},
        {"packet too big", icmp6(2, 0, be32(1280)), opts()},
    };
    for (const auto &f : fixtures) {
        packet_options o = f.o;
        o.wire_length = (int64_t)f.pkt.size();
        std::string full = print_packet(RAW_IP, f.pkt, o);
        // Only a whole message has its checksum verified.
        std::string unsummed = full;
        size_t sum = unsummed.find("[icmp6 sum ok] ");
        if (sum != std::string::npos)
            unsummed.erase(sum, 15);
        auto lines = truncation_sweep(RAW_IP, f.pkt, o);
        for (size_t n = 42; n < f.pkt.size(); n++) {
            const std::string &l = lines[n];
            bool marked = l.find("[|icmp6]") != std::string::npos ||
                          l.find("[ndp opt]") != std::string::npos;
            // The option walk stops silently where an option's length byte
            // is not captured; otherwise something must say it is cut.
            bool prefix_of_full = unsummed.compare(0, l.size() - 1, l, 0, l.size() - 1) == 0;
            EXPECT_TRUE(marked || prefix_of_full) << f.what << " at " << n << ":\n" << l;
        }
        EXPECT_EQ(lines.back(), full) << f.what;
    }

    // Where the fixed fields end.
    bytes_t too_big = icmp6(2, 0, be32(1280));
    EXPECT_EQ(body6(too_big, opts(), 40 + 7), "ICMP6, packet too big[|icmp6]\n");
    EXPECT_EQ(body6(too_big, opts(), 40 + 3), "[|icmp6]\n");
    bytes_t ns = icmp6(135, 0, cat({zeros(4), ipv6_addr({2})}));
    EXPECT_EQ(body6(ns, opts(), 40 + 23), "ICMP6, neighbor solicitation[|icmp6]\n");
    bytes_t ra = icmp6(134, 0, cat({{64, 0}, be16(1), be32(2), be32(3)}));
    EXPECT_EQ(body6(ra, opts().v(), 40 + 15), "ICMP6, router advertisement, length 16[|icmp6]\n");
}

TEST(Icmp6, EachPartIsPrintedUnderItsPrinterName)
{
    bytes_t ra = icmp6(134, 0, cat({{64, 0}, be16(1), be32(2), be32(3), LLADDR}));
    bytes_t mld = icmp6(131, 0, cat({zeros(4), DST}));
    struct {
        const bytes_t &pkt;
        std::vector<std::string> names; // in the order they first print
    } cases[] = {
        {ra, {"icmp6_print", "icmp6_opt_print", "print_lladdr"}},
        {mld, {"icmp6_print", "mld6_print"}},
    };
    for (const auto &k : cases) {
        reset_name_caches();
        captured_context c;
        c.ctx.numeric = 1;
        c.ctx.verbose = 1;
        init_name_caches(&c.ctx, 0, 0);
        guarded_buffer buf(k.pkt.size());
        const uint8_t *p = buf.place(k.pkt.data(), k.pkt.size());
        c.packet(p, k.pkt.size());
        icmp6_print(&c.ctx, p + 40, (uint32_t)k.pkt.size() - 40, p, 0);
        std::vector<std::string> first;
        for (const std::string &n : c.names)
            if (std::find(first.begin(), first.end(), n) == first.end())
                first.push_back(n);
        EXPECT_EQ(first, k.names) << c.text;
    }
}
