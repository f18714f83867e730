// The option scanner against a table of command lines.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "cmdline-table.h"
#include "getopt.h"
#include "quillon.h"

namespace {

struct step {
    int result;
    const char *argument; // expected optarg, or null
};

struct scanner_case {
    const char *title;
    bool posixly_correct;
    bool long_only;
    const char *options; // null: the program's own option string
    bool use_table;      // scan with the program's long-option table
    std::vector<std::string> words;
    std::vector<step> steps; // results before the final -1
    std::vector<std::string> final_words;
    int final_index;
    const char *messages; // everything written to standard error
};

const scanner_case cases[] = {
    {"cluster of flags", false, false, nullptr, true,
     {"q", "-vvv", "-n"}, {{'v', nullptr}, {'v', nullptr}, {'v', nullptr}, {'n', nullptr}},
     {"q", "-vvv", "-n"}, 3, ""},
    {"attached and separate arguments", false, false, nullptr, true,
     {"q", "-s100", "-s", "200", "-ns300"}, {{'s', "100"}, {'s', "200"}, {'n', nullptr}, {'s', "300"}},
     {"q", "-s100", "-s", "200", "-ns300"}, 5, ""},
    {"operands move behind the options", false, false, nullptr, true,
     {"q", "tcp", "-n", "port", "80"}, {{'n', nullptr}},
     {"q", "-n", "tcp", "port", "80"}, 2, ""},
    {"several runs of operands", false, false, nullptr, true,
     {"q", "a", "-n", "b", "c", "-r", "f", "d", "-v"},
     {{'n', nullptr}, {'r', "f"}, {'v', nullptr}},
     {"q", "-n", "-r", "f", "-v", "a", "b", "c", "d"}, 5, ""},
    {"POSIXLY_CORRECT stops at the first operand", true, false, nullptr, true,
     {"q", "-e", "tcp", "-n"}, {{'e', nullptr}}, {"q", "-e", "tcp", "-n"}, 2, ""},
    {"leading + stops at the first operand", false, false, "+n", false,
     {"q", "tcp", "-n"}, {}, {"q", "tcp", "-n"}, 1, ""},
    {"leading - returns operands in order", false, false, "-n", false,
     {"q", "tcp", "-n", "80"}, {{1, "tcp"}, {'n', nullptr}, {1, "80"}},
     {"q", "tcp", "-n", "80"}, 4, ""},
    {"two dashes end the options", false, false, nullptr, true,
     {"q", "x", "-n", "--", "-v", "y"}, {{'n', nullptr}},
     {"q", "-n", "--", "x", "-v", "y"}, 3, ""},
    {"a lone dash is an operand", false, false, nullptr, true,
     {"q", "-r", "-", "-"}, {{'r', "-"}}, {"q", "-r", "-", "-"}, 3, ""},
    {"long option by prefix with =", false, false, nullptr, true,
     {"q", "--snap=100", "--number", "--print"},
     {{'s', "100"}, {'#', nullptr}, {LONGOPT_PRINT, nullptr}},
     {"q", "--snap=100", "--number", "--print"}, 4, ""},
    {"long option argument in the next word", false, false, nullptr, true,
     {"q", "--interface", "eth0", "--version"}, {{'i', "eth0"}, {LONGOPT_VERSION, nullptr}},
     {"q", "--interface", "eth0", "--version"}, 4, ""},
    {"an empty value after = is a value", false, false, nullptr, true,
     {"q", "--linktype="}, {{'y', ""}}, {"q", "--linktype="}, 2, ""},
    {"ambiguous prefix", false, false, nullptr, true,
     {"q", "--list"}, {{'?', nullptr}}, {"q", "--list"}, 2,
     "quillon: option `--list' is ambiguous\n"},
    {"no argument allowed", false, false, nullptr, true,
     {"q", "--help=x"}, {{'?', nullptr}}, {"q", "--help=x"}, 2,
     "quillon: option `--help' doesn't allow an argument\n"},
    {"long option missing its argument", false, false, nullptr, true,
     {"q", "--snapshot-length"}, {{'?', nullptr}}, {"q", "--snapshot-length"}, 1,
     "quillon: option `--snapshot-length' requires an argument\n"},
    {"unknown long option", false, false, nullptr, true,
     {"q", "--bogus=1"}, {{'?', nullptr}}, {"q", "--bogus=1"}, 2,
     "quillon: unrecognized option `--bogus=1'\n"},
    {"short option missing its argument", false, false, nullptr, true,
     {"q", "-n", "-Q"}, {{'n', nullptr}, {'?', nullptr}}, {"q", "-n", "-Q"}, 3,
     "quillon: option requires an argument -- Q\n"},
    {"unknown short option", false, false, nullptr, true,
     {"q", "-nk"}, {{'n', nullptr}, {'?', nullptr}}, {"q", "-nk"}, 2,
     "quillon: invalid option -- k\n"},
    {"unknown short option, POSIXLY_CORRECT", true, false, nullptr, true,
     {"q", "-k"}, {{'?', nullptr}}, {"q", "-k"}, 2, "quillon: illegal option -- k\n"},
    {"leading : reports a missing argument quietly", false, false, ":s:", false,
     {"q", "-s"}, {{':', nullptr}}, {"q", "-s"}, 2, ""},
    {"optional argument only attached", false, false, "a::b", false,
     {"q", "-a", "-b", "-axy"}, {{'a', nullptr}, {'b', nullptr}, {'a', "xy"}},
     {"q", "-a", "-b", "-axy"}, 4, ""},
    {"W; takes a long option", false, false, "nW;", true,
     {"q", "-W", "snap=9", "-Wnumber"}, {{'s', "9"}, {'#', nullptr}},
     {"q", "-W", "snap=9", "-Wnumber"}, 4, ""},
    {"long-only mode", false, true, nullptr, true,
     {"q", "-snap=5", "-n", "-number"}, {{'s', "5"}, {'n', nullptr}, {'#', nullptr}},
     {"q", "-snap=5", "-n", "-number"}, 4, ""},
};

class ScannerTable : public ::testing::TestWithParam<scanner_case> {};

TEST_P(ScannerTable, ScansAsExpected)
{
    const scanner_case &c = GetParam();
    program_name = "quillon";
    if (c.posixly_correct)
        setenv("POSIXLY_CORRECT", "1", 1);
    else
        unsetenv("POSIXLY_CORRECT");

    std::vector<std::string> storage = c.words;
    std::vector<char *> argv;
    for (std::string &w : storage)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(storage.size());
    const char *options = c.options != nullptr ? c.options : short_options;
    const long_option *table = c.use_table ? long_option_table : nullptr;

    testing::internal::CaptureStderr();
    quillon_optind = 0;
    std::vector<step> got;
    std::vector<std::string> arguments;
    for (int guard = 0; guard < 50; guard++) {
        int r = c.long_only ? quillon_getopt_long_only(argc, argv.data(), options, table, nullptr)
                            : quillon_getopt_long(argc, argv.data(), options, table, nullptr);
        if (r == -1)
            break;
        got.push_back({r, nullptr});
        arguments.push_back(quillon_optarg != nullptr ? quillon_optarg : "<null>");
        if (r == '?' || r == ':')
            break; // the program stops at an error
    }
    std::string messages = testing::internal::GetCapturedStderr();
    unsetenv("POSIXLY_CORRECT");

    ASSERT_EQ(got.size(), c.steps.size()) << c.title;
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].result, c.steps[i].result) << c.title << " step " << i;
        EXPECT_EQ(arguments[i], c.steps[i].argument != nullptr ? c.steps[i].argument : "<null>")
            << c.title << " step " << i;
    }
    std::vector<std::string> final_words;
    for (int i = 0; i < argc; i++)
        final_words.push_back(argv[i]);
    EXPECT_EQ(final_words, c.final_words) << c.title;
    EXPECT_EQ(quillon_optind, c.final_index) << c.title;
    EXPECT_EQ(messages, c.messages) << c.title;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScannerTable, ::testing::ValuesIn(cases));

