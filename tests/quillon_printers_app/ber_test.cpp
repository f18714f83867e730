// The BER parser and printer: identifiers through the built-in tree, the
// element kinds, and the malformed elements (lengths, tags, short
// captures).
#include <gtest/gtest.h>

#include "printer_support/packet.h"
#include "printers/app/ber.h"

namespace {

// Parses the element in `hex` (captured to `caplen` bytes, all by
// default) and, when that works, prints it; the text of both.
std::string parse_and_print(const char *hex, int numeric = 0, size_t caplen = (size_t)-1)
{
    std::vector<uint8_t> bytes = hex_bytes(hex);
    size_t n = caplen < bytes.size() ? caplen : bytes.size();
    guarded_buffer buf(bytes.size() + 1);
    const uint8_t *p = buf.place(bytes.data(), n);
    captured_context c;
    c.ctx.numeric = numeric;
    c.packet(p, n);
    ber_element e;
    if (asn1_parse(&c.ctx, p, (uint32_t)bytes.size(), &e) >= 0)
        asn1_print(&c.ctx, &e);
    return c.text;
}

} // namespace

TEST(Ber, ObjectIdentifiers)
{
    struct {
        const char *hex;
        const char *names, *numbers;
    } cases[] = {
        {"06 08 2b06010201010500", "system.sysName.0", ".1.3.6.1.2.1.1.5.0"},
        {"06 07 2b060104010909", "E:cisco.9", ".1.3.6.1.4.1.9.9"},
        {"06 09 2b0601060301010501", "S:1.1.5.1", ".1.3.6.1.6.3.1.1.5.1"},
        {"06 06 2b0601030102", "X:1.2", ".1.3.6.1.3.1.2"},
        {"06 03 813403", ".2.100.3", ".2.100.3"},
        {"06 03 28c462", ".iso.0.8802", ".1.0.8802"},
        // Two bytes are never abbreviated, though they begin a prefix.
        {"06 02 2b06", ".iso.org.dod", ".1.3.6"},
        {"06 0a 2b06010201020201 0a01", "interfaces.ifTable.ifEntry.ifInOctets.1", ".1.3.6.1.2.1.2.2.1.10.1"},
        {"06 0c 2b060104018f6f 0102 0304 05", "E:2031.1.2.3.4.5", ".1.3.6.1.4.1.2031.1.2.3.4.5"},
        {"06 00", "", ""},
        // An identifier that is a prefix exactly, of five and of four bytes.
        {"06 05 2b06010201", "", ".1.3.6.1.2.1"},
        {"06 04 2b060103", "X:", ".1.3.6.1.3"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(parse_and_print(c.hex), c.names) << c.hex;
        EXPECT_EQ(parse_and_print(c.hex, 1), c.numbers) << c.hex;
    }
}

TEST(Ber, Values)
{
    struct {
        const char *hex;
        const char *expect;
    } cases[] = {
        {"02 01 ff", "-1"},
        {"02 02 00ff", "255"},
        {"02 04 80000000", "-2147483648"},
        {"02 04 7fffffff", "2147483647"},
        {"02 01 00", "0"},
        {"02 01 09", "9"},
        {"02 01 f6", "-10"},
        {"41 04 ffffffff", "4294967295"},
        {"43 01 0a", "10"},
        {"02 00", "[asnlen=0]"},
        {"04 03 616263", "\"abc\""},
        {"04 03 610162", "61_01_62"},
        {"04 00", "\"\""},
        {"05 00", ""},
        {"30 03 020101", "Seq(3)"},
        {"40 04 0a000001", "10.0.0.1"},
        {"40 03 0a0000", "[inetaddr len!=4]10.0.0"},
        {"41 02 0102", "258"},
        {"42 00", "0"},
        {"43 05 0100000001", "1"},
        {"46 09 00ffffffffffffffff", "18446744073709551615"},
        {"46 05 0100000000", "4294967296"},
        {"44 02 abcd", "[P/A/Opaque]_ab_cd"},
        {"01 01 ff", "[P/U/Boolean]_ff"},
        {"c0 01 07", "[P/x/P-0]_07"},
        {"a2 03 020101", "GetResponse(3)"},
        {"80 00", "[noSuchObject]"},
        {"81 00", "[noSuchInstance]"},
        {"82 00", "[endOfMibView]"},
        {"85 00", "[BE_ANY!?]"},
        {"31 00", "C/U/Set"},
        {"61 01 00", "C/x/Counter_00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parse_and_print(c.hex), c.expect) << c.hex;
}

TEST(Ber, MalformedElements)
{
    struct {
        const char *hex;
        const char *expect;
    } cases[] = {
        {"", "[nothing to parse]"},
        {"02", "[no asnlen]"},
        {"1f", "[Xtagfield?]"},
        {"1f 81", "[Xtagfield?]"},
        {"1f 81 01 00", "[id?P/x/129]"},
        {"04 84 0000", "[asnlen? 2<4]"},
        {"02 05 0102", "[len2<asnlen5]"},
        {"02 82 0100 00", "[len1<asnlen256]"},
        // Contents one byte longer than what is left; length bytes that
        // end the element and one more than it holds.
        {"02 03 0102", "[len2<asnlen3]"},
        {"04 82 0000", "\"\""},
        {"04 82 00", "[asnlen? 1<2]"},
        // A length of more than 32 bits is never taken for a small one.
        {"04 85 0100000005 6162636465", "[len5<asnlen4294967301]"},
        {"04 89 010000000000000005 6162636465", "[len5<asnlen18446744073709551615]"},
        {"13 00", "[id?P/x/19]"},
        {"47 00", "[id?P/x/7]"},
        {"a9 00", "[id?C/x/9]"},
        {"c1 00", "[id?P/x/1]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parse_and_print(c.hex), c.expect) << c.hex;
}

TEST(Ber, ShortCaptures)
{
    // Cut in the identifier, the length, the contents.
    EXPECT_EQ(parse_and_print("1f 81 01 00", 0, 1), "[|snmp]");
    EXPECT_EQ(parse_and_print("04 84 00000001 00", 0, 4), "[|snmp]");
    EXPECT_EQ(parse_and_print("04 03 616263", 0, 4), "[|snmp]");
    EXPECT_EQ(parse_and_print("06 08 2b06010201010500", 0, 9), "[|snmp]");
}

TEST(Ber, ContextNames)
{
    EXPECT_STREQ(ber_context_name(0), "GetRequest");
    EXPECT_STREQ(ber_context_name(8), "Report");
    EXPECT_EQ(ber_context_name(9), nullptr);
}
