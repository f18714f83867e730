// The program as a user runs it: reading, writing, rotation, file lists,
// filter files, exit statuses and messages, Ctrl-C.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "quillon_printers_security/vectors/isakmp_vectors.h"
#include "quillon_printers_security/vectors/esp_ah_vectors.h"
#include "run_helpers.h"

using namespace frontend_test;

namespace {

const std::string five = data_file("five-tcp.vesk");
const std::string three = data_file("three-tcp.vesk");
const std::string truncated = data_file("truncated-tcp.vesk");
const std::string two_raw = data_file("two-raw.vesk");
const std::string not_capture = data_file("not-a-capture.vesk");

std::string reading_line(const std::string &path)
{
    return "reading from file " + path + ", link-type EN10MB (Ethernet)\n";
}

// The text of a line after its time stamp (everything after the first
// blank).
std::string after_time(const std::string &line)
{
    size_t blank = line.find(' ');
    return blank == std::string::npos ? "" : line.substr(blank + 1);
}

// Feeds a FIFO with a capture file's header and then one record every
// `gap`, for as long as the reader stays; returns the records written. A
// reader that does not come within STEP_LIMIT_MS leaves it idle.
struct fifo_feeder {
    std::string path;
    std::thread thread;
    std::atomic<int> written{0};
    std::atomic<bool> stop{false};

    fifo_feeder(const std::string &fifo, const std::vector<record> &records,
                std::chrono::milliseconds gap, bool repeat)
        : path(fifo)
    {
        mkfifo(path.c_str(), 0600);
        thread = std::thread([this, records, gap, repeat] {
            int fd = open_fifo_for_writing(path, STEP_LIMIT_MS, &stop);
            if (fd < 0)
                return;
            std::string header = capture_header(1, 65535);
            if (write(fd, header.data(), header.size()) < 0) {
                close(fd);
                return;
            }
            size_t i = 0;
            while (!stop.load()) {
                if (i == records.size()) {
                    if (!repeat)
                        break;
                    i = 0;
                }
                std::string r = record_bytes(records[i++]);
                if (write(fd, r.data(), r.size()) != static_cast<ssize_t>(r.size()))
                    break;
                written++;
                std::this_thread::sleep_for(gap);
            }
            close(fd);
        });
    }
    ~fifo_feeder()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }
};

class Frontend : public ::testing::Test {
protected:
    static void SetUpTestSuite() { signal(SIGPIPE, SIG_IGN); }
};

TEST_F(Frontend, ReadsAFileWithTheCommonOptions)
{
    run_result plain = run_quillon({"-n", "-r", five});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err, reading_line(five));
    std::vector<std::string> lines = packet_lines(plain.out);
    ASSERT_EQ(lines.size(), 5u) << plain.out;
    // Local time of day (TZ is UTC in the tests) and microseconds.
    EXPECT_EQ(lines[0].substr(0, 16), "22:13:20.000000 ");
    EXPECT_EQ(lines[1].substr(0, 16), "22:13:21.250000 ");

    run_result epoch = run_quillon({"-n", "-tt", "-r", five});
    ASSERT_EQ(epoch.status, 0) << epoch.err;
    std::vector<std::string> epoch_lines = packet_lines(epoch.out);
    ASSERT_EQ(epoch_lines.size(), 5u);
    EXPECT_EQ(epoch_lines[2].substr(0, 18), "1700000002.500000 ");
    for (size_t i = 0; i < 5; i++)
        EXPECT_EQ(after_time(epoch_lines[i]), after_time(lines[i]));

    // --number puts the number first; -t drops the time stamp; -c stops.
    run_result numbered = run_quillon({"-n", "--number", "-t", "-c", "3", "-r", five});
    ASSERT_EQ(numbered.status, 0) << numbered.err;
    std::vector<std::string> numbered_lines = packet_lines(numbered.out);
    ASSERT_EQ(numbered_lines.size(), 3u);
    for (size_t i = 0; i < 3; i++)
        EXPECT_EQ(numbered_lines[i], "    " + std::to_string(i + 1) + "  " + after_time(lines[i]));

    // Options after the file name and the -# spelling work the same.
    run_result permuted = run_quillon({"-r", five, "-#", "-t", "-n", "-c3"});
    EXPECT_EQ(permuted.status, 0);
    EXPECT_EQ(permuted.out, numbered.out);

    // -x adds a dump below each packet line.
    run_result hex = run_quillon({"-n", "-x", "-r", five});
    ASSERT_EQ(hex.status, 0) << hex.err;
    EXPECT_GT(lines_of(hex.out).size(), 5u);
    EXPECT_NE(hex.out.find("0x0000:"), std::string::npos) << hex.out;
}

