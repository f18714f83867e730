// Compile time of large filter expressions, with and without the
// optimiser, to show how it grows with the expression's size: N hosts
// joined with "or", and a list of N ports. Each run reports the program's
// length; at the end the growth factor from one size to the next is
// printed (time ratio for a doubling of N: 2 means linear, 4 quadratic).
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <map>
#include <string>
#include <vector>

#include "vesk.h"

namespace {

std::string hosts(int n)
{
    std::string e;
    for (int i = 0; i < n; ++i) {
        if (i)
            e += " or ";
        e += "host 10." + std::to_string((i >> 16) & 0xff) + "." + std::to_string((i >> 8) & 0xff) + "." +
             std::to_string(i & 0xff);
    }
    return e;
}

std::string ports(int n)
{
    std::string e = "tcp and (";
    for (int i = 0; i < n; ++i) {
        if (i)
            e += " or ";
        e += "port " + std::to_string(1000 + i);
    }
    return e + ")";
}

void compile(benchmark::State &state, std::string (*make)(int), int optimize)
{
    int n = int(state.range(0));
    std::string text = make(n);
    vesk_t *h = vesk_open_dead(1, 262144);
    uint32_t length = 0;
    for (auto _ : state) {
        bpf_program p{};
        if (vesk_compile(h, &p, text.c_str(), optimize, 0xffffffff) != 0) {
            state.SkipWithError(vesk_geterr(h));
            break;
        }
        length = p.length;
        vesk_freecode(&p);
    }
    vesk_close(h);
    state.counters["instructions"] = double(length);
}

void hosts_optimised(benchmark::State &s) { compile(s, hosts, 1); }
void hosts_plain(benchmark::State &s) { compile(s, hosts, 0); }
void ports_optimised(benchmark::State &s) { compile(s, ports, 1); }
void ports_plain(benchmark::State &s) { compile(s, ports, 0); }

struct growth_reporter : benchmark::ConsoleReporter {
    std::map<std::string, std::map<int, double>> ns;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0 || r.error_occurred)
                continue;
            std::string name = r.run_name.function_name;
            int n = std::stoi(r.run_name.args);
            ns[name][n] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(hosts_optimised)->RangeMultiplier(2)->Range(16, 2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(hosts_plain)->RangeMultiplier(2)->Range(16, 2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(ports_optimised)->RangeMultiplier(2)->Range(16, 2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(ports_plain)->RangeMultiplier(2)->Range(16, 2048)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    growth_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (auto &[name, by_n] : reporter.ns) {
        printf("growth %-16s", name.c_str());
        double prev = 0;
        for (auto &[n, t] : by_n) {
            if (prev > 0)
                printf("  x%.1f", t / prev);
            else
                printf("  (N=%d: %.0f us)", n, t);
            prev = t;
        }
        printf("   per doubling of N\n");
    }
    benchmark::Shutdown();
    return 0;
}
