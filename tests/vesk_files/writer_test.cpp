// Writing and appending classic capture files.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "files_util.h"
#include "test_support/child.h"

using namespace files_test;

namespace {

// A handle to write with: an opened capture, adjusted by each test.
struct source {
    vesk_t *handle = nullptr;
    explicit source(int linktype = 1, int snapshot = 65535, int precision = VESK_TSTAMP_PRECISION_MICRO)
    {
        char errbuf[VESK_ERRBUF_SIZE];
        handle = vesk_open_offline(data_path("sample.vesk").c_str(), errbuf);
        EXPECT_NE(handle, nullptr) << errbuf;
        handle->linktype = linktype;
        handle->snapshot = snapshot;
        handle->opt.tstamp_precision = precision;
    }
    ~source() { vesk_close(handle); }
};

long file_size(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (long)st.st_size : -1;
}

vesk_packet_header packet_header(uint32_t sec, uint32_t frac, uint32_t caplen, uint32_t wire)
{
    return vesk_packet_header{sec, frac, caplen, wire};
}

std::vector<unsigned char> file_header_bytes(uint32_t magic, uint32_t snaplen, uint32_t linkword, int32_t zone = 0)
{
    bytes_builder b;
    b.u32(magic).u16(2).u16(4).u32((uint32_t)zone).u32(0).u32(snaplen).u32(linkword);
    return b.b;
}

// A stream whose writes are counted and may start failing.
struct counting_sink {
    std::vector<unsigned char> bytes;
    int writes = 0;
    size_t fail_after = SIZE_MAX; // bytes accepted before every write fails
};

ssize_t sink_write(void *cookie, const char *buf, size_t size)
{
    auto *s = static_cast<counting_sink *>(cookie);
    ++s->writes;
    // Like a disk that fills up: what fits is written, then nothing.
    size_t room = s->fail_after - s->bytes.size();
    if (room == 0) {
        errno = ENOSPC;
        return -1;
    }
    size_t n = size < room ? size : room;
    s->bytes.insert(s->bytes.end(), buf, buf + n);
    return (ssize_t)n;
}

FILE *open_sink(counting_sink *s)
{
    cookie_io_functions_t io{};
    io.write = sink_write;
    return fopencookie(s, "wb", io);
}

} // namespace

TEST(Writer, CopyOfACaptureIsByteForByteTheSame)
{
    char errbuf[VESK_ERRBUF_SIZE];
    vesk_t *in = vesk_open_offline(data_path("sample.vesk").c_str(), errbuf);
    ASSERT_NE(in, nullptr) << errbuf;
    temp_file out;
    vesk_dumper *d = vesk_dump_open(in, out.c_str());
    ASSERT_NE(d, nullptr) << in->errbuf;
    EXPECT_EQ(in->read_op(in, 0, vesk_dump, reinterpret_cast<unsigned char *>(d)), 0);
    EXPECT_EQ(vesk_dump_flush(d), 0);
    vesk_dump_close(d);
    vesk_close(in);

    temp_file original;
    FILE *f = fopen(data_path("sample.vesk").c_str(), "rb");
    std::vector<unsigned char> want;
    int c;
    while ((c = fgetc(f)) != EOF)
        want.push_back((unsigned char)c);
    fclose(f);
    EXPECT_EQ(out.read(), want);
}

TEST(Writer, HeaderFollowsTheHandle)
{
    struct {
        int linktype, snapshot, precision, ext, zone;
        std::vector<unsigned char> header;
    } cases[] = {
        {1, 65535, 0, 0, 0, file_header_bytes(CLASSIC_MAGIC_MICRO, 65535, 1)},
        {1, 1500, 1, 0, 0, file_header_bytes(CLASSIC_MAGIC_NANO, 1500, 1)},
        {12, 100, 0, 0, -3600, file_header_bytes(CLASSIC_MAGIC_MICRO, 100, 101, -3600)}, // raw IP is 101 in files
        {105, 4096, 0, (int)0x14000000, 0, file_header_bytes(CLASSIC_MAGIC_MICRO, 4096, 0x14000000u | 105)},
    };
    for (const auto &c : cases) {
        source s(c.linktype, c.snapshot, c.precision);
        s.handle->linktype_ext = c.ext;
        s.handle->tz_offset = c.zone;
        temp_file out;
        vesk_dumper *d = vesk_dump_open(s.handle, out.c_str());
        ASSERT_NE(d, nullptr) << s.handle->errbuf;
        EXPECT_EQ(vesk_dump_ftell(d), 24);
        vesk_dump_close(d);
        EXPECT_EQ(out.read(), c.header) << "link type " << c.linktype;
    }
}