TEST_F(Frontend, StandardInputAsTheFile)
{
    run_result from_file = run_quillon({"-n", "-r", five});
    run_result from_stdin = run_quillon({"-n", "-r", "-"}, five);
    ASSERT_EQ(from_stdin.status, 0) << from_stdin.err;
    EXPECT_EQ(from_stdin.out, from_file.out);
    EXPECT_EQ(from_stdin.err, reading_line("-"));
}

TEST_F(Frontend, WritesAndReadsBack)
{
    temp_dir dir;
    std::string out = dir.file("copy.vesk");
    run_result w = run_quillon({"-w", out, "-r", five});
    ASSERT_EQ(w.status, 0) << w.err;
    EXPECT_EQ(w.out, "");
    EXPECT_EQ(w.err, reading_line(five));
    capture written = read_capture(out);
    capture original = read_capture(five);
    ASSERT_TRUE(written.ok);
    EXPECT_EQ(written.link_type, 1u);
    EXPECT_EQ(written.records, original.records);

    run_result again = run_quillon({"-n", "-r", out});
    EXPECT_EQ(again.out, run_quillon({"-n", "-r", five}).out);

    // -c with -w writes only that many; --print also prints them.
    std::string some = dir.file("some.vesk");
    run_result printed = run_quillon({"-n", "--print", "-c", "2", "-w", some, "-r", five});
    ASSERT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(packet_lines(printed.out).size(), 2u);
    capture two = read_capture(some);
    ASSERT_EQ(two.records.size(), 2u);
    EXPECT_EQ(two.records[1], original.records[1]);

    // -w - writes the capture to standard output; -U flushes each packet.
    run_result to_stdout = run_quillon({"-U", "-w", "-", "-r", five});
    ASSERT_EQ(to_stdout.status, 0) << to_stdout.err;
    write_file(dir.file("piped.vesk"), to_stdout.out);
    EXPECT_EQ(read_capture(dir.file("piped.vesk")).records, original.records);
}

TEST_F(Frontend, FailedWriteOfTheOutputFileEndsWithItsError)
{
    struct stat st;
    if (stat("/dev/full", &st) != 0)
        GTEST_SKIP() << "no /dev/full";
    run_result r = run_quillon({"-w", "/dev/full", "-r", five});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;

    // Printed output that cannot be written is a failure too.
    run_result printing = run_quillon_with_stdout({"-n", "-r", five}, "/dev/full");
    EXPECT_EQ(printing.status, 1);
    EXPECT_NE(printing.err.find("quillon: Unable to write output: No space left on device"),
              std::string::npos)
        << printing.err;
}

TEST_F(Frontend, RotatesBySize)
{
    temp_dir dir;
    std::string big = dir.file("big.vesk");
    // 1016 bytes a record: 985 records take a file past 1000000 bytes.
    std::vector<record> records = make_records(3000, 1000, 1700000000);
    write_capture(big, records);

    struct rotation_case {
        std::vector<std::string> options;
        std::vector<std::string> files;
        std::vector<std::pair<size_t, size_t>> ranges; // records of each file
    };
    const rotation_case cases[] = {
        {{"-C", "1"}, {"dump", "dump1", "dump2", "dump3"},
         {{0, 985}, {985, 1970}, {1970, 2955}, {2955, 3000}}},
        // A ring of two files: the later round overwrites.
        {{"-C", "1", "-W", "2"}, {"dump0", "dump1"}, {{1970, 2955}, {2955, 3000}}},
        // Eleven files: the numbers take two digits.
        {{"-C", "1", "-W", "11"}, {"dump00", "dump01", "dump02", "dump03"},
         {{0, 985}, {985, 1970}, {1970, 2955}, {2955, 3000}}},
    };
    for (const rotation_case &c : cases) {
        temp_dir out;
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"-w", out.file("dump"), "-r", big});
        run_result r = run_quillon(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(out.names(), c.files) << c.options.size();
        for (size_t i = 0; i < c.files.size() && i < out.names().size(); i++) {
            capture got = read_capture(out.file(c.files[i]));
            ASSERT_TRUE(got.ok) << c.files[i];
            std::vector<record> want(records.begin() + c.ranges[i].first,
                                     records.begin() + c.ranges[i].second);
            EXPECT_EQ(got.records, want) << c.files[i];
        }
    }

    // With -z each closed file says that compressing is not available.
    temp_dir out;
    run_result z = run_quillon({"-C", "1", "-z", "gzip", "-w", out.file("dump"), "-r", big});
    ASSERT_EQ(z.status, 0);
    const std::string line = "compress_savefile failed. Functionality not implemented under your system\n";
    size_t count = 0;
    for (size_t at = z.err.find(line); at != std::string::npos; at = z.err.find(line, at + 1))
        count++;
    EXPECT_EQ(count, 3u) << z.err;
}

