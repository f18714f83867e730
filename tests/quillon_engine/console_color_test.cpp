// The --color writer on a terminal and on a pipe, and trace lines.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "engine/console-color.h"
#include "engine/print-context.h"
#include "test_support/child.h"

namespace {

// Runs `body` in a child whose standard output is a terminal (pty) or a
// pipe, and returns what it wrote.
std::string run_child(bool terminal, void (*body)())
{
    int master = -1, fds[2] = {-1, -1};
    pid_t pid;
    if (terminal) {
        pid = forkpty(&master, nullptr, nullptr, nullptr);
    } else {
        if (pipe(fds) != 0)
            return "(pipe failed)";
        pid = fork();
    }
    if (pid < 0)
        return "(fork failed)";
    if (pid == 0) {
        if (!terminal) {
            dup2(fds[1], 1);
            close(fds[0]);
        }
        body();
        fflush(stdout);
        _exit(0);
    }
    int rfd = terminal ? master : fds[0];
    if (!terminal)
        close(fds[1]);
    std::string out = read_until_end(rfd);
    close(rfd);
    wait_child(pid);
    return out;
}

void print_coloured()
{
    print_context ctx;
    memset(&ctx, 0, sizeof ctx);
    set_output_hooks(&ctx);
    ctx.color = 1;
    ctx.printer_name = "ts_print";
    ctx.printf_hook(&ctx, "12:00 ");
    ctx.printer_name = "tcp_print";
    ctx.printf_hook(&ctx, "plain");
    ctx.printer_name = "ether_hdr_print";
    ctx.printf_hook(&ctx, " eth");
}

void print_trace()
{
    setenv("QUILLON_TRACE", "1", 1);
    trace_line(1, "quillon", 42, "hello %d\n", 7);
    trace_line(2, "quillon", 43, "detail\n");
}

} // namespace

TEST(ConsoleColor, TableByPrinterName)
{
    EXPECT_EQ(color_for_printer_name(nullptr), 15);
    EXPECT_EQ(color_for_printer_name("ts_print"), 14);
    EXPECT_EQ(color_for_printer_name("ether_hdr_print"), 11);
    EXPECT_EQ(color_for_printer_name("syslog_print"), 13);
    EXPECT_EQ(color_for_printer_name("txtproto_print"), 12);
    EXPECT_EQ(color_for_printer_name("Ts_print"), 0);
    EXPECT_EQ(color_for_printer_name("tcp_print"), 0);
}

TEST(ConsoleColor, PipeGetsPlainText)
{
    EXPECT_EQ(run_child(false, print_coloured), "12:00 plain eth");
}

TEST(ConsoleColor, TerminalGetsColours)
{
    std::string out = run_child(true, print_coloured);
    // Bright yellow around the time stamp, nothing around the plain text,
    // bright cyan around the Ethernet header; always restored.
    size_t ts = out.find("12:00 ");
    size_t plain = out.find("plain");
    size_t eth = out.find(" eth");
    ASSERT_NE(ts, std::string::npos) << out;
    ASSERT_NE(plain, std::string::npos) << out;
    ASSERT_NE(eth, std::string::npos) << out;
    std::string before_ts = out.substr(0, ts);
    std::string between = out.substr(ts + 6, plain - ts - 6);
    EXPECT_NE(before_ts.find('\x1b'), std::string::npos) << "colour set before the time stamp";
    EXPECT_NE(between.find('\x1b'), std::string::npos) << "colour restored after it";
    EXPECT_EQ(out.substr(plain, 5), "plain");
    EXPECT_NE(out.substr(plain + 5, eth - plain - 5).find('\x1b'), std::string::npos);
    EXPECT_NE(out.substr(eth + 4).find('\x1b'), std::string::npos);
}

TEST(ConsoleColor, TraceLevels)
{
    EXPECT_EQ(run_child(false, print_trace), "quillon(42): hello 7\n");
    std::string tty = run_child(true, print_trace);
    EXPECT_NE(tty.find("quillon(42): hello 7"), std::string::npos) << tty;
    EXPECT_EQ(tty.find("detail"), std::string::npos);
}
