// Address text and string helpers.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <errno.h>
#include <string.h>

#include "engine/addrtext.h"

namespace {
std::string v6text(const char *in)
{
    uint8_t a[16];
    EXPECT_EQ(inet_pton(AF_INET6, in, a), 1) << in;
    char buf[64];
    const char *r = ip6addr_to_text(a, buf, sizeof buf);
    return r != nullptr ? r : "(null)";
}
} // namespace

TEST(AddrText, Ipv4ToText)
{
    const uint8_t a[4] = {10, 0, 0, 255};
    char buf[22];
    EXPECT_STREQ(ipaddr_to_text(a, buf, 22), "10.0.0.255");
    errno = 0;
    EXPECT_EQ(ipaddr_to_text(a, buf, 21), nullptr);
    EXPECT_EQ(errno, ENOSPC);
}

TEST(AddrText, Ipv6ToText)
{
    struct {
        const char *in, *out;
    } cases[] = {
        {"::", "::"},
        {"::1", "::1"},
        {"2001:0db8:0:0:0:0:0:1", "2001:db8::1"},
        {"1:0:0:2:0:0:0:3", "1:0:0:2::3"},
        {"1:0:0:2:0:0:3:4", "1::2:0:0:3:4"},
        {"1:0:2:0:3:0:4:0", "1:0:2:0:3:0:4:0"},
        {"::1.2.3.4", "::1.2.3.4"},
        {"::ffff:1.2.3.4", "::ffff:1.2.3.4"},
        {"1:2:3:4:5:6::", "1:2:3:4:5:6::"},
        {"1:2:3:4:5:6:7:0", "1:2:3:4:5:6:7:0"},
        {"fe80::abcd:ef01", "fe80::abcd:ef01"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(v6text(c.in), c.out) << c.in;
    uint8_t a[16];
    inet_pton(AF_INET6, "2001:db8::1", a);
    char buf[12];
    errno = 0;
    EXPECT_EQ(ip6addr_to_text(a, buf, 11), nullptr);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_NE(ip6addr_to_text(a, buf, 12), nullptr);
    inet_pton(AF_INET6, "::ffff:1.2.3.4", a);
    char small[24];
    EXPECT_EQ(ip6addr_to_text(a, small, 24), nullptr) << "the quad needs 22 bytes left";
}

TEST(AddrText, TextToIpv4)
{
    struct {
        const char *in;
        int ok;
        uint32_t addr; // host order
    } cases[] = {
        {"192.168.0.1", 1, 0xc0a80001},
        {"192.168.0.1 and more", 1, 0xc0a80001},
        {"0.0.0.0", 1, 0},
        {"255.255.255.255", 1, 0xffffffff},
        {"192.168.0", 0, 0},
        {"192.168.0.1.5", 0, 0},
        {"256.1.1.1", 0, 0},
        {"010.1.1.1", 0, 0},
        {"0x1.1.1.1", 0, 0},
        {"08.1.1.1", 0, 0},
        {"09.1.1.1", 0, 0},
        {"4294967297.1.1.1", 0, 0}, // wraps to 1 in 32 bits
        {"1.1.1.0001", 0, 0},
        {"1..1.1", 0, 0},
        {"", 0, 0},
    };
    for (const auto &c : cases) {
        uint8_t out[4] = {};
        EXPECT_EQ(text_to_ipaddr(c.in, out), c.ok) << c.in;
        if (c.ok) {
            EXPECT_EQ((uint32_t)(out[0] << 24 | out[1] << 16 | out[2] << 8 | out[3]), c.addr) << c.in;
        }
    }
    EXPECT_EQ(text_to_ipaddr("1.2.3.4", nullptr), 1);
}

TEST(AddrText, TextToIpv6)
{
    const char *good[] = {"::", "::1", "fe80::1:2", "::ffff:10.0.0.1", "1:2:3:4:5:6:7:8",
                          "ABCD:ef01::", "1::"};
    for (const char *g : good) {
        uint8_t out[16], want[16];
        EXPECT_EQ(text_to_ip6addr(g, out), 1) << g;
        inet_pton(AF_INET6, g, want);
        EXPECT_EQ(memcmp(out, want, 16), 0) << g;
    }
    const char *bad[] = {":1", "1::2::3", "12345::", "1:2:3:4:5:6:7:8:9", "1:2:3:4:5:6:7:8::",
                         "1:2", "1:", "1:2:3:4:5:6:7:1.2.3.4", "g::"};
    for (const char *b : bad) {
        uint8_t out[16];
        EXPECT_EQ(text_to_ip6addr(b, out), 0) << b;
    }
}

TEST(AddrText, StringHelpers)
{
    EXPECT_EQ(ascii_nocase_compare("ABC", "abc"), 0);
    EXPECT_LT(ascii_nocase_compare("abc", "abd"), 0);
    EXPECT_NE(ascii_nocase_compare("\xc4", "\xe4"), 0);
    EXPECT_EQ(ascii_nocase_compare_n("HELLOx", "helloy", 5), 0);
    EXPECT_NE(ascii_nocase_compare_n("HELLOx", "helloy", 6), 0);
    char buf[4];
    EXPECT_EQ(strlcpy(buf, "0123456789", sizeof buf), 10u);
    EXPECT_STREQ(buf, "012");
    char text[] = "a,b";
    char *p = text;
    EXPECT_STREQ(strsep(&p, ",\n"), "a");
    EXPECT_STREQ(strsep(&p, ",\n"), "b");
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(strsep(&p, ",\n"), nullptr);
}