TEST_F(Frontend, RotationContinuesThroughAFileList)
{
    temp_dir dir;
    std::vector<record> first = make_records(1500, 1000, 1700000000);
    std::vector<record> second = make_records(1500, 1000, 1700010000);
    write_capture(dir.file("a.vesk"), first);
    write_capture(dir.file("b.vesk"), second);
    write_file(dir.file("list"), dir.file("a.vesk") + "\n" + dir.file("b.vesk") + "\n");
    temp_dir out;
    run_result r = run_quillon({"-C", "1", "-w", out.file("dump"), "-V", dir.file("list")});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<record> all = first;
    all.insert(all.end(), second.begin(), second.end());
    std::vector<record> got;
    for (const char *name : {"dump", "dump1", "dump2", "dump3"}) {
        capture c = read_capture(out.file(name));
        ASSERT_TRUE(c.ok) << name;
        got.insert(got.end(), c.records.begin(), c.records.end());
    }
    EXPECT_EQ(got, all);
}

TEST_F(Frontend, RotatesByTime)
{
    temp_dir dir;
    std::vector<record> records = make_records(4, 100, 1700000000);
    {
        fifo_feeder feeder(dir.file("fifo"), records, std::chrono::milliseconds(800), false);
        temp_dir out;
        auto before = time(nullptr);
        run_result r = run_quillon({"-G", "1", "-w", out.file("t-%s"), "-r", dir.file("fifo")});
        auto after = time(nullptr);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> names = out.names();
        ASSERT_GE(names.size(), 2u);
        std::vector<record> got;
        for (const std::string &name : names) {
            ASSERT_EQ(name.substr(0, 2), "t-");
            long when = std::stol(name.substr(2));
            EXPECT_GE(when, before);
            EXPECT_LE(when, after);
            capture c = read_capture(out.file(name));
            got.insert(got.end(), c.records.begin(), c.records.end());
        }
        EXPECT_EQ(got, records);
    }
    {
        // -G with -W: the run ends when the limit is reached.
        fifo_feeder feeder(dir.file("fifo2"), records, std::chrono::milliseconds(800), true);
        temp_dir out;
        run_result r = run_quillon({"-G", "1", "-W", "2", "-w", out.file("t-%s"), "-r",
                                    dir.file("fifo2")});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("Maximum file limit reached: 2\n"), std::string::npos) << r.err;
        EXPECT_EQ(out.names().size(), 2u);
    }
}

TEST_F(Frontend, RotatesByTimeAndSize)
{
    temp_dir dir;
    std::string fifo = dir.file("fifo");
    mkfifo(fifo.c_str(), 0600);
    // 1100 records of 1016 bytes at once (past 1000000 bytes), then after a
    // pause of more than the period, a few more.
    std::vector<record> burst = make_records(1100, 1000, 1700000000);
    std::vector<record> later = make_records(3, 1000, 1700005000);
    std::thread feeder([&] {
        int fd = open_fifo_for_writing(fifo, STEP_LIMIT_MS);
        if (fd < 0)
            return;
        std::string data = capture_header(1, 65535);
        for (const record &r : burst)
            data += record_bytes(r);
        bool ok = write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
        std::this_thread::sleep_for(std::chrono::milliseconds(2200));
        for (const record &r : later) {
            std::string bytes = record_bytes(r);
            ok = ok && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        }
        close(fd);
    });
    temp_dir out;
    run_result r = run_quillon({"-G", "2", "-C", "1", "-w", out.file("t-%s-"), "-r", fifo});
    feeder.join();
    ASSERT_EQ(r.status, 0) << r.err;
    // The first period: the time-named file and its size-rotated
    // successor; the next period: a new time-named file.
    std::vector<std::string> names = out.names();
    ASSERT_EQ(names.size(), 3u);
    std::string first = names[0];
    EXPECT_EQ(names[1], first + "1");
    EXPECT_NE(names[2], first);
    EXPECT_EQ(names[2].back(), '-');
    EXPECT_EQ(read_capture(out.file(names[0])).records.size(), 985u);
    EXPECT_EQ(read_capture(out.file(names[1])).records.size(), 1100u - 985u);
    EXPECT_EQ(read_capture(out.file(names[2])).records, later);
}

