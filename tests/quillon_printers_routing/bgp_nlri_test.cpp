// The BGP item decoders as a table: bytes and bound in, result and text
// out. The bytes end at an inaccessible page, so a read past them faults.
#include <gtest/gtest.h>

#include "printer_support/packet.h"
#include "printers/routing/bgp-nlri.h"

namespace {

typedef int (*decoder)(print_context *, const uint8_t *, uint32_t, char *, size_t);

struct row {
    const char *what;
    decoder fn;
    const char *hex;
    int bound; // -1: the bytes' count
    int result;
    const char *text; // null: not checked
    int asdot = 0;
};

void run(const row &r)
{
    std::vector<uint8_t> b = hex_bytes(r.hex);
    captured_context c;
    c.ctx.numeric = 1;
    c.ctx.asdot = r.asdot;
    reset_name_caches();
    init_name_caches(&c.ctx, 0, 0);
    guarded_buffer g(b.size() + 1);
    const uint8_t *p = g.place(b.data(), b.size());
    c.packet(p, b.size());
    char buf[164];
    strcpy(buf, "(untouched)");
    int n = r.fn(&c.ctx, p, r.bound < 0 ? (uint32_t)b.size() : (uint32_t)r.bound, buf, sizeof buf);
    EXPECT_EQ(n, r.result) << r.what;
    if (r.text != nullptr && n > 0) {
        EXPECT_STREQ(buf, r.text) << r.what;
    }
}

} // namespace

TEST(BgpNlri, PlainAndLabelledPrefixes)
{
    const row rows[] = {
        {"ipv4 /24", format_ipv4_prefix, "18 0a 01 02", -1, 4, "10.1.2.0/24"},
        {"ipv4 /0", format_ipv4_prefix, "00", -1, 1, "0.0.0.0/0"},
        {"ipv4 /23 clears the last bit", format_ipv4_prefix, "17 0a 01 ff", -1, 4, "10.1.254.0/23"},
        {"ipv4 /32", format_ipv4_prefix, "20 0a 01 02 03", -1, 5, "10.1.2.3/32"},
        {"ipv4 /33", format_ipv4_prefix, "21 0a 01 02 03 04", -1, NLRI_ILLEGAL_LENGTH, nullptr},
        {"ipv4 /32 with two bytes", format_ipv4_prefix, "20 0a 01", -1, NLRI_NOT_CAPTURED, nullptr},
        {"ipv4 past the bound", format_ipv4_prefix, "18 0a 01 02", 3, NLRI_PAST_BOUND, nullptr},
        {"ipv4 bound 0", format_ipv4_prefix, "00", 0, NLRI_PAST_BOUND, nullptr},
        {"ipv4 nothing captured", format_ipv4_prefix, "", 5, NLRI_NOT_CAPTURED, nullptr},
        {"ipv6 /64", format_ipv6_prefix, "40 20 01 0d b8 00 00 00 01", -1, 9, "2001:db8:0:1::/64"},
        {"ipv6 /128", format_ipv6_prefix, "80 20010db8 00000000 00000000 00000001", -1, 17,
         "2001:db8::1/128"},
        {"ipv6 /129", format_ipv6_prefix, "81", -1, NLRI_ILLEGAL_LENGTH, nullptr},
        {"ipv6 /129 with its 17 bytes", format_ipv6_prefix,
         "81 20010db8 00000000 00000000 00000001 80", -1, NLRI_ILLEGAL_LENGTH, nullptr},
        {"labelled ipv4 /24", format_labeled_ipv4_prefix, "30 00 01 01 0a 01 02", -1, 7,
         "10.1.2.0/24, label:16 (bottom)"},
        {"labelled, no bottom bit", format_labeled_ipv4_prefix, "30 00 01 00 0a 01 02", -1, 7,
         "10.1.2.0/24, label:16 (BOGUS: Bottom of Stack NOT set!)"},
        {"labelled, length 24", format_labeled_ipv4_prefix, "18 00 01 01", -1, 4,
         "0.0.0.0/0, label:16 (bottom)"},
        {"labelled, length 23", format_labeled_ipv4_prefix, "17 00 01 01", -1, NLRI_ILLEGAL_LENGTH,
         nullptr},
        {"labelled ipv4 /32", format_labeled_ipv4_prefix, "38 00 01 01 0a 01 02 03", -1, 8,
         "10.1.2.3/32, label:16 (bottom)"},
        {"labelled ipv4 /33", format_labeled_ipv4_prefix, "39 00 01 01 0a 01 02 03 04", -1,
         NLRI_ILLEGAL_LENGTH, nullptr},
        {"labelled, bound 3", format_labeled_ipv4_prefix, "18 00 01 01", 3, NLRI_PAST_BOUND, nullptr},
        {"labelled ipv6 /32", format_labeled_ipv6_prefix, "38 ff ff f1 20 01 0d b8", -1, 8,
         "2001:db8::/32, label:1048575 (bottom)"},
        {"labelled ipv6 address past the bound", format_labeled_ipv6_prefix,
         "38 ff ff f1 20 01 0d b8", 7, NLRI_PAST_BOUND, nullptr},
        {"nsap /24", format_nsap_prefix, "18 47 00 05", -1, 4, nullptr},
        {"nsap /153", format_nsap_prefix, "99", -1, NLRI_ILLEGAL_LENGTH, nullptr},
        // The longest address fills the copy buffer; one bit more would not fit.
        {"nsap /152", format_nsap_prefix, "98 47000580ffef00000001000001020304050607", -1, 20,
         nullptr},
        {"nsap /153 with its 20 bytes", format_nsap_prefix,
         "99 47000580ffef0000000100000102030405060708", -1, NLRI_ILLEGAL_LENGTH, nullptr},
    };
    for (const row &r : rows)
        run(r);
}

