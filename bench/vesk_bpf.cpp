// bpf_filter on three representative programs (a port test, a host-and-port
// test, a 20-instruction program), each beside an equivalent predicate
// written in C++, over the same corpus of Ethernet frames. Reports ns per
// packet and, at the end, the ratio of the machine to the C++ predicate
// (goals: within 3x, 5x for the 20 instructions).
//
// The ratios do not come from the benchmark cases above them, each of which
// runs once, at its own moment: the machine's speed drifts by more than the
// goals' margins from one moment to the next. They come from paired rounds:
// in each round the prepared program and the predicate run in turn (which
// one first alternates) over the same corpus for about a millisecond each,
// and the round's ratio is the one of those two times. The ratio printed is
// the median over the rounds, with the lowest and highest beside it.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "filter/bpf-int.h"

namespace {

constexpr uint16_t LDH = BPF_LD | BPF_H | BPF_ABS, LDB = BPF_LD | BPF_B | BPF_ABS,
                   LDW = BPF_LD | BPF_W | BPF_ABS, LDH_X = BPF_LD | BPF_H | BPF_IND,
                   LDXB = BPF_LDX | BPF_B | BPF_MSH, JEQ = BPF_JMP | BPF_JEQ | BPF_K,
                   JGT = BPF_JMP | BPF_JGT | BPF_K, JSET = BPF_JMP | BPF_JSET | BPF_K,
                   RET = BPF_RET | BPF_K;

// tcp port 80 (IPv4)
const bpf_instruction PORT_PROGRAM[] = {
    bpf_stmt(LDH, 12),   bpf_jump(JEQ, 0x800, 0, 10), bpf_stmt(LDB, 23),         bpf_jump(JEQ, 6, 0, 8),
    bpf_stmt(LDH, 20),   bpf_jump(JSET, 0x1fff, 6, 0), bpf_stmt(LDXB, 14),       bpf_stmt(LDH_X, 14),
    bpf_jump(JEQ, 80, 2, 0), bpf_stmt(LDH_X, 16),   bpf_jump(JEQ, 80, 0, 1),     bpf_stmt(RET, 262144),
    bpf_stmt(RET, 0),
};

// host 10.0.0.1 and tcp port 80 (IPv4)
const bpf_instruction HOST_PORT_PROGRAM[] = {
    bpf_stmt(LDH, 12),         bpf_jump(JEQ, 0x800, 0, 14), bpf_stmt(LDW, 26),
    bpf_jump(JEQ, 0x0a000001, 2, 0), bpf_stmt(LDW, 30),  bpf_jump(JEQ, 0x0a000001, 0, 10),
    bpf_stmt(LDB, 23),         bpf_jump(JEQ, 6, 0, 8),      bpf_stmt(LDH, 20),
    bpf_jump(JSET, 0x1fff, 6, 0), bpf_stmt(LDXB, 14),       bpf_stmt(LDH_X, 14),
    bpf_jump(JEQ, 80, 2, 0),   bpf_stmt(LDH_X, 16),         bpf_jump(JEQ, 80, 0, 1),
    bpf_stmt(RET, 262144),     bpf_stmt(RET, 0),
};

// 20 instructions: a hash of the addresses and ports picks a bucket; UDP
// packets of buckets 0 to 7 pass.
const bpf_instruction HASH_PROGRAM[] = {
    bpf_stmt(LDW, 26),
    bpf_stmt(BPF_MISC | BPF_TAX, 0),
    bpf_stmt(LDW, 30),
    bpf_stmt(BPF_ALU | BPF_XOR | BPF_X, 0),
    bpf_stmt(BPF_ST, 0),
    bpf_stmt(LDH, 34),
    bpf_stmt(BPF_ALU | BPF_LSH | BPF_K, 16),
    bpf_stmt(BPF_MISC | BPF_TAX, 0),
    bpf_stmt(LDH, 36),
    bpf_stmt(BPF_ALU | BPF_OR | BPF_X, 0),
    bpf_stmt(BPF_MISC | BPF_TAX, 0),
    bpf_stmt(BPF_LD | BPF_MEM, 0),
    bpf_stmt(BPF_ALU | BPF_ADD | BPF_X, 0),
    bpf_stmt(BPF_ALU | BPF_MUL | BPF_K, 2654435761u),
    bpf_stmt(BPF_ALU | BPF_RSH | BPF_K, 28),
    bpf_jump(JGT, 7, 2, 0),
    bpf_stmt(LDB, 23),
    bpf_jump(JEQ, 17, 1, 0),
    bpf_stmt(RET, 0),
    bpf_stmt(RET, 262144),
};
static_assert(sizeof HASH_PROGRAM / sizeof HASH_PROGRAM[0] == 20);

// The same tests in C++, with the same bounds checks.
inline bool get16(const uint8_t *p, uint32_t len, uint64_t off, uint32_t &v)
{
    if (off + 2 > len)
        return false;
    v = uint32_t(p[off]) << 8 | p[off + 1];
    return true;
}
inline bool get32(const uint8_t *p, uint32_t len, uint64_t off, uint32_t &v)
{
    if (off + 4 > len)
        return false;
    v = uint32_t(p[off]) << 24 | uint32_t(p[off + 1]) << 16 | uint32_t(p[off + 2]) << 8 | p[off + 3];
    return true;
}

uint32_t tcp_port_80(const uint8_t *p, uint32_t len)
{
    uint32_t v;
    if (!get16(p, len, 12, v) || v != 0x800 || len < 24 || p[23] != 6)
        return 0;
    if (!get16(p, len, 20, v) || (v & 0x1fff))
        return 0;
    if (len < 15)
        return 0;
    uint32_t x = (p[14] & 0xf) * 4u;
    if (!get16(p, len, uint64_t(x) + 14, v))
        return 0;
    if (v == 80)
        return 262144;
    if (!get16(p, len, uint64_t(x) + 16, v))
        return 0;
    return v == 80 ? 262144 : 0;
}

uint32_t host_and_port_80(const uint8_t *p, uint32_t len)
{
    uint32_t v;
    if (!get16(p, len, 12, v) || v != 0x800)
        return 0;
    if (!get32(p, len, 26, v))
        return 0;
    if (v != 0x0a000001) {
        if (!get32(p, len, 30, v) || v != 0x0a000001)
            return 0;
    }
    return tcp_port_80(p, len);
}

uint32_t hash_bucket(const uint8_t *p, uint32_t len)
{
    uint32_t a, b, c, d;
    if (!get32(p, len, 26, a) || !get32(p, len, 30, b) || !get16(p, len, 34, c) || !get16(p, len, 36, d))
        return 0;
    uint32_t h = ((a ^ b) + ((c << 16) | d)) * 2654435761u >> 28;
    if (h > 7)
        return 0;
    if (len < 24)
        return 0;
    return p[23] == 17 ? 262144 : 0;
}

// Ethernet/IPv4 frames: TCP and UDP, several ports and addresses, some ARP
// and IPv6, some fragments.
std::vector<std::vector<uint8_t>> make_corpus()
{
    std::mt19937 rng(1);
    std::vector<std::vector<uint8_t>> out;
    for (int i = 0; i < 256; ++i) {
        std::vector<uint8_t> f(60 + rng() % 200);
        for (auto &b : f)
            b = uint8_t(rng());
        int kind = int(rng() % 10);
        uint16_t type = kind == 0 ? 0x0806 : kind == 1 ? 0x86dd : 0x0800;
        f[12] = uint8_t(type >> 8);
        f[13] = uint8_t(type);
        f[14] = uint8_t(0x45 + (rng() % 4 == 0 ? 1 : 0));
        f[20] = rng() % 8 == 0 ? 0x20 : 0x40;
        f[21] = 0;
        f[23] = rng() % 3 == 0 ? 17 : 6;
        uint32_t host = rng() % 2 ? 0x0a000001 : 0x0a000000 | (rng() & 0xff);
        memcpy(&f[26 + 4 * (rng() % 2)], &(host = __builtin_bswap32(host)), 4);
        unsigned ihl = (f[14] & 0xf) * 4u;
        uint16_t port = rng() % 3 == 0 ? 80 : uint16_t(rng());
        f[14 + ihl + 2 * (rng() % 2)] = uint8_t(port >> 8);
        f[15 + ihl + 2 * (rng() % 2)] = uint8_t(port);
        out.push_back(f);
    }
    return out;
}

// A steady flow: one TCP conversation on port 80 between 10.0.0.1 and
// 10.0.0.2 in both directions, with one packet in 16 from the mixed corpus.
std::vector<std::vector<uint8_t>> make_steady_corpus(const std::vector<std::vector<uint8_t>> &mixed)
{
    std::vector<std::vector<uint8_t>> out;
    std::mt19937 rng(2);
    for (int i = 0; i < 256; ++i) {
        if (i % 16 == 15) {
            out.push_back(mixed[size_t(i)]);
            continue;
        }
        std::vector<uint8_t> f(i % 3 ? 1514 : 66, 0);
        for (auto &b : f)
            b = uint8_t(rng());
        const uint8_t head[] = {0x08, 0x00, 0x45, 0x00, 0x05, 0xdc, 0x12, 0x34, 0x40, 0x00, 0x40, 0x06};
        memcpy(&f[12], head, sizeof head);
        const uint8_t a[] = {10, 0, 0, 1}, b[] = {10, 0, 0, 2};
        memcpy(&f[26], i % 2 ? a : b, 4);
        memcpy(&f[30], i % 2 ? b : a, 4);
        uint16_t ports[2] = {80, uint16_t(40000 + (i & 1))};
        f[34] = uint8_t(ports[i % 2] >> 8);
        f[35] = uint8_t(ports[i % 2]);
        f[36] = uint8_t(ports[1 - i % 2] >> 8);
        f[37] = uint8_t(ports[1 - i % 2]);
        out.push_back(f);
    }
    return out;
}

const std::vector<std::vector<uint8_t>> &corpus(int which)
{
    static const auto mixed = make_corpus();
    static const auto steady = make_steady_corpus(mixed);
    return which ? steady : mixed;
}

// As the program runs once installed on a handle: prepared.
template <const bpf_instruction *PROG, size_t N>
void bm_prepared(benchmark::State &state)
{
    const auto &c = corpus(int(state.range(0)));
    bpf_prepared *prog = bpf_prepare(PROG, uint32_t(N));
    if (prog == nullptr) {
        state.SkipWithError("not prepared");
        return;
    }
    for (auto _ : state)
        for (const auto &f : c)
            benchmark::DoNotOptimize(bpf_run_prepared(prog, f.data(), uint32_t(f.size()), uint32_t(f.size())));
    bpf_prepared_free(prog);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(c.size()));
    state.counters["ns/packet"] = benchmark::Counter(double(state.iterations()) * double(c.size()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <const bpf_instruction *PROG>
void bm_bpf(benchmark::State &state)
{
    const auto &c = corpus(int(state.range(0)));
    for (auto _ : state)
        for (const auto &f : c)
            benchmark::DoNotOptimize(bpf_filter(PROG, f.data(), uint32_t(f.size()), uint32_t(f.size())));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(c.size()));
    state.counters["ns/packet"] = benchmark::Counter(double(state.iterations()) * double(c.size()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The predicate is called out of line, as bpf_filter is.
template <uint32_t (*FN)(const uint8_t *, uint32_t)>
void bm_cpp(benchmark::State &state)
{
    const auto &c = corpus(int(state.range(0)));
    uint32_t (*volatile fn)(const uint8_t *, uint32_t) = FN;
    for (auto _ : state)
        for (const auto &f : c)
            benchmark::DoNotOptimize(fn(f.data(), uint32_t(f.size())));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(c.size()));
    state.counters["ns/packet"] = benchmark::Counter(double(state.iterations()) * double(c.size()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The machine and the predicate must agree before their times mean much.
template <size_t N>
bool program_matches(const bpf_instruction (&prog)[N], uint32_t (*pred)(const uint8_t *, uint32_t))
{
    bpf_prepared *prepared = bpf_prepare(prog, uint32_t(N));
    bool same = prepared != nullptr;
    for (int which : {0, 1})
        for (const auto &f : corpus(which)) {
            uint32_t len = uint32_t(f.size()), want = pred(f.data(), len);
            if (bpf_filter(prog, f.data(), len, len) != want ||
                (prepared != nullptr && bpf_run_prepared(prepared, f.data(), len, len) != want))
                same = false;
        }
    bpf_prepared_free(prepared);
    return same;
}

bool programs_match_predicates()
{
    return program_matches(PORT_PROGRAM, tcp_port_80) && program_matches(HOST_PORT_PROGRAM, host_and_port_80) &&
           program_matches(HASH_PROGRAM, hash_bucket);
}

using predicate = uint32_t (*)(const uint8_t *, uint32_t);
using frames = std::vector<std::vector<uint8_t>>;

// What a timed pass runs: a prepared program, an interpreted one or the
// predicate (out of line, as bm_cpp calls it).
struct form {
    const bpf_prepared *prepared = nullptr;
    const bpf_instruction *insns = nullptr;
    predicate pred = nullptr;
};

void run_pass(const form &f, const frames &c)
{
    if (f.prepared != nullptr) {
        for (const auto &p : c)
            benchmark::DoNotOptimize(bpf_run_prepared(f.prepared, p.data(), uint32_t(p.size()), uint32_t(p.size())));
    } else if (f.insns != nullptr) {
        for (const auto &p : c)
            benchmark::DoNotOptimize(bpf_filter(f.insns, p.data(), uint32_t(p.size()), uint32_t(p.size())));
    } else {
        predicate volatile fn = f.pred;
        for (const auto &p : c)
            benchmark::DoNotOptimize(fn(p.data(), uint32_t(p.size())));
    }
}

// Seconds for `passes` passes.
double time_passes(const form &f, const frames &c, int passes)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i)
        run_pass(f, c);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Passes that take about `seconds`.
int passes_for(const form &f, const frames &c, double seconds)
{
    int passes = 1;
    for (;;) {
        double t = time_passes(f, c, passes);
        if (t >= seconds / 4 || passes >= (1 << 20))
            return std::max(1, int(double(passes) * seconds / std::max(t, 1e-9)));
        passes *= 2;
    }
}

struct ratio_summary {
    double median, low, high;
};

// The time of `machine` over that of `baseline`, in `rounds` paired rounds.
ratio_summary paired_ratio(const form &machine, const form &baseline, const frames &c, int rounds)
{
    // Warm both up, then size each one's turn to about a millisecond.
    time_passes(machine, c, 8);
    time_passes(baseline, c, 8);
    const int mp = passes_for(machine, c, 1e-3), bp = passes_for(baseline, c, 1e-3);
    std::vector<double> ratios;
    for (int r = 0; r < rounds; ++r) {
        double tm, tb;
        if (r % 2 == 0) {
            tm = time_passes(machine, c, mp);
            tb = time_passes(baseline, c, bp);
        } else {
            tb = time_passes(baseline, c, bp);
            tm = time_passes(machine, c, mp);
        }
        ratios.push_back((tm / mp) / (tb / bp));
    }
    std::sort(ratios.begin(), ratios.end());
    return {ratios[ratios.size() / 2], ratios.front(), ratios.back()};
}

} // namespace

// Argument 0: the mixed corpus; 1: the steady flow.
BENCHMARK(bm_prepared<PORT_PROGRAM, std::size(PORT_PROGRAM)>)->Name("port/prepared")->Arg(0)->Arg(1);
BENCHMARK(bm_prepared<HOST_PORT_PROGRAM, std::size(HOST_PORT_PROGRAM)>)->Name("host_and_port/prepared")->Arg(0)->Arg(1);
BENCHMARK(bm_prepared<HASH_PROGRAM, std::size(HASH_PROGRAM)>)->Name("twenty_instructions/prepared")->Arg(0)->Arg(1);
BENCHMARK(bm_bpf<PORT_PROGRAM>)->Name("port/bpf")->Arg(0)->Arg(1);
BENCHMARK(bm_cpp<tcp_port_80>)->Name("port/cpp")->Arg(0)->Arg(1);
BENCHMARK(bm_bpf<HOST_PORT_PROGRAM>)->Name("host_and_port/bpf")->Arg(0)->Arg(1);
BENCHMARK(bm_cpp<host_and_port_80>)->Name("host_and_port/cpp")->Arg(0)->Arg(1);
BENCHMARK(bm_bpf<HASH_PROGRAM>)->Name("twenty_instructions/bpf")->Arg(0)->Arg(1);
BENCHMARK(bm_cpp<hash_bucket>)->Name("twenty_instructions/cpp")->Arg(0)->Arg(1);

int main(int argc, char **argv)
{
    if (!programs_match_predicates()) {
        fprintf(stderr, "a program and its C++ predicate disagree\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The goals hold for the prepared form, which installed programs run;
    // the interpreter's ratio is printed beside it.
    struct program_case {
        const char *name;
        const bpf_instruction *insns;
        uint32_t count;
        predicate pred;
        double goal;
    };
    const program_case cases[] = {
        {"port", PORT_PROGRAM, uint32_t(std::size(PORT_PROGRAM)), tcp_port_80, 3},
        {"host_and_port", HOST_PORT_PROGRAM, uint32_t(std::size(HOST_PORT_PROGRAM)), host_and_port_80, 3},
        {"twenty_instructions", HASH_PROGRAM, uint32_t(std::size(HASH_PROGRAM)), hash_bucket, 5},
    };
    const int rounds = 21;
    printf("ratios: median of %d paired rounds [lowest, highest]\n", rounds);
    for (const program_case &pc : cases) {
        bpf_prepared *prog = bpf_prepare(pc.insns, pc.count);
        if (prog == nullptr) {
            fprintf(stderr, "%s: not prepared\n", pc.name);
            return 1;
        }
        for (int which : {0, 1}) {
            const auto &c = corpus(which);
            const form baseline{nullptr, nullptr, pc.pred};
            ratio_summary p = paired_ratio(form{prog, nullptr, nullptr}, baseline, c, rounds);
            ratio_summary b = paired_ratio(form{nullptr, pc.insns, nullptr}, baseline, c, rounds);
            const char *corpus_name = which == 0 ? "mixed" : "steady";
            printf("ratio %-20s %-6s prepared/cpp = %.2f [%.2f, %.2f] (goal <= %.0f)\n", pc.name, corpus_name,
                   p.median, p.low, p.high, pc.goal);
            printf("ratio %-20s %-6s bpf/cpp = %.2f [%.2f, %.2f]\n", pc.name, corpus_name, b.median, b.low,
                   b.high);
        }
        bpf_prepared_free(prog);
    }
    benchmark::Shutdown();
    return 0;
}
