// Name tables, escaped text, undecoded bytes and text protocols.
#include <gtest/gtest.h>

#include <stdio.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "printer_support/capture.h"
#include "engine/names.h"

namespace {
const value_name ABC[] = {{1, "A"}, {2, "B"}, {4, "C"}, {0, nullptr}};
const value_name NONE_BC[] = {{0, "none"}, {2, "B"}, {4, "C"}, {0, nullptr}};
const value_name TWICE[] = {{7, "first"}, {7, "second"}, {0, nullptr}};
} // namespace

TEST(Names, ValueToNameAndItsFourBuffers)
{
    EXPECT_STREQ(value_to_name(nullptr, nullptr, 7), "#7");
    EXPECT_STREQ(value_to_name(TWICE, nullptr, 7), "first");
    EXPECT_STREQ(value_to_name(ABC, "unknown (%u)", 9), "unknown (9)");
    const char *r[5];
    for (int i = 0; i < 5; i++)
        r[i] = value_to_name(nullptr, "v%d", (uint32_t)i);
    EXPECT_STREQ(r[1], "v1");
    EXPECT_STREQ(r[2], "v2");
    EXPECT_STREQ(r[3], "v3");
    EXPECT_EQ(r[0], r[4]) << "the fifth call reuses the first buffer";
    EXPECT_STREQ(r[0], "v4");
    // A found name still advances the turn.
    const char *a = value_to_name(nullptr, "x%d", 1);
    value_to_name(ABC, nullptr, 1);
    value_to_name(ABC, nullptr, 2);
    value_to_name(ABC, nullptr, 4);
    EXPECT_EQ(value_to_name(nullptr, "y%d", 2), a);
    char buf[4];
    EXPECT_STREQ(value_to_name_buf(ABC, "%u!", 12345, buf, sizeof buf), "123");
    EXPECT_STREQ(value_to_name_buf(ABC, nullptr, 2, buf, sizeof buf), "B");
    const char *names[] = {"zero", nullptr, "two"};
    EXPECT_STREQ(index_to_name(names, 3, nullptr, 0), "zero");
    EXPECT_STREQ(index_to_name(names, 3, nullptr, 1), "#1");
    EXPECT_STREQ(index_to_name(names, 3, "idx %d", -1), "idx -1");
    EXPECT_STREQ(index_to_name(names, 3, nullptr, 3), "#3");
}

TEST(Names, BitsToNames)
{
    EXPECT_STREQ(bits_to_names(ABC, nullptr, 3), "A, B");
    EXPECT_STREQ(bits_to_names(ABC, nullptr, 0), "#00000000");
    EXPECT_STREQ(bits_to_names(NONE_BC, nullptr, 6), "none, B, C");
    EXPECT_STREQ(bits_to_names_nosep(ABC, nullptr, 3), "AB");
    EXPECT_STREQ(bits_to_names(nullptr, "f=%x", 3), "f=3");
    const value_name multi[] = {{3, "both"}, {0, nullptr}};
    EXPECT_STREQ(bits_to_names(multi, nullptr, 3), "#00000003");
    // Long names are cut at the buffer, never past it.
    std::string longname(700, 'n');
    const value_name big[] = {{1, longname.c_str()}, {2, longname.c_str()}, {0, nullptr}};
    EXPECT_EQ(strlen(bits_to_names(big, nullptr, 3)), 1024u);
}

// Rows of one bit, of 0 and of several bits against the rule itself: a row
// matches when some single bit of the value, masked out, equals it.
TEST(Names, BitsToNamesRowMatchRule)
{
    const value_name rows[] = {{0, "Z"}, {1, "A"}, {0x80000000u, "H"}, {6, "M"}, {0, nullptr}};
    const uint32_t values[] = {0, 1, 2, 6, 7, 0x80000000u, 0x80000001u, 0xfffffffeu, 0xffffffffu};
    for (uint32_t v : values) {
        std::string want;
        for (const value_name *r = rows; r->name != nullptr; r++) {
            bool match = false;
            for (int i = 0; i < 32; i++)
                match = match || (v & (UINT32_C(1) << i)) == r->value;
            if (match)
                want += want.empty() ? r->name : std::string("/") + r->name;
        }
        if (want.empty()) {
            char buf[16];
            snprintf(buf, sizeof buf, "#%08x", v);
            want = buf;
        }
        EXPECT_EQ(bits_to_names_sep(rows, nullptr, v, "/"), want) << v;
    }
}

