// RESP: every element kind, the length verdicts (the largest length
// included), arrays past the nesting limit, and truncation.
#include <gtest/gtest.h>

#include "quillon_printers_app/resp_builders.h"
#include "engine/nesting.h"
#include "printer_support/capture.h"
#include "printers/app/resp.h"

TEST(Resp, Elements)
{
    struct {
        const char *what;
        std::string segment, expect;
    } cases[] = {
        {"simple string, error, integer", "+OK\r\n-ERR no\r\n:42\r\n", ": RESP \"OK\" \"ERR no\" \"42\""},
        {"bulk string", "$5\r\nhello\r\n", ": RESP \"hello\""},
        {"bulk bytes before the CR LF pass silently", "$2\r\nhixyz\r\n", ": RESP \"hi\""},
        {"empty bulk string", "$0\r\n\r\n", ": RESP empty"},
        {"null bulk string", "$-1\r\n", ": RESP null"},
        {"null array", "*-1\r\n", ": RESP null"},
        {"empty array", "*0\r\n", ": RESP empty"},
        {"command array", "*3\r\n$3\r\nSET\r\n$1\r\nk\r\n$1\r\nv\r\n", ": RESP \"SET\" \"k\" \"v\""},
        {"nested arrays", "*2\r\n*1\r\n:1\r\n*2\r\n+a\r\n$-1\r\n", ": RESP \"1\" \"a\" null"},
        {"largest length", "$2147483647\r\n", ": RESP [|RESP]"},
        {"length too large", "$2147483648\r\n+x\r\n", ": RESP length too large \"x\""},
        {"214748364 then 9", "$2147483649\r\n+x\r\n", ": RESP length too large \"x\""},
        {"214748365 then 0", "$2147483650\r\n+x\r\n", ": RESP length too large \"x\""},
        {"empty simple string", "+\r\n", ": RESP \"\""},
        {"very long length", "*99999999999999\r\n", ": RESP length too large"},
        {"minus zero", "$-0\r\n", ": RESP length negative and not -1"},
        {"minus two", "*-2\r\n", ": RESP length negative and not -1"},
        {"two minus signs", "$--1\r\n", ": RESP invalid \"1\""},
        {"minus after the digits", "$1-\r\n", ": RESP invalid [|RESP]"},
        {"a letter in the length", "$1x2\r\n", ": RESP invalid \"2\""},
        {"CR without LF", "$12\rab\r\n", ": RESP invalid \"b\""},
        {"inline command", "PING\r\n\r\n", ": RESP \"PING\""},
        {"inline after CR LF", "\r\nPING\n", ": RESP \"PING\""},
        {"only CR and LF", "\r\n\r\n", ": RESP [|RESP]"},
        {"string without its CR LF", "+OK", ": RESP [|RESP]"},
        {"bulk data beyond the segment", "$9\r\nab", ": RESP [|RESP]"},
        {"bulk without its CR LF", "$1\r\na", ": RESP \"a\" [|RESP]"},
        {"array of too few elements", "*2\r\n:1\r\n", ": RESP \"1\" [|RESP]"},
        {"escaped text", "+a\x01\r\n", ": RESP \"a^A\""},
    };
    for (const auto &k : cases)
        EXPECT_EQ(resp_text(k.segment), k.expect) << k.what;
    // -T resp on another port.
    bytes_t f = tcp4(1, 2, text_bytes("+OK\r\n"));
    EXPECT_EQ(after_length(print_packet(RAW_IP, f, opts().T(PACKET_TYPE_RESP).K())), ": RESP \"OK\"");
    // A segment of length 0 prints nothing.
    EXPECT_EQ(resp_text(""), "");
}

TEST(Resp, ReadLengthVerdicts)
{
    struct {
        const char *line;
        int32_t value;
        size_t end;
    } cases[] = {
        {"2147483647\r\n", 2147483647, 12}, {"2147483648\r\n", -3, 12}, {"214748364\r\n", 214748364, 11},
        {"-1\r\n", -1, 4},  {"-0\r\n", -4, 4},  {"-2\r\n", -4, 4},  {"1-", -5, 2},
        {"\r\n", -5, 1},    {"12", -2, 2},      {"12\r", -2, 3},    {"", -2, 0},
    };
    for (const auto &k : cases) {
        std::string s = k.line;
        guarded_buffer buf(s.size() + 1);
        const uint8_t *p = buf.place((const uint8_t *)s.data(), s.size());
        captured_context c;
        c.packet(p, s.size());
        const uint8_t *end = nullptr;
        EXPECT_EQ(resp_read_length(&c.ctx, p, (uint32_t)s.size(), &end), k.value) << k.line;
        EXPECT_EQ((size_t)(end - p), k.end) << k.line;
    }
}

TEST(Resp, NestingAndTruncation)
{
    std::string deep;
    for (int i = 0; i < 5000; i++)
        deep += "*1\r\n";
    deep += ":1\r\n";
    std::string s = resp_text(deep);
    EXPECT_NE(s.find(nesting_marker), std::string::npos) << s.substr(0, 80);
    EXPECT_EQ(s.find("\"1\""), std::string::npos);
    // Arrays within the limit print their innermost element.
    std::string ok;
    for (int i = 0; i < PRINT_NESTING_LIMIT - 2; i++)
        ok += "*1\r\n";
    EXPECT_EQ(resp_text(ok + ":7\r\n"), ": RESP \"7\"");

    const std::string array = "*2\r\n$3\r\nGET\r\n*1\r\n$2\r\nab\r\n";
    bytes_t frame = tcp4(40000, 6379, text_bytes(array));
    std::vector<std::string> lines = truncation_sweep(RAW_IP, frame, opts().K());
    for (size_t n = 40; n < frame.size(); n++)
        EXPECT_NE(lines[n].find(" [|RESP]"), std::string::npos) << n << ": " << lines[n];
    EXPECT_EQ(after_length(lines[frame.size()]), ": RESP \"GET\" \"ab\"");
}
