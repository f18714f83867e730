// The offline handle: how it is opened, what it refuses, and its read loop.
#include <fcntl.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "files_util.h"
#include "test_support/child.h"

using namespace files_test;

namespace {

vesk_t *open_sample(char *errbuf)
{
    return vesk_open_offline(data_path("sample.vesk").c_str(), errbuf);
}

// A classic file of n records whose captured length is 10 + i.
std::vector<unsigned char> numbered_file(int n)
{
    auto b = classic_header();
    for (int i = 0; i < n; ++i)
        b.u32(i).u32(0).u32(10 + i).u32(10 + i).fill(10 + i, (unsigned char)i);
    return b.b;
}

struct loop_state {
    vesk_t *handle;
    std::vector<uint32_t> seen; // seconds of each record delivered
    size_t break_after = 0;
};

void remember(unsigned char *user, const vesk_packet_header *h, const unsigned char *)
{
    auto *s = reinterpret_cast<loop_state *>(user);
    s->seen.push_back(h->ts_seconds);
    if (s->break_after && s->seen.size() == s->break_after)
        s->handle->break_loop = 1;
}

} // namespace

TEST(OfflineHandle, OpenedActivatedWithTheFileOperations)
{
    char errbuf[VESK_ERRBUF_SIZE];
    vesk_t *h = open_sample(errbuf);
    ASSERT_NE(h, nullptr) << errbuf;
    EXPECT_EQ(h->activated, 1);
    EXPECT_EQ(h->fddi_header_pad, 0u);
    EXPECT_NE(h->savefile, nullptr);
    EXPECT_EQ(h->activate_op, nullptr);
    EXPECT_EQ(h->can_set_rfmon_op, nullptr);
    EXPECT_EQ(h->save_current_filter_op, nullptr);
    EXPECT_EQ(h->set_datalink_op, nullptr);
    EXPECT_EQ(h->setfilter_op, install_filter_program);
    EXPECT_EQ(h->single_packet_callback, store_single_packet);
    EXPECT_EQ(h->getnonblock_op(h), 0);

    // Every device operation refuses with its own text.
    using check = std::function<int()>;
    std::vector<std::pair<check, const char *>> calls = {
        {[&] { return h->inject_op(h, "x", 1); }, "Sending packets isn't supported on savefiles"},
        {[&] { return h->setdirection_op(h, 1); }, "Setting direction is not supported on savefiles"},
        {[&] { return h->setnonblock_op(h, 1); }, "Savefiles cannot be put into non-blocking mode"},
        {[&] { return h->stats_op(h, nullptr); }, "Statistics aren't available from savefiles"},
        {[&] { return h->stats_ex_op(h, nullptr) == nullptr ? -1 : 0; }, "Statistics aren't available from savefiles"},
        {[&] { return h->setbuff_op(h, 1000); }, "The kernel buffer size cannot be set while reading from a file"},
        {[&] { return h->setmode_op(h, 1); }, "impossible to set mode while reading from a file"},
        {[&] { return h->setmintocopy_op(h, 1); }, "The mintocopy parameter cannot be set while reading from a file"},
        {[&] { return h->getevent_op(h) == VESK_INVALID_HANDLE ? -1 : 0; },
         "The read event cannot be retrieved while reading from a file"},
        {[&] { return h->oid_get_request_op(h, 1, nullptr, nullptr); }, "An OID get request cannot be performed on a file"},
        {[&] { return h->oid_set_request_op(h, 1, nullptr, nullptr); }, "An OID set request cannot be performed on a file"},
        {[&] { return h->sendqueue_transmit_op(h, nullptr, 0) == 0 ? -1 : 0; },
         "Sending packets isn't supported on savefiles"},
        {[&] { return h->setuserbuffer_op(h, 1); }, "The user buffer cannot be set when reading from a file"},
        {[&] { return h->live_dump_op(h, nullptr, 0, 0); },
         "Live packet dumping cannot be performed when reading from a file"},
        {[&] { return h->live_dump_ended_op(h, 0); }, "Live packet dumping cannot be performed when reading from a file"},
    };
    for (auto &[call, text] : calls) {
        h->errbuf[0] = 0;
        EXPECT_EQ(call(), -1) << text;
        EXPECT_STREQ(h->errbuf, text);
    }
    strcpy(h->errbuf, "untouched");
    EXPECT_EQ(h->get_airvesk_handle_op(h), nullptr);
    EXPECT_STREQ(h->errbuf, "untouched");
    vesk_close(h);
}