TEST(Scanner, FlagPointerAndIndexAndOptopt)
{
    program_name = "quillon";
    int flag = 0;
    const long_option table[] = {
        {"alpha", no_argument, &flag, 7},
        {"alps", no_argument, &flag, 7}, // does the same: a shared prefix is not ambiguous
        {"beta", required_argument, nullptr, 'b'},
        {nullptr, 0, nullptr, 0},
    };
    char w0[] = "q", w1[] = "--al", w2[] = "--beta", w3[] = "--beta=1";
    char *argv[] = {w0, w1, w2, nullptr};
    int index = -1;
    quillon_optind = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(quillon_getopt_long(3, argv, "b:", table, &index), 0);
    EXPECT_EQ(flag, 7);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(quillon_getopt_long(3, argv, "b:", table, &index), '?');
    EXPECT_EQ(quillon_optopt, 'b');
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "quillon: option `--beta' requires an argument\n");

    // Messages are off with opterr 0.
    char *argv2[] = {w0, w3, w1, nullptr};
    quillon_optind = 0;
    quillon_opterr = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(quillon_getopt_long(3, argv2, "x", table, &index), 'b');
    EXPECT_STREQ(quillon_optarg, "1");
    EXPECT_EQ(index, 2);
    char bad[] = "-x-";
    char *argv3[] = {w0, bad, nullptr};
    quillon_optind = 0;
    EXPECT_EQ(quillon_getopt_long(2, argv3, "n", nullptr, nullptr), '?');
    EXPECT_EQ(quillon_optopt, 'x');
    quillon_opterr = 1;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