TEST(BgpNlri, VpnPrefixesAndRouteDistinguishers)
{
    const row rows[] = {
        {"vpn ipv4, RD type 0", format_vpn_ipv4_prefix, "70 00 01 01 0000 fde8 00000064 0a 01 02",
         -1, 15, "RD: 65000:100 (= 0.0.0.100), 10.1.2.0/24, label:16 (bottom)"},
        {"vpn ipv4, RD type 1", format_vpn_ipv4_prefix, "78 00 01 01 0001 0a000001 0007 0a 01 02 03",
         -1, 16, "RD: 10.0.0.1:7, 10.1.2.3/32, label:16 (bottom)"},
        {"vpn ipv4, RD type 2", format_vpn_ipv4_prefix, "58 00 01 01 0002 00020000 0009", -1, 12,
         "RD: 131072:9 (0.2.0.0:9), 0.0.0.0/0, label:16 (bottom)"},
        {"vpn ipv4, RD type 2 -b, the longest", format_vpn_ipv4_prefix,
         "58 00 01 01 0002 ffffffff ffff", -1, 12,
         "RD: 65535.65535:65535 (255.255.255.255:65535), 0.0.0.0/0, label:16 (bottom)", 1},
        {"vpn ipv4, RD type 3", format_vpn_ipv4_prefix, "58 00 01 01 0003 00000000 0000", -1, 12,
         "RD: unknown RD format, 0.0.0.0/0, label:16 (bottom)"},
        {"vpn ipv4 length 87", format_vpn_ipv4_prefix, "57 00 01 01 0000 0000 00000000", -1,
         NLRI_ILLEGAL_LENGTH, nullptr},
        {"vpn ipv4 /33", format_vpn_ipv4_prefix, "79 00 01 01 0001 0a000001 0007 0a 01 02 03 04",
         -1, NLRI_ILLEGAL_LENGTH, nullptr},
        {"vpn ipv4 past the bound", format_vpn_ipv4_prefix, "70 00 01 01 0000 fde8 00000064 0a 01 02",
         14, NLRI_PAST_BOUND, nullptr},
        {"vpn ipv6 /48", format_vpn_ipv6_prefix,
         "88 00 01 01 0000 fde8 00000001 20 01 0d b8 00 01", -1, 18,
         "RD: 65000:1 (= 0.0.0.1), 2001:db8:1::/48, label:16 (bottom)"},
        {"vpn nsap", format_vpn_nsap_prefix, "70 00 01 01 0000 0001 00000001 47 00 05", -1, 15,
         nullptr},
        {"vpn nsap /152", format_vpn_nsap_prefix,
         "f0 00 01 01 0000 0001 00000001 47000580ffef00000001000001020304050607", -1, 31, nullptr},
        {"vpn nsap /153 with its 20 bytes", format_vpn_nsap_prefix,
         "f1 00 01 01 0000 0001 00000001 47000580ffef0000000100000102030405060708", -1,
         NLRI_ILLEGAL_LENGTH, nullptr},
        {"mdt", format_mdt_vpn_nlri, "80 0000 fde8 00000001 0a000001 ef010203", -1, 17,
         "RD: 65000:1 (= 0.0.0.1), VPN IP Address: 10.0.0.1, MC Group Address: 239.1.2.3"},
        {"mdt, length 0x7f", format_mdt_vpn_nlri, "7f 0000 fde8 00000001 0a000001 ef010203", -1,
         NLRI_ILLEGAL_LENGTH, nullptr},
        {"mdt past the bound", format_mdt_vpn_nlri, "80 0000 fde8 00000001 0a000001 ef010203", 16,
         NLRI_PAST_BOUND, nullptr},
        {"rt constraint default", format_rt_constraint_nlri, "00", -1, 1, "default route target"},
        {"rt constraint 16 bits", format_rt_constraint_nlri, "10", -1, NLRI_ILLEGAL_LENGTH, nullptr},
        {"rt constraint 97 bits", format_rt_constraint_nlri, "61 0000fde8", -1, NLRI_ILLEGAL_LENGTH,
         nullptr},
        {"rt constraint 97 bits with their 9 bytes", format_rt_constraint_nlri,
         "61 0000fde8 0000 fde9 00000064 80", -1, NLRI_ILLEGAL_LENGTH, nullptr},
        {"rt constraint 32 bits", format_rt_constraint_nlri, "20 0000fde8", -1, 5,
         "origin AS: 65000, route target 0:0 (= 0.0.0.0)"},
        {"rt constraint 31 bits", format_rt_constraint_nlri, "1f 0000fde8", -1, NLRI_ILLEGAL_LENGTH,
         nullptr},
        {"rt constraint, route target type 0", format_rt_constraint_nlri,
         "60 0000fde8 0000 fde9 00000064", -1, 13,
         "origin AS: 65000, route target 65001:100 (= 0.0.0.100)"},
        // The route target's AS goes through the shared AS buffer too: the
        // origin AS must keep its own text.
        {"rt constraint, route target type 2", format_rt_constraint_nlri,
         "60 00030000 0002 00020000 0005", -1, 13,
         "origin AS: 3.0, route target 2.0:5 (0.2.0.0:5)", 1},
        {"rt constraint, 38 bits clear the rest", format_rt_constraint_nlri, "46 0000fde8 0000 ffff ff",
         -1, 10, "origin AS: 65000, route target 65535:4227858432 (= 252.0.0.0)"},
        {"rt constraint past the bound", format_rt_constraint_nlri, "60 0000fde8 0000 fde9 00000064",
         12, NLRI_PAST_BOUND, nullptr},
    };
    for (const row &r : rows)
        run(r);
}

