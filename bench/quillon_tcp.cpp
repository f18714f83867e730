// TCP printing cost: one data segment printed for each of N conversations
// in turn (relative sequence numbers, so one table lookup each; the
// conversations differ by port only, so the address cache stays small),
// against the same with -S (no lookup).
#include <benchmark/benchmark.h>

#include <string.h>

#include <vector>

#include "engine/addrtoname.h"
#include "engine/print-packet.h"

namespace {

int discard_printf(print_context *, const char *, ...) { return 0; }

std::vector<std::vector<uint8_t>> segments(int n)
{
    std::vector<std::vector<uint8_t>> out;
    for (int i = 0; i < n; i++) {
        // IPv4 10.77.0.1 -> 10.78.0.1, ports 1024+i -> 2000, ACK+PSH, 100 bytes.
        std::vector<uint8_t> p(20 + 20 + 100, 0x61);
        const uint8_t ip[20] = {0x45, 0, 0, 140, 0, 1, 0, 0, 64, 6, 0, 0,
                                10, 77, 0, 1, 10, 78, 0, 1};
        memcpy(p.data(), ip, sizeof ip);
        uint16_t sport = (uint16_t)(1024 + i);
        const uint8_t tcp[20] = {(uint8_t)(sport >> 8), (uint8_t)sport, 0x07, 0xd0, 0, 0, 0x10, 0,
                                 0, 0, 0x20, 0, 0x50, 0x18, 0x02, 0, 0, 0, 0, 0};
        memcpy(p.data() + 20, tcp, sizeof tcp);
        out.push_back(p);
    }
    return out;
}

void BM_tcp_conversations(benchmark::State &state)
{
    auto segs = segments((int)state.range(0));
    print_context ctx;
    memset(&ctx, 0, sizeof ctx);
    set_output_hooks(&ctx);
    ctx.printf_hook = discard_printf;
    ctx.numeric = 1;
    ctx.timestamp_mode = 1;
    ctx.absolute_tcp_seq = (int)state.range(1);
    init_name_caches(&ctx, 0, 0);
    ctx.link_printer = find_link_printer(12);
    size_t i = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> &p = segs[i++ % segs.size()];
        vesk_packet_header h = {0, 0, (uint32_t)p.size(), (uint32_t)p.size()};
        pretty_print_packet(&ctx, &h, p.data(), 1);
    }
}
BENCHMARK(BM_tcp_conversations)->Args({1, 0})->Args({10000, 0})->Args({10000, 1});

} // namespace

BENCHMARK_MAIN();