TEST(Writer, EachRecordIsInTheFileWithOneWrite)
{
    source s;
    temp_file out;
    vesk_dumper *d = vesk_dump_open(s.handle, out.c_str());
    ASSERT_NE(d, nullptr) << s.handle->errbuf;
    unsigned char bytes[100];
    for (int i = 0; i < 100; ++i)
        bytes[i] = (unsigned char)i;
    auto h = packet_header(5, 6, 100, 200);
    vesk_dump(reinterpret_cast<unsigned char *>(d), &h, bytes);
    EXPECT_EQ(file_size(out.path()), 24 + 16 + 100);
    EXPECT_EQ(vesk_dump_ftell(d), 140);
    EXPECT_EQ(vesk_dump_ftell64(d), 140);
    h = packet_header(7, 8, 0, 60);
    vesk_dump(reinterpret_cast<unsigned char *>(d), &h, bytes);
    EXPECT_EQ(file_size(out.path()), 24 + 16 + 100 + 16);
    vesk_dump_close(d);

    char errbuf[VESK_ERRBUF_SIZE];
    vesk_t *back = vesk_open_offline(out.c_str(), errbuf);
    ASSERT_NE(back, nullptr) << errbuf;
    auto recs = read_all(back);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].seconds, 5u);
    EXPECT_EQ(recs[0].fraction, 6u);
    EXPECT_EQ(recs[0].wire, 200u);
    EXPECT_EQ(recs[0].bytes, std::vector<unsigned char>(bytes, bytes + 100));
    EXPECT_EQ(recs[1].captured, 0u);
    EXPECT_EQ(recs[1].wire, 60u);
    vesk_close(back);

    // Counted at the stream: the header is one write, each record one more.
    counting_sink sink;
    FILE *stream = open_sink(&sink);
    d = vesk_dump_fopen(s.handle, stream);
    ASSERT_NE(d, nullptr) << s.handle->errbuf;
    EXPECT_EQ(sink.writes, 1);
    h = packet_header(1, 2, 100, 100);
    for (int i = 0; i < 3; ++i)
        vesk_dump(reinterpret_cast<unsigned char *>(d), &h, bytes);
    EXPECT_EQ(sink.writes, 4);
    EXPECT_EQ(sink.bytes.size(), 24u + 3 * 116);
    vesk_dump_close(d);
}

TEST(Writer, FailedWriteIsKeptAndReportedByFlush)
{
    source s;
    counting_sink sink;
    sink.fail_after = 24 + 116 + 50; // room for the header, a record and a half
    FILE *stream = open_sink(&sink);
    vesk_dumper *d = vesk_dump_fopen(s.handle, stream);
    ASSERT_NE(d, nullptr) << s.handle->errbuf;
    EXPECT_EQ(vesk_dump_flush(d), 0);
    unsigned char bytes[100] = {};
    auto h = packet_header(1, 2, 100, 100);
    vesk_dump(reinterpret_cast<unsigned char *>(d), &h, bytes);
    EXPECT_EQ(vesk_dump_flush(d), 0);
    vesk_dump(reinterpret_cast<unsigned char *>(d), &h, bytes); // the disk fills up in this one
    EXPECT_EQ(sink.bytes.size(), 24u + 116 + 50);
    // Nothing is tried after the failure.
    int writes = sink.writes;
    vesk_dump(reinterpret_cast<unsigned char *>(d), &h, bytes);
    vesk_dump(reinterpret_cast<unsigned char *>(d), &h, bytes);
    EXPECT_EQ(sink.writes, writes);
    EXPECT_EQ(vesk_dump_flush(d), -1);
    EXPECT_EQ(vesk_dump_flush(d), -1) << "the error stays";
    vesk_dump_close(d);
}

