// The BPF machine, one table: each row is a program, the packet bytes and
// {captured length, expected result} pairs run on prefixes of those bytes
// (each prefix copied to a buffer of exactly that size, so a read past it
// is caught by the address sanitizer). Rows flagged must_reject are
// programs the validator refuses; they still run through bpf_filter, which
// must answer for any program.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "filter/bpf-int.h"
#include "vesk-int.h"

namespace {

struct run_case {
    uint32_t captured_length;
    uint32_t result;
};

struct bpf_row {
    std::string descr;
    std::vector<bpf_instruction> insns;
    bool must_reject;                 // bpf_validate answers 0
    std::vector<uint8_t> data;        // packet bytes; prefixes of it are run
    std::vector<run_case> runs;       // results on each captured length
    uint32_t wire_length = 0;         // 0: the full data length
};

constexpr uint16_t LD_IMM = BPF_LD | BPF_IMM, LD_W_ABS = BPF_LD | BPF_W | BPF_ABS,
                   LD_H_ABS = BPF_LD | BPF_H | BPF_ABS, LD_B_ABS = BPF_LD | BPF_B | BPF_ABS,
                   LD_W_IND = BPF_LD | BPF_W | BPF_IND, LD_H_IND = BPF_LD | BPF_H | BPF_IND,
                   LD_B_IND = BPF_LD | BPF_B | BPF_IND, LD_MEM = BPF_LD | BPF_MEM,
                   LD_LEN = BPF_LD | BPF_W | BPF_LEN, LDX_IMM = BPF_LDX | BPF_IMM,
                   LDX_MEM = BPF_LDX | BPF_MEM, LDX_LEN = BPF_LDX | BPF_W | BPF_LEN,
                   LDX_MSH = BPF_LDX | BPF_B | BPF_MSH, RET_K = BPF_RET | BPF_K,
                   RET_A = BPF_RET | BPF_A, TAX = BPF_MISC | BPF_TAX, TXA = BPF_MISC | BPF_TXA,
                   JA = BPF_JMP | BPF_JA;

constexpr uint16_t alu(uint16_t op, uint16_t src) { return BPF_ALU | op | src; }
constexpr uint16_t jmp(uint16_t op, uint16_t src) { return BPF_JMP | op | src; }

const std::vector<uint8_t> EIGHT = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
const std::vector<uint8_t> NIBBLE = {0x45, 0x00, 0x00, 0x3c, 0xff};

uint32_t run_prefix(const bpf_row &row, uint32_t caplen)
{
    std::unique_ptr<uint8_t[]> buf(new uint8_t[caplen ? caplen : 1]);
    if (caplen)
        memcpy(buf.get(), row.data.data(), caplen);
    uint32_t wire = row.wire_length ? row.wire_length : uint32_t(row.data.size());
    uint32_t verdict = bpf_filter(row.insns.data(), buf.get(), wire, caplen);
    // A program that validates runs prepared (as installed) to the same end.
    if (bpf_prepared *prepared = bpf_prepare(row.insns.data(), uint32_t(row.insns.size()))) {
        EXPECT_EQ(bpf_run_prepared(prepared, buf.get(), wire, caplen), verdict) << row.descr << ", prepared";
        bpf_prepared_free(prepared);
    }
    return verdict;
}

std::vector<bpf_row> hand_rows()
{
    using V = std::vector<bpf_instruction>;
    auto S = bpf_stmt;
    auto J = bpf_jump;
    return {
        // Returns.
        {"ret #0 rejects", V{S(RET_K, 0)}, false, EIGHT, {{0, 0}, {1, 0}, {8, 0}}},
        {"ret #262144 whatever the length", V{S(RET_K, 262144)}, false, EIGHT,
         {{0, 262144}, {1, 262144}, {8, 262144}}},
        {"ret A", V{S(LD_IMM, 77), S(RET_A, 0)}, false, EIGHT, {{0, 77}}},

        // Loads into A.
        {"ld #k", V{S(LD_IMM, 0xdeadbeef), S(RET_A, 0)}, false, {}, {{0, 0xdeadbeef}}},
        {"ld [k] reads big-endian, bounded", V{S(LD_W_ABS, 4), S(RET_A, 0)}, false, EIGHT,
         {{8, 0x05060708}, {7, 0}, {5, 0}, {4, 0}, {0, 0}}},
        {"ld [k] at len-4 loads, at len-3 rejects", V{S(LD_W_ABS, 5), S(RET_A, 0)}, false, EIGHT,
         {{8, 0}, {7, 0}}},
        {"ld [k] unaligned", V{S(LD_W_ABS, 1), S(RET_A, 0)}, false, EIGHT, {{5, 0x02030405}, {4, 0}}},
        {"ld [k] with k near 2^32 rejects", V{S(LD_W_ABS, 0xfffffffe), S(RET_K, 1)}, false, EIGHT,
         {{8, 0}}},
        {"ldh [k]", V{S(LD_H_ABS, 6), S(RET_A, 0)}, false, EIGHT, {{8, 0x0708}, {7, 0}, {6, 0}}},
        {"ldh [k] high bit not sign-extended", V{S(LD_H_ABS, 0), S(RET_A, 0)}, false, {0xff, 0xfe},
         {{2, 0xfffe}}},
        {"ldb [k]: at len-1 loads, at len rejects", V{S(LD_B_ABS, 7), S(RET_A, 0)}, false, EIGHT,
         {{8, 8}, {7, 0}, {0, 0}}},
        {"ld [x + k]", V{S(LDX_IMM, 2), S(LD_W_IND, 2), S(RET_A, 0)}, false, EIGHT,
         {{8, 0x05060708}, {7, 0}}},
        {"ld [x + k] where X + k wraps past 2^32 rejects",
         V{S(LDX_IMM, 0xfffffffe), S(LD_W_IND, 4), S(RET_K, 1)}, false, EIGHT, {{8, 0}}},
        {"ld [x + k] with k beyond len rejects", V{S(LDX_IMM, 0), S(LD_W_IND, 9), S(RET_K, 1)}, false,
         EIGHT, {{8, 0}}},
        {"ldh [x + k]", V{S(LDX_IMM, 5), S(LD_H_IND, 1), S(RET_A, 0)}, false, EIGHT,
         {{8, 0x0708}, {7, 0}}},
        {"ldh [x + k] where X + k wraps", V{S(LDX_IMM, 0xffffffff), S(LD_H_IND, 2), S(RET_K, 1)},
         false, EIGHT, {{8, 0}}},
        {"ldb [x + k]", V{S(LDX_IMM, 3), S(LD_B_IND, 4), S(RET_A, 0)}, false, EIGHT,
         {{8, 8}, {7, 0}}},
        {"ldb [x + k] where X + k wraps", V{S(LDX_IMM, 0xffffffff), S(LD_B_IND, 1), S(RET_K, 1)},
         false, EIGHT, {{8, 0}}},
        {"ld #pktlen is the wire length", V{S(LD_LEN, 0), S(RET_A, 0)}, false, EIGHT,
         {{0, 1500}, {8, 1500}}, 1500},
        {"st then ld M[k]", V{S(LD_IMM, 42), S(BPF_ST, 15), S(LD_IMM, 0), S(LD_MEM, 15), S(RET_A, 0)},
         false, {}, {{0, 42}}},

        // Loads into X.
        {"ldx #k, txa", V{S(LDX_IMM, 9), S(TXA, 0), S(RET_A, 0)}, false, {}, {{0, 9}}},
        {"stx then ldx M[k]",
         V{S(LDX_IMM, 5), S(BPF_STX, 0), S(LDX_IMM, 0), S(LDX_MEM, 0), S(TXA, 0), S(RET_A, 0)}, false,
         {}, {{0, 5}}},
        {"X = wire length (0x81)", V{S(LDX_LEN, 0), S(TXA, 0), S(RET_A, 0)}, false, EIGHT,
         {{3, 60}}, 60},
        {"ldxb 4*([k]&0xf)", V{S(LDX_MSH, 0), S(TXA, 0), S(RET_A, 0)}, false, NIBBLE,
         {{5, 20}, {1, 20}, {0, 0}}},
        {"ldxb at len rejects", V{S(LDX_MSH, 4), S(TXA, 0), S(RET_A, 0)}, false, NIBBLE,
         {{5, 60}, {4, 0}}},
        {"tax", V{S(LD_IMM, 3), S(TAX, 0), S(LD_IMM, 0), S(TXA, 0), S(RET_A, 0)}, false, {},
         {{0, 3}}},

        // Arithmetic that is not a plain table case.
        {"div x by X = 0 rejects at once", V{S(LD_IMM, 1), S(LDX_IMM, 0), S(alu(BPF_DIV, BPF_X), 0),
                                              S(RET_K, 1)},
         false, {}, {{0, 0}}},
        {"mod x by X = 0 rejects at once", V{S(LD_IMM, 1), S(LDX_IMM, 0), S(alu(BPF_MOD, BPF_X), 0),
                                              S(RET_K, 1)},
         false, {}, {{0, 0}}},
        {"lsh #33 shifts by 1", V{S(LD_IMM, 3), S(alu(BPF_LSH, BPF_K), 33), S(RET_A, 0)}, false, {},
         {{0, 6}}},
        {"rsh x by 32 + 4 shifts by 4",
         V{S(LD_IMM, 0x80), S(LDX_IMM, 36), S(alu(BPF_RSH, BPF_X), 0), S(RET_A, 0)}, false, {},
         {{0, 8}}},
        {"neg", V{S(LD_IMM, 1), S(BPF_ALU | BPF_NEG, 0), S(RET_A, 0)}, false, {}, {{0, 0xffffffff}}},

        // Jumps.
        {"ja skips forward", V{S(JA, 1), S(RET_K, 1), S(RET_K, 2)}, false, {}, {{0, 2}}},
        {"ja backward loop counts to 5",
         V{S(LD_IMM, 0), S(alu(BPF_ADD, BPF_K), 1), J(jmp(BPF_JGE, BPF_K), 5, 1, 0),
           S(JA, 0xfffffffd), S(RET_A, 0)},
         false, {}, {{0, 5}}},
        {"a loop that never ends is stopped and rejects", V{S(JA, 0xffffffff), S(RET_K, 1)}, false,
         {}, {{0, 0}}},
        {"jt to the last instruction", V{J(jmp(BPF_JEQ, BPF_K), 0, 1, 0), S(RET_K, 1), S(RET_K, 2)},
         false, {}, {{0, 2}}},
        {"jf to the last instruction", V{J(jmp(BPF_JEQ, BPF_K), 1, 0, 1), S(RET_K, 1), S(RET_K, 2)},
         false, {}, {{0, 2}}},
        {"jset x", V{S(LD_IMM, 6), S(LDX_IMM, 1), J(jmp(BPF_JSET, BPF_X), 0, 0, 1), S(RET_K, 1),
                     S(RET_K, 2)},
         false, {}, {{0, 2}}},

        // Validator rules, with what the machine does if run anyway.
        {"empty program", V{}, true, {}, {}},
        {"last instruction a jump", V{S(JA, 0)}, true, {}, {}},
        {"last instruction a load", V{S(RET_K, 1), S(LD_IMM, 1)}, true, {}, {}},
        {"jt one past the end", V{J(jmp(BPF_JEQ, BPF_K), 0, 2, 0), S(RET_K, 1), S(RET_K, 2)}, true,
         {}, {}},
        {"jf one past the end", V{J(jmp(BPF_JGT, BPF_X), 0, 0, 2), S(RET_K, 1), S(RET_K, 2)}, true,
         {}, {}},
        {"ja one past the end", V{S(JA, 2), S(RET_K, 1), S(RET_K, 2)}, true, {}, {}},
        {"ja backward before the start", V{S(RET_K, 1), S(JA, 0xfffffffd), S(RET_K, 1)}, true, {},
         {}},
        {"div #0", V{S(LD_IMM, 1), S(alu(BPF_DIV, BPF_K), 0), S(RET_K, 1)}, true, {}, {{0, 0}}},
        {"mod #0", V{S(LD_IMM, 1), S(alu(BPF_MOD, BPF_K), 0), S(RET_K, 1)}, true, {}, {{0, 0}}},
        {"div x is valid whatever X", V{S(alu(BPF_DIV, BPF_X), 0), S(RET_K, 1)}, false, {}, {{0, 0}}},
        {"st M[16]", V{S(BPF_ST, 16), S(RET_K, 1)}, true, {}, {{0, 0}}},
        {"stx M[16]", V{S(BPF_STX, 16), S(RET_K, 1)}, true, {}, {{0, 0}}},
        {"st M[0x80000000]", V{S(BPF_ST, 0x80000000), S(RET_K, 1)}, true, {}, {{0, 0}}},
        {"ld M[16]", V{S(LD_MEM, 16), S(RET_K, 1)}, true, {}, {{0, 0}}},
        {"ldx M[16]", V{S(LDX_MEM, 16), S(RET_K, 1)}, true, {}, {{0, 0}}},
        {"st M[15] and ld M[15] are valid", V{S(BPF_ST, 15), S(LDX_MEM, 15), S(RET_K, 1)}, false, {},
         {{0, 1}}},
        {"load mode 0xc0", V{S(BPF_LD | 0xc0, 0), S(RET_K, 1)}, true, {}, {{0, 0}}},
        {"load mode 0xe0", V{S(BPF_LDX | 0xe0, 0), S(RET_K, 1)}, true, {}, {{0, 0}}},
        {"arithmetic operation 0xb0", V{S(BPF_ALU | 0xb0, 0), S(RET_K, 1)}, true, {}, {{0, 0}}},
        {"arithmetic operation 0xf0", V{S(BPF_ALU | 0xf8, 1), S(RET_K, 1)}, true, {}, {{0, 0}}},
        {"jump operation 0x50", V{J(BPF_JMP | 0x50, 0, 0, 0), S(RET_K, 1)}, true, {}, {{0, 0}}},
        // Accepted by the validator, not executed by the machine.
        {"load size 0x18 is not executed", V{S(BPF_LD | 0x18 | BPF_ABS, 0), S(RET_K, 1)}, false,
         EIGHT, {{8, 0}}},
        {"ldx [k] is not executed", V{S(BPF_LDX | BPF_W | BPF_ABS, 0), S(RET_K, 1)}, false, EIGHT,
         {{8, 0}}},
        {"ret x is not executed", V{S(BPF_RET | BPF_X, 1)}, false, {}, {{0, 0}}},
        {"a code above the low byte is not executed", V{S(0x0100 | LD_IMM, 1), S(RET_K, 1)}, false,
         {}, {{0, 0}}},
    };
}

// One row per arithmetic operation and operand value, in both the constant
// and the X form.
struct alu_case {
    uint16_t op;
    uint32_t a, b, expect;
};

const alu_case ALU_CASES[] = {
    {BPF_ADD, 0xffffffff, 2, 1},          {BPF_SUB, 1, 2, 0xffffffff},
    {BPF_MUL, 0x10000, 0x10001, 0x10000}, {BPF_MUL, 7, 6, 42},
    {BPF_DIV, 100, 7, 14},                {BPF_DIV, 0xffffffff, 0x10, 0x0fffffff},
    {BPF_MOD, 100, 7, 2},                 {BPF_MOD, 0x80000000, 0xffffffff, 0x80000000},
    {BPF_OR, 0xf0, 0x0f, 0xff},           {BPF_AND, 0xff00ff00, 0x0ff00ff0, 0x0f000f00},
    {BPF_XOR, 0xffff0000, 0xff00ff00, 0x00ffff00},
    {BPF_LSH, 1, 31, 0x80000000},         {BPF_LSH, 1, 32, 1},
    {BPF_RSH, 0x80000000, 31, 1},         {BPF_RSH, 0x80000000, 64, 0x80000000},
};

std::vector<bpf_row> alu_rows()
{
    std::vector<bpf_row> rows;
    for (const alu_case &c : ALU_CASES) {
        char descr[96];
        snprintf(descr, sizeof descr, "op 0x%02x: 0x%x, 0x%x (k)", c.op, c.a, c.b);
        rows.push_back({descr,
                        {bpf_stmt(LD_IMM, c.a), bpf_stmt(alu(c.op, BPF_K), c.b), bpf_stmt(RET_A, 0)},
                        false, {}, {{0, c.expect}}});
        snprintf(descr, sizeof descr, "op 0x%02x: 0x%x, 0x%x (x)", c.op, c.a, c.b);
        rows.push_back({descr,
                        {bpf_stmt(LDX_IMM, c.b), bpf_stmt(LD_IMM, c.a), bpf_stmt(alu(c.op, BPF_X), 0),
                         bpf_stmt(RET_A, 0)},
                        false, {}, {{0, c.expect}}});
    }
    return rows;
}

// Each comparison in both forms, on the value below, at and above k.
std::vector<bpf_row> jump_rows()
{
    struct cmp {
        uint16_t op;
        bool below, at, above; // taken when A < k, A == k, A > k
    };
    const cmp cmps[] = {{BPF_JEQ, false, true, false},
                        {BPF_JGT, false, false, true},
                        {BPF_JGE, false, true, true}};
    std::vector<bpf_row> rows;
    const uint32_t k = 0x80000000; // unsigned comparisons
    for (const cmp &c : cmps)
        for (uint16_t src : {BPF_K, BPF_X})
            for (int rel = 0; rel < 3; ++rel) {
                uint32_t a = rel == 0 ? k - 1 : rel == 1 ? k : k + 1;
                bool taken = rel == 0 ? c.below : rel == 1 ? c.at : c.above;
                char descr[64];
                snprintf(descr, sizeof descr, "jump op 0x%02x src %d, A = 0x%x", c.op, src, a);
                rows.push_back({descr,
                                {bpf_stmt(LDX_IMM, k), bpf_stmt(LD_IMM, a),
                                 bpf_jump(jmp(c.op, src), k, 1, 2), bpf_stmt(RET_K, 9),
                                 bpf_stmt(RET_K, 1), bpf_stmt(RET_K, 2)},
                                false, {}, {{0, taken ? 1u : 2u}}});
            }
    for (uint16_t src : {BPF_K, BPF_X})
        for (uint32_t a : {0u, 1u, 0xfffffffeu}) {
            char descr[64];
            snprintf(descr, sizeof descr, "jset src %d, A = 0x%x", src, a);
            rows.push_back({descr,
                            {bpf_stmt(LDX_IMM, 1), bpf_stmt(LD_IMM, a), bpf_jump(jmp(BPF_JSET, src), 1, 0, 1),
                             bpf_stmt(RET_K, 1), bpf_stmt(RET_K, 2)},
                            false, {}, {{0, (a & 1) ? 1u : 2u}}});
        }
    return rows;
}

// Generated long programs: 4096 instructions, and a chain of far jumps.
std::vector<bpf_row> generated_rows()
{
    std::vector<bpf_row> rows;
    bpf_row sum{"4096 instructions: 4094 additions", {}, false, {}, {{0, 4094}}};
    sum.insns.push_back(bpf_stmt(LD_IMM, 0));
    for (int i = 0; i < 4094; ++i)
        sum.insns.push_back(bpf_stmt(alu(BPF_ADD, BPF_K), 1));
    sum.insns.push_back(bpf_stmt(RET_A, 0));
    rows.push_back(sum);

    // Every 256th instruction jumps 255 ahead, in either branch; the rest
    // reject if reached.
    bpf_row chain{"chain of 255-instruction jumps", {}, false, {}, {{0, 7}}};
    for (int i = 0; i < 16 * 256; ++i)
        chain.insns.push_back(i % 256 == 0 ? bpf_jump(jmp(BPF_JEQ, BPF_K), 0, 255, 255)
                                           : bpf_stmt(RET_K, 0));
    chain.insns.push_back(bpf_stmt(RET_K, 7));
    rows.push_back(chain);

    bpf_row jas{"chain of ja", {}, false, {}, {{0, 3}}};
    for (int i = 0; i < 4000; ++i)
        jas.insns.push_back(bpf_stmt(JA, 0));
    jas.insns.push_back(bpf_stmt(RET_K, 3));
    rows.push_back(jas);
    return rows;
}

void check_rows(const std::vector<bpf_row> &rows)
{
    for (const bpf_row &row : rows) {
        SCOPED_TRACE(row.descr);
        int valid = bpf_validate(row.insns.empty() ? nullptr : row.insns.data(), int(row.insns.size()));
        EXPECT_EQ(valid, row.must_reject ? 0 : 1);
        if (row.insns.empty())
            continue;
        for (const run_case &r : row.runs) {
            ASSERT_LE(r.captured_length, row.data.size());
            uint32_t caplen = r.captured_length;
            SCOPED_TRACE("captured length " + std::to_string(caplen));
            EXPECT_EQ(run_prefix(row, caplen), r.result);
            // The length-checked machine agrees on every program that stays
            // inside itself.
            std::unique_ptr<uint8_t[]> buf(new uint8_t[caplen ? caplen : 1]);
            if (caplen)
                memcpy(buf.get(), row.data.data(), caplen);
            uint32_t wire = row.wire_length ? row.wire_length : uint32_t(row.data.size());
            EXPECT_EQ(bpf_filter_checked(row.insns.data(), uint32_t(row.insns.size()), buf.get(), wire,
                                         caplen),
                      r.result);
        }
    }
}

TEST(BpfMachine, HandRows) { check_rows(hand_rows()); }
TEST(BpfMachine, ArithmeticRows) { check_rows(alu_rows()); }
TEST(BpfMachine, JumpRows) { check_rows(jump_rows()); }
TEST(BpfMachine, GeneratedRows) { check_rows(generated_rows()); }

TEST(BpfMachine, NullProgramAcceptsEverything)
{
    uint8_t b = 0;
    EXPECT_EQ(bpf_filter(nullptr, &b, 1, 1), 0xffffffffu);
}

TEST(BpfMachine, ValidatorCountsAndPointers)
{
    bpf_instruction ret = bpf_stmt(RET_K, 1);
    EXPECT_EQ(bpf_validate(&ret, 1), 1);
    EXPECT_EQ(bpf_validate(&ret, 0), 0);
    EXPECT_EQ(bpf_validate(&ret, -1), 0);
    EXPECT_EQ(bpf_validate(nullptr, 1), 0);
}

TEST(BpfMachine, CheckedMachineRejectsJumpsAndFallsPastTheEnd)
{
    const bpf_instruction fall[] = {bpf_stmt(LD_IMM, 1)};
    const bpf_instruction far_ja[] = {bpf_stmt(JA, 5), bpf_stmt(RET_K, 1)};
    const bpf_instruction far_jt[] = {bpf_jump(jmp(BPF_JEQ, BPF_K), 0, 200, 200), bpf_stmt(RET_K, 1)};
    uint8_t b = 0;
    EXPECT_EQ(bpf_filter_checked(fall, 1, &b, 1, 1), 0u);
    EXPECT_EQ(bpf_filter_checked(far_ja, 2, &b, 1, 1), 0u);
    EXPECT_EQ(bpf_filter_checked(far_jt, 2, &b, 1, 1), 0u);

    // A packet load runs the jump after it in place: the same ends and
    // checks hold there.
    const uint16_t LDB = BPF_LD | BPF_B | BPF_ABS;
    const bpf_instruction load_last[] = {bpf_stmt(LDB, 0)};
    EXPECT_EQ(bpf_filter_checked(load_last, 1, &b, 1, 1), 0u);
    for (uint16_t op : {BPF_JEQ, BPF_JSET}) {
        const bpf_instruction load_far[] = {bpf_stmt(LDB, 0), bpf_jump(jmp(op, BPF_K), 0, 1, 1),
                                            bpf_stmt(RET_K, 1)};
        EXPECT_EQ(bpf_filter_checked(load_far, 3, &b, 1, 1), 0u) << op;
        const bpf_instruction load_then[] = {bpf_stmt(LDB, 0), bpf_jump(jmp(op, BPF_K), 0x80, 0, 1),
                                             bpf_stmt(RET_K, 7), bpf_stmt(RET_K, 9)};
        for (uint8_t v : {0x00, 0x80, 0x81}) {
            uint32_t want = op == BPF_JEQ ? (v == 0x80 ? 7 : 9) : ((v & 0x80) ? 7 : 9);
            EXPECT_EQ(bpf_filter_checked(load_then, 4, &v, 1, 1), want) << op << " " << int(v);
            EXPECT_EQ(bpf_filter(load_then, &v, 1, 1), want) << op << " " << int(v);
        }
    }
}

// install_filter_program and vesk_freecode.
struct handle_fixture : ::testing::Test {
    std::unique_ptr<vesk_t> handle{new vesk_t{}};
    void TearDown() override
    {
        release_filter_program(handle.get());
        bpf_copy_allocator = malloc;
    }
};

TEST_F(handle_fixture, InstallKeepsAPrivateCopy)
{
    bpf_program prog;
    prog.length = 2;
    prog.instructions = static_cast<bpf_instruction *>(malloc(2 * sizeof(bpf_instruction)));
    prog.instructions[0] = bpf_stmt(LD_IMM, 5);
    prog.instructions[1] = bpf_stmt(RET_A, 0);
    ASSERT_EQ(install_filter_program(handle.get(), &prog), 0);
    ASSERT_EQ(handle->fcode.length, 2u);
    EXPECT_NE(handle->fcode.instructions, prog.instructions);
    vesk_freecode(&prog);
    uint8_t b = 0;
    EXPECT_EQ(bpf_filter(handle->fcode.instructions, &b, 1, 1), 5u);
}

TEST_F(handle_fixture, InvalidProgramLeavesTheOldOne)
{
    bpf_instruction good[] = {bpf_stmt(RET_K, 0)};
    bpf_instruction bad[] = {bpf_stmt(BPF_ST, 16), bpf_stmt(RET_K, 1)};
    bpf_program g{1, good}, b{2, bad}, none{0, nullptr}, huge{0x80000000u, good};
    ASSERT_EQ(install_filter_program(handle.get(), &g), 0);
    for (bpf_program *p : {&b, &none, &huge, static_cast<bpf_program *>(nullptr)}) {
        handle->errbuf[0] = '\0';
        EXPECT_EQ(install_filter_program(handle.get(), p), -1);
        EXPECT_STREQ(handle->errbuf, "BPF program is not valid");
        ASSERT_EQ(handle->fcode.length, 1u);
        EXPECT_EQ(handle->fcode.instructions[0].code, RET_K);
    }
}

TEST_F(handle_fixture, AllocationFailureKeepsTheOldProgram)
{
    // The handle must not be left accepting everything.
    bpf_instruction good[] = {bpf_stmt(RET_K, 0)};
    bpf_instruction other[] = {bpf_stmt(RET_K, 1)};
    bpf_program g{1, good}, o{1, other};
    ASSERT_EQ(install_filter_program(handle.get(), &g), 0);
    bpf_copy_allocator = [](size_t) -> void * {
        errno = ENOMEM;
        return nullptr;
    };
    EXPECT_EQ(install_filter_program(handle.get(), &o), -1);
    EXPECT_EQ(std::string(handle->errbuf), std::string("malloc: ") + strerror(ENOMEM));
    ASSERT_EQ(handle->fcode.length, 1u);
    ASSERT_NE(handle->fcode.instructions, nullptr);
    uint8_t b = 0;
    EXPECT_EQ(bpf_filter(handle->fcode.instructions, &b, 1, 1), 0u);
}

TEST(BpfProgram, FreecodeTwiceIsHarmless)
{
    bpf_program p{3, static_cast<bpf_instruction *>(malloc(3 * sizeof(bpf_instruction)))};
    vesk_freecode(&p);
    EXPECT_EQ(p.length, 0u);
    EXPECT_EQ(p.instructions, nullptr);
    vesk_freecode(&p);
    bpf_program empty{4, nullptr};
    vesk_freecode(&empty);
    EXPECT_EQ(empty.length, 0u);
}

} // namespace
