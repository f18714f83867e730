// Live capture through the adapter layer on a veth pair: records, time
// stamps, kernel and user-space filter verdicts, VLAN tags, promiscuous
// mode, statistics, the read event and the driver modes.
#include <net/if.h>
#include <arpa/inet.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "live-fixture.h"
#include "packet/packet-int.h"
#include "packet/records.h"
#include "platform/error-text.h"
#include "platform/npf-driver.h"

using namespace live;

namespace {

struct adapter_guard {
    PacketAdapter *a;
    explicit adapter_guard(PacketAdapter *adapter) : a(adapter) {}
    ~adapter_guard() { PacketCloseAdapter(a); }
};

double wall_seconds()
{
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

bpf_program program_of(std::vector<bpf_instruction> &code)
{
    return bpf_program{static_cast<uint32_t>(code.size()), code.data()};
}

bpf_instruction S(uint16_t code, uint32_t k) { return bpf_instruction{code, 0, 0, k}; }
bpf_instruction J(uint16_t code, uint32_t k, uint8_t jt, uint8_t jf) { return bpf_instruction{code, jt, jf, k}; }

// Opcodes.
constexpr uint16_t LDH_ABS = 0x28, LDB_ABS = 0x30, LD_ABS = 0x20, LD_IMM = 0x00, LDX_IMM = 0x01, LSH_X = 0x6c,
                   JEQ_K = 0x15, JA = 0x05, RET_K = 0x06, RET_A = 0x16;

} // namespace

void records_case();

// Through the receive ring and through the socket's queue alike.
TEST(LiveCapture, RecordsCarryFramesLengthsAndTimeStamps)
{
    REQUIRE_NAMESPACE();
    for (int ring = 1; ring >= 0; ring--) {
        SCOPED_TRACE(ring ? "receive ring" : "socket queue");
        npf_driver_use_ring(ring);
        records_case();
    }
    npf_driver_use_ring(1);
}

void records_case()
{
    adapter_guard reader(open_reader());
    ASSERT_NE(reader.a, nullptr) << platform_last_error();
    EXPECT_EQ(reader.a->kind_flags, PACKET_ADAPTER_NPF);
    raw_port inject("vl0");
    ASSERT_GE(inject.fd, 0);

    // Sizes that exercise the 4-byte alignment of the next record.
    const size_t sizes[] = {60, 61, 62, 63, 1514};
    double before = wall_seconds();
    for (size_t i = 0; i < 5; i++)
        ASSERT_TRUE(inject.send(test_frame(kTestType, static_cast<uint8_t>(i), sizes[i])));
    auto got = read_records(reader.a, 5, 3000);
    double after = wall_seconds();
    ASSERT_EQ(got.size(), 5u);
    for (size_t i = 0; i < 5; i++) {
        EXPECT_EQ(got[i].bytes, test_frame(kTestType, static_cast<uint8_t>(i), sizes[i])) << i;
        EXPECT_EQ(got[i].header.captured_length, sizes[i]);
        EXPECT_EQ(got[i].header.wire_length, sizes[i]);
        EXPECT_EQ(got[i].header_length, 20);
        double stamp = got[i].header.ts_seconds + got[i].header.ts_microseconds / 1e6;
        EXPECT_LT(got[i].header.ts_microseconds, 1000000u);
        EXPECT_GE(stamp, before - 0.01);
        EXPECT_LE(stamp, after + 0.01);
        if (i > 0) {
            EXPECT_GE(stamp, got[i - 1].header.ts_seconds + got[i - 1].header.ts_microseconds / 1e6);
        }
    }
    PacketStats stats = {};
    ASSERT_TRUE(PacketGetStatsEx(reader.a, &stats));
    EXPECT_GE(stats.received, 5u);
    EXPECT_GE(stats.captured, 5u);
    EXPECT_EQ(stats.dropped, 0u);
    EXPECT_EQ(stats.if_dropped, 0u);
}

// Each program is set on the adapter, then frames of our type (sequence 1
// and 2) and of another type are injected; the table says which arrive and
// how much of them. Programs the kernel refuses or would read differently
// must give the same verdicts as the kernel-run ones, from user space.
TEST(LiveCapture, FilterVerdictsInKernelAndUserSpace)
{
    REQUIRE_NAMESPACE();
    struct filter_case {
        const char *what;
        std::vector<bpf_instruction> code;
        bool kernel;             // the kernel may run it
        std::vector<int> arrive; // sequences that arrive
        uint32_t captured;       // captured length of those (0: whole)
    };
    std::vector<filter_case> cases = {
        {"type and sequence, in the kernel",
         {S(LDH_ABS, 12), J(JEQ_K, kTestType, 0, 3), S(LDB_ABS, 14), J(JEQ_K, 1, 0, 1), S(RET_K, 0xFFFFFFFF),
          S(RET_K, 0)},
         true, {1}, 0},
        {"snapshot of 20 bytes, in the kernel",
         {S(LDH_ABS, 12), J(JEQ_K, kTestType, 0, 1), S(RET_K, 20), S(RET_K, 0)}, true, {1, 2}, 20},
        {"backward jump, in user space",
         {S(LDX_IMM, 0), S(JA, 2), S(RET_K, 0), S(RET_K, 0xFFFFFFFF), S(LDH_ABS, 12), J(JEQ_K, kTestType, 0, 2),
          S(JA, 0xFFFFFFFC), S(RET_K, 0), S(RET_K, 0)},
         false, {1, 2}, 0},
        {"shift by X taken modulo 32, in user space",
         {S(LDX_IMM, 33), S(LD_IMM, 1), S(LSH_X, 0), J(JEQ_K, 2, 0, 3), S(LDH_ABS, 12), J(JEQ_K, kTestType, 0, 1),
          S(RET_K, 30), S(RET_K, 0)},
         false, {1, 2}, 30},
        // The kernel reads this offset as its own data (the protocol) and
        // would accept everything; for our machine it lies past the packet.
        {"load at 0xfffff000, in user space", {S(LD_ABS, 0xFFFFF000u), S(RET_A, 0)}, false, {}, 0},
    };
    raw_port inject("vl0");
    ASSERT_GE(inject.fd, 0);
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(npf_kernel_can_run(c.code.data(), static_cast<uint32_t>(c.code.size())) != 0, c.kernel);
        adapter_guard reader(open_reader());
        ASSERT_NE(reader.a, nullptr);
        bpf_program program = program_of(c.code);
        ASSERT_TRUE(PacketSetBpf(reader.a, &program)) << platform_last_error();
        ASSERT_TRUE(inject.send(test_frame(kOtherType, 1)));
        ASSERT_TRUE(inject.send(test_frame(kTestType, 1)));
        ASSERT_TRUE(inject.send(test_frame(kTestType, 2)));
        ASSERT_TRUE(inject.send(test_frame(kOtherType, 2)));
        auto got = read_records(reader.a, 4, c.arrive.size() == 4 ? 2000 : 400);
        std::vector<int> seen;
        for (const auto &r : got) {
            EXPECT_EQ(r.bytes[12] << 8 | r.bytes[13], kTestType);
            seen.push_back(r.bytes[14]);
            EXPECT_EQ(r.header.captured_length, c.captured != 0 ? c.captured : 64u);
            EXPECT_EQ(r.header.wire_length, 64u);
        }
        EXPECT_EQ(seen, c.arrive);
    }
}