TEST(Names, EscapedText)
{
    captured_context c;
    const uint8_t s[] = {'a', 0x01, 0x7f, 0x81, 0xe1, 0, 'z'};
    c.packet(s, sizeof s);
    EXPECT_EQ(fn_print(&c.ctx, s, c.ctx.snapend), 0);
    EXPECT_EQ(c.text, "a^A^?M-^AM-a");
    c.text.clear();
    EXPECT_EQ(fn_printn(&c.ctx, s, 7, c.ctx.snapend), 0);
    EXPECT_EQ(c.text, "a^A^?M-^AM-a^@z");
    c.text.clear();
    EXPECT_EQ(fn_printn(&c.ctx, s + 5, 4, c.ctx.snapend), 1) << "end came first";
    EXPECT_EQ(c.text, "^@z");
    c.text.clear();
    EXPECT_EQ(fn_printzp(&c.ctx, s, 3, c.ctx.snapend), 0);
    EXPECT_EQ(fn_printzp(&c.ctx, s + 4, 5, c.ctx.snapend), 0) << "stopped at NUL";
    EXPECT_EQ(fn_printzp(&c.ctx, s + 6, 5, c.ctx.snapend), 1);
    EXPECT_EQ(fn_printzp(&c.ctx, s, 0, c.ctx.snapend), 0);
    const uint8_t abz[] = {'a', 'b', 0, 'c'};
    c.packet(abz, sizeof abz);
    EXPECT_EQ(fn_printztn(&c.ctx, abz, 3, c.ctx.snapend), 3u);
    EXPECT_EQ(fn_printztn(&c.ctx, abz, 2, c.ctx.snapend), 0u);
    c.packet(abz, 2);
    EXPECT_EQ(fn_printztn(&c.ctx, abz, 3, c.ctx.snapend), 0u);
    EXPECT_EQ(fn_print(&c.ctx, abz, c.ctx.snapend), 1);
    c.text.clear();
    fn_print(&c.ctx, (const uint8_t *)"own text", nullptr);
    EXPECT_EQ(c.text, "own text");
    EXPECT_EQ(c.names.back(), "fn_print");
}

TEST(Names, SafePutChar)
{
    captured_context c;
    safeputchar(&c.ctx, 'A');
    safeputchar(&c.ctx, 0x7f);
    safeputchar(&c.ctx, '\n');
    EXPECT_EQ(c.text, "A\\0x7f\\0x0a");
    c.text.clear();
    const uint8_t s[] = {'h', 'i', 0x01, 0, 'x'};
    safeputchar_n(&c.ctx, s, 5);
    EXPECT_EQ(c.text, "hi\\0x01");
}

// Long texts of every byte value: the same escapes as byte by byte, in a
// few print calls rather than one a byte (a long name or string must not
// cost a formatted call per character).
TEST(Names, EscapedTextOfEveryByteInFewCalls)
{
    std::vector<uint8_t> s;
    for (int round = 0; round < 40; round++)
        for (int b = 1; b < 256; b++)
            s.push_back(uint8_t(b));
    std::string want, want_safe;
    size_t cut_at = 0; // the text of the first 300 bytes
    for (size_t i = 0; i < s.size(); i++) {
        uint8_t c = s[i];
        if (i == 300)
            cut_at = want.size();
        std::string e;
        uint8_t d = c;
        if (d & 0x80) {
            e += "M-";
            d &= 0x7f;
        }
        if (d < 0x20 || d > 0x7e) {
            e += '^';
            d ^= 0x40;
        }
        want += e + char(d);
        char hex[8];
        snprintf(hex, sizeof hex, "\\0x%02x", c);
        want_safe += c >= 0x20 && c <= 0x7e ? std::string(1, char(c)) : std::string(hex);
    }
    s.push_back(0);
    captured_context c;
    c.packet(s.data(), s.size());
    struct {
        const char *name;
        std::function<void()> print;
        std::string expect;
    } cases[] = {
        {"fn_print", [&] { EXPECT_EQ(fn_print(&c.ctx, s.data(), c.ctx.snapend), 0); }, want},
        {"fn_printn", [&] { EXPECT_EQ(fn_printn(&c.ctx, s.data(), uint32_t(s.size() - 1), c.ctx.snapend), 0); }, want},
        {"fn_printzp", [&] { EXPECT_EQ(fn_printzp(&c.ctx, s.data(), uint32_t(s.size() + 9), c.ctx.snapend), 0); }, want},
        {"fn_printztn", [&] { EXPECT_EQ(fn_printztn(&c.ctx, s.data(), uint32_t(s.size()), c.ctx.snapend), s.size()); }, want},
        {"safeputchar", [&] { safeputchar_n(&c.ctx, s.data(), uint32_t(s.size() + 9)); }, want_safe},
    };
    for (const auto &k : cases) {
        c.text.clear();
        c.names.clear();
        k.print();
        EXPECT_EQ(c.text, k.expect) << k.name;
        EXPECT_LE(c.names.size(), k.expect.size() / 1000 + 1) << k.name;
        EXPECT_EQ(std::set<std::string>(c.names.begin(), c.names.end()), std::set<std::string>{k.name});
    }
    // Cut by the end of the capture in the middle of a text.
    c.text.clear();
    c.packet(s.data(), 300);
    EXPECT_EQ(fn_print(&c.ctx, s.data(), c.ctx.snapend), 1);
    EXPECT_EQ(c.text, want.substr(0, cut_at));
}

