// Live capture throughput: a sender on one end of a veth pair (in a private
// network namespace) at full rate or at a fixed rate, the adapter layer
// reading on the other end. Reports packets per second read and the share
// of sent packets that were not delivered. Needs root.
#include <net/if.h>
#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "packet/records.h"
#include "platform/npf-driver.h"
#include "vesk/packet.h"

namespace {

bool namespace_ready()
{
    static int state = 0;
    if (state == 0) {
        state = -1;
        if (geteuid() == 0 && unshare(CLONE_NEWNET) == 0 &&
            system("ip link set lo up && ip link add bl0 type veth peer name bl1 && "
                   "ip link set bl0 addrgenmode none && ip link set bl1 addrgenmode none && "
                   "ip link set bl0 up && ip link set bl1 up") == 0)
            state = 1;
    }
    return state == 1;
}

int64_t now_ns()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Sends 64-byte frames of ethertype 0x88b5 on bl0 for `seconds`, at `rate`
// packets per second (0: as fast as it goes). Returns the number sent.
uint64_t send_for(double seconds, uint64_t rate, std::atomic<bool> &stop)
{
    int fd = socket(AF_PACKET, SOCK_RAW, 0);
    sockaddr_ll where = {};
    where.sll_family = AF_PACKET;
    where.sll_protocol = htons(ETH_P_ALL);
    where.sll_ifindex = static_cast<int>(if_nametoindex("bl0"));
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&where), sizeof where) != 0)
        return 0;
    uint8_t frame[64] = {};
    memset(frame, 0xff, 6);
    frame[6] = 0x02;
    frame[12] = 0x88;
    frame[13] = 0xb5;
    constexpr unsigned batch = 32;
    iovec io[batch];
    mmsghdr messages[batch] = {};
    for (unsigned i = 0; i < batch; i++) {
        io[i] = {frame, sizeof frame};
        messages[i].msg_hdr.msg_iov = &io[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    uint64_t sent = 0;
    int64_t start = now_ns(), end = start + static_cast<int64_t>(seconds * 1e9);
    while (!stop.load(std::memory_order_relaxed)) {
        int64_t now = now_ns();
        if (now >= end)
            break;
        if (rate != 0) {
            uint64_t due = static_cast<uint64_t>((now - start) / 1e9 * static_cast<double>(rate));
            if (sent >= due) {
                continue; // spin: pacing at this rate needs sub-millisecond timing
            }
        }
        int n = sendmmsg(fd, messages, batch, 0);
        if (n > 0)
            sent += static_cast<uint64_t>(n);
    }
    close(fd);
    return sent;
}

void live_read(benchmark::State &state)
{
    if (!namespace_ready()) {
        state.SkipWithError("needs root for a network namespace and a veth pair");
        return;
    }
    const uint64_t rate = static_cast<uint64_t>(state.range(0));
    const int buffer_size = static_cast<int>(state.range(1));
    npf_driver_use_ring(static_cast<int>(state.range(2)));
    for (auto _ : state) {
        PacketAdapter *a = PacketOpenAdapter("\\Device\\NPF_bl1");
        if (a == nullptr) {
            state.SkipWithError("cannot open the adapter");
            return;
        }
        bpf_instruction ours[] = {{0x28, 0, 0, 12}, {0x15, 0, 1, 0x88b5}, {0x06, 0, 0, 0xFFFF}, {0x06, 0, 0, 0}};
        bpf_program program = {4, ours};
        PacketSetBpf(a, &program);
        PacketSetBuff(a, buffer_size);
        PacketSetMinToCopy(a, 16000);
        PacketSetReadTimeout(a, 100);
        std::vector<uint8_t> block(256000);
        PacketBuffer buffer = {};
        std::atomic<bool> stop{false};
        uint64_t sent = 0;
        int64_t t0 = now_ns();
        // Two senders: one alone cannot fill a veth pair.
        uint64_t sent_a = 0, sent_b = 0;
        std::thread sender([&] { sent_a = send_for(3.0, rate / 2, stop); });
        std::thread second([&] { sent_b = send_for(3.0, rate / 2, stop); });
        uint64_t read = 0;
        int idle = 0;
        for (;;) {
            PacketInitPacket(&buffer, block.data(), static_cast<uint32_t>(block.size()));
            if (!PacketReceivePacket(a, &buffer, 1))
                break;
            npf_record r;
            uint32_t at = 0;
            while (at < buffer.bytes_received && npf_record_at(block.data() + at, buffer.bytes_received - at, &r)) {
                read++;
                at += r.next;
            }
            if (buffer.bytes_received == 0 && now_ns() - t0 > 3500000000 && ++idle >= 3)
                break;
        }
        sender.join();
        second.join();
        sent = sent_a + sent_b;
        PacketStats stats = {};
        PacketGetStatsEx(a, &stats);
        PacketCloseAdapter(a);
        state.counters["sent_pps"] = static_cast<double>(sent) / 3.0;
        state.counters["read_pps"] = static_cast<double>(read) / 3.0; // over the sending time
        state.counters["dropped_share"] = sent != 0 ? static_cast<double>(sent - std::min(sent, read)) / sent : 0;
        state.counters["driver_drops"] = stats.dropped;
    }
}

} // namespace

// Rate 0 = as fast as the senders go; the default driver buffer (1000000)
// and a 16 MB one; frames taken one by one from the socket (ring 0) or
// through the receive ring (ring 1).
BENCHMARK(live_read)
    ->ArgNames({"rate", "buffer", "ring"})
    ->Args({0, 1000000, 0})
    ->Args({0, 1000000, 1})
    ->Args({0, 16000000, 0})
    ->Args({0, 16000000, 1})
    ->Args({500000, 1000000, 0})
    ->Args({500000, 1000000, 1})
    ->Args({500000, 16000000, 0})
    ->Args({500000, 16000000, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