TEST(OfflineHandle, OpenFailures)
{
    char errbuf[VESK_ERRBUF_SIZE];
    EXPECT_EQ(vesk_open_offline(nullptr, errbuf), nullptr);
    EXPECT_STREQ(errbuf, "A null pointer was supplied as the file name");
    EXPECT_EQ(vesk_open_offline("/nonexistent-dir/file.vesk", errbuf), nullptr);
    EXPECT_STREQ(errbuf, "/nonexistent-dir/file.vesk: No such file or directory");
    EXPECT_EQ(vesk_open_offline(TEST_DATA_DIR, errbuf), nullptr);
    EXPECT_STREQ(errbuf, "error reading dump file: Is a directory");
    EXPECT_EQ(vesk_hopen_offline(-1, errbuf), nullptr);
    EXPECT_STREQ(errbuf, "_open_osfhandle: Bad file descriptor");
    // A descriptor that cannot be read stays the caller's.
    int fd = open("/dev/null", O_WRONLY);
    EXPECT_EQ(vesk_hopen_offline(fd, errbuf), nullptr);
    EXPECT_STREQ(errbuf, "_fdopen: Invalid argument");
    EXPECT_EQ(close(fd), 0);
    // One that can be read but holds no capture is closed with the stream.
    fd = open("/dev/null", O_RDONLY);
    EXPECT_EQ(vesk_hopen_offline(fd, errbuf), nullptr);
    EXPECT_STREQ(errbuf, "truncated dump file; tried to read 4 file header bytes, only got 0");
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
}

TEST(OfflineHandle, AccessorsNeedAnActivatedHandle)
{
    char errbuf[VESK_ERRBUF_SIZE];
    vesk_t *h = create_file_handle(errbuf, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(vesk_is_swapped(h), VESK_ERROR_NOT_ACTIVATED);
    EXPECT_EQ(vesk_major_version(h), VESK_ERROR_NOT_ACTIVATED);
    EXPECT_EQ(vesk_minor_version(h), VESK_ERROR_NOT_ACTIVATED);
    EXPECT_EQ(vesk_file(h), nullptr);
    h->cleanup_op = classic_cleanup_op;
    vesk_close(h);
}

TEST(OfflineHandle, OpenByDescriptor)
{
    int fd = open(data_path("ng-sections.vesk").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char errbuf[VESK_ERRBUF_SIZE];
    vesk_t *h = vesk_hopen_offline_with_tstamp_precision(fd, VESK_TSTAMP_PRECISION_NANO, errbuf);
    ASSERT_NE(h, nullptr) << errbuf;
    auto recs = read_all(h);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].fraction, 500000000u);
    vesk_close(h);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1);
}

TEST(OfflineHandle, OpenStandardInput)
{
    // In a child, so that this process keeps its own standard input.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int fd = open(data_path("sample.vesk").c_str(), O_RDONLY);
        if (fd < 0 || dup2(fd, 0) < 0)
            _exit(100);
        char errbuf[VESK_ERRBUF_SIZE];
        vesk_t *h = vesk_open_offline("-", errbuf);
        if (h == nullptr)
            _exit(101);
        int status;
        size_t n = read_all(h, &status).size();
        vesk_close(h);
        // Standard input stays open.
        if (fcntl(0, F_GETFD) == -1 || fileno(stdin) != 0)
            _exit(102);
        _exit(status == 0 ? (int)n : 103);
    }
    int wstatus = wait_child(pid);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 8);
}

