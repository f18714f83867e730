// Error texts into bounded buffers, and trace output.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/console.h"
#include "test_support/child.h"
#include "vesk-int.h"

namespace {

// A buffer with guard bytes on both sides.
struct guarded {
    unsigned char raw[600];
    char *buf(size_t offset = 64) { return reinterpret_cast<char *>(raw + offset); }
    guarded() { memset(raw, 0xA5, sizeof raw); }
    bool intact_from(size_t from) const
    {
        for (size_t i = from; i < sizeof raw; i++)
            if (raw[i] != 0xA5)
                return false;
        return true;
    }
};

TEST(FormatErrnoMessage, AppendsTextWhenRoomLeft)
{
    char buf[VESK_ERRBUF_SIZE];
    format_errno_message(buf, sizeof buf, ENOENT, "%s", "open x");
    EXPECT_EQ(std::string(buf), std::string("open x: ") + strerror(ENOENT));
    format_errno_message(buf, sizeof buf, 99999, "malloc");
    EXPECT_STREQ(buf, "malloc: Error 99999");
}

TEST(FormatErrnoMessage, TruncatesToTheBuffer)
{
    const struct {
        size_t size;
        const char *message;
        const char *expected;
    } cases[] = {
        {10, "12345678", "12345678"}, // 2 bytes left: nothing appended
        {10, "1234567", "1234567: "},  // 3 left: ": " and no text
        {10, "123456", "123456: N"},
        {5, "123456789", "1234"},
        {1, "abc", ""},
    };
    for (const auto &c : cases) {
        guarded g;
        format_errno_message(g.buf(), c.size, ENOENT, "%s", c.message);
        EXPECT_STREQ(g.buf(), c.expected) << c.size << " " << c.message;
        EXPECT_TRUE(g.intact_from(64 + c.size));
    }
    // A 300-character argument into a 256-byte buffer.
    guarded g;
    std::string longtext(300, 'y');
    format_errno_message(g.buf(), VESK_ERRBUF_SIZE, EINVAL, "%s", longtext.c_str());
    EXPECT_EQ(strlen(g.buf()), VESK_ERRBUF_SIZE - 1u);
    EXPECT_TRUE(g.intact_from(64 + VESK_ERRBUF_SIZE));
}

TEST(BoundedCopies, NeverPastTheBuffer)
{
    std::string text(256, 'm'); // 256 characters: with its terminator, 257 bytes
    guarded g;
    vesk_copy_text(g.buf(), VESK_ERRBUF_SIZE, text.c_str());
    EXPECT_EQ(std::string(g.buf()), text.substr(0, 255));
    EXPECT_TRUE(g.intact_from(64 + VESK_ERRBUF_SIZE));

    guarded f;
    vesk_format(f.buf(), VESK_ERRBUF_SIZE, "%s: %s", text.c_str(), "x");
    EXPECT_EQ(strlen(f.buf()), 255u);
    EXPECT_TRUE(f.intact_from(64 + VESK_ERRBUF_SIZE));
}

TEST(FormatWin32Error, TextThenCode)
{
    guarded g;
    format_win32_error(ENOENT, g.buf());
    EXPECT_EQ(std::string(g.buf()), std::string(strerror(ENOENT)) + " (2)");
    format_win32_error(0xFFFFFFFFu, g.buf()); // full 32-bit width, no text
    EXPECT_STREQ(g.buf(), " (4294967295)");
    format_win32_error(100000, g.buf());
    EXPECT_STREQ(g.buf(), " (100000)");
    EXPECT_TRUE(g.intact_from(64 + VESK_ERRBUF_SIZE + 1));
}

TEST(VeskStrerror, LibraryText)
{
    EXPECT_STREQ(vesk_strerror(EACCES), strerror(EACCES));
    EXPECT_NE(vesk_strerror(123456)[0], '\0');
}

TEST(TraceFileBasename, Forms)
{
    EXPECT_EQ(trace_file_basename(nullptr), nullptr);
    const char empty[] = "";
    EXPECT_EQ(trace_file_basename(empty), empty);
    EXPECT_STREQ(trace_file_basename("C:\\src\\libvesk\\vesk.c"), "vesk.c");
    EXPECT_STREQ(trace_file_basename("C:vesk.c"), "vesk.c");
    EXPECT_STREQ(trace_file_basename("/a/b/gencode.c"), "gencode.c");
    EXPECT_STREQ(trace_file_basename("a\\b/c\\d.c"), "d.c");
    EXPECT_STREQ(trace_file_basename("optimize.c"), "optimize.c");
    EXPECT_STREQ(trace_file_basename("dir/"), "");
}

// Runs fn in a child with VESK_TRACE set (or unset) and stdout/stderr going
// to files; returns the child's exit status and what it wrote.
struct child_result {
    int status;
    std::string out, err;
};

std::string slurp(int fd)
{
    std::string s;
    lseek(fd, 0, SEEK_SET);
    char buf[512];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, static_cast<size_t>(n));
    return s;
}