TEST(Writer, FileSizeLimitReachedWhileWriting)
{
    // In a child, which may lower its own file-size limit.
    temp_file out;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {300, 300};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(100);
        source s;
        vesk_dumper *d = vesk_dump_open(s.handle, out.c_str());
        if (d == nullptr)
            _exit(101);
        unsigned char bytes[100] = {};
        auto h = packet_header(1, 2, 100, 100);
        for (int i = 0; i < 5; ++i)
            vesk_dump(reinterpret_cast<unsigned char *>(d), &h, bytes);
        errno = 0;
        int rc = vesk_dump_flush(d);
        int err = errno;
        vesk_dump_close(d);
        _exit(rc == -1 && err == EFBIG ? 0 : 102);
    }
    int wstatus = wait_child(pid);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 0);
    EXPECT_EQ(file_size(out.path()), 300);
}

TEST(Writer, FullDiskOnTheHeader)
{
    source s;
    EXPECT_EQ(vesk_dump_open(s.handle, "/dev/full"), nullptr);
    EXPECT_STREQ(s.handle->errbuf, "Can't write to /dev/full: No space left on device");
}

TEST(Writer, FullDiskOnAStreamHeader)
{
    source s;
    FILE *stream = fopen("/dev/full", "wb");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(vesk_dump_fopen(s.handle, stream), nullptr);
    EXPECT_STREQ(s.handle->errbuf, "Can't write to stream: No space left on device");
}

TEST(Writer, Refusals)
{
    {
        source s(13); // no file number for this link type
        temp_file out;
        EXPECT_EQ(vesk_dump_open(s.handle, out.c_str()), nullptr);
        EXPECT_EQ(std::string(s.handle->errbuf), out.path() + ": link-layer type 13 isn't supported in savefiles");
        EXPECT_EQ(file_size(out.path()), -1) << "nothing is created";
        EXPECT_EQ(vesk_dump_fopen(s.handle, stdout), nullptr);
        EXPECT_STREQ(s.handle->errbuf, "stream: link-layer type 13 isn't supported in savefiles");
        EXPECT_EQ(vesk_dump_open_append(s.handle, out.c_str()), nullptr);
        EXPECT_EQ(std::string(s.handle->errbuf), out.path() + ": link-layer type 13 isn't supported in savefiles");
    }
    {
        source s;
        EXPECT_EQ(vesk_dump_open(s.handle, nullptr), nullptr);
        EXPECT_STREQ(s.handle->errbuf, "A null pointer was supplied as the file name");
        EXPECT_EQ(vesk_dump_open_append(s.handle, nullptr), nullptr);
        EXPECT_STREQ(s.handle->errbuf, "A null pointer was supplied as the file name");
        EXPECT_EQ(vesk_dump_open(s.handle, "/nonexistent-dir/out.vesk"), nullptr);
        EXPECT_STREQ(s.handle->errbuf, "/nonexistent-dir/out.vesk: No such file or directory");
        s.handle->activated = 0;
        EXPECT_EQ(vesk_dump_open(s.handle, "x.vesk"), nullptr);
        EXPECT_STREQ(s.handle->errbuf, "x.vesk: not-yet-activated vesk_t passed to vesk_dump_open");
        s.handle->activated = 1;
    }
}

TEST(Append, EmptyFileGetsAHeader)
{
    source s(1, 2000, VESK_TSTAMP_PRECISION_NANO);
    temp_file out;
    out.write({});
    vesk_dumper *d = vesk_dump_open_append(s.handle, out.c_str());
    ASSERT_NE(d, nullptr) << s.handle->errbuf;
    EXPECT_EQ(vesk_dump_ftell(d), 24);
    unsigned char bytes[4] = {1, 2, 3, 4};
    auto h = packet_header(1, 999999999, 4, 4);
    vesk_dump(reinterpret_cast<unsigned char *>(d), &h, bytes);
    vesk_dump_close(d);
    auto want = file_header_bytes(CLASSIC_MAGIC_NANO, 2000, 1);
    bytes_builder rec;
    rec.u32(1).u32(999999999).u32(4).u32(4).raw({1, 2, 3, 4});
    want.insert(want.end(), rec.b.begin(), rec.b.end());
    EXPECT_EQ(out.read(), want);
}

