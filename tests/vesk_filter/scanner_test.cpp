// The filter scanner: tokens, values and error texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filter/gencode.h"
#include "grammar.h"

#define YYSTYPE VESK_STYPE
#include "scanner.h"

namespace {

// Scans text whole; returns "TOKEN value ..." or "error: <message>".
std::string scan(const char *text)
{
    vesk_t handle{};
    compile_context cx{};
    cx.handle = &handle;
    init_compiler_memory(&cx);
    std::string out;
    yyscan_t scanner = nullptr;
    try {
        if (vesk_lex_init_extra(&cx, &scanner) != 0)
            throw compile_abort{};
        vesk__scan_string(text, scanner);
        VESK_STYPE value;
        for (int token; (token = vesk_lex(&value, scanner)) != 0;) {
            if (!out.empty())
                out += ' ';
            switch (token) {
            case NUM: out += "NUM " + std::to_string(value.h); break;
            case ID: out += std::string("ID ") + value.s; break;
            case HID: out += std::string("HID ") + value.s; break;
            case HID6: out += std::string("HID6 ") + value.s; break;
            case EID:
            case AID: {
                char buf[32];
                snprintf(buf, sizeof buf, "%02x:%02x:%02x:%02x:%02x:%02x", value.e[0], value.e[1],
                         value.e[2], value.e[3], value.e[4], value.e[5]);
                out += std::string(token == EID ? "EID " : "AID ") + buf;
                break;
            }
            default:
                if (token < 256)
                    out += std::string("'") + char(token) + "'";
                else
                    out += "T" + std::to_string(token);
            }
        }
    } catch (const compile_abort &) {
        out = std::string("error: ") + handle.errbuf;
    }
    if (scanner != nullptr)
        vesk_lex_destroy(scanner);
    free_compiler_memory(&cx);
    return out;
}

std::string t(int token) { return "T" + std::to_string(token); }

TEST(scanner, keywords_names_and_numbers)
{
    struct row {
        const char *text;
        std::string tokens;
    } rows[] = {
        {"host", t(HOST)},
        {"hostx", "ID hostx"},
        {"Host", "ID Host"},
        {"ether link ppp slip fddi tr wlan", t(LINK) + " " + t(LINK) + " " + t(LINK) + " " + t(LINK) + " " +
                                                 t(LINK) + " " + t(LINK) + " " + t(LINK)},
        {"es-is is-is lsu", t(ESIS) + " " + t(ISIS) + " " + t(LSSU)},
        {"and && or || not", t(AND) + " " + t(AND) + " " + t(OR) + " " + t(OR) + " '!'"},
        {"1", "NUM 1"},
        {"017 0x1F 0XfF", "NUM 15 NUM 31 NUM 255"},
        {"4294967295", "NUM 4294967295"},
        {"1.2", "HID 1.2"},
        {"10.0.0.1", "HID 10.0.0.1"},
        {"1.2.3.4.5", "ID 1.2.3.4.5"},
        {"1.", "ID 1."},
        {"0x 0xg 123abc", "ID 0x ID 0xg ID 123abc"},
        {"tcp-syn icmp-echo icmp6-certpathadvert tcpflags", "NUM 2 NUM 8 NUM 149 NUM 13"},
        {"aa:bb:cc:dd:ee:ff", "EID aa:bb:cc:dd:ee:ff"},
        {"a-b-c-d-e-f", "EID 0a:0b:0c:0d:0e:0f"},
        {"0011.2233.4455", "EID 00:11:22:33:44:55"},
        {"aabbccddeeff", "EID aa:bb:cc:dd:ee:ff"},
        {"$1f", "AID 1f:00:00:00:00:00"},
        {"::1 fe80::1 1:2:3:4:5:6:1.2.3.4", "HID6 ::1 HID6 fe80::1 HID6 1:2:3:4:5:6:1.2.3.4"},
        {"fe80::1%eth0", "HID6 fe80::1 '%' ID eth0"},
        {"\\foo(", "ID foo '('"},
        {"&&&", t(AND) + " '&'"},
        {"!!", "'!' '!'"},
        {">= <= != == << >>", t(GEQ) + " " + t(LEQ) + " " + t(NEQ) + " '=' " + t(LSH) + " " + t(RSH)},
        {"ip[2:2]", t(IP) + " '[' NUM 2 ':' NUM 2 ']'"},
        {" \t\r\n", ""},
    };
    for (const row &r : rows)
        EXPECT_EQ(scan(r.text), r.tokens) << r.text;
}

TEST(scanner, malformed_input_is_reported)
{
    struct row {
        const char *text;
        const char *error;
    } rows[] = {
        {"1:2:3:4:5", "error: bogus ethernet address 1:2:3:4:"},
        {"::/0", "error: illegal token: ::/"},
        {"$", "error: illegal token: $"},
        {"$g", "error: illegal token: $"},
        {"**", "error: illegal token: **"},
        {"//", "error: illegal token: //"},
        {"%%", "error: illegal token: %%"},
        {"_x", "error: illegal char '_'"},
        {"1::2::3", "error: bogus ethernet address 1::2::"},
        {"1:2:3:4:5:6:7:8:9", "error: bogus ethernet address 1:2:3:4:5:6:7:8:"},
        // Numbers whose digits do not fit their base, or that exceed 32
        // bits, are rejected instead of becoming other numbers.
        {"09", "error: number 09 is not a valid octal number"},
        {"079", "error: number 079 is not a valid octal number"},
        {"4294967296", "error: number 4294967296 is too large (more than 32 bits)"},
        {"0x100000000", "error: number 0x100000000 is too large (more than 32 bits)"},
    };
    for (const row &r : rows)
        EXPECT_EQ(scan(r.text), r.error) << r.text;
}

TEST(scanner, ipv6_texts_that_do_not_convert_are_bogus)
{
    // Matches the textual form but is no address: a dotted tail out of
    // range.
    EXPECT_EQ(scan("::1.2.3.256"), "error: bogus IPv6 address ::1.2.3.256");
}

} // namespace