TEST(LiveCapture, NewFilterDropsWhatTheOldOneLetThrough)
{
    REQUIRE_NAMESPACE();
    adapter_guard reader(open_reader());
    ASSERT_NE(reader.a, nullptr);
    raw_port inject("vl0");
    ASSERT_TRUE(inject.send(test_frame(kTestType, 1)));
    ASSERT_TRUE(inject.send(test_frame(kOtherType, 2)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<bpf_instruction> only_other = {S(LDH_ABS, 12), J(JEQ_K, kOtherType, 0, 1), S(RET_K, 0xFFFF),
                                               S(RET_K, 0)};
    bpf_program program = program_of(only_other);
    ASSERT_TRUE(PacketSetBpf(reader.a, &program));
    ASSERT_TRUE(inject.send(test_frame(kTestType, 3)));
    ASSERT_TRUE(inject.send(test_frame(kOtherType, 4)));
    auto got = read_records(reader.a, 2, 500);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes[14], 4);

    // A program no machine may run is refused and the old one stays.
    std::vector<bpf_instruction> invalid = {S(LDH_ABS, 12)};
    bpf_program bad = program_of(invalid);
    EXPECT_FALSE(PacketSetBpf(reader.a, &bad));
    ASSERT_TRUE(inject.send(test_frame(kTestType, 5)));
    ASSERT_TRUE(inject.send(test_frame(kOtherType, 6)));
    got = read_records(reader.a, 2, 500);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes[14], 6);
}

