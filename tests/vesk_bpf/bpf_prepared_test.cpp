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

TEST(BpfPrepared, EveryEarlyReturnThenLastTestAgrees)
{
    // The ending most compiled filters have: a conditional jump (alone or
    // after the instruction it tests) with a return of a constant on one
    // side, and on the other a last test (a conditional jump, alone or
    // after its instruction) between two returns of constants. Every kind
    // of jump and tested instruction in both places, the constant on either
    // side, operands from the edges (loads at and past the end of the
    // packets), the run entered by a ja at each instruction of the two
    // tests (so that a jump lands in the middle of them as well).
    std::vector<uint16_t> jumps;
    for (const bpf_opcode &op : BPF_OPCODES)
        if (is_conditional(op.code))
            jumps.push_back(op.code);
    ASSERT_EQ(jumps.size(), 8u);
    // The instructions a test follows in compiled filters, and two that
    // are not among them; 0: none, the jump alone.
    const uint16_t tested[] = {0,
                               BPF_LD | BPF_W | BPF_ABS,
                               BPF_LD | BPF_H | BPF_ABS,
                               BPF_LD | BPF_B | BPF_ABS,
                               BPF_LD | BPF_W | BPF_IND,
                               BPF_LD | BPF_H | BPF_IND,
                               BPF_LD | BPF_B | BPF_IND,
                               BPF_LD | BPF_MEM,
                               BPF_LD | BPF_W | BPF_LEN,
                               BPF_ALU | BPF_AND | BPF_K,
                               BPF_ALU | BPF_RSH | BPF_K,
                               BPF_LDX | BPF_B | BPF_MSH,
                               BPF_ALU | BPF_SUB | BPF_K};
    const uint8_t bytes[] = {0x45, 0x80, 0xff, 0x00, 0x01, 0x11, 0x06, 0x4f, 0x08, 0x00};
    std::vector<std::vector<uint8_t>> frames;
    for (size_t len : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10})
        frames.emplace_back(bytes, bytes + len);
    const auto packets = packets_of(frames);
    const size_t n_operands = sizeof EDGE_OPERANDS / sizeof EDGE_OPERANDS[0];
    // The returns: the early constant, then the last test's two; the
    // early one is never 0, so that a rejection cannot pass for it.
    const uint32_t returns[][3] = {{5, 7, 9}, {0xffffffff, 0, 262144}, {5, 5, 0}};
    int failures = 0;
    for (uint16_t head_op : tested)
        for (uint16_t head_jump : jumps)
            for (uint16_t tail_op : tested)
                for (uint16_t tail_jump : jumps)
                    for (bool early_when_true : {true, false})
                        for (size_t i = 0; i < n_operands && failures < 5; ++i) {
                            const size_t start = i % 4;
                            const uint32_t *r = returns[i % 3];
                            const uint32_t k1 = EDGE_OPERANDS[i], k2 = EDGE_OPERANDS[(i * 5 + 3) % n_operands],
                                           k3 = EDGE_OPERANDS[(i * 7 + start) % n_operands],
                                           k4 = EDGE_OPERANDS[(i * 11 + 1) % n_operands];
                            program body;
                            if (head_op != 0)
                                body.push_back(bpf_stmt(head_op, k1));
                            // Filled in below: the early return's distance.
                            const size_t head_at = body.size();
                            body.push_back(bpf_jump(head_jump, k2, 0, 0));
                            if (tail_op != 0)
                                body.push_back(bpf_stmt(tail_op, k3));
                            body.push_back(bpf_jump(tail_jump, k4, 0, 1));
                            body.push_back(bpf_stmt(BPF_RET | BPF_K, r[1]));
                            body.push_back(bpf_stmt(BPF_RET | BPF_K, r[2]));
                            body.push_back(bpf_stmt(BPF_RET | BPF_K, r[0]));
                            const uint8_t to_early = uint8_t(body.size() - 1 - (head_at + 1));
                            body[head_at].jt = early_when_true ? to_early : 0;
                            body[head_at].jf = early_when_true ? 0 : to_early;
                            // Entered at each instruction of the two tests.
                            const size_t tests_end = body.size() - 3;
                            for (size_t entry = 0; entry < tests_end; ++entry) {
                                program prog = {bpf_stmt(BPF_LD | BPF_IMM, START_A[start]), bpf_stmt(BPF_ST, 3),
                                                bpf_stmt(BPF_LDX | BPF_IMM, START_X[start]),
                                                bpf_stmt(BPF_JMP | BPF_JA, uint32_t(entry))};
                                prog.insert(prog.end(), body.begin(), body.end());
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