TEST(BgpNlri, MulticastVpnRoutes)
{
    const row rows[] = {
        {"type 1", format_mvpn_nlri, "01 0c 0000fde8 00000001 0a000001", -1, 14,
         "Route-Type: Intra-AS I-PMSI (1), length: 12, RD: 65000:1 (= 0.0.0.1), Originator 10.0.0.1"},
        {"type 2", format_mvpn_nlri, "02 0c 0000fde8 00000001 0000fde9", -1, 14,
         "Route-Type: Inter-AS I-PMSI (2), length: 12, RD: 65000:1 (= 0.0.0.1), Source-AS 65001"},
        {"type 3", format_mvpn_nlri, "03 16 0000fde8 00000001 20 0a000002 20 ef010203 0a000001", -1,
         24,
         "Route-Type: S-PMSI (3), length: 22, RD: 65000:1 (= 0.0.0.1), Source 10.0.0.2, Group "
         "239.1.2.3, Originator 10.0.0.1"},
        {"type 3, source and group past the route", format_mvpn_nlri,
         "03 0a 0000fde8 00000001 20 0a000002 20 ef010203", -1, NLRI_ILLEGAL_LENGTH, nullptr},
        {"type 3, no originator", format_mvpn_nlri,
         "03 12 0000fde8 00000001 20 0a000002 20 ef010203", -1, 20,
         "Route-Type: S-PMSI (3), length: 18, RD: 65000:1 (= 0.0.0.1), Source 10.0.0.2, Group "
         "239.1.2.3, Originator bogus address length 0"},
        {"type 3, source and group one byte past the route", format_mvpn_nlri,
         "03 11 0000fde8 00000001 20 0a000002 20 ef010203", -1, NLRI_ILLEGAL_LENGTH, nullptr},
        {"type 4", format_mvpn_nlri, "04 03 aabbcc", -1, 5,
         "Route-Type: Intra-AS Segment-Leaf (4), length: 3"},
        {"type 5", format_mvpn_nlri, "05 12 0000fde8 00000001 20 0a000002 20 ef010203", -1, 20,
         "Route-Type: Source-Active (5), length: 18, RD: 65000:1 (= 0.0.0.1), Source 10.0.0.2, "
         "Group 239.1.2.3"},
        {"type 7", format_mvpn_nlri, "07 16 0000fde8 00000001 0000fde9 20 0a000002 20 ef010203", -1,
         24,
         "Route-Type: Source Tree Join (7), length: 22, RD: 65000:1 (= 0.0.0.1), Source-AS 65001, "
         "Source 10.0.0.2, Group 239.1.2.3"},
        {"type 9", format_mvpn_nlri, "09 00", -1, 2, "Route-Type: Unknown (9), length: 0"},
        {"past the bound", format_mvpn_nlri, "04 03 aabbcc", 4, NLRI_PAST_BOUND, nullptr},
        {"type 1 not captured", format_mvpn_nlri, "01 0c 0000fde8", 20, NLRI_NOT_CAPTURED, nullptr},
    };
    for (const row &r : rows)
        run(r);
}