void vlan_case();

// Through the receive ring and through the socket's queue alike.
TEST(LiveCapture, VlanTagsArePutBackAndFilteredOn)
{
    REQUIRE_NAMESPACE();
    for (int ring = 1; ring >= 0; ring--) {
        SCOPED_TRACE(ring ? "receive ring" : "socket queue");
        npf_driver_use_ring(ring);
        vlan_case();
    }
    npf_driver_use_ring(1);
}

void vlan_case()
{
    raw_port inject("vl0");
    ASSERT_GE(inject.fd, 0);
    {
        adapter_guard reader(open_reader());
        ASSERT_NE(reader.a, nullptr);
        ASSERT_TRUE(inject.send(tagged_frame(0x2005, kTestType, 1)));
        auto got = read_records(reader.a, 1, 2000);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].bytes, tagged_frame(0x2005, kTestType, 1));
        EXPECT_EQ(got[0].header.wire_length, 68u);
    }
    // A program that tests the tag runs in the kernel for untagged frames;
    // tagged ones are judged here, on the whole frame.
    std::vector<bpf_instruction> on_tag = {S(LDH_ABS, 12),         J(JEQ_K, 0x8100, 0, 3), S(LDH_ABS, 16),
                                           J(JEQ_K, kTestType, 0, 1), S(RET_K, 0xFFFFFFFF), S(RET_K, 0)};
    std::vector<bpf_instruction> untagged_only = {S(LDH_ABS, 12), J(JEQ_K, kTestType, 0, 1), S(RET_K, 0xFFFFFFFF),
                                                  S(RET_K, 0)};
    struct {
        std::vector<bpf_instruction> *code;
        std::vector<int> arrive;
    } cases[] = {{&on_tag, {1}}, {&untagged_only, {2}}};
    for (auto &c : cases) {
        adapter_guard reader(open_reader());
        ASSERT_NE(reader.a, nullptr);
        bpf_program program = program_of(*c.code);
        ASSERT_TRUE(PacketSetBpf(reader.a, &program));
        ASSERT_TRUE(inject.send(tagged_frame(0x0064, kTestType, 1)));
        ASSERT_TRUE(inject.send(test_frame(kTestType, 2)));
        auto got = read_records(reader.a, 2, 500);
        std::vector<int> seen;
        for (const auto &r : got)
            seen.push_back(r.bytes[12] == 0x81 ? r.bytes[18] : r.bytes[14]);
        EXPECT_EQ(seen, c.arrive);
    }
}

namespace {
// The kernel's promiscuity count of an interface (packet sockets raise it
// without showing IFF_PROMISC in the interface flags).
bool promiscuous(const char *ifname)
{
    std::string text = output_of(std::string("ip -d -j link show ") + ifname);
    return text.find("\"promiscuity\":0") == std::string::npos && text.find("\"promiscuity\":") != std::string::npos;
}
} // namespace

