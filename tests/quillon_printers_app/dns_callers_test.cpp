// The name printer as other printers call it: the ICMPv6 DNS search list
// option, and a caller whose names are never compressed passing its
// option's end as base and area end.
#include <gtest/gtest.h>

#include "quillon_printers_app/dns_builders.h"
#include "printer_support/capture.h"
#include "printers/app/dns.h"

namespace {

// An IPv6 router advertisement carrying `options`.
bytes_t router_advert(const bytes_t &options)
{
    return icmp6(134, 0, cat({{64, 0}, be16(1800), be32(0), be32(0), options}));
}

// A DNS search list option of `names` (padded to 8 bytes).
bytes_t dnssl(const bytes_t &names)
{
    bytes_t o = cat({{31, 0}, zeros(2), be32(300), names});
    while (o.size() % 8 != 0)
        o.push_back(0);
    o[1] = (uint8_t)(o.size() / 8);
    return o;
}

// The option's line of the -v output.
std::string option_line(const bytes_t &options)
{
    std::string s = print_packet(RAW_IP, router_advert(options), opts().v().K());
    size_t at = s.find("dnssl option");
    if (at == std::string::npos)
        return s;
    size_t nl = s.find('\n', at);
    return s.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
}

} // namespace

TEST(DnsCallers, Icmp6SearchList)
{
    EXPECT_EQ(option_line(dnssl(wire_name("home"))),
              "dnssl option (31), length 16 (2):  lifetime 300s, domain(s): home.");
    EXPECT_EQ(option_line(dnssl(cat({wire_name("example.com"), wire_name("lan")}))),
              "dnssl option (31), length 32 (4):  lifetime 300s, domain(s): example.com. lan.");
    // Offsets count from the first option: "home" at 8, then a pointer
    // back to it.
    EXPECT_EQ(option_line(dnssl(cat({wire_name("home"), {0xc0, 8}}))),
              "dnssl option (31), length 16 (2):  lifetime 300s, domain(s): home. home.");
    // A pointer to its own offset, and one past the option.
    EXPECT_EQ(option_line(dnssl({0xc0, 8})),
              "dnssl option (31), length 16 (2):  lifetime 300s, domain(s): <BAD PTR>[ndp opt]");
    // A label running past the option's end.
    EXPECT_EQ(option_line(dnssl({9, 'a', 'b', 'c', 'd', 'e', 'f', 'g'})),
              "dnssl option (31), length 16 (2):  lifetime 300s, domain(s): abcdefg[ndp opt]");
    // The pointer may reach an earlier option, not a later one.
    bytes_t mtu = cat({{5, 1}, zeros(2), be32(1500)});
    EXPECT_EQ(option_line(cat({dnssl({0xc0, 24}), mtu})),
              "dnssl option (31), length 16 (2):  lifetime 300s, domain(s): <BAD PTR>[ndp opt]");
}

TEST(DnsCallers, BaseAtTheAreaEndRefusesPointers)
{
    // "abc" then a pointer to offset 0 of an area that starts at its end.
    const bytes_t name = {3, 'a', 'b', 'c', 0xc0, 0, 0xff};
    guarded_buffer buf(name.size());
    const uint8_t *p = buf.place(name.data(), name.size());
    const uint8_t *opt_end = p + 6;
    {
        captured_context c;
        c.packet(p, name.size());
        EXPECT_EQ(ns_nprint(&c.ctx, p, opt_end, opt_end), nullptr);
        EXPECT_EQ(c.text, "abc.<BAD PTR>");
    }
    {
        // The same name with its pointer counted from its own start
        // lands on itself: refused as well.
        captured_context c;
        c.packet(p, name.size());
        EXPECT_EQ(ns_nprint(&c.ctx, p, p, opt_end), nullptr);
        EXPECT_EQ(c.text, "abc.<BAD PTR>");
    }
    {
        // A plain name returns the position after its zero byte, and the
        // names of its printing are the name printer's.
        const bytes_t plain = {3, 'a', 'b', 'c', 0};
        guarded_buffer b2(plain.size());
        const uint8_t *q = b2.place(plain.data(), plain.size());
        captured_context c;
        c.packet(q, plain.size());
        EXPECT_EQ(ns_nprint(&c.ctx, q, q + 5, q + 5), q + 5);
        EXPECT_EQ(c.text, "abc.");
        EXPECT_EQ(c.names.back(), "ns_nprint");
        // Cut by the area one byte short: the zero byte is outside.
        captured_context d;
        d.packet(q, plain.size());
        EXPECT_EQ(ns_nprint(&d.ctx, q, q + 4, q + 4), nullptr);
        EXPECT_EQ(ns_skip_name(&d.ctx, q, q + 4), nullptr);
        EXPECT_EQ(ns_skip_name(&d.ctx, q, q + 5), q + 5);
    }
}