TEST(OfflineHandle, CountEndOfFileAndBreak)
{
    temp_file t;
    t.write(numbered_file(10));
    char errbuf[VESK_ERRBUF_SIZE];
    vesk_t *h = vesk_open_offline(t.c_str(), errbuf);
    ASSERT_NE(h, nullptr) << errbuf;
    loop_state s{h};
    auto *user = reinterpret_cast<unsigned char *>(&s);

    EXPECT_EQ(savefile_read_op(h, 3, remember, user), 3);
    // A break asked for in the callback: the packets so far, then -2 once
    // without reading, then reading goes on where it stopped.
    s.break_after = 5;
    EXPECT_EQ(savefile_read_op(h, 0, remember, user), 2);
    EXPECT_EQ(h->break_loop, 1);
    EXPECT_EQ(savefile_read_op(h, 0, remember, user), VESK_ERROR_BREAK);
    EXPECT_EQ(h->break_loop, 0);
    s.break_after = 0;
    EXPECT_EQ(savefile_read_op(h, 20, remember, user), 0); // end of file, though 5 came
    EXPECT_EQ(s.seen, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(savefile_read_op(h, 0, remember, user), 0);
    EXPECT_EQ(s.seen.size(), 10u);
    vesk_close(h);
}

TEST(OfflineHandle, BreakBeforeAnyPacket)
{
    temp_file t;
    t.write(numbered_file(2));
    char errbuf[VESK_ERRBUF_SIZE];
    vesk_t *h = vesk_open_offline(t.c_str(), errbuf);
    ASSERT_NE(h, nullptr) << errbuf;
    loop_state s{h};
    h->break_loop = 1;
    EXPECT_EQ(savefile_read_op(h, 0, remember, reinterpret_cast<unsigned char *>(&s)), VESK_ERROR_BREAK);
    EXPECT_TRUE(s.seen.empty());
    EXPECT_EQ(savefile_read_op(h, 0, remember, reinterpret_cast<unsigned char *>(&s)), 0);
    EXPECT_EQ(s.seen.size(), 2u);
    vesk_close(h);
}

TEST(OfflineHandle, FilterSkipsWithoutCounting)
{
    temp_file t;
    t.write(numbered_file(10));
    char errbuf[VESK_ERRBUF_SIZE];
    vesk_t *h = vesk_open_offline(t.c_str(), errbuf);
    ASSERT_NE(h, nullptr) << errbuf;
    // Accept packets longer than 15 bytes on the wire.
    bpf_instruction insns[] = {
        {0x80, 0, 0, 0},      // ld #pktlen
        {0x25, 0, 1, 15},     // jgt #15
        {0x06, 0, 0, 0xFFFF}, // ret #65535
        {0x06, 0, 0, 0},      // ret #0
    };
    bpf_program prog{4, insns};
    ASSERT_EQ(h->setfilter_op(h, &prog), 0) << h->errbuf;
    loop_state s{h};
    EXPECT_EQ(savefile_read_op(h, 2, remember, reinterpret_cast<unsigned char *>(&s)), 2);
    EXPECT_EQ(s.seen, (std::vector<uint32_t>{6, 7}));
    EXPECT_EQ(savefile_read_op(h, 0, remember, reinterpret_cast<unsigned char *>(&s)), 0);
    EXPECT_EQ(s.seen, (std::vector<uint32_t>{6, 7, 8, 9}));
    vesk_close(h);
}

TEST(OfflineHandle, ReadErrorStopsTheLoop)
{
    auto bytes = numbered_file(3);
    bytes.resize(bytes.size() - 1);
    temp_file t;
    t.write(bytes);
    char errbuf[VESK_ERRBUF_SIZE];
    vesk_t *h = vesk_open_offline(t.c_str(), errbuf);
    ASSERT_NE(h, nullptr) << errbuf;
    loop_state s{h};
    EXPECT_EQ(savefile_read_op(h, 0, remember, reinterpret_cast<unsigned char *>(&s)), -1);
    EXPECT_EQ(s.seen.size(), 2u);
    EXPECT_STREQ(h->errbuf, "truncated dump file; tried to read 12 captured bytes, only got 11");
    vesk_close(h);
}

TEST(OfflineHandle, ThroughTheHandleApi)
{
    char errbuf[VESK_ERRBUF_SIZE];
    vesk_t *h = open_sample(errbuf);
    ASSERT_NE(h, nullptr) << errbuf;
    EXPECT_EQ(vesk_datalink(h), 1);
    EXPECT_EQ(vesk_snapshot(h), 65535);
    vesk_packet_header *header = nullptr;
    const unsigned char *data = nullptr;
    for (uint32_t i = 0; i < 8; ++i) {
        ASSERT_EQ(vesk_next_ex(h, &header, &data), 1) << i;
        EXPECT_EQ(header->ts_seconds, 1700000000u + i);
        EXPECT_NE(data, nullptr);
    }
    EXPECT_EQ(vesk_next_ex(h, &header, &data), VESK_ERROR_BREAK);
    EXPECT_EQ(vesk_next_ex(h, &header, &data), VESK_ERROR_BREAK);
    EXPECT_EQ(vesk_setnonblock(h, 1, errbuf), -1);
    EXPECT_STREQ(errbuf, "Savefiles cannot be put into non-blocking mode");
    EXPECT_EQ(vesk_setdirection(h, VESK_DIRECTION_IN), -1);
    EXPECT_STREQ(vesk_geterr(h), "Setting direction is not supported on savefiles");
    vesk_close(h);

    h = open_sample(errbuf);
    ASSERT_NE(h, nullptr) << errbuf;
    loop_state s{h};
    EXPECT_EQ(vesk_loop(h, 5, remember, reinterpret_cast<unsigned char *>(&s)), 0);
    EXPECT_EQ(s.seen.size(), 5u);
    EXPECT_EQ(vesk_loop(h, 0, remember, reinterpret_cast<unsigned char *>(&s)), 0);
    EXPECT_EQ(s.seen.size(), 8u);
    vesk_close(h);
}

TEST(OfflineHandle, PipeDeliversWhatHasArrived)
{
    // A record is delivered as soon as it is there: the reader does not
    // wait to fill its buffer. The writer closes its end after two seconds
    // in any case, so that a reader that waits fails instead of hanging.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    auto bytes = numbered_file(1);
    ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), (ssize_t)bytes.size());
    std::atomic<bool> done{false};
    std::thread closer([&] {
        for (int i = 0; i < 200 && !done; ++i)
            usleep(10000);
        close(fds[1]);
    });
    auto start = std::chrono::steady_clock::now();
    char errbuf[VESK_ERRBUF_SIZE];
    vesk_t *h = vesk_hopen_offline(fds[0], errbuf);
    ASSERT_NE(h, nullptr) << errbuf;
    vesk_packet_header *header;
    const unsigned char *data;
    EXPECT_EQ(vesk_next_ex(h, &header, &data), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    done = true;
    closer.join();
    EXPECT_EQ(vesk_next_ex(h, &header, &data), VESK_ERROR_BREAK);
    vesk_close(h);
}

TEST(OfflineHandle, ReadFailureOfTheSystemIsReported)
{
    // The file's descriptor is swapped for a directory's under the reader,
    // whose next read then fails. (The small block file is all read ahead
    // while it is opened: its packets come, then the failure.)
    struct {
        const char *name;
        size_t delivered;
    } cases[] = {{"sample.vesk", 0}, {"ng-sections.vesk", 2}};
    for (const auto &[name, delivered] : cases) {
        char errbuf[VESK_ERRBUF_SIZE];
        vesk_t *h = vesk_open_offline(data_path(name).c_str(), errbuf);
        ASSERT_NE(h, nullptr) << errbuf;
        int dir = open(TEST_DATA_DIR, O_RDONLY | O_DIRECTORY);
        ASSERT_GE(dir, 0);
        ASSERT_GE(dup2(dir, fileno(vesk_file(h))), 0);
        close(dir);
        int status;
        auto recs = read_all(h, &status);
        EXPECT_EQ(status, -1) << name;
        EXPECT_EQ(recs.size(), delivered) << name;
        EXPECT_STREQ(h->errbuf, "error reading dump file: Is a directory") << name;
        vesk_close(h);
    }
}
