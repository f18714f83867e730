// The SMB field-template interpreter and its helpers, called directly over
// bytes that end at an inaccessible page: the letters, the reverse flag,
// repetition, bit names, the limit and short captures, names, times and
// strings. Times print in UTC.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <string>
#include <vector>

#include "printer_support/packet.h"
#include "printers/security/smb-template.h"

namespace {

struct template_result {
    std::string text;
    long consumed; // -1: null result
};

// Runs `fmt` over `bytes` starting at offset `start` of them; the limit is
// `limit` bytes after the start (-1: all of them), and only the first
// `captured` bytes are there (-1: all).
template_result run(const char *fmt, const std::vector<uint8_t> &bytes, long limit = -1,
                    long captured = -1, int unicode = 0, size_t start = 0)
{
    setenv("TZ", "UTC", 1);
    tzset();
    size_t n = captured < 0 ? bytes.size() : (size_t)captured;
    guarded_buffer buf(bytes.size() + 1);
    const uint8_t *base = buf.place(bytes.data(), n);
    captured_context c;
    c.packet(base, n);
    smb_buffer_start = base;
    smb_counted_length = 0;
    const uint8_t *pos = base + start;
    const uint8_t *end = pos + (limit < 0 ? bytes.size() - start : (size_t)limit);
    const uint8_t *r = smb_fdata(&c.ctx, pos, fmt, end, unicode);
    EXPECT_EQ(smb_repeat_depth, 0);
    return {c.text, r == nullptr ? -1 : (long)(r - pos)};
}

const char SHORT[] = "\nWARNING: Short packet. Try increasing the snap length\n";

std::string pad_dump(const std::string &hex, int n, const std::string &chars)
{
    std::string s = "[000] " + hex + "  ";
    if (n < 8)
        s += " ";
    for (int i = n; i < 16; i++)
        s += "   ";
    return s + chars + "\n";
}

} // namespace

TEST(SmbTemplate, LettersAndLimits)
{
    struct {
        const char *fmt;
        const char *bytes;
        long limit, captured;
        std::string text;
        long consumed;
    } cases[] = {
        {"[rd]", "002a", -1, -1, "42 (0x2a)", 2},
        {"[d]", "002a", -1, -1, "10752 (0x2a00)", 2},
        {"[rdd]", "002a002a", -1, -1, "42 (0x2a)42 (0x2a)", 4},
        {"[rdrd]", "002a002a", -1, -1, "42 (0x2a)10752 (0x2a00)", 4},
        {"[rd][d]", "002a002a", -1, -1, "42 (0x2a)10752 (0x2a00)", 4}, // reverse ends with the list
        {"[b.b.b.b]", "c0a80001", -1, -1, "192 (0xc0).168 (0xa8).0 (0x0).1 (0x1)", 4},
        {"[BwW]", "ff3412785634 12", -1, -1, "0xFF0x12340x12345678", 7},
        {"[rW]", "12345678", -1, -1, "0x12345678", 4},
        {"[D]", "ffffffff", -1, -1, "-1 (0xffffffff)", 4},
        {"[L]", "0200000001000000", -1, -1, "4294967298 (0x100000002)", 8},
        {"[M]", "0100000002000000", -1, -1, "4294967298 (0x100000002)", 8},
        {"[rM]", "0000000100000002", -1, -1, "4294967298 (0x100000002)", 8},
        {"[a]", "11", -1, -1, "READONLY DIR ", 1},
        {"[A]", "2100", -1, -1, "READONLY ARCHIVE ", 2},
        {"[{RECEIVE_CONTINUE|NO_ACK||PIGGYBACK_ACK_INCLUDED|}]", "0f", -1, -1,
         "RECEIVE_CONTINUE NO_ACK PIGGYBACK_ACK_INCLUDED ", 1},
        {"[lbc]", "03616263", -1, -1, "3abc", 4},
        {"[ldc]", "0500 61620063 64", -1, -1, "5ab   ", 7},
        {"[s5]", "6162006364", -1, -1, "ab   ", 5},
        // Counted and fixed-size texts escaped, padded to their size.
        {"[s6]", "611b5b324aff", -1, -1, "a^[[2JM-^?", 6},
        {"[s6]", "61077f000000", -1, -1, "a^G^? ", 6},
        // Every byte taking the four places of its escape.
        {"[s3]", "ffffff", -1, -1, "M-^?M-^?M-^?", 3},
        {"[lbc]", "03ffffff", -1, -1, "3M-^?M-^?M-^?", 4},
        {"[lbc]", "03610a62", -1, -1, "3a^Jb", 4},
        {"[h3]", "0aff10", -1, -1, "0aff10", 3},
        {"[P2b]", "000007", -1, -1, "7 (0x7)", 3},
        {"[R]", "414200ff", 3, -1, "AB", 3},
        {"[Y]", "04414200", -1, -1, "AB", 4},
        {"[Z]", "02414200", -1, -1, "AB", 4},
        {"[Y]x", "0541", -1, -1, "Error! ASCIIZ buffer of type 5x", 2},
        {"[Tx]#", "00", -1, -1, "NULL\n", 0},
        // Template text around the lists.
        {"X=[b]#", "0102", -1, -1, "X=1 (0x1)", 1},
        {"*[b],", "010203", -1, -1, "1 (0x1),2 (0x2),3 (0x3),", 3},
        {"[b]|[b]|[b]", "0102", -1, -1, "1 (0x1)2 (0x2)", 2},
        {"A=[b]\n%B=[b]\n", "010203", -1, -1, "A=1 (0x1)\nB=", 3},
        // The limit: letters left print END OF BUFFER; '[' stops.
        {"[bb]", "0102", 1, -1, "1 (0x1)END OF BUFFER\n", 1},
        {"[b]x[b]y", "0102", 1, -1, "1 (0x1)x", 1},
        // Short captures: the warning and a null result.
        {"[W]", "01020304", -1, 2, SHORT, -1},
        {"a=[b]b=[d]", "010203", -1, 2, std::string("a=1 (0x1)b=") + SHORT, -1},
        {"[P4]", "01020304", -1, 3, SHORT, -1},
        {"[s3]", "616263", -1, 2, SHORT, -1},
        {"[P99999999999]", "01", -1, -1, SHORT, -1},
        {"*[b]", "010203", -1, 2, std::string("1 (0x1)2 (0x2)") + SHORT, -1},
    };
    for (const auto &k : cases) {
        template_result r = run(k.fmt, hex_bytes(k.bytes), k.limit, k.captured);
        EXPECT_EQ(r.text, k.text) << k.fmt << " over " << k.bytes;
        EXPECT_EQ(r.consumed, k.consumed) << k.fmt << " over " << k.bytes;
    }
}