TEST_F(Frontend, TimeNamedFileThatCannotBeMadeIsRefused)
{
    temp_dir out;
    // Expands to more than 1024 characters.
    std::string pattern = out.file(std::string(300, 'x') + "%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c%c");
    run_result r = run_quillon({"-G", "5", "-w", pattern, "-r", five});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("quillon: MakeTimedFilename: strftime"), std::string::npos) << r.err;
    EXPECT_TRUE(out.names().empty());

    run_result too_long = run_quillon({"-C", "1", "-W", "5", "-w", out.file(std::string(1100, 'y')), "-r", five});
    EXPECT_EQ(too_long.status, 1);
    EXPECT_EQ(too_long.err, reading_line(five) +
                                "quillon: too many output files or filename is too long (> 1024)\n");
}

TEST_F(Frontend, FileLists)
{
    temp_dir dir;
    std::string good = run_quillon({"-n", "-r", five}).out + run_quillon({"-n", "-r", three}).out;

    write_file(dir.file("list"), five + "\n" + three + "\n");
    run_result r = run_quillon({"-n", "-V", dir.file("list")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, good);
    EXPECT_EQ(r.err, reading_line(five) + reading_line(three));

    // The list on standard input; -c counts per file.
    run_result counted = run_quillon({"-n", "-c", "2", "-V", "-"}, dir.file("list"));
    ASSERT_EQ(counted.status, 0) << counted.err;
    EXPECT_EQ(packet_lines(counted.out).size(), 4u);

    // A file that fails while it is read: the message, the next file, and
    // the failure in the exit status.
    write_file(dir.file("list2"), five + "\n" + truncated + "\n" + three + "\n");
    run_result broken = run_quillon({"-n", "-V", dir.file("list2")});
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(packet_lines(broken.out).size(), 5u + 2u + 3u) << broken.out;
    EXPECT_NE(broken.err.find("quillon: vesk_loop: "), std::string::npos) << broken.err;
    EXPECT_NE(broken.err.find(reading_line(three)), std::string::npos);

    // A file that does not open ends the run there.
    write_file(dir.file("list3"), five + "\n" + not_capture + "\n" + three + "\n");
    run_result fatal = run_quillon({"-n", "-V", dir.file("list3")});
    EXPECT_EQ(fatal.status, 1);
    EXPECT_EQ(packet_lines(fatal.out).size(), 5u);
    EXPECT_EQ(fatal.err.find(reading_line(three)), std::string::npos);

    // Another link type: fine when printing (the filter is compiled again
    // for it), refused when writing.
    write_file(dir.file("list4"), five + "\n" + two_raw + "\n");
    run_result printed = run_quillon({"-n", "-V", dir.file("list4"), "ip"});
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(packet_lines(printed.out).size(), 7u) << printed.out;
    EXPECT_NE(printed.err.find("reading from file " + two_raw + ", link-type RAW ("),
              std::string::npos)
        << printed.err;
    run_result raw = run_quillon({"-n", "-w", dir.file("w.vesk"), "-V", dir.file("list4")});
    EXPECT_EQ(raw.status, 1);
    EXPECT_NE(raw.err.find("quillon: " + two_raw + ": new dlt does not match original\n"),
              std::string::npos)
        << raw.err;
    EXPECT_EQ(read_capture(dir.file("w.vesk")).records.size(), 5u);

    write_file(dir.file("empty"), "");
    run_result empty = run_quillon({"-V", dir.file("empty")});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "quillon: Nothing in " + dir.file("empty") + "\n");
}