TEST(BgpNlri, Layer2VpnRoutes)
{
    const row rows[] = {
        {"length 12", format_l2vpn_nlri, "000c 0000fde8 00000001 0a000001", -1, 14,
         "RD: 65000:1 (= 0.0.0.1), BGPNH: 10.0.0.1"},
        {"length 16", format_l2vpn_nlri, "0010 0000fde8 00000001 0a000001 aabbccdd", -1,
         NLRI_ILLEGAL_LENGTH, nullptr},
        {"with a status vector of 8 bits", format_l2vpn_nlri,
         "0013 0000fde8 00000001 0005 0001 000641 01 0008 a5", -1, 21,
         "RD: 65000:1 (= 0.0.0.1), CE-ID: 5, Label-Block Offset: 1, Label Base 100\n\t\tcircuit "
         "status vector (1) length: 8: 0xa5"},
        {"with a status vector of 9 bits and an unknown TLV", format_l2vpn_nlri,
         "0017 0000fde8 00000001 0005 0001 000641 01 0009 a580 07 0000 ", -1, 25,
         "RD: 65000:1 (= 0.0.0.1), CE-ID: 5, Label-Block Offset: 1, Label Base 100\n\t\tcircuit "
         "status vector (1) length: 9: 0xa580\n\t\tunknown TLV #7, length: 0"},
        {"a vector past the route", format_l2vpn_nlri,
         "0013 0000fde8 00000001 0005 0001 000641 01 0010 a5 ee", -1, NLRI_ILLEGAL_LENGTH, nullptr},
        {"length 18, one empty TLV", format_l2vpn_nlri,
         "0012 0000fde8 00000001 0005 0001 000641 07 0000", -1, 20,
         "RD: 65000:1 (= 0.0.0.1), CE-ID: 5, Label-Block Offset: 1, Label Base 100\n\t\tunknown "
         "TLV #7, length: 0"},
        {"two empty TLVs", format_l2vpn_nlri,
         "0015 0000fde8 00000001 0005 0001 000641 07 0000 08 0000", -1, 23,
         "RD: 65000:1 (= 0.0.0.1), CE-ID: 5, Label-Block Offset: 1, Label Base 100\n\t\tunknown "
         "TLV #7, length: 0\n\t\tunknown TLV #8, length: 0"},
        {"a second TLV header of two bytes", format_l2vpn_nlri,
         "0014 0000fde8 00000001 0005 0001 000641 07 0000 08 00", -1, NLRI_ILLEGAL_LENGTH, nullptr},
        {"a TLV header cut by the route", format_l2vpn_nlri,
         "0011 0000fde8 00000001 0005 0001 000641 01 00", -1, NLRI_ILLEGAL_LENGTH, nullptr},
        {"past the bound", format_l2vpn_nlri, "000c 0000fde8 00000001 0a000001", 13, NLRI_PAST_BOUND,
         nullptr},
        {"not captured", format_l2vpn_nlri, "000c 0000fde8", 20, NLRI_NOT_CAPTURED, nullptr},
    };
    for (const row &r : rows)
        run(r);
}

