// Reading a capture file of a million records through vesk_next_ex, beside
// a raw sequential read of the same file (64 KiB reads, no parsing). Reports
// records per second for both and, at the end, the ratio of the two, taken
// from passes run in turn (goal: vesk_next_ex within 2x of the raw read).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "savefile-int.h"

namespace {

constexpr uint32_t record_count = 1u << 20;

std::string capture_path;
double raw_seconds_per_pass = 0, next_ex_seconds_per_pass = 0, dump_seconds_per_record = 0;

// Ethernet-sized records of 60 to 127 bytes, written once.
void make_capture()
{
    capture_path = std::string(BUILD_DIR) + "/bench-read-" + std::to_string(getpid()) + ".vesk";
    FILE *f = fopen(capture_path.c_str(), "wb");
    if (f == nullptr) {
        perror(capture_path.c_str());
        exit(1);
    }
    uint32_t header[6] = {CLASSIC_MAGIC_MICRO, 2u | (4u << 16), 0, 0, 65535, 1};
    fwrite(header, 1, sizeof header, f);
    std::vector<unsigned char> packet(256);
    for (size_t i = 0; i < packet.size(); ++i)
        packet[i] = (unsigned char)i;
    for (uint32_t i = 0; i < record_count; ++i) {
        uint32_t len = 60 + (i * 37) % 68;
        uint32_t rec[4] = {1700000000 + i / 1000, (i % 1000) * 1000, len, len};
        fwrite(rec, 1, sizeof rec, f);
        fwrite(packet.data(), 1, len, f);
    }
    fclose(f);
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One pass of the raw read: its time in seconds.
double raw_pass()
{
    static std::vector<unsigned char> buffer(1 << 16);
    auto start = std::chrono::steady_clock::now();
    int fd = open(capture_path.c_str(), O_RDONLY);
    size_t bytes = 0;
    ssize_t n;
    while ((n = read(fd, buffer.data(), buffer.size())) > 0)
        bytes += (size_t)n;
    close(fd);
    benchmark::DoNotOptimize(bytes);
    return seconds_since(start);
}

void BM_RawSequentialRead(benchmark::State &state)
{
    for (auto _ : state)
        raw_pass();
    state.counters["records/s"] =
        benchmark::Counter((double)record_count * (double)state.iterations(), benchmark::Counter::kIsRate);
}

// Each pass beside a raw pass, so that both see the same load on the
// machine; the ratio is taken from these pairs.
void BM_NextEx(benchmark::State &state)
{
    double total = 0, raw_total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        raw_total += raw_pass();
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        char errbuf[VESK_ERRBUF_SIZE];
        vesk_t *h = vesk_open_offline(capture_path.c_str(), errbuf);
        if (h == nullptr) {
            state.SkipWithError(errbuf);
            return;
        }
        vesk_packet_header *header;
        const unsigned char *data;
        uint64_t records = 0, bytes = 0;
        while (vesk_next_ex(h, &header, &data) == 1) {
            ++records;
            bytes += header->captured_length;
            benchmark::DoNotOptimize(data);
        }
        vesk_close(h);
        benchmark::DoNotOptimize(bytes);
        total += seconds_since(start);
        if (records != record_count) {
            state.SkipWithError("wrong record count");
            return;
        }
    }
    next_ex_seconds_per_pass = total / (double)state.iterations();
    raw_seconds_per_pass = raw_total / (double)state.iterations();
    state.counters["records/s"] =
        benchmark::Counter((double)record_count * (double)state.iterations(), benchmark::Counter::kIsRate);
}

// Writing: one record per vesk_dump, each in the file when the call returns.
void BM_Dump(benchmark::State &state)
{
    vesk_t *dead = vesk_open_dead(1, 65535);
    std::string path = capture_path + ".out";
    vesk_dumper *d = vesk_dump_open(dead, path.c_str());
    if (d == nullptr) {
        state.SkipWithError(vesk_geterr(dead));
        vesk_close(dead);
        return;
    }
    unsigned char packet[100] = {};
    vesk_packet_header h{1, 2, sizeof packet, sizeof packet};
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        vesk_dump(reinterpret_cast<unsigned char *>(d), &h, packet);
    dump_seconds_per_record = seconds_since(start) / (double)state.iterations();
    vesk_dump_close(d);
    vesk_close(dead);
    unlink(path.c_str());
    state.counters["records/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_RawSequentialRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextEx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dump)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    make_capture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    unlink(capture_path.c_str());
    if (raw_seconds_per_pass > 0 && next_ex_seconds_per_pass > 0)
        printf("vesk_next_ex over %u records: %.0f records/s, %.2fx the raw sequential read (goal: at most 2x)\n",
               record_count, record_count / next_ex_seconds_per_pass, next_ex_seconds_per_pass / raw_seconds_per_pass);
    if (dump_seconds_per_record > 0)
        printf("vesk_dump: %.0f records/s, one write per record\n", 1 / dump_seconds_per_record);
    return 0;
}
