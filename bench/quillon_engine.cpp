// Engine hot paths: the Internet checksum over a full-size datagram, the
// printing of one Ethernet frame with a hex-and-ASCII dump, and IPv4 host
// name lookups in a warm cache.
#include <benchmark/benchmark.h>

#include <string.h>

#include <array>
#include <vector>

#include "engine/addrtoname.h"
#include "engine/checksum.h"
#include "engine/print-packet.h"

namespace {

int discard_printf(print_context *, const char *, ...) { return 0; }

void BM_internet_checksum(benchmark::State &state)
{
    std::vector<uint8_t> data((size_t)state.range(0), 0xa5);
    checksum_span span = {data.data(), (uint32_t)data.size()};
    for (auto _ : state)
        benchmark::DoNotOptimize(internet_checksum(&span, 1));
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}
BENCHMARK(BM_internet_checksum)->Arg(20)->Arg(1500)->Arg(65535);

void BM_pretty_print_ethernet(benchmark::State &state)
{
    std::vector<uint8_t> frame(1514, 0x41);
    const uint8_t head[14] = {0, 0x11, 0x22, 0x33, 0x44, 0x55, 0, 0x1b, 0x21, 1, 2, 3, 0x88, 0xb6};
    memcpy(frame.data(), head, sizeof head);
    print_context ctx;
    memset(&ctx, 0, sizeof ctx);
    set_output_hooks(&ctx);
    ctx.printf_hook = discard_printf;
    ctx.numeric = 1;
    ctx.timestamp_mode = 2;
    ctx.hex_ascii_dump = (int)state.range(0);
    ctx.suppress_default_print = ctx.hex_ascii_dump;
    init_name_caches(&ctx, 0, 0);
    ctx.link_printer = find_link_printer(1);
    vesk_packet_header h = {1700000000, 0, (uint32_t)frame.size(), (uint32_t)frame.size()};
    for (auto _ : state)
        pretty_print_packet(&ctx, &h, frame.data(), 1);
}
BENCHMARK(BM_pretty_print_ethernet)->Arg(0)->Arg(1);

// 10,000 cached IPv4 hosts, each looked up in turn (numeric names, so no
// resolver). Arg 0: all in 10.77.0.0/16, which the cache's bucket (the
// first byte and the low four bits of the second) puts in one chain;
// arg 1: the same count with the varying octets first, spread over the
// buckets.
void BM_getname_warm(benchmark::State &state)
{
    print_context ctx;
    memset(&ctx, 0, sizeof ctx);
    set_output_hooks(&ctx);
    ctx.numeric = 1;
    reset_name_caches();
    init_name_caches(&ctx, 0, 0);
    std::vector<std::array<uint8_t, 4>> hosts;
    for (int i = 0; i < 10000; i++) {
        uint8_t hi = (uint8_t)(i >> 8), lo = (uint8_t)i;
        if (state.range(0) == 0)
            hosts.push_back({10, 77, hi, lo});
        else
            hosts.push_back({lo, hi, 77, 10});
    }
    for (const auto &a : hosts)
        getname(&ctx, a.data());
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(getname(&ctx, hosts[i].data()));
        i = (i + 1) % hosts.size();
    }
    reset_name_caches();
}
BENCHMARK(BM_getname_warm)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