TEST(LiveCapture, HardwareFilterSwitchesPromiscuousMode)
{
    REQUIRE_NAMESPACE();
    ASSERT_FALSE(promiscuous("vl1"));
    {
        adapter_guard reader(open_reader());
        ASSERT_NE(reader.a, nullptr);
        ASSERT_TRUE(PacketSetHwFilter(reader.a, NDIS_PACKET_TYPE_PROMISCUOUS));
        EXPECT_TRUE(promiscuous("vl1"));
        uint8_t block[sizeof(PacketOidRequestData) + 16] = {};
        auto *request = reinterpret_cast<PacketOidRequestData *>(block);
        request->oid = OID_GEN_CURRENT_PACKET_FILTER;
        request->length = 4;
        ASSERT_TRUE(PacketRequest(reader.a, 0, request));
        uint32_t filter;
        memcpy(&filter, request->data, 4);
        EXPECT_EQ(filter, NDIS_PACKET_TYPE_PROMISCUOUS);
        ASSERT_TRUE(PacketSetHwFilter(reader.a, NDIS_PACKET_TYPE_ALL_LOCAL));
        EXPECT_FALSE(promiscuous("vl1"));
        ASSERT_TRUE(PacketSetHwFilter(reader.a, NDIS_PACKET_TYPE_PROMISCUOUS));
    }
    EXPECT_FALSE(promiscuous("vl1")); // closing gives it up
}

