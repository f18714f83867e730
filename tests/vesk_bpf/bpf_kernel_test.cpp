// Differential test: this library's BPF machine against the Linux kernel's
// classic BPF, on random programs from the subset both are meant to share
// (see bpf_gen.h for the known differences) and on many packets. Skips
// where the kernel facility is not available.
#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <random>

#include "bpf_gen.h"
#include "filter/bpf-int.h"
#include "kernel_bpf.h"

namespace {

uint32_t seed_from_env(uint32_t fallback)
{
    const char *s = getenv("BPF_TEST_SEED");
    return s ? uint32_t(strtoul(s, nullptr, 0)) : fallback;
}

// Our verdict in the kernel's terms: -1 when nothing arrives, otherwise the
// length that arrives.
long ours(const std::vector<bpf_instruction> &prog, const std::vector<uint8_t> &pkt)
{
    uint32_t r = bpf_filter(prog.data(), pkt.data(), uint32_t(pkt.size()), uint32_t(pkt.size()));
    return r == 0 ? -1 : long(std::min<size_t>(r, pkt.size()));
}

#define REQUIRE_KERNEL(km)                                                                         \
    if (!(km).why_unavailable.empty())                                                             \
    GTEST_SKIP() << "kernel classic BPF not available: " << (km).why_unavailable

// Runs one program through both machines on every packet; returns false
// (after reporting) at the first disagreement.
bool agree(kernel_machine &km, const std::vector<bpf_instruction> &prog,
           const std::vector<std::vector<uint8_t>> &packets, uint32_t seed)
{
    // The prepared form (what installed programs run) with them.
    std::unique_ptr<bpf_prepared, void (*)(bpf_prepared *)> prepared(
        bpf_prepare(prog.data(), uint32_t(prog.size())), bpf_prepared_free);
    for (const auto &pkt : packets) {
        if (prepared != nullptr) {
            uint32_t a = bpf_filter(prog.data(), pkt.data(), uint32_t(pkt.size()), uint32_t(pkt.size()));
            uint32_t b = bpf_run_prepared(prepared.get(), pkt.data(), uint32_t(pkt.size()), uint32_t(pkt.size()));
            if (a != b) {
                ADD_FAILURE() << "seed " << seed << ": interpreter " << a << ", prepared " << b << " on a packet of "
                              << pkt.size() << " bytes\n"
                              << bpf_listing(prog);
                return false;
            }
        }
        long k = km.run(pkt.data(), pkt.size());
        if (k == -2) {
            ADD_FAILURE() << "send/recv failed: " << strerror(errno);
            return false;
        }
        long o = ours(prog, pkt);
        if (k != o) {
            std::string bytes;
            char b[4];
            for (uint8_t c : pkt) {
                snprintf(b, sizeof b, "%02x", c);
                bytes += b;
            }
            ADD_FAILURE() << "seed " << seed << ": kernel " << k << ", ours " << o << " on packet of "
                          << pkt.size() << " bytes [" << bytes << "]\n"
                          << bpf_listing(prog);
            return false;
        }
    }
    return true;
}

TEST(BpfKernel, RandomSharedProgramsAgree)
{
    kernel_machine km;
    REQUIRE_KERNEL(km);
    const uint32_t seed = seed_from_env(20240611);
    bpf_gen gen(seed);
    auto packets = gen.corpus(64);
    int failures = 0;
    for (int i = 0; i < 3000 && failures < 3; ++i) {
        auto prog = gen.random_shared_program(i < 2500 ? 24 : 200);
        ASSERT_EQ(bpf_validate(prog.data(), int(prog.size())), 1) << bpf_listing(prog);
        int err = km.attach(prog.data(), prog.size());
        ASSERT_EQ(err, 0) << "seed " << seed << ": the kernel refused a shared-subset program ("
                          << strerror(err) << ")\n"
                          << bpf_listing(prog);
        if (!agree(km, prog, packets, seed))
            ++failures;
    }
}

TEST(BpfKernel, ValidatorsAgreeOnLoosePrograms)
{
    // Every program the kernel accepts, ours accepts too, and then both
    // machines give the same verdicts. (Ours accepts more: see bpf_gen.h.)
    kernel_machine km;
    REQUIRE_KERNEL(km);
    const uint32_t seed = seed_from_env(7);
    bpf_gen gen(seed);
    auto packets = gen.corpus(32);
    int both = 0, failures = 0;
    for (int i = 0; i < 40000 && failures < 3; ++i) {
        auto prog = gen.random_loose_program(6);
        int err = km.attach(prog.data(), prog.size());
        ASSERT_TRUE(err == 0 || err == EINVAL) << strerror(err);
        int valid = bpf_validate(prog.data(), int(prog.size()));
        if (err == 0) {
            if (valid != 1) {
                ADD_FAILURE() << "seed " << seed << ": kernel accepts, ours refuses\n" << bpf_listing(prog);
                ++failures;
                continue;
            }
            ++both;
            // Indexed loads are compared in the guarded shared programs:
            // here X + k may wrap, where the two machines differ.
            bool indexed = std::any_of(prog.begin(), prog.end(), [](const bpf_instruction &ins) {
                return BPF_CLASS(ins.code) == BPF_LD && BPF_MODE(ins.code) == BPF_IND;
            });
            if (!indexed && !agree(km, prog, packets, seed))
                ++failures;
        }
    }
    EXPECT_GT(both, 1000) << "too few programs accepted by both to mean much";
}

TEST(BpfKernel, KernelRefusesWhatOursRefuses)
{
    // The must-reject rules shared by both validators.
    kernel_machine km;
    REQUIRE_KERNEL(km);
    const std::vector<std::vector<bpf_instruction>> refused = {
        {bpf_stmt(BPF_LD | BPF_IMM, 1), bpf_stmt(BPF_ALU | BPF_DIV | BPF_K, 0), bpf_stmt(BPF_RET | BPF_A, 0)},
        {bpf_stmt(BPF_LD | BPF_IMM, 1), bpf_stmt(BPF_ALU | BPF_MOD | BPF_K, 0), bpf_stmt(BPF_RET | BPF_A, 0)},
        {bpf_stmt(BPF_ST, 16), bpf_stmt(BPF_RET | BPF_K, 1)},
        {bpf_stmt(BPF_LD | BPF_IMM, 1)},
        {bpf_jump(BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0), bpf_stmt(BPF_RET | BPF_K, 1)},
        {bpf_stmt(BPF_JMP | BPF_JA, 1), bpf_stmt(BPF_RET | BPF_K, 1)},
        {bpf_stmt(BPF_LD | 0xc0, 0), bpf_stmt(BPF_RET | BPF_K, 1)},
    };
    for (const auto &prog : refused) {
        EXPECT_EQ(bpf_validate(prog.data(), int(prog.size())), 0) << bpf_listing(prog);
        EXPECT_EQ(km.attach(prog.data(), prog.size()), EINVAL) << bpf_listing(prog);
    }
}

TEST(BpfKernel, LongProgramsAgree)
{
    // 4096 instructions (the kernel's limit) and a chain of far jumps.
    kernel_machine km;
    REQUIRE_KERNEL(km);
    std::vector<bpf_instruction> sum = {bpf_stmt(BPF_LD | BPF_IMM, 0)};
    for (int i = 0; i < 4094; ++i)
        sum.push_back(bpf_stmt(BPF_ALU | BPF_ADD | BPF_K, 1));
    sum.push_back(bpf_stmt(BPF_RET | BPF_A, 0));
    std::vector<bpf_instruction> chain;
    for (int i = 0; i < 15 * 256; ++i)
        chain.push_back(i % 256 == 0 ? bpf_jump(BPF_JMP | BPF_JGE | BPF_K, 0, 255, 255)
                                     : bpf_stmt(BPF_RET | BPF_K, 0));
    chain.push_back(bpf_stmt(BPF_LD | BPF_W | BPF_LEN, 0));
    chain.push_back(bpf_stmt(BPF_RET | BPF_A, 0));
    std::vector<std::vector<uint8_t>> packets = {std::vector<uint8_t>(10, 1), std::vector<uint8_t>(5000, 2),
                                                 std::vector<uint8_t>(4094, 3)};
    for (const auto *prog : {&sum, &chain}) {
        ASSERT_EQ(bpf_validate(prog->data(), int(prog->size())), 1);
        ASSERT_EQ(km.attach(prog->data(), prog->size()), 0);
        EXPECT_TRUE(agree(km, *prog, packets, 0));
    }
    // One more instruction is past the kernel's limit (ours has none).
    sum.insert(sum.begin(), bpf_stmt(BPF_LDX | BPF_IMM, 0));
    EXPECT_EQ(bpf_validate(sum.data(), int(sum.size())), 1);
    EXPECT_EQ(km.attach(sum.data(), sum.size()), EINVAL);
}

// A small alphabet of instructions (jumps reach at most 2 ahead) and
// every packet of length 0 to max_len over {00, 01, 80, ff}.
const std::vector<bpf_instruction> &short_alphabet()
{
    static const std::vector<bpf_instruction> alphabet = {
        bpf_stmt(BPF_LD | BPF_W | BPF_ABS, 0),   bpf_stmt(BPF_LD | BPF_H | BPF_ABS, 1),
        bpf_stmt(BPF_LD | BPF_B | BPF_ABS, 3),   bpf_stmt(BPF_LDX | BPF_B | BPF_MSH, 0),
        bpf_stmt(BPF_LD | BPF_B | BPF_IND, 1),   bpf_stmt(BPF_LD | BPF_H | BPF_IND, 0),
        bpf_stmt(BPF_LD | BPF_W | BPF_LEN, 0),   bpf_stmt(BPF_LDX | BPF_W | BPF_LEN, 0),
        bpf_stmt(BPF_LDX | BPF_IMM, 2),          bpf_stmt(BPF_ALU | BPF_SUB | BPF_K, 1),
        bpf_stmt(BPF_ALU | BPF_DIV | BPF_X, 0),  bpf_stmt(BPF_ALU | BPF_MOD | BPF_X, 0),
        bpf_stmt(BPF_ALU | BPF_LSH | BPF_X, 0),  bpf_stmt(BPF_ALU | BPF_RSH | BPF_K, 7),
        bpf_stmt(BPF_ALU | BPF_NEG, 0),          bpf_stmt(BPF_MISC | BPF_TAX, 0),
        bpf_jump(BPF_JMP | BPF_JGT | BPF_K, 0x80, 0, 1), bpf_jump(BPF_JMP | BPF_JSET | BPF_X, 0, 1, 0),
    };
    return alphabet;
}

std::vector<std::vector<uint8_t>> all_packets(size_t max_len)
{
    std::vector<std::vector<uint8_t>> packets;
    const uint8_t values[] = {0x00, 0x01, 0x80, 0xff};
    for (size_t len = 0; len <= max_len; ++len) {
        size_t combos = 1;
        for (size_t i = 0; i < len; ++i)
            combos *= 4;
        for (size_t c = 0; c < combos; ++c) {
            std::vector<uint8_t> p(len);
            size_t v = c;
            for (size_t i = 0; i < len; ++i, v /= 4)
                p[i] = values[v % 4];
            packets.push_back(p);
        }
    }
    return packets;
}

TEST(BpfKernel, ExhaustiveShortPrograms)
{
    // Every program of two instructions and a return over the alphabet, on
    // every packet of length 0 to 4.
    kernel_machine km;
    REQUIRE_KERNEL(km);
    const auto &alphabet = short_alphabet();
    auto packets = all_packets(4);
    int failures = 0;
    for (const auto &a : alphabet)
        for (const auto &b : alphabet) {
            std::vector<bpf_instruction> prog = {a, b, bpf_stmt(BPF_RET | BPF_A, 0), bpf_stmt(BPF_RET | BPF_K, 5)};
            ASSERT_EQ(km.attach(prog.data(), prog.size()), 0) << bpf_listing(prog);
            if (!agree(km, prog, packets, 0) && ++failures >= 3)
                return;
        }
}

TEST(BpfKernel, RandomThreeInstructionPrograms)
{
    // Seeded random mode: programs of three instructions from the alphabet
    // on every packet of length 0 to 5 (BPF_TEST_SEED chooses the seed).
    kernel_machine km;
    REQUIRE_KERNEL(km);
    const uint32_t seed = seed_from_env(99);
    std::cout << "seed " << seed << "\n";
    std::mt19937 rng(seed);
    const auto &alphabet = short_alphabet();
    auto packets = all_packets(5);
    int failures = 0;
    for (int i = 0; i < 250 && failures < 3; ++i) {
        std::vector<bpf_instruction> prog;
        for (int j = 0; j < 3; ++j)
            prog.push_back(alphabet[rng() % alphabet.size()]);
        prog.push_back(bpf_stmt(BPF_RET | BPF_A, 0));
        prog.push_back(bpf_stmt(BPF_RET | BPF_K, 5));
        ASSERT_EQ(km.attach(prog.data(), prog.size()), 0) << bpf_listing(prog);
        if (!agree(km, prog, packets, seed))
            ++failures;
    }
}

} // namespace