TEST(Append, AcceptsEveryFileTheWriterMade)
{
    // Files written with extension bits in the link-type word, and without;
    // appending with a handle with or without them.
    for (int written_ext : {0, (int)0x14000000}) {
        for (int appending_ext : {0, (int)0x14000000, (int)0x04000000}) {
            source s(1, 1500);
            s.handle->linktype_ext = written_ext;
            temp_file out;
            vesk_dumper *d = vesk_dump_open(s.handle, out.c_str());
            ASSERT_NE(d, nullptr) << s.handle->errbuf;
            unsigned char bytes[8] = {9, 9, 9, 9, 9, 9, 9, 9};
            auto h = packet_header(1, 1, 8, 8);
            vesk_dump(reinterpret_cast<unsigned char *>(d), &h, bytes);
            vesk_dump_close(d);

            s.handle->linktype_ext = appending_ext;
            d = vesk_dump_open_append(s.handle, out.c_str());
            ASSERT_NE(d, nullptr) << s.handle->errbuf << " written " << written_ext << " appending " << appending_ext;
            EXPECT_EQ(vesk_dump_ftell(d), 24 + 24);
            h = packet_header(2, 2, 8, 8);
            vesk_dump(reinterpret_cast<unsigned char *>(d), &h, bytes);
            vesk_dump_close(d);

            char errbuf[VESK_ERRBUF_SIZE];
            vesk_t *back = vesk_open_offline(out.c_str(), errbuf);
            ASSERT_NE(back, nullptr) << errbuf;
            EXPECT_EQ(back->linktype_ext, written_ext) << "the header is left as it was";
            auto recs = read_all(back);
            ASSERT_EQ(recs.size(), 2u);
            EXPECT_EQ(recs[1].seconds, 2u);
            vesk_close(back);
        }
    }
}

TEST(Append, RefusesFilesItCannotExtend)
{
    struct {
        const char *what;
        std::vector<unsigned char> bytes;
        const char *suffix;
    } cases[] = {
        {"truncated header", std::vector<unsigned char>(10, 0xA1), ": truncated vesk file header"},
        {"other byte order", classic_header(CLASSIC_MAGIC_MICRO, 2, 4, 1500, 1, true).b,
         ": different byte order, cannot append to file"},
        {"other byte order, nano", classic_header(CLASSIC_MAGIC_NANO, 2, 4, 1500, 1, true).b,
         ": different byte order, cannot append to file"},
        {"nanoseconds", classic_header(CLASSIC_MAGIC_NANO, 2, 4, 1500).b,
         ": different time stamp precision, cannot append to file"},
        {"modified", classic_header(CLASSIC_MAGIC_MODIFIED, 2, 4, 1500).b, ": not a vesk file to which we can append"},
        {"modified, swapped", classic_header(CLASSIC_MAGIC_MODIFIED, 2, 4, 1500, 1, true).b,
         ": not a vesk file to which we can append"},
        {"other format", classic_header(0xA12B3C4Du, 2, 4, 1500).b, ": not a vesk file to which we can append"},
        {"block format", classic_header(NG_BLOCK_SECTION_HEADER, 2, 4, 1500).b, ": not a vesk file"},
        {"version 2.3", classic_header(CLASSIC_MAGIC_MICRO, 2, 3, 1500).b, ": version is 2.3, cannot append to file"},
        {"link type", classic_header(CLASSIC_MAGIC_MICRO, 2, 4, 1500, 105).b,
         ": different linktype, cannot append to file"},
        {"snaplen", classic_header(CLASSIC_MAGIC_MICRO, 2, 4, 1501).b, ": different snaplen, cannot append to file"},
    };
    source s(1, 1500);
    for (const auto &c : cases) {
        temp_file out;
        out.write(c.bytes);
        EXPECT_EQ(vesk_dump_open_append(s.handle, out.c_str()), nullptr) << c.what;
        EXPECT_EQ(std::string(s.handle->errbuf), out.path() + c.suffix) << c.what;
        EXPECT_EQ(out.read(), c.bytes) << c.what << ": the file is left alone";
    }

    // Microsecond files refuse a nanosecond handle too.
    source nano(1, 1500, VESK_TSTAMP_PRECISION_NANO);
    temp_file out;
    out.write(classic_header(CLASSIC_MAGIC_MICRO, 2, 4, 1500).b);
    EXPECT_EQ(vesk_dump_open_append(nano.handle, out.c_str()), nullptr);
    EXPECT_EQ(std::string(nano.handle->errbuf), out.path() + ": different time stamp precision, cannot append to file");

    // A file that is not there is not created.
    temp_file missing;
    EXPECT_EQ(vesk_dump_open_append(s.handle, missing.c_str()), nullptr);
    EXPECT_EQ(std::string(s.handle->errbuf), missing.path() + ": No such file or directory");
    EXPECT_EQ(file_size(missing.path()), -1);
}
