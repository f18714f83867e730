// The local-adapter read walk over a buffer of driver records: counts,
// breaks, record spacing, the snapshot and user-space filter cuts, and
// sampling. The buffer is filled here and the handle has no adapter, so
// a read that went to the driver would fail.
#include <gtest/gtest.h>

#include <string.h>

#include <array>
#include <memory>
#include <vector>

#include <unistd.h>

#include "filter/bpf-int.h"
#include "npf-fixture.h"
#include "vesk-int.h"

namespace {

struct closer {
    void operator()(vesk_t *p) const { vesk_close(p); }
};
using handle_ptr = std::unique_ptr<vesk_t, closer>;

struct seen {
    std::vector<vesk_packet_header> headers;
    std::vector<uint8_t> first_bytes;
};

void collect(unsigned char *user, const vesk_packet_header *h, const unsigned char *bytes)
{
    auto *s = reinterpret_cast<seen *>(user);
    s->headers.push_back(*h);
    s->first_bytes.push_back(bytes[0]);
}

// A handle whose read buffer holds the given records: each record is
// (seconds, microseconds, captured length, header length); its first data
// byte is its index.
struct buffered {
    handle_ptr p;
    std::vector<uint32_t> offsets;

    explicit buffered(const std::vector<std::array<uint32_t, 4>> &records, uint32_t slack = 0)
    {
        char errbuf[VESK_ERRBUF_SIZE];
        p.reset(npf_create("test-device", errbuf));
        size_t size = slack;
        for (const auto &r : records)
            size += (r[2] + r[3] + 3) & ~3u;
        p->bufsize = static_cast<uint32_t>(size);
        p->buffer = static_cast<unsigned char *>(calloc(1, size + 1));
        uint32_t at = 0;
        for (size_t i = 0; i < records.size(); i++) {
            const auto &r = records[i];
            vesk_packet_header h{r[0], r[1], r[2], r[2] + 4};
            memcpy(p->buffer + at, &h, sizeof h);
            uint16_t hl = static_cast<uint16_t>(r[3]);
            memcpy(p->buffer + at + 16, &hl, 2);
            p->buffer[at + r[3]] = static_cast<uint8_t>(i);
            offsets.push_back(at);
            at += (r[2] + r[3] + 3) & ~3u;
        }
        p->buffer_pos = p->buffer;
        p->buffer_left = static_cast<int>(size);
        p->read_op = npf_read_op;
        p->snapshot = 262144;
    }
    npf_private *priv() { return static_cast<npf_private *>(p->priv); }
    int read(int count, seen &s) { return npf_read_op(p.get(), count, collect, reinterpret_cast<unsigned char *>(&s)); }
};

std::vector<std::array<uint32_t, 4>> plain(int n, uint32_t caplen = 60)
{
    std::vector<std::array<uint32_t, 4>> r;
    for (int i = 0; i < n; i++)
        r.push_back({100u + static_cast<uint32_t>(i), 0, caplen, 20});
    return r;
}

TEST(NpfRead, CountStopsAndTheNextCallContinuesWithoutTheDriver)
{
    buffered b(plain(3));
    seen s;
    EXPECT_EQ(b.read(2, s), 2);
    EXPECT_EQ(b.read(2, s), 1);
    ASSERT_EQ(s.first_bytes, (std::vector<uint8_t>{0, 1, 2}));
    EXPECT_EQ(b.p->buffer_left, 0);
    // Now the driver would be asked, and there is none.
    EXPECT_EQ(b.read(2, s), -1);
    EXPECT_STREQ(b.p->errbuf, "read error: PacketReceivePacket failed");
}

TEST(NpfRead, BreakAfterADeliveryAndBeforeAny)
{
    buffered b(plain(3));
    seen s;
    EXPECT_EQ(b.read(1, s), 1);
    vesk_breakloop(b.p.get());
    EXPECT_EQ(b.read(-1, s), VESK_ERROR_BREAK);
    EXPECT_EQ(b.p->break_loop, 0);
    // The records the break held back are still there.
    EXPECT_EQ(b.read(-1, s), 2);
    EXPECT_EQ(s.headers.size(), 3u);
}

TEST(NpfRead, BreakDuringTheWalkKeepsTheFlagForTheNextCall)
{
    buffered b(plain(3));
    struct breaker {
        seen s;
        vesk_t *p;
    } k{{}, b.p.get()};
    auto cb = [](unsigned char *user, const vesk_packet_header *h, const unsigned char *bytes) {
        auto *k = reinterpret_cast<breaker *>(user);
        collect(reinterpret_cast<unsigned char *>(&k->s), h, bytes);
        vesk_breakloop(k->p);
    };
    EXPECT_EQ(npf_read_op(b.p.get(), -1, cb, reinterpret_cast<unsigned char *>(&k)), 1);
    EXPECT_EQ(b.p->break_loop, 1);
    EXPECT_EQ(npf_read_op(b.p.get(), -1, cb, reinterpret_cast<unsigned char *>(&k)), VESK_ERROR_BREAK);
}

TEST(NpfRead, RecordsFollowAtFourByteSteps)
{
    // 61 bytes after a 20-byte header: the next record is 84 bytes on.
    buffered b({{1, 0, 61, 20}, {2, 0, 10, 20}, {3, 0, 7, 24}});
    EXPECT_EQ(b.offsets[1], 84u);
    seen s;
    EXPECT_EQ(b.read(-1, s), 3);
    ASSERT_EQ(s.headers.size(), 3u);
    EXPECT_EQ(s.headers[0].captured_length, 61u);
    EXPECT_EQ(s.headers[2].ts_seconds, 3u);
    EXPECT_EQ(s.first_bytes, (std::vector<uint8_t>{0, 1, 2}));
}

TEST(NpfRead, AMalformedRecordEndsTheWalk)
{
    buffered b(plain(3));
    // The second record claims more bytes than the buffer holds.
    uint32_t huge = 100000;
    memcpy(b.p->buffer + b.offsets[1] + 8, &huge, 4);
    seen s;
    EXPECT_EQ(b.read(-1, s), 1);
    EXPECT_EQ(b.p->buffer_left, 0);
}

TEST(NpfRead, CapturedLengthIsCutToTheSnapshotAndTheFilterResult)
{
    struct row {
        int snapshot;
        int filter_result; // -1: no filter
        bool in_kernel;
        uint32_t want; // 0: dropped
    } rows[] = {
        {262144, -1, false, 60}, {32, -1, false, 32},  {262144, 10, false, 10}, {262144, 100, false, 60},
        {32, 20, false, 20},     {20, 32, false, 20},  {262144, 0, false, 0},
        // With the filter in the driver, the program kept here is not run.
        {262144, 0, true, 60},
    };
    for (const row &r : rows) {
        buffered b(plain(1));
        b.p->snapshot = r.snapshot;
        if (r.filter_result >= 0) {
            bpf_instruction ret = {0x06, 0, 0, static_cast<uint32_t>(r.filter_result)}; // ret #k
            bpf_program program = {1, &ret};
            ASSERT_EQ(install_filter_program(b.p.get(), &program), 0);
        }
        b.priv()->filtering_in_kernel = r.in_kernel;
        seen s;
        EXPECT_EQ(b.read(-1, s), r.want != 0 ? 1 : 0) << r.snapshot << " " << r.filter_result;
        if (r.want != 0 && s.headers.size() == 1) {
            EXPECT_EQ(s.headers[0].captured_length, r.want) << r.snapshot << " " << r.filter_result;
            EXPECT_EQ(s.headers[0].wire_length, 64u);
        }
    }
}

TEST(NpfRead, SamplingOneOfN)
{
    struct row {
        int value;
        std::vector<uint8_t> want;
    } rows[] = {
        {3, {2, 5, 8}},
        {1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        // 0 or less: no sampling (instead of a division by zero).
        {0, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {-2, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const row &r : rows) {
        buffered b(plain(9));
        vesk_setsampling(b.p.get())->method = VESK_SAMPLE_FIRST_OF_N;
        vesk_setsampling(b.p.get())->value = r.value;
        seen s;
        EXPECT_EQ(b.read(-1, s), static_cast<int>(r.want.size())) << r.value;
        EXPECT_EQ(s.first_bytes, r.want) << r.value;
    }
}

TEST(NpfRead, SamplingFirstAfterAPeriod)
{
    // Time stamps 10.0, 10.5, 10.999999, 11.0, 11.2, 12.5, 12.6, 14.0.
    buffered b({{10, 0, 8, 20},
                {10, 500000, 8, 20},
                {10, 999999, 8, 20},
                {11, 0, 8, 20},
                {11, 200000, 8, 20},
                {12, 500000, 8, 20},
                {12, 600000, 8, 20},
                {14, 0, 8, 20}});
    vesk_setsampling(b.p.get())->method = VESK_SAMPLE_FIRST_AFTER_MS;
    vesk_setsampling(b.p.get())->value = 1000;
    seen s;
    EXPECT_EQ(b.read(-1, s), 4);
    EXPECT_EQ(s.first_bytes, (std::vector<uint8_t>{0, 3, 5, 7}));

    // Periods that are not whole seconds carry into the seconds.
    buffered c({{10, 900000, 8, 20}, {11, 100000, 8, 20}, {11, 150000, 8, 20}, {11, 400000, 8, 20}});
    vesk_setsampling(c.p.get())->method = VESK_SAMPLE_FIRST_AFTER_MS;
    vesk_setsampling(c.p.get())->value = 250;
    seen t;
    EXPECT_EQ(c.read(-1, t), 3);
    EXPECT_EQ(t.first_bytes, (std::vector<uint8_t>{0, 2, 3}));
}

TEST(NpfHandle, NotAnAdapterHandleHasNoAdapter)
{
    EXPECT_EQ(vesk_get_adapter(nullptr), nullptr);
    vesk_t *dead = vesk_open_dead(1, 100);
    EXPECT_EQ(vesk_get_adapter(dead), nullptr);
    vesk_close(dead);
    char errbuf[VESK_ERRBUF_SIZE];
    handle_ptr p(npf_create("nothing", errbuf));
    ASSERT_TRUE(p);
    EXPECT_EQ(vesk_get_adapter(p.get()), nullptr); // not activated
}

TEST(NpfHandle, MonitorModeIsRefusedBeforeTheAdapterIsOpened)
{
    // As root, stay in the test namespace: opening an adapter lists them all.
    std::string why;
    if (geteuid() == 0 && !npf_test::namespace_ready(why))
        LIVE_SETUP_FAILED(why);
    char errbuf[VESK_ERRBUF_SIZE];
    handle_ptr p(vesk_create("\\Device\\NPF_no-such-interface", errbuf));
    ASSERT_TRUE(p);
    EXPECT_EQ(vesk_can_set_rfmon(p.get()), 0);
    ASSERT_EQ(vesk_set_rfmon(p.get(), 1), 0);
    EXPECT_EQ(vesk_activate(p.get()), VESK_ERROR_RFMON_UNSUPPORTED);
    EXPECT_STREQ(vesk_geterr(p.get()), "That device doesn't support monitor mode");
    vesk_set_rfmon(p.get(), 0);
    EXPECT_EQ(vesk_activate(p.get()), VESK_ERROR_NO_DEVICE);
    EXPECT_STREQ(vesk_geterr(p.get()), "Error opening adapter: No such device (19)");
}

} // namespace