TEST(SmbTemplate, TrailingBytesAreDumpedOutsideRepetition)
{
    template_result r = run("X=[b]\n", hex_bytes("010203"));
    EXPECT_EQ(r.text, "X=1 (0x1)\nData: (2 bytes)\n" + pad_dump("02 03", 2, "\\0x02\\0x03 "));
    EXPECT_EQ(r.consumed, 3);

    // Inside a repetition the rest is not dumped; a pass that consumes
    // nothing ends it.
    r = run("*X", hex_bytes("0102"));
    EXPECT_EQ(r.text, "X");
    EXPECT_EQ(r.consumed, 0);
}

TEST(SmbTemplate, Dump)
{
    std::vector<uint8_t> b;
    for (int i = 0; i < 20; i++)
        b.push_back((uint8_t)('A' + i));
    guarded_buffer buf(b.size());
    const uint8_t *p = buf.place(b.data(), b.size());
    {
        captured_context c;
        c.packet(p, b.size());
        smb_print_data(&c.ctx, p, 20);
        EXPECT_EQ(c.text, "[000] 41 42 43 44 45 46 47 48  49 4A 4B 4C 4D 4E 4F 50  ABCDEFGH IJKLMNOP\n"
                          "[010] 51 52 53 54 " + std::string(1 + 1 + 12 * 3, ' ') + "QRST \n");
    }
    {
        // A dump past the captured bytes ends with the warning.
        captured_context c;
        c.packet(p, b.size());
        smb_print_data(&c.ctx, p + 18, 4);
        EXPECT_EQ(c.text, std::string("[000] 53 54 ") + SHORT);
    }
    {
        captured_context c;
        c.packet(p, b.size());
        smb_print_data(&c.ctx, p, 0);
        smb_print_data(&c.ctx, p, -3);
        EXPECT_EQ(c.text, "");
    }
}

TEST(SmbTemplate, WriteBits)
{
    captured_context c;
    write_bits(&c.ctx, 0x0F, "RECEIVE_CONTINUE|NO_ACK||PIGGYBACK_ACK_INCLUDED|");
    write_bits(&c.ctx, 0xFF, "A|B|tail");
    EXPECT_EQ(c.text, "RECEIVE_CONTINUE NO_ACK PIGGYBACK_ACK_INCLUDED A B ");
}