TEST(Names, PrintUnknownData)
{
    captured_context c;
    const uint8_t s[] = {1, 2, 3, 4, 5};
    c.packet(s, 3);
    EXPECT_EQ(print_unknown_data(&c.ctx, s, "\n\t", 5), 1);
    EXPECT_EQ(c.text, "\n\t0x0000:  0102 03");
    c.text.clear();
    EXPECT_EQ(print_unknown_data(&c.ctx, s, "|", -1), 0);
    EXPECT_EQ(c.text, "|Dissector error: print_unknown_data called with negative length");
    c.text.clear();
    EXPECT_EQ(print_unknown_data(&c.ctx, s + 4, "|", 1), 0);
    EXPECT_EQ(c.text, "|Dissector error: print_unknown_data called with pointer past end of packet");
}

TEST(Names, TextProtocols)
{
    static const char *const http_cmds[] = {"GET", "PUT", "HEAD", nullptr};
    struct {
        const char *in;     // packet bytes
        int verbose;        // -v count
        const char *expect; // output
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nServer: x\r\n\r\n", 0, "HTTP: HTTP/1.1 200 OK"},
        {"get /a HTTP/1.0\r\n", 0, "HTTP: get /a HTTP/1.0"},
        {"body bytes here\r\n", 0, "HTTP"},
        {"GET / HTTP/1.1\r\nHost: h\r\n", 1, "HTTP, length: 25\n\tGET / HTTP/1.1\n\tHost: h"},
        {"GET /x", 0, "HTTP: GET /x[!http]"},
        {"GET /x\r", 0, "HTTP"},
        {"GET /\x01\n", 0, "HTTP"},
        {"GET / HTTP/1.1\r\nbad\x80\r\n", 1, "HTTP, length: 22\n\tGET / HTTP/1.1"},
    };
    for (const auto &k : cases) {
        captured_context c;
        c.ctx.verbose = k.verbose;
        const uint8_t *p = (const uint8_t *)k.in;
        uint32_t n = (uint32_t)strlen(k.in);
        c.packet(p, n);
        txtproto_print(&c.ctx, p, n, "http", http_cmds, TXTPROTO_RESP_CODE_SECOND_TOKEN);
        EXPECT_EQ(c.text, k.expect) << k.in;
    }
    // A line cut by the capture.
    captured_context c;
    const uint8_t *p = (const uint8_t *)"GET /abc\r\n";
    c.packet(p, 6);
    txtproto_print(&c.ctx, p, 10, "http", nullptr, 0);
    EXPECT_EQ(c.text, "HTTP: GET /a[!http]");
    char tok[4];
    c.packet(p, 10);
    EXPECT_EQ(txtproto_fetch_token(&c.ctx, p, 0, 10, tok, sizeof tok), 4u);
    EXPECT_STREQ(tok, "GET");
    EXPECT_EQ(txtproto_fetch_token(&c.ctx, p, 4, 10, tok, sizeof tok), 0u) << "no room";
}

TEST(Names, NetmaskPrefixLengths)
{
    EXPECT_EQ(netmask_to_prefix_len(0xffffff00), 24);
    EXPECT_EQ(netmask_to_prefix_len(0), 0);
    EXPECT_EQ(netmask_to_prefix_len(0xffffffff), 32);
    EXPECT_EQ(netmask_to_prefix_len(0xff00ff00), -1);
    EXPECT_EQ(netmask_to_prefix_len(0x00000001), -1);
    uint8_t m[16];
    memset(m, 0xff, 16);
    EXPECT_EQ(ip6_netmask_to_prefix_len(m), 128);
    memset(m, 0, 16);
    m[0] = m[1] = m[2] = 0xff;
    m[3] = 0x80;
    EXPECT_EQ(ip6_netmask_to_prefix_len(m), 25);
    m[1] = 0x7f;
    EXPECT_EQ(ip6_netmask_to_prefix_len(m), 8);
}
