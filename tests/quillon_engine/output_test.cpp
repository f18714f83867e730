// The default output hooks.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "printer_support/capture.h"
#include "engine/print-packet.h"

TEST(OutputHooks, SetOutputHooksStoresTheDefaults)
{
    print_context ctx;
    memset(&ctx, 0, sizeof ctx);
    set_output_hooks(&ctx);
    EXPECT_EQ(ctx.default_print_hook, &default_payload_print);
    EXPECT_EQ(ctx.printf_hook, &output_printf);
    EXPECT_TRUE(ctx.error_hook == (error_hook_fn)&output_error_exit);
    EXPECT_EQ(ctx.warning_hook, &output_warning);
}

TEST(OutputHooks, WarningPrefixAndNewlineRule)
{
    struct {
        const char *program; // program_name
        const char *format;  // warning text
        const char *expect;  // standard error
    } cases[] = {
        {"quillon", "disk %s", "quillon: WARNING: disk full\n"},
        {"quillon", "ends\n", "quillon: WARNING: ends\n"},
        {nullptr, "no name", "WARNING: no name\n"},
        {"quillon", "", "quillon: WARNING: "},
    };
    for (const auto &c : cases) {
        print_context ctx;
        memset(&ctx, 0, sizeof ctx);
        set_output_hooks(&ctx);
        ctx.program_name = c.program;
        testing::internal::CaptureStderr();
        ctx.warning_hook(&ctx, c.format, "full");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expect) << c.format;
    }
}

TEST(OutputHooksDeathTest, ErrorExitsWithStatusOne)
{
    print_context ctx;
    memset(&ctx, 0, sizeof ctx);
    set_output_hooks(&ctx);
    ctx.program_name = "quillon";
    EXPECT_EXIT(ctx.error_hook(&ctx, "bad %d", 7), testing::ExitedWithCode(1), "^quillon: bad 7\n$");
    ctx.program_name = nullptr;
    EXPECT_EXIT(ctx.error_hook(&ctx, "done\n"), testing::ExitedWithCode(1), "^done\n$");
}

TEST(OutputHooks, PrinterOutStoresItsNameBeforeEachCall)
{
    captured_context c;
    printer_out a{&c.ctx, "first_print"};
    printer_out b{&c.ctx, "second_print"};
    a("x");
    b("y");
    a("%s", std::string(3000, 'z').c_str());
    EXPECT_EQ(c.names, (std::vector<std::string>{"first_print", "second_print", "first_print"}));
    EXPECT_EQ(c.text.size(), 3002u);
}

// Through the default hook a printer's text comes out as "%s" would print
// it: whole, or up to a NUL that %c put in it.
TEST(OutputHooks, PrinterOutThroughTheDefaultHookCutsAtANul)
{
    print_context ctx;
    memset(&ctx, 0, sizeof ctx);
    set_output_hooks(&ctx);
    printer_out out{&ctx, "test_print"};
    struct row {
        int n;            // what the call returns
        const char *text; // what it prints
    };
    std::vector<row> got;
    testing::internal::CaptureStdout();
    got.push_back({out("a%cb", 0), "a"});
    got.push_back({out("%5c|", 0), "    "});
    got.push_back({out("%ld %-3c!", 7L, 'q'), "7 q  !"});
    got.push_back({out("%%c%u%%", 5u), "%c5%"});
    got.push_back({out("x%sz", "y"), "xyz"});
    got.push_back({out("%s", std::string(600, 'w').c_str()), ""});
    got.push_back({out("%d%c%d", 1, 0, 2), "1"});
    got.push_back({out("no conversion at all"), "no conversion at all"});
    got.push_back({out("100%%"), "100%"});
    // Texts alone, written piece by piece; any flag, width or precision
    // still formats.
    got.push_back({out(" %s, %s%s%% of %s.", "a", "", "longer than eight", "z"),
                   " a, longer than eight% of z."});
    got.push_back({out("%s%%%s", "%s", "%%"), "%s%%%"});
    got.push_back({out("[%-4s|%.2s|%3s]", "ab", "cde", "f"), "[ab  |cd|  f]"});
    got.push_back({out("%s %d", "n", -3), "n -3"});
    fflush(stdout);
    std::string text = testing::internal::GetCapturedStdout();
    std::string want;
    for (const row &r : got) {
        std::string t = r.text[0] != '\0' ? r.text : std::string(600, 'w');
        EXPECT_EQ(r.n, (int)t.size()) << t;
        want += t;
    }
    EXPECT_EQ(text, want);
    EXPECT_STREQ(ctx.printer_name, "test_print");
}

// A line built in place comes out as the printf calls it stands for would
// print it, through any hook, in one call while it fits its buffer, and in
// order with the printer's other output.
void build_line(const printer_out &out)
{
    text_out line(out);
    line.add("10.0.0.1");
    line.add('.');
    line.add_unsigned(0);
    line.add(" > ", 3);
    line.add_unsigned(4294967295u);
    line.add(": ");
    for (uint32_t v : {0u, 0xabcu, 0xffffffffu}) {
        line.add_hex(v);
        line.add(' ');
    }
    line.add_hex(0x800, 4);
    line.add_hex(0x12345, 4);
    line.flush();
    out("[%d]", 7);
    line.add(std::string(300, 'c').c_str());
    for (int i = 0; i < 300; i++)
        line.add('d');
    line.add_unsigned(1234567);
}

TEST(OutputHooks, TextOutPrintsWhatPrintfWould)
{
    const std::string want = "10.0.0.1.0 > 4294967295: 0 abc ffffffff 080012345[7]" +
                             std::string(300, 'c') +
                             std::string(300, 'd') + "1234567";
    captured_context c;
    printer_out out{&c.ctx, "line_print"};
    {
        text_out line(out);
        line.add("one ");
        line.add_unsigned(42);
        line.add('!');
    }
    EXPECT_EQ(c.text, "one 42!");
    EXPECT_EQ(c.names, std::vector<std::string>{"line_print"}) << "not one call";
    c.text.clear();
    build_line(out);
    EXPECT_EQ(c.text, want);
    for (const std::string &name : c.names)
        EXPECT_EQ(name, "line_print");

    print_context ctx;
    memset(&ctx, 0, sizeof ctx);
    set_output_hooks(&ctx);
    printer_out direct{&ctx, "line_print"};
    testing::internal::CaptureStdout();
    build_line(direct);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), want);
    EXPECT_STREQ(ctx.printer_name, "line_print");
}

TEST(OutputHooks, DefaultPayloadPrintIsHexAndAsciiAfterNewlineTab)
{
    captured_context c;
    const uint8_t bytes[] = {'A', 'B', 'C'};
    c.packet(bytes, sizeof bytes);
    c.ctx.default_print_hook(&c.ctx, bytes, 3);
    EXPECT_EQ(c.text, "\n\t0x0000:  4142 43                                  ABC");
}
