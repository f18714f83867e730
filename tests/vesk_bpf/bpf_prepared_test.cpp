// The prepared form (what installed programs run) against the interpreter:
// every pair of instructions one step may run together, with operands at
// the edges, then random programs. The kernel comparison runs the prepared
// form as well, where the kernel facility is available.
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <vector>

#include "bpf_gen.h"
#include "filter/bpf-int.h"

namespace {

using program = std::vector<bpf_instruction>;

// Each packet in a buffer of exactly its size, so that the address
// sanitizer catches a read past it.
struct packet {
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t length;
};

std::vector<packet> packets_of(const std::vector<std::vector<uint8_t>> &frames)
{
    std::vector<packet> out;
    for (const auto &f : frames) {
        packet p{std::unique_ptr<uint8_t[]>(new uint8_t[f.empty() ? 1 : f.size()]), uint32_t(f.size())};
        if (!f.empty())
            memcpy(p.bytes.get(), f.data(), f.size());
        out.push_back(std::move(p));
    }
    return out;
}

// True when the prepared program gives the interpreter's verdict on every
// packet (the wire length 10 more than the captured one); reports the first
// difference.
bool prepared_agrees(const program &prog, const std::vector<packet> &packets)
{
    bpf_prepared *prepared = bpf_prepare(prog.data(), uint32_t(prog.size()));
    if (prepared == nullptr) {
        EXPECT_EQ(bpf_validate(prog.data(), int(prog.size())), 0) << "a valid program was not prepared\n"
                                                                  << bpf_listing(prog);
        return true;
    }
    bool same = true;
    for (const packet &p : packets) {
        uint32_t want = bpf_filter(prog.data(), p.bytes.get(), p.length + 10, p.length);
        uint32_t got = bpf_run_prepared(prepared, p.bytes.get(), p.length + 10, p.length);
        if (want != got) {
            ADD_FAILURE() << "interpreter " << want << ", prepared " << got << " on a packet of " << p.length
                          << " bytes\n"
                          << bpf_listing(prog);
            same = false;
            break;
        }
    }
    bpf_prepared_free(prepared);
    return same;
}

bool is_straight(uint16_t code)
{
    switch (BPF_CLASS(code)) {
    case BPF_LD:
    case BPF_LDX:
    case BPF_ST:
    case BPF_STX:
    case BPF_ALU:
    case BPF_MISC: return true;
    default: return false;
    }
}

bool is_conditional(uint16_t code) { return BPF_CLASS(code) == BPF_JMP && BPF_OP(code) != BPF_JA; }

// Operands at the edges: offsets about the end of the packets below,
// shift counts about 32, the first, a stored and the last scratch word (and
// past them), divisors of 1 and 2^32 - 1, offsets that wrap with X.
const uint32_t EDGE_OPERANDS[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 15, 16, 31, 32, 33, 0x80000000, 0xfffffffe, 0xffffffff};

// A and X before the pair; the divisor and index cases (X of 0, X + k
// wrapping) among them.
const uint32_t START_A[] = {0x80, 0xffffffff, 1, 0};
const uint32_t START_X[] = {0, 3, 0xfffffffe, 8};

TEST(BpfPrepared, EveryFusablePairAgrees)
{
    // Every executed straight-line code followed by every executed
    // straight-line or conditional-jump code, each with operand pairs from
    // the edges, from four starting states (M[3] stored, the other words
    // never), landing on the pair by a jump; then what shows A, X or the
    // scratch words (ret A, txa, a scratch load), or for a jump returns of
    // constants on both sides, on one side or on neither.
    std::vector<uint16_t> firsts, seconds;
    for (const bpf_opcode &op : BPF_OPCODES) {
        if (is_straight(op.code))
            firsts.push_back(op.code);
        if (is_straight(op.code) || is_conditional(op.code))
            seconds.push_back(op.code);
    }
    ASSERT_EQ(firsts.size(), 38u);
    ASSERT_EQ(seconds.size(), 46u);
    const uint8_t bytes[] = {0x45, 0x80, 0xff, 0x00, 0x01, 0x11, 0x06, 0x4f, 0x08, 0x00};
    std::vector<std::vector<uint8_t>> frames;
    for (size_t len : {0, 1, 3, 4, 7, 8, 9, 10})
        frames.emplace_back(bytes, bytes + len);
    const auto packets = packets_of(frames);
    const size_t n_operands = sizeof EDGE_OPERANDS / sizeof EDGE_OPERANDS[0];
    int failures = 0;
    for (uint16_t first : firsts)
        for (uint16_t second : seconds)
            for (size_t i = 0; i < n_operands && failures < 5; ++i)
                for (size_t start = 0; start < 4; ++start) {
                    const uint32_t k1 = EDGE_OPERANDS[i], k2 = EDGE_OPERANDS[(i * 7 + start) % n_operands];
                    // The ja makes the pair start a step, whatever steps
                    // the instructions before it make.
                    const program head = {bpf_stmt(BPF_LD | BPF_IMM, START_A[start]), bpf_stmt(BPF_ST, 3),
                                          bpf_stmt(BPF_LDX | BPF_IMM, START_X[start]),
                                          bpf_stmt(BPF_JMP | BPF_JA, 0), bpf_stmt(first, k1)};
                    std::vector<program> tails;
                    if (is_conditional(second)) {
                        // Both sides return constants, one of them does,
                        // the other one does, neither does.
                        for (auto [jt, jf] : {std::pair{0, 1}, std::pair{2, 1}, std::pair{0, 2}, std::pair{2, 3}})
                            tails.push_back({bpf_jump(second, k2, uint8_t(jt), uint8_t(jf)),
                                             bpf_stmt(BPF_RET | BPF_K, 7), bpf_stmt(BPF_RET | BPF_K, 9),
                                             bpf_stmt(BPF_RET | BPF_A, 0), bpf_stmt(BPF_ALU | BPF_ADD | BPF_K, 1),
                                             bpf_stmt(BPF_RET | BPF_A, 0)});
                    } else {
                        tails.push_back({bpf_stmt(second, k2), bpf_stmt(BPF_RET | BPF_A, 0)});
                        tails.push_back({bpf_stmt(second, k2), bpf_stmt(BPF_MISC | BPF_TXA, 0),
                                         bpf_stmt(BPF_RET | BPF_A, 0)});
                        tails.push_back({bpf_stmt(second, k2), bpf_stmt(BPF_LD | BPF_MEM, k1 % BPF_MEMWORDS),
                                         bpf_stmt(BPF_RET | BPF_A, 0)});
                    }
                    for (const program &tail : tails) {
                        program prog = head;
                        prog.insert(prog.end(), tail.begin(), tail.end());
                        if (!prepared_agrees(prog, packets))
                            ++failures;
                    }
                }
}

TEST(BpfPrepared, RandomProgramsAgree)
{
    // The kernel comparison's programs, on their own (that one skips where
    // the kernel facility is missing), and loosely drawn ones: any code,
    // backward jumps among them; those the validator accepts are compared.
    bpf_gen gen(46);
    const auto packets = packets_of(gen.corpus(48));
    int failures = 0;
    for (int i = 0; i < 3000 && failures < 3; ++i)
        if (!prepared_agrees(gen.random_shared_program(i < 2500 ? 24 : 200), packets))
            ++failures;
    int valid = 0;
    for (int i = 0; i < 40000 && failures < 3; ++i) {
        program prog = gen.random_loose_program(8);
        if (bpf_validate(prog.data(), int(prog.size())) != 1)
            continue;
        ++valid;
        if (!prepared_agrees(prog, packets))
            ++failures;
    }
    EXPECT_GT(valid, 1000) << "too few valid loose programs to mean much";
}

} // namespace