template <class F> child_result in_child(const char *trace, F fn)
{
    char out_name[] = "/tmp/vesk_trace_outXXXXXX";
    char err_name[] = "/tmp/vesk_trace_errXXXXXX";
    int out = mkstemp(out_name);
    int err = mkstemp(err_name);
    unlink(out_name);
    unlink(err_name);
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out, 1);
        dup2(err, 2);
        if (trace != nullptr)
            setenv("VESK_TRACE", trace, 1);
        else
            unsetenv("VESK_TRACE");
        int rc = fn();
        fflush(stdout);
        fflush(stderr);
        _exit(rc);
    }
    int status = wait_child(pid);
    child_result r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
    close(out);
    close(err);
    return r;
}

TEST(TraceLevel, FromFirstCharacter)
{
    const struct {
        const char *value;
        int level;
    } cases[] = {{nullptr, 0}, {"2", 2}, {"1", 1}, {"0", 0}, {"x", 72}, {"37", 3}};
    for (const auto &c : cases) {
        child_result r = in_child(c.value, [] { return vesk_trace_level(); });
        EXPECT_EQ(r.status, c.level) << (c.value ? c.value : "(unset)");
    }
    // Read once: a change of the variable later is not seen.
    child_result r = in_child("2", [] {
        int first = vesk_trace_level();
        setenv("VESK_TRACE", "5", 1);
        return first * 10 + vesk_trace_level();
    });
    EXPECT_EQ(r.status, 22);
}

TEST(TraceLine, GoesToStandardErrorOnly)
{
    child_result r = in_child("1", [] {
        printf("capture bytes");
        VESK_TRACE(1, "hello %d\n", 5);
        VESK_TRACE(2, "detail\n");
        vesk_trace_line(1, "[Plugin] ", "C:\\x\\vesk-plugin.c", 77, "loaded\n");
        return 0;
    });
    EXPECT_EQ(r.out, "capture bytes"); // standard output untouched
    // Not a terminal: no colour sequences.
    std::string expected = "errors_test.cpp(" + std::to_string(__LINE__ - 7) + "): hello 5\n" +
                           "[Plugin] vesk-plugin.c(77): loaded\n";
    EXPECT_EQ(r.err, expected);

    child_result quiet = in_child(nullptr, [] {
        VESK_TRACE(1, "hello\n");
        return 0;
    });
    EXPECT_EQ(quiet.err, "");
}

TEST(TraceLine, ColouredOnATerminal)
{
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        GTEST_SKIP() << "no pseudo-terminal";
    const char *slave_name = ptsname(master);
    ASSERT_NE(slave_name, nullptr);
    std::string slave(slave_name);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(slave.c_str(), O_RDWR | O_NOCTTY);
        dup2(fd, 2);
        setenv("VESK_TRACE", "1", 1);
        vesk_trace_line(1, "", "a/b/vesk.c", 12, "msg\n");
        fflush(stderr);
        _exit(0);
    }
    wait_child(pid);
    std::string got;
    char buf[256];
    fcntl(master, F_SETFL, O_NONBLOCK);
    ssize_t n;
    while ((n = read(master, buf, sizeof buf)) > 0)
        got.append(buf, static_cast<size_t>(n));
    close(master);
    // Bright green place, bright white message, then the terminal's own
    // colours; the terminal turns the line end into CR LF.
    EXPECT_EQ(got, "\x1b[0;92;49mvesk.c(12): \x1b[0;97;49mmsg\r\n\x1b[0m");
}

TEST(Perror, PrefixColonText)
{
    child_result r = in_child(nullptr, [] {
        char errbuf[VESK_ERRBUF_SIZE];
        vesk_t *p = create_live_handle(errbuf, 0);
        vesk_copy_text(p->errbuf, sizeof p->errbuf, "it broke");
        vesk_perror(p, "quillon");
        return strcmp(vesk_geterr(p), "it broke") == 0 ? 0 : 1;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "quillon: it broke\n");
}

TEST(ConsoleAttributes, AnsiSequences)
{
    char buf[32];
    const struct {
        uint16_t attributes;
        const char *sequence;
    } cases[] = {
        {0x0007, "\x1b[0m"},       // the terminal's own colours
        {0x000A, "\x1b[0;92;49m"}, // bright green
        {0x000F, "\x1b[0;97;49m"}, // bright white
        {0x000B, "\x1b[0;96;49m"}, // bright cyan
        {0x000C, "\x1b[0;91;49m"}, // bright red
        {0x000D, "\x1b[0;95;49m"}, // bright magenta
        {0x000E, "\x1b[0;93;49m"}, // bright yellow
        {0x001E, "\x1b[0;93;44m"}, // on blue
        {0x00C1, "\x1b[0;34;101m"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(console_attribute_sequence(c.attributes, buf, sizeof buf), c.sequence) << c.attributes;

    // A file is no console: nothing is written.
    FILE *f = tmpfile();
    ASSERT_NE(f, nullptr);
    uint16_t saved = 0;
    EXPECT_EQ(console_get_attributes(f, &saved), -1);
    EXPECT_EQ(console_set_attributes(f, 0x000A), -1);
    EXPECT_EQ(ftell(f), 0);
    fclose(f);
}

} // namespace