TEST(LiveCapture, FullDriverBufferCountsDrops)
{
    REQUIRE_NAMESPACE();
    adapter_guard reader(open_reader());
    ASSERT_NE(reader.a, nullptr);
    std::vector<bpf_instruction> ours = {S(LDH_ABS, 12), J(JEQ_K, kTestType, 0, 1), S(RET_K, 0xFFFFFFFF),
                                         S(RET_K, 0)};
    bpf_program program = program_of(ours);
    ASSERT_TRUE(PacketSetBpf(reader.a, &program));
    ASSERT_TRUE(PacketSetBuff(reader.a, 10 * 84)); // room for ten 64-byte frames
    raw_port inject("vl0");
    for (int i = 0; i < 30; i++)
        ASSERT_TRUE(inject.send(test_frame(kTestType, static_cast<uint8_t>(i))));
    PacketStats stats = {};
    for (int tries = 0; tries < 100; tries++) { // until the driver has seen them all
        ASSERT_TRUE(PacketGetStatsEx(reader.a, &stats));
        if (stats.captured + stats.dropped >= 30)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(stats.received, 30u);
    EXPECT_EQ(stats.captured, 10u);
    EXPECT_EQ(stats.dropped, 20u);
    PacketStats first_two = {0, 0, 77, 77};
    ASSERT_TRUE(PacketGetStats(reader.a, &first_two));
    EXPECT_EQ(first_two.received, 30u);
    EXPECT_EQ(first_two.dropped, 20u);
    EXPECT_EQ(first_two.if_dropped, 77u); // only the first two are filled
    auto got = read_records(reader.a, 30, 300);
    ASSERT_EQ(got.size(), 10u);
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(got[static_cast<size_t>(i)].bytes[14], i);
}

TEST(LiveCapture, ReadWaitsForMinimumToCopyOrTimeOut)
{
    REQUIRE_NAMESPACE();
    adapter_guard reader(open_reader());
    ASSERT_NE(reader.a, nullptr);
    std::vector<bpf_instruction> ours = {S(LDH_ABS, 12), J(JEQ_K, kTestType, 0, 1), S(RET_K, 0xFFFFFFFF),
                                         S(RET_K, 0)};
    bpf_program program = program_of(ours);
    ASSERT_TRUE(PacketSetBpf(reader.a, &program));
    raw_port inject("vl0");
    std::vector<uint8_t> block(65536);
    PacketBuffer *buffer = PacketAllocatePacket();
    auto timed_read = [&](double &seconds) {
        PacketInitPacket(buffer, block.data(), static_cast<uint32_t>(block.size()));
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_TRUE(PacketReceivePacket(reader.a, buffer, 1));
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        return buffer->bytes_received;
    };
    double took;
    // Below the minimum: the read waits out its time-out, then takes it.
    ASSERT_TRUE(PacketSetMinToCopy(reader.a, 1000));
    ASSERT_TRUE(PacketSetReadTimeout(reader.a, 300));
    ASSERT_TRUE(inject.send(test_frame(kTestType, 1)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(npf_event_wait(PacketGetReadEvent(reader.a), 0), 0);
    EXPECT_EQ(timed_read(took), 84u);
    EXPECT_GE(took, 0.25);
    // Over it: at once, and the event says so.
    for (int i = 0; i < 15; i++)
        ASSERT_TRUE(inject.send(test_frame(kTestType, 2)));
    PacketStats stats = {};
    for (int tries = 0; tries < 100 && stats.captured < 16; tries++) { // the driver has them all
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(PacketGetStatsEx(reader.a, &stats));
    }
    EXPECT_EQ(npf_event_wait(PacketGetReadEvent(reader.a), 0), 1);
    EXPECT_EQ(timed_read(took), 15 * 84u);
    EXPECT_LT(took, 0.2);
    // A time-out of -1 never waits.
    ASSERT_TRUE(PacketSetReadTimeout(reader.a, -1));
    EXPECT_EQ(timed_read(took), 0u);
    EXPECT_LT(took, 0.1);
    PacketFreePacket(buffer);
}

// A record larger than the caller's whole buffer comes cut to the buffer
// (its captured length says how much), and the records after it follow:
// no read stops for good behind it.
TEST(LiveCapture, RecordLargerThanTheBufferComesCut)
{
    REQUIRE_NAMESPACE();
    adapter_guard reader(open_reader());
    ASSERT_NE(reader.a, nullptr);
    std::vector<bpf_instruction> ours = {S(LDH_ABS, 12), J(JEQ_K, kTestType, 0, 1), S(RET_K, 0xFFFFFFFF),
                                         S(RET_K, 0)};
    bpf_program program = program_of(ours);
    ASSERT_TRUE(PacketSetBpf(reader.a, &program));
    ASSERT_TRUE(PacketSetReadTimeout(reader.a, 1000));
    raw_port inject("vl0");
    const std::vector<uint8_t> big = test_frame(kTestType, 1, 1514), small = test_frame(kTestType, 2, 60);
    ASSERT_TRUE(inject.send(big));
    ASSERT_TRUE(inject.send(small));
    PacketStats stats = {};
    for (int tries = 0; tries < 100 && stats.captured < 2; tries++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(PacketGetStatsEx(reader.a, &stats));
    }
    std::vector<uint8_t> block(202);
    PacketBuffer *buffer = PacketAllocatePacket();
    struct expected {
        const std::vector<uint8_t> &frame;
        uint32_t captured;
    } reads[] = {{big, 200 - 20}, {small, 60}};
    for (const expected &want : reads) {
        PacketInitPacket(buffer, block.data(), static_cast<uint32_t>(block.size()));
        ASSERT_TRUE(PacketReceivePacket(reader.a, buffer, 1));
        npf_record r;
        ASSERT_EQ(npf_record_at(block.data(), buffer->bytes_received, &r), 1);
        EXPECT_EQ(r.captured_length, want.captured);
        EXPECT_EQ(r.header->wire_length, want.frame.size());
        EXPECT_EQ(std::vector<uint8_t>(r.data, r.data + r.captured_length),
                  std::vector<uint8_t>(want.frame.begin(), want.frame.begin() + want.captured));
        EXPECT_EQ(r.next, buffer->bytes_received) << "one record a read";
    }
    // No room for a record header: refused, not a silent empty read.
    ASSERT_TRUE(inject.send(big));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(npf_device_read(reader.a->device, block.data(), 8, nullptr), 0);
    PacketFreePacket(buffer);
}

TEST(LiveCapture, StatisticsModeCountsAndDumpModeWritesAFile)
{
    REQUIRE_NAMESPACE();
    raw_port inject("vl0");
    std::vector<bpf_instruction> ours = {S(LDH_ABS, 12), J(JEQ_K, kTestType, 0, 1), S(RET_K, 0xFFFFFFFF),
                                         S(RET_K, 0)};
    bpf_program program = program_of(ours);
    {
        adapter_guard reader(open_reader());
        ASSERT_NE(reader.a, nullptr);
        ASSERT_TRUE(PacketSetBpf(reader.a, &program));
        ASSERT_TRUE(PacketSetMode(reader.a, PACKET_MODE_STATISTICS));
        for (int i = 0; i < 4; i++)
            ASSERT_TRUE(inject.send(test_frame(kTestType, 1, 100)));
        // Each read gives the counts since the one before.
        uint64_t total[2] = {0, 0};
        for (int tries = 0; tries < 40 && total[0] < 4; tries++) {
            uint8_t block[64];
            PacketBuffer buffer = {};
            PacketInitPacket(&buffer, block, sizeof block);
            ASSERT_TRUE(PacketReceivePacket(reader.a, &buffer, 1));
            ASSERT_EQ(buffer.bytes_received, 36u);
            uint64_t counts[2];
            memcpy(counts, block + 20, sizeof counts);
            total[0] += counts[0];
            total[1] += counts[1];
        }
        EXPECT_EQ(total[0], 4u);
        EXPECT_EQ(total[1], 400u);
        EXPECT_FALSE(PacketSetMode(reader.a, 7));
    }
    char path[] = "/tmp/vesk-live-dump-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        adapter_guard reader(open_reader());
        ASSERT_NE(reader.a, nullptr);
        ASSERT_TRUE(PacketSetBpf(reader.a, &program));
        ASSERT_TRUE(PacketSetMode(reader.a, PACKET_MODE_DUMP));
        ASSERT_TRUE(PacketSetDumpName(reader.a, path, static_cast<int>(strlen(path))));
        ASSERT_TRUE(PacketSetDumpLimits(reader.a, 0, 3));
        EXPECT_FALSE(PacketIsDumpEnded(reader.a, 0));
        for (int i = 0; i < 5; i++)
            ASSERT_TRUE(inject.send(test_frame(kTestType, static_cast<uint8_t>(i))));
        EXPECT_TRUE(PacketIsDumpEnded(reader.a, 1));
    }
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    unlink(path);
    ASSERT_EQ(bytes.size(), 24u + 3 * (16 + 64));
    uint32_t magic, link_type;
    memcpy(&magic, bytes.data(), 4);
    memcpy(&link_type, bytes.data() + 20, 4);
    EXPECT_EQ(magic, 0xa1b2c3d4u);
    EXPECT_EQ(link_type, 1u);
    for (int i = 0; i < 3; i++) {
        const uint8_t *rec = bytes.data() + 24 + i * 80;
        uint32_t lengths[2];
        memcpy(lengths, rec + 8, 8);
        EXPECT_EQ(lengths[0], 64u);
        EXPECT_EQ(lengths[1], 64u);
        EXPECT_EQ(std::vector<uint8_t>(rec + 16, rec + 80), test_frame(kTestType, static_cast<uint8_t>(i)));
    }
}

// Frames sent from this machine on the adapter's interface are captured,
// unless the loopback option says not to.
TEST(LiveCapture, LoopbackOptionSkipsOwnSentFrames)
{
    REQUIRE_NAMESPACE();
    raw_port local("vl1"); // sends out of vl1: outgoing frames there
    raw_port remote("vl0");
    for (uint32_t skip = 0; skip <= 1; skip++) {
        SCOPED_TRACE(skip);
        adapter_guard reader(open_reader());
        ASSERT_NE(reader.a, nullptr);
        ASSERT_TRUE(PacketSetLoopbackBehavior(reader.a, skip));
        ASSERT_TRUE(local.send(test_frame(kTestType, 1)));
        ASSERT_TRUE(remote.send(test_frame(kTestType, 2)));
        auto got = read_records(reader.a, 2, 500);
        std::vector<int> seen;
        for (const auto &r : got)
            seen.push_back(r.bytes[14]);
        std::vector<int> expected = skip ? std::vector<int>{2} : std::vector<int>{1, 2};
        EXPECT_EQ(seen, expected);
    }
}