TEST(BgpNlri, AddressTextAndAsNumbers)
{
    captured_context c;
    c.ctx.numeric = 1;
    uint8_t a[4] = {10, 0, 0, 1};
    c.packet(a, 4);
    EXPECT_STREQ(bgp_vpn_address_string(&c.ctx, a, 32), "10.0.0.1");
    EXPECT_STREQ(bgp_vpn_address_string(&c.ctx, a, 128), "");
    EXPECT_STREQ(bgp_vpn_address_string(&c.ctx, a, 24), "bogus address length 24");
    char buf[20];
    EXPECT_STREQ(as_number_string(&c.ctx, buf, sizeof buf, 131072), "131072");
    c.ctx.asdot = 1;
    EXPECT_STREQ(as_number_string(&c.ctx, buf, sizeof buf, 131072), "2.0");
    EXPECT_STREQ(as_number_string(&c.ctx, buf, sizeof buf, 65535), "65535");
    EXPECT_STREQ(as_number_string(&c.ctx, buf, sizeof buf, 0xffffffff), "65535.65535");
}

// A host name longer than any address text fits whole.
TEST(BgpNlri, AddressTextHoldsAHostName)
{
    static const std::string name = std::string(200, 'h') + ".example";
    name_resolver r = {[](const uint8_t *, char *host, size_t size) {
                           snprintf(host, size, "%s", name.c_str());
                           return 1;
                       },
                       nullptr};
    name_resolver old = set_name_resolver(&r);
    reset_name_caches();
    captured_context c;
    c.ctx.numeric = 0;
    uint8_t a[4] = {192, 0, 2, 77};
    c.packet(a, 4);
    EXPECT_EQ(std::string(bgp_vpn_address_string(&c.ctx, a, 32)), name);
    set_name_resolver(&old);
    reset_name_caches();
}