TEST(SmbTemplate, NetbiosNames)
{
    // "WORKGROUP" with type 0x1C, as "FHEPFCELEHFCEPFFFACACACACACACABM".
    std::string enc = "20";
    for (char ch : std::string("FHEPFCELEHFCEPFFFACACACACACACABM")) {
        char h[3];
        snprintf(h, sizeof h, "%02x", (unsigned char)ch);
        enc += h;
    }
    enc += "00";
    template_result r = run("[n1]", hex_bytes(enc.c_str()));
    EXPECT_EQ(r.text, "WORKGROUP       NameType=0x1C (Unknown)");
    EXPECT_EQ(r.consumed, 34);

    // A length byte of 0x40 names 32 characters: an empty name of type 0.
    std::string long_name = "40";
    for (int i = 0; i < 64; i++)
        long_name += "41"; // 'A'
    long_name += "00";
    r = run("[n1]", hex_bytes(long_name.c_str()));
    EXPECT_EQ(r.text, "                NameType=0x00 (Workstation)");
    EXPECT_EQ(r.consumed, 66);

    // A compression pointer to the name at offset 2; and one to offset 0.
    std::string ptr = "c002" + enc;
    r = run("[n1]#", hex_bytes(ptr.c_str()), 2 + 34, -1, 0, 0);
    EXPECT_EQ(r.text, "WORKGROUP       NameType=0x1C (Unknown)");
    EXPECT_EQ(r.consumed, 2);
    r = run("[n1]", hex_bytes("c000"));
    EXPECT_EQ(r.text, SHORT);

    // A name cut by the capture, and one whose labels run past the limit.
    r = run("[n1]", hex_bytes(enc.c_str()), -1, 20);
    EXPECT_EQ(r.text, SHORT);
    r = run("[n1]", hex_bytes(enc.c_str()), 20);
    EXPECT_EQ(r.text, SHORT);

    // Raw names: 15 characters and the type.
    r = run("[n2]", hex_bytes("535256 202020202020202020202020 1d"));
    EXPECT_EQ(r.text, "SRV             NameType=0x1D (Master Browser)");
    EXPECT_EQ(r.consumed, 16);
}

// The length byte's limits (1 to 30 characters decoded into a buffer of
// 33), a pointer to the last byte before the limit and to the limit, and
// labels that end at the limit or one byte past it.
TEST(SmbTemplate, NetbiosNameLimits)
{
    // n characters: 'A' (encoded "EB") then the type 0x20 ("CA").
    auto encoded = [](int length_byte, int chars) {
        std::string s;
        char h[3];
        snprintf(h, sizeof h, "%02x", length_byte);
        s = h;
        for (int i = 0; i < chars - 1; i++)
            s += "4542";
        return s + "434100";
    };
    struct {
        std::string hex;
        long limit;
        const char *text;
        long consumed;
    } cases[] = {
        {encoded(60, 30), -1, "AAAAAAAAAAAAAAA NameType=0x20 (Server)", 62},
        {encoded(61, 30).insert(122, "41"), -1, "AAAAAAAAAAAAAAA NameType=0x20 (Server)", 63},
        {encoded(62, 31), -1, "                NameType=0x00 (Workstation)", 64},
        {"02 4341 00", -1, "                NameType=0x20 (Server)", 4},
        {"01 41 00", -1, "                NameType=0x00 (Workstation)", 3},
        {"c002 00", -1, "                NameType=0x00 (Workstation)", 2},
        {"c002 00", 2, SHORT, -1},
        {encoded(0x20, 16), 34, "AAAAAAAAAAAAAAA NameType=0x20 (Server)", 34},
        {encoded(0x20, 16), 33, SHORT, -1},
    };
    for (const auto &c : cases) {
        template_result r = run("[n1]#", hex_bytes(c.hex.c_str()), c.limit);
        EXPECT_EQ(r.text, c.text) << c.hex << " limit " << c.limit;
        if (c.consumed >= 0) {
            EXPECT_EQ(r.consumed, c.consumed) << c.hex;
        }
    }
}