TEST_F(Frontend, FilterFromTheOperandsOrAFile)
{
    const std::string all = run_quillon({"-n", "-r", five}).out;
    ASSERT_EQ(packet_lines(all).size(), 5u) << all;
    const std::string second = packet_lines(all)[1];

    // The operands are joined with single spaces wherever they stand.
    const std::vector<std::vector<std::string>> selecting = {
        {"-n", "-r", five, "tcp", "and", "src", "port", "40001"},
        {"tcp", "-n", "and", "src", "-r", five, "port", "40001"},
        {"-n", "-r", five, "tcp and src port 40001"},
        {"-n", "-F", data_file("filter-with-comments.txt"), "-r", five},
        // With -F the operands are not the filter.
        {"-n", "-F", data_file("filter-with-comments.txt"), "-r", five, "udp"},
    };
    for (const std::vector<std::string> &args : selecting) {
        run_result r = run_quillon(args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> lines = packet_lines(r.out);
        ASSERT_EQ(lines.size(), 1u) << args[0] << " " << args.back();
        EXPECT_EQ(lines[0], second);
    }

    run_result none = run_quillon({"-n", "-r", five, "udp"});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");

    run_result bad = run_quillon({"-n", "-r", five, "tcp", "and", "and"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err.rfind(reading_line(five) + "quillon: ", 0), 0u) << bad.err;
    EXPECT_EQ(bad.out, "");

    temp_dir dir;
    run_result missing = run_quillon({"-n", "-F", dir.file("nothing"), "-r", five});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, reading_line(five) + "quillon: can't open " + dir.file("nothing") +
                               ": No such file or directory\n");

    // -d prints the program instead of reading the packets.
    run_result dump = run_quillon({"-d", "-r", five, "tcp"});
    EXPECT_EQ(dump.status, 0);
    EXPECT_NE(dump.out.find("ret"), std::string::npos) << dump.out;
    EXPECT_EQ(dump.out.find("length 61"), std::string::npos);
}

struct refusal {
    std::vector<std::string> args;
    const char *message; // the whole of standard error after the prefix
};

TEST_F(Frontend, RefusedArgumentsEndTheRunWithTheirMessage)
{
    const refusal cases[] = {
        {{"-c", "0"}, "invalid packet count 0"},
        {{"-B", "0"}, "invalid packet buffer size 0"},
        {{"-B", "2097152"}, "invalid packet buffer size 2097152"},
        {{"-B", "99999999999"}, "invalid packet buffer size 99999999999"},
        {{"-C", "0"}, "invalid file size 0"},
        {{"-C", "-1"}, "invalid file size -1"},
        {{"-C", "1k"}, "invalid file size 1k"},
        {{"-C", "99999999999999999999"}, "invalid file size 99999999999999999999"},
        {{"-C", "99999999999999"}, "file size 99999999999999 is too large"},
        {{"-s", "262145"}, "invalid snaplen 262145"},
        {{"-s", "10k"}, "invalid snaplen 10k"},
        {{"--snapshot-length=-1"}, "invalid snaplen -1"},
        {{"-W", "0"}, "invalid number of output files 0"},
        {{"-G", "-1"}, "invalid number of seconds -1"},
        {{"-Q", "sideways"}, "unknown capture direction `sideways'"},
        {{"-T", "nope"}, "unknown packet type `nope'"},
        {{"-y", "nope"}, "invalid data link type nope"},
        {{"-y", "2"}, "invalid data link type 2"},
        {{"-i", "eth0/15"}, "Channel must be in range [1 - 14]"},
        {{"-i", "eth0/0"}, "Channel must be in range [1 - 14]"},
        {{"-j", "nope"}, "invalid time stamp type nope"},
        {{"-m", "NO-SUCH-MIB-MODULE"}, "could not load MIB module NO-SUCH-MIB-MODULE"},
        {{"-f", "-r", "x"}, "-f can not be used with -V or -r"},
        {{"-V", "x", "-r", "y"}, "-V and -r are mutually exclusive."},
        {{"-tttttt", "-r", "x"}, "only -t, -tt, -ttt, -tttt and -ttttt are supported"},
        {{"-V", "/nonexistent/list"}, "Unable to open file: No such file or directory"},
    };
    for (const refusal &c : cases) {
        run_result r = run_quillon(c.args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.err, std::string("quillon: ") + c.message + "\n") << c.args[0];
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(Frontend, AcceptedArgumentsRun)
{
    const std::vector<std::vector<std::string>> cases = {
        {"-s", "0x40000"}, {"-s", "0"},   {"-T", "RTP"},    {"-Q", "Out"},  {"-G", "0"},
        {"-B", "1"},       {"-W", "1"},   {"-y", "EN10MB"}, {"-y", "1"},    {"-y", "0"},
        {"-C", "5"},       {"-e"}, {"-a", "-b", "-K", "-N", "-S", "-u", "-H", "-Z", "nobody"},
        {"--color"},       {"-E", "secret"}, {"-M", "secret"}, {"-E", "one", "-E", "two", "-M", "a", "-Mb"}, {"--immediate-mode"},
        {"-l", "-O", "-p", "-I", "-U"},
    };
    std::string expected = run_quillon({"-n", "-r", five}).out;
    for (const std::vector<std::string> &c : cases) {
        std::vector<std::string> args = c;
        args.insert(args.end(), {"-n", "-r", five});
        run_result r = run_quillon(args);
        EXPECT_EQ(r.status, 0) << c[0] << ": " << r.err;
        EXPECT_EQ(r.err, reading_line(five)) << c[0];
        // -e adds the link header; -T takes the TCP payloads (HTTP on port 80)
        // from the port printers.
        if (c[0] != "-e" && c[0] != "-T") {
            EXPECT_EQ(r.out, expected) << c[0];
        }
    }
}

TEST_F(Frontend, UsageAndVersion)
{
    run_result version = run_quillon({"--version"});
    EXPECT_EQ(version.status, 0);
    ASSERT_EQ(version.err.rfind("quillon version 1.0.0\nlibvesk version 1.0.0", 0), 0u)
        << version.err;
    EXPECT_NE(version.err.find("OpenSSL"), std::string::npos);
    EXPECT_EQ(version.err.find("Usage:"), std::string::npos);

    const std::string usage =
        "Usage: quillon [-aAbdDefhHIJKlLnNOpqStuUvxX#] [ -B size ] [ -c count ]\n"
        "\t\t[ -C file_size ] [ -E algo:secret ] [ -F file ] [ -G seconds ]\n"
        "\t\t[ -i interface ] [ --immediate-mode ] [ -j tstamptype ]\n"
        "\t\t[ --list-remote-interfaces remote-source  ]\n"
        "\t\t[ -M secret ] [ --number ] [ --print ] [ -Q in|out|inout ]\n"
        "\t\t[ -r file ] [ -s snaplen ]\n"
        "\t\t[ -T type ] [ --version ] [ -V file ] [ -w file ]\n"
        "\t\t[ -W filecount ] [ -y datalinktype ]\n"
        "\t\t[ -z postrotate-command ] [ -Z user ] [ expression ]\n";
    run_result help = run_quillon({"-h", "-c", "0"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, version.err + usage);

    struct bad_case {
        std::vector<std::string> args;
        std::string message;
    };
    const bad_case bad[] = {
        {{"-k"}, "quillon: invalid option -- k\n"},
        {{"-n", "-r"}, "quillon: option requires an argument -- r\n"},
        {{"--list"}, "quillon: option `--list' is ambiguous\n"},
        {{"--help=x"}, "quillon: option `--help' doesn't allow an argument\n"},
        {{"--nonsense"}, "quillon: unrecognized option `--nonsense'\n"},
    };
    for (const bad_case &c : bad) {
        run_result r = run_quillon(c.args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.err, c.message + version.err + usage);
    }
    run_result posix = run_quillon({"-k"}, "", {"POSIXLY_CORRECT=1"});
    EXPECT_EQ(posix.err, "quillon: illegal option -- k\n" + version.err + usage);
}

TEST_F(Frontend, LiveDeviceThatDoesNotOpen)
{
    // No capture driver answers for this name: the library's message ends
    // the run, and the name is not a device number either.
    run_result r = run_quillon({"-i", "no-such-device-quillon-test"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("quillon: ", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
    run_result zero = run_quillon({"-i", "00"});
    EXPECT_EQ(zero.status, 1);
    EXPECT_EQ(zero.err.rfind("quillon: ", 0), 0u) << zero.err;
}

// A one-character device name ("-i 0") once made the library read past the
// name, taking it for a UTF-16 text (caught by the address sanitizer).
TEST_F(Frontend, OneCharacterDeviceName)
{
    run_result r = run_quillon({"-i", "0"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("quillon: ", 0), 0u) << r.err;
}

TEST_F(Frontend, SecretsLeaveTheCommandLine)
{
    temp_dir dir;
    std::string fifo = dir.file("fifo");
    mkfifo(fifo.c_str(), 0600);
    running q = start_quillon({"-E", "esp-secret-text", "-Msig-secret-text", "-r", fifo}, dir.path);
    // The program blocks opening the FIFO; by then the options are parsed.
    std::string cmdline;
    for (int i = 0; i < 200; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        cmdline = read_file("/proc/" + std::to_string(q.pid) + "/cmdline");
        if (cmdline.find("-r") != std::string::npos && cmdline.find("esp-secret") == std::string::npos)
            break;
    }
    EXPECT_EQ(cmdline.find("esp-secret-text"), std::string::npos);
    EXPECT_EQ(cmdline.find("sig-secret-text"), std::string::npos);
    EXPECT_NE(cmdline.find(fifo), std::string::npos);
    int fd = open_fifo_for_writing(fifo, STEP_LIMIT_MS);
    if (fd < 0) {
        kill(q.pid, SIGKILL);
        FAIL() << "quillon did not open the FIFO; it printed: " << wait_quillon(q).err;
    }
    std::string header = capture_header(1, 65535);
    ASSERT_EQ(write(fd, header.data(), header.size()), static_cast<ssize_t>(header.size()));
    close(fd);
    run_result r = wait_quillon(q);
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(Frontend, CtrlCOnASlowlyFedFifo)
{
    temp_dir dir;
    std::vector<record> records = make_records(10, 60, 1700000000);
    fifo_feeder feeder(dir.file("fifo"), records, std::chrono::milliseconds(100), true);
    running q = start_quillon({"-n", "-r", dir.file("fifo")}, dir.path);
    if (!wait_until([&] { return feeder.written.load() >= 5; }, STEP_LIMIT_MS)) {
        kill(q.pid, SIGKILL);
        FAIL() << "quillon read no 5 records; it printed: " << wait_quillon(q).err;
    }
    kill(q.pid, SIGINT);
    run_result r = wait_quillon(q);
    feeder.stop = true;
    EXPECT_EQ(r.status, 0) << r.err;
    // The packets so far, then one newline for the interrupted loop.
    ASSERT_GE(r.out.size(), 2u);
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "\n\n");
    EXPECT_GE(packet_lines(r.out).size(), 5u);
    EXPECT_EQ(r.err, "reading from file " + dir.file("fifo") + ", link-type EN10MB (Ethernet)\n");
}

// The number of threads of a running process, from /proc; -1 when unknown.
int thread_count(pid_t pid)
{
    std::string status = read_file("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find("\nThreads:");
    return at == std::string::npos ? -1 : atoi(status.c_str() + at + 9);
}

TEST_F(Frontend, CtrlCWhileWritingLeavesACompleteFile)
{
    temp_dir dir;
    std::vector<record> records = make_records(10, 60, 1700000000);
    fifo_feeder feeder(dir.file("fifo"), records, std::chrono::milliseconds(100), true);
    std::string out = dir.file("out");
    running q = start_quillon({"-r", dir.file("fifo"), "-w", out}, dir.path);
    // Each record is in the file as soon as it is written.
    const size_t five_records = 24 + 5 * (16 + 60);
    if (!wait_until([&] { return read_file(out).size() >= five_records; }, STEP_LIMIT_MS)) {
        kill(q.pid, SIGKILL);
        FAIL() << "quillon wrote no 5 records; it printed: " << wait_quillon(q).err;
    }
    // Without a terminal or a progress line nothing needs a second thread;
    // Ctrl-C needs none.
    EXPECT_EQ(thread_count(q.pid), 1);
    kill(q.pid, SIGINT);
    run_result r = wait_quillon(q);
    feeder.stop = true;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "reading from file " + dir.file("fifo") + ", link-type EN10MB (Ethernet)\n");
    capture c = read_capture(out);
    ASSERT_TRUE(c.ok);
    ASSERT_GE(c.records.size(), 5u);
    for (size_t i = 0; i < c.records.size(); i++)
        EXPECT_EQ(c.records[i], records[i % records.size()]) << "record " << i;
}

// Output to a file is held in a large buffer; -l (printing) and -U (a
// capture written to standard output) put each packet out as it is handled.
TEST_F(Frontend, PerPacketFlushReachesAFileWhileRunning)
{
    struct {
        std::vector<std::string> args;
        size_t three_packets; // bytes of standard output after three records
    } cases[] = {
        {{"-l", "-n"}, 0}, // counted in lines below
        {{"-U", "-w", "-"}, 24 + 3 * (16 + 60)},
    };
    for (const auto &c : cases) {
        temp_dir dir;
        std::vector<record> records = make_records(10, 60, 1700000000);
        fifo_feeder feeder(dir.file("fifo"), records, std::chrono::milliseconds(100), true);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-r", dir.file("fifo")});
        running q = start_quillon(args, dir.path);
        bool seen = wait_until(
            [&] {
                std::string out = read_file(q.out_path);
                return c.three_packets != 0 ? out.size() >= c.three_packets
                                            : packet_lines(out).size() >= 3;
            },
            STEP_LIMIT_MS);
        kill(q.pid, SIGINT);
        run_result r = wait_quillon(q);
        feeder.stop = true;
        EXPECT_TRUE(seen) << c.args[0] << ": nothing reached the file while running";
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

TEST_F(Frontend, TerminalTitleShowsThePacketCount)
{
    temp_dir dir;
    std::vector<record> records = make_records(2, 60, 1700000000);
    fifo_feeder feeder(dir.file("fifo"), records, std::chrono::milliseconds(1600), false);
    int master = -1;
    running q = start_quillon_on_terminal({"-n", "-r", dir.file("fifo")}, dir.path, &master);
    ASSERT_GE(master, 0);
    std::string screen;
    char buf[4096];
    int64_t end = monotonic_ms() + EXIT_LIMIT_MS;
    for (;;) {
        int64_t left = end - monotonic_ms();
        pollfd p = {master, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) == 0)
            break; // still running: wait_quillon ends it and says so
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0)
            break; // the program has gone: the terminal hangs up
        screen.append(buf, static_cast<size_t>(n));
    }
    close(master);
    run_result r = wait_quillon(q);
    EXPECT_EQ(r.status, 0) << r.err;
    size_t one = screen.find("\033]0;1 packet captured\a");
    size_t two = screen.find("\033]0;2 packets captured\a");
    EXPECT_NE(one, std::string::npos) << screen;
    EXPECT_NE(two, std::string::npos) << screen;
    EXPECT_LT(one, two);
    // Nothing before the first packet: no title with 0.
    EXPECT_EQ(screen.find("0 packets captured"), std::string::npos);
}

TEST_F(Frontend, CtrlCEndsAFileList)
{
    temp_dir dir;
    std::vector<record> records = make_records(10, 60, 1700000000);
    fifo_feeder feeder(dir.file("fifo"), records, std::chrono::milliseconds(100), true);
    write_file(dir.file("list"), dir.file("fifo") + "\n" + five + "\n");
    running q = start_quillon({"-n", "-V", dir.file("list")}, dir.path);
    if (!wait_until([&] { return feeder.written.load() >= 3; }, STEP_LIMIT_MS)) {
        kill(q.pid, SIGKILL);
        FAIL() << "quillon read no 3 records; it printed: " << wait_quillon(q).err;
    }
    kill(q.pid, SIGINT);
    run_result r = wait_quillon(q);
    feeder.stop = true;
    EXPECT_EQ(r.status, 0) << r.err;
    // The second file is not read, and a file source prints no statistics.
    EXPECT_EQ(r.err, "reading from file " + dir.file("fifo") + ", link-type EN10MB (Ethernet)\n");
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "\n\n");
}

TEST_F(Frontend, ProgressLineWhileWriting)
{
    temp_dir dir;
    std::vector<record> records = make_records(3, 60, 1700000000);
    fifo_feeder feeder(dir.file("fifo"), records, std::chrono::milliseconds(900), false);
    run_result r = run_quillon({"-v", "-w", dir.file("out"), "-r", dir.file("fifo")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Got "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\r"), std::string::npos);
    EXPECT_EQ(read_capture(dir.file("out")).records, records);
}

} // namespace

TEST_F(Frontend, EspDecryptionReleasesWhatItLoaded)
{
    // ESP with a cipher of the default provider and two of the legacy one,
    // and an ISAKMP message, decrypted with -E: the run ends with status 0,
    // under the leak checker too (what -E loads is released at exit).
    auto bytes = [](const char *hex) {
        std::string s;
        for (size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2)
            s += static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16));
        return s;
    };
    std::vector<record> records;
    for (const char *hex : {ESP_AES_SHA1_TRANSPORT, ESP_DES_TRANSPORT, ESP_BLOWFISH_SHA1, IKEV1_MAIN_SA}) {
        record r;
        r.seconds = 1700000000 + static_cast<uint32_t>(records.size());
        r.bytes = bytes(hex);
        r.captured = r.wire = static_cast<uint32_t>(r.bytes.size());
        records.push_back(r);
    }
    temp_dir dir;
    std::string path = dir.file("esp.vesk");
    write_capture(path, records, 12);
    run_result r = run_quillon({"-n", "-t", "-r", path, "-E",
                                "0x1001@10.0.0.2 aes-128-cbc-hmac96:0x0102030405060708090a0b0c0d0e0f10,"
                                "0x1003@10.0.0.2 des-cbc:0x0123456789abcdef,"
                                "0x1004@10.0.0.2 blowfish-cbc-hmac96:0x606162636465666768696a6b6c6d6e6f70717273"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "IP 10.0.0.1 > 10.0.0.2: ESP(spi=0x00001001,seq=0x1), length 68: 1234 > 53: [|domain]\n"
                     "IP 10.0.0.1 > 10.0.0.2: ESP(spi=0x00001003,seq=0x1), length 40: 40000 > 80: Flags [S], "
                     "seq 1000, win 8192, length 0\n"
                     "IP 10.0.0.1 > 10.0.0.2: ESP(spi=0x00001004,seq=0x1), length 52: 1234 > 53: [|domain]\n"
                     "IP 10.0.0.1.500 > 10.0.0.2.500: isakmp: phase 1 I ident\n");
}
