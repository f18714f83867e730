// Sending through the adapter layer: single packets, repeated writes and
// send queues, as fast as possible and paced by their time stamps.
#include <string.h>

#include <chrono>
#include <vector>

#include "live-fixture.h"
#include "packet/packet-int.h"
#include "platform/error-text.h"

using namespace live;

namespace {

struct adapter_guard {
    PacketAdapter *a;
    explicit adapter_guard(PacketAdapter *adapter) : a(adapter) {}
    ~adapter_guard() { PacketCloseAdapter(a); }
};

// A send queue: 16-byte headers and frames, back to back.
struct queue_builder {
    std::vector<uint8_t> bytes;
    void add(uint32_t seconds, uint32_t microseconds, const std::vector<uint8_t> &frame)
    {
        vesk_packet_header h = {seconds, microseconds, static_cast<uint32_t>(frame.size()),
                                static_cast<uint32_t>(frame.size())};
        const auto *p = reinterpret_cast<const uint8_t *>(&h);
        bytes.insert(bytes.end(), p, p + sizeof h);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
};

double seconds_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

TEST(LiveSend, PacketsAndRepeatedWritesReachThePeer)
{
    REQUIRE_NAMESPACE();
    raw_port peer("vl0");
    ASSERT_GE(peer.fd, 0);
    adapter_guard sender(PacketOpenAdapter(adapter_name("vl1").c_str()));
    ASSERT_NE(sender.a, nullptr);
    EXPECT_EQ(sender.a->num_writes, 1);
    std::vector<uint8_t> frame = test_frame(kTestType, 9, 100);
    PacketBuffer *buffer = PacketAllocatePacket();
    PacketInitPacket(buffer, frame.data(), static_cast<uint32_t>(frame.size()));
    ASSERT_TRUE(PacketSendPacket(sender.a, buffer, 1));
    auto got = peer.receive(1000, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], frame);

    ASSERT_TRUE(PacketSetNumWrites(sender.a, 3));
    EXPECT_EQ(sender.a->num_writes, 3);
    ASSERT_TRUE(PacketSendPacket(sender.a, buffer, 1));
    got = peer.receive(1000, 4);
    EXPECT_EQ(got.size(), 3u);
    PacketFreePacket(buffer);
}

TEST(LiveSend, QueueSentAsFastAsPossibleOrPacedByTimeStamps)
{
    REQUIRE_NAMESPACE();
    raw_port peer("vl0");
    adapter_guard sender(PacketOpenAdapter(adapter_name("vl1").c_str()));
    ASSERT_NE(sender.a, nullptr);
    queue_builder q;
    q.add(1000, 900000, test_frame(kTestType, 1));
    q.add(1001, 200000, test_frame(kTestType, 2, 90)); // 0.3 s later, across a second
    q.add(1001, 500000, test_frame(kTestType, 3, 70)); // 0.3 s after that
    uint32_t size = static_cast<uint32_t>(q.bytes.size());

    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(PacketSendPackets(sender.a, q.bytes.data(), size, 0), size);
    EXPECT_LT(seconds_since(t0), 0.2);
    auto fast = peer.receive(1000, 3);
    ASSERT_EQ(fast.size(), 3u);

    t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(PacketSendPackets(sender.a, q.bytes.data(), size, 1), size);
    double took = seconds_since(t0);
    EXPECT_GE(took, 0.58);
    EXPECT_LT(took, 1.5);
    auto paced = peer.receive(1000, 3);
    ASSERT_EQ(paced.size(), 3u);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(paced[static_cast<size_t>(i)][14], i + 1);
}

namespace {
int64_t fake_now = 0;
int clock_reads = 0;
// A clock that moves one minute per reading.
int64_t minute_clock()
{
    clock_reads++;
    fake_now += int64_t{60} * 1000000000;
    return fake_now;
}
} // namespace

// Records 40 minutes apart: the wait must run in 64 bits (a signed 32-bit
// microsecond difference wraps after about 36 minutes and sends at once).
TEST(LiveSend, PacedQueueWaitsAcrossLongGaps)
{
    REQUIRE_NAMESPACE();
    raw_port peer("vl0");
    adapter_guard sender(PacketOpenAdapter(adapter_name("vl1").c_str()));
    ASSERT_NE(sender.a, nullptr);
    queue_builder q;
    q.add(5000, 0, test_frame(kTestType, 1));
    q.add(5000 + 40 * 60, 0, test_frame(kTestType, 2));
    uint32_t size = static_cast<uint32_t>(q.bytes.size());
    fake_now = 0;
    clock_reads = 0;
    packet_set_send_clock(minute_clock);
    uint32_t sent = PacketSendPackets(sender.a, q.bytes.data(), size, 1);
    packet_set_send_clock(nullptr);
    EXPECT_EQ(sent, size);
    EXPECT_GE(clock_reads, 40);
    EXPECT_LE(clock_reads, 45);
    EXPECT_EQ(peer.receive(1000, 2).size(), 2u);
}

// A record that runs past the block: the good ones are sent, the call
// ends (it must not wait on the broken record or retry forever).
TEST(LiveSend, QueueStopsAtABrokenRecord)
{
    REQUIRE_NAMESPACE();
    raw_port peer("vl0");
    adapter_guard sender(PacketOpenAdapter(adapter_name("vl1").c_str()));
    ASSERT_NE(sender.a, nullptr);
    for (int sync = 0; sync <= 1; sync++) {
        SCOPED_TRACE(sync);
        queue_builder q;
        q.add(7000, 0, test_frame(kTestType, 1));
        size_t good = q.bytes.size();
        q.add(0xFFFFFFF0u, 0, test_frame(kTestType, 2));
        // Claim more captured bytes than the block holds.
        uint32_t too_many = 5000;
        memcpy(q.bytes.data() + good + 8, &too_many, 4);
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(PacketSendPackets(sender.a, q.bytes.data(), static_cast<uint32_t>(q.bytes.size()), sync), good);
        EXPECT_LT(seconds_since(t0), 1.0);
        EXPECT_EQ(peer.receive(300, 2).size(), 1u);
    }
}
