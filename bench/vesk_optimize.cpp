// Compile time of large filter expressions, with and without the
// optimiser, to show how it grows with the expression's size: N hosts
// joined with "or", and a list of N ports. Each run reports the program's
// length; at the end the growth factor from one size to the next is
// printed (time ratio for a doubling of N: 2 means linear, a little above
// 2 n log n, 4 quadratic).
//
// Two cases stand for the lists users paste, each against its goal: 10,000
// hosts and 2,000 ports, optimised. Their time is that of the benchmark's
// runs; their memory is the peak resident size of a process of its own
// (this program, run again with --compile-once) that does nothing but one
// such compilation, so it counts all the compiler and the optimiser
// allocate, and the program itself (a few MB).
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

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

/* One compilation; the program's length, or -1 with the message. */
long compile_once(const std::string &text, int optimize, std::string *error)
{
    vesk_t *h = vesk_open_dead(1, 262144);
    bpf_program p{};
    long length = -1;
    if (vesk_compile(h, &p, text.c_str(), optimize, 0xffffffff) != 0) {
        *error = vesk_geterr(h);
    } else {
        length = long(p.length);
        vesk_freecode(&p);
    }
    vesk_close(h);
    return length;
}

void compile(benchmark::State &state, std::string (*make)(int), int optimize)
{
    std::string text = make(int(state.range(0)));
    long length = 0;
    for (auto _ : state) {
        std::string error;
        length = compile_once(text, optimize, &error);
        if (length < 0) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["instructions"] = double(length);
}

void hosts_optimised(benchmark::State &s) { compile(s, hosts, 1); }
void hosts_plain(benchmark::State &s) { compile(s, hosts, 0); }
void ports_optimised(benchmark::State &s) { compile(s, ports, 1); }
void ports_plain(benchmark::State &s) { compile(s, ports, 0); }
void goal_hosts_optimised(benchmark::State &s) { compile(s, hosts, 1); }
void goal_ports_optimised(benchmark::State &s) { compile(s, ports, 1); }

/* The goal cases: the benchmark's name, the list, its size. */
struct goal_case {
    const char *name;
    const char *kind;
    int n;
};
const goal_case GOALS[] = {{"goal_hosts_optimised", "hosts", 10000}, {"goal_ports_optimised", "ports", 2000}};
constexpr double GOAL_SECONDS = 2.0;
constexpr double GOAL_MB = 300.0;

/* --compile-once KIND N: one optimised compilation, then this process's
   peak resident size in kB on standard output. (The kernel's VmHWM, that of
   this program's own memory map: the process's maximum resident size would
   also hold the one of the process it was forked from.) */
int compile_once_main(const char *kind, int n)
{
    std::string error;
    if (compile_once(strcmp(kind, "hosts") == 0 ? hosts(n) : ports(n), 1, &error) < 0) {
        fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    FILE *status = fopen("/proc/self/status", "r");
    if (status == nullptr)
        return 1;
    char line[256];
    long kb = -1;
    while (fgets(line, sizeof line, status) != nullptr)
        if (strncmp(line, "VmHWM:", 6) == 0)
            kb = strtol(line + 6, nullptr, 10);
    fclose(status);
    if (kb < 0)
        return 1;
    printf("%ld\n", kb);
    return 0;
}

/* The peak resident size in MB of a process of its own doing one
   compilation, or a negative number when that could not be had. */
double peak_mb_of_one_compile(const goal_case &g)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    std::string n = std::to_string(g.n);
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        const char *argv[] = {"bench_vesk_optimize", "--compile-once", g.kind, n.c_str(), nullptr};
        execv("/proc/self/exe", const_cast<char *const *>(argv));
        _exit(127);
    }
    close(fds[1]);
    char out[64] = {};
    size_t got = 0;
    ssize_t r;
    while (got + 1 < sizeof out && (r = read(fds[0], out + got, sizeof out - 1 - got)) > 0)
        got += size_t(r);
    close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return double(strtol(out, nullptr, 10)) / 1024.0;
}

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

BENCHMARK(hosts_optimised)->RangeMultiplier(2)->Range(16, 16384)->Unit(benchmark::kMicrosecond);
BENCHMARK(hosts_plain)->RangeMultiplier(2)->Range(16, 16384)->Unit(benchmark::kMicrosecond);
BENCHMARK(ports_optimised)->RangeMultiplier(2)->Range(16, 4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(ports_plain)->RangeMultiplier(2)->Range(16, 4096)->Unit(benchmark::kMicrosecond);
BENCHMARK(goal_hosts_optimised)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(goal_ports_optimised)->Arg(2000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (argc == 4 && strcmp(argv[1], "--compile-once") == 0)
        return compile_once_main(argv[2], atoi(argv[3]));
    benchmark::Initialize(&argc, argv);
    growth_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (auto &[name, by_n] : reporter.ns) {
        if (name.rfind("goal_", 0) == 0)
            continue;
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
    for (const goal_case &g : GOALS) {
        auto run = reporter.ns.find(g.name);
        if (run == reporter.ns.end() || run->second.count(g.n) == 0)
            continue; /* not selected, or failed */
        /* The benchmark's unit for these is the millisecond. */
        double seconds = run->second[g.n] / 1000.0;
        double mb = peak_mb_of_one_compile(g);
        printf("goal %d %s optimised: %.2f s, ", g.n, g.kind, seconds);
        if (mb < 0)
            printf("peak memory unknown (the one-compile process failed)");
        else
            printf("%.0f MB peak", mb);
        printf("   (goal < %.0f s, < %.0f MB)   %s\n", GOAL_SECONDS, GOAL_MB,
               mb >= 0 && seconds < GOAL_SECONDS && mb < GOAL_MB ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return 0;
}