// Names of 15 bytes that each take the four places of their escape fill
// the escaped text's 60 places, encoded and raw.
TEST(SmbTemplate, NetbiosNamesEscapedWhole)
{
    std::string enc = "20";
    for (int i = 0; i < 15; i++)
        enc += "5050"; // "PP": 0xff
    enc += "424100"; // type 0x10
    std::string all(15 * 4, ' ');
    for (int i = 0; i < 15; i++)
        all.replace(4 * (size_t)i, 4, "M-^?");
    template_result r = run("[n1]", hex_bytes(enc.c_str()));
    EXPECT_EQ(r.text, all + " NameType=0x10 (Unknown)");
    r = run("[n2]", hex_bytes("ffffffffffffffffffffffffffffff 20"));
    EXPECT_EQ(r.text, all + " NameType=0x20 (Server)");
}

// The text buffer holds 1000 characters: a string of 1000 and one of
// 1001, in ASCII and in Unicode.
TEST(SmbTemplate, StringBufferLimit)
{
    for (int unicode : {0, 1}) {
        for (size_t n : {999, 1000, 1001}) {
            std::string hex;
            for (size_t i = 0; i < n; i++)
                hex += unicode ? "4300" : "43";
            hex += unicode ? "0000" : "00";
            template_result r = run("[S]", hex_bytes(hex.c_str()), -1, -1, unicode, 0);
            EXPECT_EQ(r.text, std::string(n < 1000 ? n : 1000, 'C')) << n << " unicode " << unicode;
            EXPECT_EQ(r.consumed, (long)((n + 1) * (unicode ? 2 : 1))) << n;
        }
    }
}

TEST(SmbTemplate, Times)
{
    struct {
        const char *fmt;
        const char *bytes;
        const char *text;
    } cases[] = {
        {"[T1]", "00000000", "NULL\n"},
        {"[T1]", "ffffffff", "NULL\n"},
        {"[T1]", "0395914e", "Wed Apr 17 18:40:06 2019\n"},
        {"[T2]", "914e0395", "Wed Apr 17 18:40:06 2019\n"},
        // NT time: 100 ns units since 1601; ten seconds after 1970 begins.
        {"[T3]", "006134dbdeb19d01", "Thu Jan  1 00:00:10 1970\n"},
        {"[T3]", "0000000000000000", "NULL\n"},
        {"[T3]", "0000000000000001", "NULL\n"}, // before 1970
        {"[T3]x", "00005af64cf5d401", "Wed Apr 17 18:40:00 2019\nx"},
    };
    for (const auto &k : cases) {
        template_result r = run(k.fmt, hex_bytes(k.bytes));
        EXPECT_EQ(r.text, k.text) << k.fmt << " over " << k.bytes;
        EXPECT_EQ(r.consumed, k.fmt[2] == '3' ? 8 : 4) << k.fmt << " over " << k.bytes;
    }
}

TEST(SmbTemplate, Strings)
{
    // A Unicode string at an odd offset: the alignment byte is skipped and
    // the next field follows the terminator.
    template_result r = run("[Sb]", hex_bytes("ff ee 4100 4200 0000 07"), -1, -1, 1, 1);
    EXPECT_EQ(r.text, "AB7 (0x7)");
    EXPECT_EQ(r.consumed, 8);
    // The same at an even offset has no alignment byte.
    r = run("[Sb]", hex_bytes("4100 4200 0000 07"), -1, -1, 1, 0);
    EXPECT_EQ(r.text, "AB7 (0x7)");
    EXPECT_EQ(r.consumed, 7);
    // A counted Unicode string at an odd offset (after its length byte),
    // then a byte.
    r = run("[lbCb]", hex_bytes("04 ff 4100 4200 09"), -1, -1, 1, 0);
    EXPECT_EQ(r.text, "4AB9 (0x9)");
    EXPECT_EQ(r.consumed, 7);
    // ASCII: bytes outside the printable range become '.'.
    r = run("[S]", hex_bytes("41 07 42 00"));
    EXPECT_EQ(r.text, "A.B");
    // Non-ASCII units become '.'; a string without its terminator captured
    // is a short packet.
    r = run("[S]", hex_bytes("4100 e900 0000"), -1, -1, 1, 0);
    EXPECT_EQ(r.text, "A.");
    r = run("[S]", hex_bytes("4100 4200 0000"), -1, 5, 1, 0);
    EXPECT_EQ(r.text, SHORT);
    // At most 1000 characters are kept.
    std::string big(2 * 1200, '4');
    big += "00";
    r = run("[S]", hex_bytes(big.c_str()));
    EXPECT_EQ(r.text, std::string(1000, 'D'));
    EXPECT_EQ(r.consumed, 1201);
}
