/* BPF programs prepared for repeated runs.
 *
 * input: a validated program (once), then packets; output: the same
 * verdicts as bpf_filter gives for that program; entry points:
 * bpf_prepare, bpf_run_prepared, bpf_prepared_free.
 *
 * A program installed on a handle runs once per packet for as long as the
 * handle reads, so the work bpf_filter does on every instruction of every
 * run is done here once, when the program is installed. Each instruction
 * holds the address of its handler (no table lookups at run time), and the
 * place and handler address of what runs after it (a jump: of both its
 * targets), so that the jump to the next handler waits for nothing but the
 * condition and reads nothing but the record in hand. The cost that remains
 * is one indirect jump per step, so steps do more than one instruction:
 *  - two straight-line instructions (neither jumps nor returns) in one
 *    step, any two of those filters run in a row (BPF_PAIRED_OPS);
 *  - a load, a mask or a shift and the conditional jump on a constant
 *    after it (BPF_TESTED_OPS: a packet load and its test are most of what
 *    compiled filters do);
 *  - a conditional jump between two returns of constants as a select of
 *    the two (no jump to predict), and one with a return of a constant on
 *    one side as a return there (no jump to the return's handler), alone or
 *    after its straight-line instruction;
 *  - a conditional jump with a return of a constant on one side and, on
 *    the other, a tail (a conditional jump between two returns of
 *    constants, alone or after its tested instruction): the way most
 *    compiled filters end. The step goes on to the tail whatever its
 *    condition, and the tail returns the constant or its own select, so
 *    that a condition packets make random costs no mispredicted jump.
 * Straight-line steps go on to the record after them by address
 * arithmetic, not by reading it, so that their reads do not make a chain.
 * Which instruction starts a step is chosen, backwards from each return or
 * jump, to make the fewest steps. Every instruction keeps its own record
 * and handler as well, so that jumps may still land on any of them.
 *
 * The run is the interpreter's, instruction for instruction: loads outside
 * the captured bytes, division or modulus by 0, scratch indexes above 15
 * and codes the machine does not execute end it with 0, and at most
 * BACKWARD_JUMP_LIMIT backward jumps are taken. */
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "filter/bpf-machine.h"

namespace {

using namespace bpf_machine;

struct prepared_insn {
    const void *handler;
    uint32_t k;
    uint32_t k2;              /* the second instruction's constant; ja: 1 when backward */
    const prepared_insn *jt;  /* jumps: where to go when true (ja: always);
                                 straight-line steps: the step after them */
    const prepared_insn *jf;  /* ... and when false */
    const void *jt_handler;   /* jt->handler */
    const void *jf_handler;   /* jf->handler */
};

/* The straight-line instructions that make one step with another: X(handler
   number, label, body, ...). Steps of two cost one indirect jump where
   single ones cost two, but each kind of step is one more handler in
   execute, and compilers take time that grows with the square of their
   number; so these are the instructions filters run in a row: loads, moves
   between A, X and the scratch words, and the arithmetic of offsets and
   hashes (pairs, any two of them), and the loads and masks that tests
   follow (tests, with the jump after them). */
#define BPF_PAIRED_OPS(X, ...)                                                                     \
    X(H_LD_W_ABS, ld_w_abs, BPF_DO_LD_W_ABS, __VA_ARGS__)                                          \
    X(H_LD_H_ABS, ld_h_abs, BPF_DO_LD_H_ABS, __VA_ARGS__)                                          \
    X(H_LD_B_ABS, ld_b_abs, BPF_DO_LD_B_ABS, __VA_ARGS__)                                          \
    X(H_LD_MEM, ld_mem, BPF_DO_LD_MEM, __VA_ARGS__)                                                \
    X(H_LDX_MEM, ldx_mem, BPF_DO_LDX_MEM, __VA_ARGS__)                                             \
    X(H_ST, st, BPF_DO_ST, __VA_ARGS__)                                                            \
    X(H_TAX, tax, BPF_DO_TAX, __VA_ARGS__)                                                         \
    X(H_TXA, txa, BPF_DO_TXA, __VA_ARGS__)                                                         \
    X(H_ADD_K, add_k, BPF_DO_ADD_K, __VA_ARGS__)                                                   \
    X(H_AND_K, and_k, BPF_DO_AND_K, __VA_ARGS__)                                                   \
    X(H_LSH_K, lsh_k, BPF_DO_LSH_K, __VA_ARGS__)                                                   \
    X(H_RSH_K, rsh_k, BPF_DO_RSH_K, __VA_ARGS__)                                                   \
    X(H_MUL_K, mul_k, BPF_DO_MUL_K, __VA_ARGS__)                                                   \
    X(H_ADD_X, add_x, BPF_DO_ADD_X, __VA_ARGS__)                                                   \
    X(H_OR_X, or_x, BPF_DO_OR_X, __VA_ARGS__)                                                      \
    X(H_XOR_X, xor_x, BPF_DO_XOR_X, __VA_ARGS__)
#define BPF_TESTED_OPS(X, ...)                                                                     \
    X(H_LD_W_ABS, ld_w_abs, BPF_DO_LD_W_ABS, __VA_ARGS__)                                          \
    X(H_LD_H_ABS, ld_h_abs, BPF_DO_LD_H_ABS, __VA_ARGS__)                                          \
    X(H_LD_B_ABS, ld_b_abs, BPF_DO_LD_B_ABS, __VA_ARGS__)                                          \
    X(H_LD_W_IND, ld_w_ind, BPF_DO_LD_W_IND, __VA_ARGS__)                                          \
    X(H_LD_H_IND, ld_h_ind, BPF_DO_LD_H_IND, __VA_ARGS__)                                          \
    X(H_LD_B_IND, ld_b_ind, BPF_DO_LD_B_IND, __VA_ARGS__)                                          \
    X(H_LD_MEM, ld_mem, BPF_DO_LD_MEM, __VA_ARGS__)                                                \
    X(H_LD_LEN, ld_len, BPF_DO_LD_LEN, __VA_ARGS__)                                                \
    X(H_AND_K, and_k, BPF_DO_AND_K, __VA_ARGS__)                                                   \
    X(H_RSH_K, rsh_k, BPF_DO_RSH_K, __VA_ARGS__)

#define BPF_AS_HANDLER(h, ...) h,
constexpr handler STRAIGHT[] = {BPF_STRAIGHT_OPS(BPF_AS_HANDLER, )};
constexpr handler PAIRED[] = {BPF_PAIRED_OPS(BPF_AS_HANDLER, )};
constexpr handler TESTED[] = {BPF_TESTED_OPS(BPF_AS_HANDLER, )};
#undef BPF_AS_HANDLER
constexpr int N_PAIRED = int(sizeof PAIRED / sizeof PAIRED[0]);
constexpr int N_TESTED = int(sizeof TESTED / sizeof TESTED[0]);

/* Each handler's place in one of the lists above, or -1. */
template <size_t N>
constexpr std::array<int8_t, H_COUNT> index_of(const handler (&list)[N])
{
    std::array<int8_t, H_COUNT> at{};
    for (int8_t &i : at)
        i = -1;
    for (size_t i = 0; i < N; ++i)
        at[list[i]] = int8_t(i);
    return at;
}
constexpr std::array<int8_t, H_COUNT> STRAIGHT_INDEX = index_of(STRAIGHT);
constexpr std::array<int8_t, H_COUNT> PAIRED_INDEX = index_of(PAIRED);
constexpr std::array<int8_t, H_COUNT> TESTED_INDEX = index_of(TESTED);

/* How a conditional jump ends its step: it jumps to either side; or both
   sides return constants and the step returns one or the other (a select,
   no jump to predict); or one side returns a constant, which the step
   returns itself; or one side returns a constant and the other is a tail
   (a step that ends in a select, see below), and the step goes on to the
   tail whatever the condition, keeping the constant and the condition for
   the tail to choose with (no jump to predict before the last one). */
enum jump_end : int {
    END_BRANCH,
    END_SELECT,
    END_TRUE_RETURNS,
    END_FALSE_RETURNS,
    END_TRUE_TAIL,
    END_FALSE_TAIL,
    N_ENDS
};
/* The ends a tested instruction and its jump have: all but the TAIL ones
   (such a jump is a step of its own; see bpf_prepare), which would add
   more handlers than the jumps alone have for little gain. */
constexpr int N_TESTED_ENDS = END_TRUE_TAIL;

/* Handlers beyond the interpreter's (enum handler), in the order of the
   labels in execute. */
enum prepared_handler : int {
    /* the eight conditional jumps j, in the order of enum handler, with end
       e other than END_BRANCH (their own handlers):
       P_JUMP_END + (N_ENDS - 1) * j + e - 1 */
    P_JUMP_END = H_COUNT,
    /* tested s and jump j on a constant (jeq, jgt, jge, jset) with end e:
       P_STRAIGHT_JUMP + 4 * N_TESTED_ENDS * s + N_TESTED_ENDS * j + e */
    P_STRAIGHT_JUMP = P_JUMP_END + (N_ENDS - 1) * 8,
    /* paired s, then paired t: P_PAIR + N_PAIRED * s + t */
    P_PAIR = P_STRAIGHT_JUMP + 4 * N_TESTED_ENDS * N_TESTED,
    /* tails, entered only from a step with a TAIL end: the eight
       conditional jumps j between two returns of constants, P_TAIL_JUMP + j;
       tested s and jump j on a constant between two returns of constants,
       P_TAIL_TESTED + 4 * s + j */
    P_TAIL_JUMP = P_PAIR + N_PAIRED * N_PAIRED,
    P_TAIL_TESTED = P_TAIL_JUMP + 8,
    P_COUNT = P_TAIL_TESTED + 4 * N_TESTED
};

inline uint32_t constant_of(const prepared_insn *ret) { return ret->k; }

/* when_true if cond holds, else when_false, both read whatever cond is, and
   chosen with a mask: a compiler given a ?: of two loads may branch on a
   condition that packets make random. */
inline uint32_t choose(bool cond, uint32_t when_true, uint32_t when_false)
{
    const uint32_t m = 0u - uint32_t(cond);
    return (when_true & m) | (when_false & ~m);
}

int handler_of(uint16_t code) { return code > 0xff ? int(H_BAD) : int(DISPATCH[code]); }

/* 0 to 3 for jeq, jgt, jge, jset on a constant; -1 for any other code. */
int jump_on_constant(uint16_t code)
{
    switch (handler_of(code)) {
    case H_JEQ_K: return 0;
    case H_JGT_K: return 1;
    case H_JGE_K: return 2;
    case H_JSET_K: return 3;
    default: return -1;
    }
}

/* A macro named inside its own expansion stays as it is for good. So
   that the pairs below can walk BPF_PAIRED_OPS inside BPF_PAIRED_OPS, the
   inner walk is named only through BPF_PAIRED_OPS_AGAIN, held back
   (BPF_DEFER) until the scan that BPF_EXPAND gives after the outer walk. */
#define BPF_EMPTY()
#define BPF_DEFER(m) m BPF_EMPTY()
#define BPF_EXPAND(...) __VA_ARGS__
#define BPF_PAIRED_OPS_AGAIN() BPF_PAIRED_OPS

#define BPF_PAIR_LABEL(h2, n2, b2, n1) &&n1##__##n2,
#define BPF_PAIR_LABEL_ROW(h1, n1, b1, ...) BPF_DEFER(BPF_PAIRED_OPS_AGAIN)()(BPF_PAIR_LABEL, n1)
#define BPF_JUMP_END_LABELS(j)                                                                     \
    &&j##_select, &&j##_true_returns, &&j##_false_returns, &&j##_true_tail, &&j##_false_tail,
#define BPF_ENDS_LABELS(n, j) &&n##_##j, &&n##_##j##_select, &&n##_##j##_true_returns, &&n##_##j##_false_returns,
#define BPF_STRAIGHT_JUMP_LABELS(h, n, b, ...)                                                  \
    BPF_ENDS_LABELS(n, jeq) BPF_ENDS_LABELS(n, jgt) BPF_ENDS_LABELS(n, jge) BPF_ENDS_LABELS(n, jset)
#define BPF_TAIL_TESTED_LABELS(h, n, b, ...) &&n##_jeq_tail, &&n##_jgt_tail, &&n##_jge_tail, &&n##_jset_tail,

/* With table set, hands out the handler addresses and runs nothing. */
uint32_t execute(const prepared_insn *ins, bool reads_scratch, const unsigned char *p, uint32_t wirelen,
                 uint32_t buflen, const void *const **table)
{
    /* In the order of enum handler, then of enum prepared_handler. */
    static const void *const labels[P_COUNT] = {
        BPF_MACHINE_LABELS,
        BPF_JUMP_END_LABELS(jeq_k) BPF_JUMP_END_LABELS(jgt_k) BPF_JUMP_END_LABELS(jge_k)
        BPF_JUMP_END_LABELS(jset_k) BPF_JUMP_END_LABELS(jeq_x) BPF_JUMP_END_LABELS(jgt_x)
        BPF_JUMP_END_LABELS(jge_x) BPF_JUMP_END_LABELS(jset_x)
        BPF_TESTED_OPS(BPF_STRAIGHT_JUMP_LABELS, )
        BPF_EXPAND(BPF_PAIRED_OPS(BPF_PAIR_LABEL_ROW, ))
        &&jeq_k_tail, &&jgt_k_tail, &&jge_k_tail, &&jset_k_tail,
        &&jeq_x_tail, &&jgt_x_tail, &&jge_x_tail, &&jset_x_tail,
        BPF_TESTED_OPS(BPF_TAIL_TESTED_LABELS, )
    };
    if (table != nullptr) {
        *table = labels;
        return 0;
    }

    uint32_t A = 0, X = 0;
    /* Cleared only for a program that reads them: the others never see
       them. */
    uint32_t mem[BPF_MEMWORDS];
    if (reads_scratch)
        memset(mem, 0, sizeof mem);
    uint32_t backward_jumps = 0;
    const uint64_t len = buflen;
    /* Set by a step with a TAIL end for its tail: all ones when the run
       ends with that step's constant, else 0; and the constant masked by
       it (what the tail gives when its own instruction rejects). */
    uint32_t early = 0, early_value = 0;

#define GO() goto *ins->handler
/* On to jt, which a straight-line step holds: the step after it, the
   next record for a single instruction, the one after that for a pair.
   Computed, not read from jt, so that the next step's reads of its record
   wait for no read of this one (a chain of reads, one per step, would be
   most of the time of a straight run). */
#define NEXT_BY(n)                                                                                 \
    do {                                                                                           \
        const void *to = ins->jt_handler;                                                          \
        ins += (n);                                                                                \
        goto *to;                                                                                  \
    } while (0)
#define NEXT() NEXT_BY(1)
#define NEXT_AFTER_LOAD() NEXT()
/* A conditional jump to jt or jf of this record. */
#define BRANCH(cond)                                                                               \
    do {                                                                                           \
        if (cond) {                                                                                \
            const void *to = ins->jt_handler;                                                      \
            ins = ins->jt;                                                                         \
            goto *to;                                                                              \
        }                                                                                          \
        const void *to = ins->jf_handler;                                                          \
        ins = ins->jf;                                                                             \
        goto *to;                                                                                  \
    } while (0)
/* A conditional jump between two returns of constants. */
#define SELECT(cond) return choose(cond, constant_of(ins->jt), constant_of(ins->jf))
/* A conditional jump one of whose sides returns a constant. */
#define TRUE_RETURNS(cond)                                                                         \
    do {                                                                                           \
        if (cond)                                                                                  \
            return constant_of(ins->jt);                                                           \
        const void *to = ins->jf_handler;                                                          \
        ins = ins->jf;                                                                             \
        goto *to;                                                                                  \
    } while (0)
#define FALSE_RETURNS(cond)                                                                        \
    do {                                                                                           \
        if (!(cond))                                                                               \
            return constant_of(ins->jf);                                                           \
        const void *to = ins->jt_handler;                                                          \
        ins = ins->jt;                                                                             \
        goto *to;                                                                                  \
    } while (0)
/* A conditional jump one of whose sides returns a constant and the other
   is a tail: on to the tail either way (its handler for this use is the
   one the record holds), which returns the constant when early is set. */
#define TAIL_AFTER(ends, ret, tail)                                                                \
    do {                                                                                           \
        early = 0u - uint32_t(ends);                                                               \
        early_value = constant_of(ins->ret) & early;                                               \
        const void *to = ins->tail##_handler;                                                      \
        ins = ins->tail;                                                                           \
        goto *to;                                                                                  \
    } while (0)
#define TRUE_TAIL(cond) TAIL_AFTER(cond, jt, jf)
#define FALSE_TAIL(cond) TAIL_AFTER(!(cond), jf, jt)
/* The end of a tail: its own select, unless the step before it ended the
   run (early). */
#define TAIL_SELECT(cond)                                                                          \
    do {                                                                                           \
        const uint32_t own = choose(cond, constant_of(ins->jt), constant_of(ins->jf));             \
        return (own & ~early) | early_value;                                                       \
    } while (0)
/* The ends beyond BRANCH of a step that does `before`, then a conditional
   jump on cond; a jump alone has the TAIL ends as well. */
#define BPF_ENDS(name, before, cond)                                                               \
    name##_select: before SELECT(cond);                                                            \
    name##_true_returns: before TRUE_RETURNS(cond);                                                \
    name##_false_returns: before FALSE_RETURNS(cond);
#define BPF_JUMP_ENDS(name, cond)                                                                  \
    BPF_ENDS(name, , cond)                                                                         \
    name##_true_tail: TRUE_TAIL(cond);                                                             \
    name##_false_tail: FALSE_TAIL(cond);
#define k (ins->k)

    GO();

bad:
    return 0;

ja:
    if (ins->k2 != 0 && ++backward_jumps > BACKWARD_JUMP_LIMIT)
        return 0;
    {
        const void *to = ins->jt_handler;
        ins = ins->jt;
        goto *to;
    }

    BPF_MACHINE_HANDLERS

    BPF_JUMP_ENDS(jeq_k, BPF_COND_JEQ(A, k))
    BPF_JUMP_ENDS(jgt_k, BPF_COND_JGT(A, k))
    BPF_JUMP_ENDS(jge_k, BPF_COND_JGE(A, k))
    BPF_JUMP_ENDS(jset_k, BPF_COND_JSET(A, k))
    BPF_JUMP_ENDS(jeq_x, BPF_COND_JEQ(A, X))
    BPF_JUMP_ENDS(jgt_x, BPF_COND_JGT(A, X))
    BPF_JUMP_ENDS(jge_x, BPF_COND_JGE(A, X))
    BPF_JUMP_ENDS(jset_x, BPF_COND_JSET(A, X))

/* A straight-line instruction (rejecting as it does), then the jump on
   k2, with each end. */
#define BPF_STRAIGHT_THEN(n, b, j, cond)                                                           \
    n##_##j: b(k) BRANCH(cond);                                                                    \
    BPF_ENDS(n##_##j, b(k), cond)
#define BPF_STRAIGHT_JUMP(h, n, b, ...)                                                         \
    BPF_STRAIGHT_THEN(n, b, jeq, BPF_COND_JEQ(A, ins->k2))                                         \
    BPF_STRAIGHT_THEN(n, b, jgt, BPF_COND_JGT(A, ins->k2))                                         \
    BPF_STRAIGHT_THEN(n, b, jge, BPF_COND_JGE(A, ins->k2))                                         \
    BPF_STRAIGHT_THEN(n, b, jset, BPF_COND_JSET(A, ins->k2))
    BPF_TESTED_OPS(BPF_STRAIGHT_JUMP, )

/* Two straight-line instructions, then on past both (jt). */
#define BPF_PAIR(h2, n2, b2, n1, b1)                                                           \
    n1##__##n2: b1(k) b2(ins->k2) NEXT_BY(2);
#define BPF_PAIR_ROW(h1, n1, b1, ...) BPF_DEFER(BPF_PAIRED_OPS_AGAIN)()(BPF_PAIR, n1, b1)
    BPF_EXPAND(BPF_PAIRED_OPS(BPF_PAIR_ROW, ))

/* The tails. Their instruction runs for any packet the step before them
   sees, though the interpreter may have ended the run there: a rejection
   of its own gives that step's constant then, and its loads read only
   inside the captured bytes as ever. */
#undef BPF_REJECT
#define BPF_REJECT early_value
    jeq_k_tail: TAIL_SELECT(BPF_COND_JEQ(A, k));
    jgt_k_tail: TAIL_SELECT(BPF_COND_JGT(A, k));
    jge_k_tail: TAIL_SELECT(BPF_COND_JGE(A, k));
    jset_k_tail: TAIL_SELECT(BPF_COND_JSET(A, k));
    jeq_x_tail: TAIL_SELECT(BPF_COND_JEQ(A, X));
    jgt_x_tail: TAIL_SELECT(BPF_COND_JGT(A, X));
    jge_x_tail: TAIL_SELECT(BPF_COND_JGE(A, X));
    jset_x_tail: TAIL_SELECT(BPF_COND_JSET(A, X));
#define BPF_TAIL_TESTED(h, n, b, ...)                                                              \
    n##_jeq_tail: b(k) TAIL_SELECT(BPF_COND_JEQ(A, ins->k2));                                      \
    n##_jgt_tail: b(k) TAIL_SELECT(BPF_COND_JGT(A, ins->k2));                                      \
    n##_jge_tail: b(k) TAIL_SELECT(BPF_COND_JGE(A, ins->k2));                                      \
    n##_jset_tail: b(k) TAIL_SELECT(BPF_COND_JSET(A, ins->k2));
    BPF_TESTED_OPS(BPF_TAIL_TESTED, )
#undef BPF_TAIL_TESTED
#undef BPF_REJECT
#define BPF_REJECT 0

#undef BPF_PAIR_ROW
#undef BPF_PAIR
#undef BPF_STRAIGHT_JUMP
#undef BPF_STRAIGHT_THEN
#undef BPF_JUMP_ENDS
#undef BPF_ENDS
#undef TAIL_SELECT
#undef FALSE_TAIL
#undef TRUE_TAIL
#undef TAIL_AFTER
#undef FALSE_RETURNS
#undef TRUE_RETURNS
#undef SELECT
#undef k
#undef BRANCH
#undef NEXT_AFTER_LOAD
#undef NEXT
#undef NEXT_BY
#undef GO
}

#undef BPF_TAIL_TESTED_LABELS
#undef BPF_STRAIGHT_JUMP_LABELS
#undef BPF_ENDS_LABELS
#undef BPF_JUMP_END_LABELS
#undef BPF_PAIR_LABEL_ROW
#undef BPF_PAIR_LABEL
#undef BPF_PAIRED_OPS_AGAIN
#undef BPF_EXPAND
#undef BPF_DEFER
#undef BPF_EMPTY

} // namespace

struct bpf_prepared {
    uint32_t count;
    bool reads_scratch; /* holds ld M[k] or ldx M[k] */
    prepared_insn insns[];
};

extern "C" bpf_prepared *bpf_prepare(const bpf_instruction *instructions, uint32_t count)
{
    if (instructions == nullptr || count == 0 || count > 0x7FFFFFFFu ||
        !bpf_validate(instructions, int(count)))
        return nullptr;
    auto *prog = static_cast<bpf_prepared *>(
        malloc(sizeof(bpf_prepared) + size_t(count) * sizeof(prepared_insn)));
    if (prog == nullptr)
        return nullptr;
    const void *const *labels = nullptr;
    execute(nullptr, false, nullptr, 0, 0, &labels);
    prog->count = count;
    prog->reads_scratch = false;
    prepared_insn *out = prog->insns;
    auto straight = [&](uint32_t i) { return STRAIGHT_INDEX[handler_of(instructions[i].code)] >= 0; };
    auto paired = [&](uint32_t i) { return PAIRED_INDEX[handler_of(instructions[i].code)]; };
    auto tested = [&](uint32_t i) { return TESTED_INDEX[handler_of(instructions[i].code)]; };
    auto returns_constant = [&](uint32_t i) { return instructions[i].code == (BPF_RET | BPF_K); };
    auto conditional = [&](uint32_t i) {
        const int h = handler_of(instructions[i].code);
        return h >= H_JEQ_K && h <= H_JSET_X;
    };
    /* The tail handler of instruction i, or -1 when its step is no tail:
       a conditional jump, or a tested instruction and the jump on a
       constant after it, between two returns of constants. */
    auto tail_of = [&](uint32_t i) {
        if (conditional(i)) {
            const bpf_instruction &in = instructions[i];
            if (returns_constant(i + 1 + in.jt) && returns_constant(i + 1 + in.jf))
                return P_TAIL_JUMP + (handler_of(in.code) - H_JEQ_K);
            return -1;
        }
        const int s = tested(i);
        if (s < 0)
            return -1;
        const bpf_instruction &next = instructions[i + 1];
        const int j = jump_on_constant(next.code);
        if (j < 0 || !returns_constant(i + 2 + next.jt) || !returns_constant(i + 2 + next.jf))
            return -1;
        return P_TAIL_TESTED + 4 * s + j;
    };
    auto end_of = [&](uint32_t t, uint32_t f) {
        if (returns_constant(t))
            return returns_constant(f) ? END_SELECT : tail_of(f) >= 0 ? END_TRUE_TAIL : END_TRUE_RETURNS;
        if (returns_constant(f))
            return tail_of(t) >= 0 ? END_FALSE_TAIL : END_FALSE_RETURNS;
        return END_BRANCH;
    };
    /* Whether straight-line instruction i and the jump after it make one
       step: a tested instruction and a jump on a constant, but for a jump
       with a TAIL end, which is a step of its own. */
    auto fuses_test = [&](uint32_t i) {
        const bpf_instruction &next = instructions[i + 1];
        return tested(i) >= 0 && jump_on_constant(next.code) >= 0 &&
               end_of(i + 2 + next.jt, i + 2 + next.jf) < N_TESTED_ENDS;
    };
    /* The end of each instruction's step when it ends in a conditional
       jump, for the last pass. */
    auto *ends = static_cast<uint8_t *>(malloc(size_t(count)));
    if (ends == nullptr) {
        free(prog);
        return nullptr;
    }
    memset(ends, END_BRANCH, size_t(count));

    /* steps[i]: the fewest steps from instruction i to the end of its run
       of straight-line instructions (the jump or return after it
       included). A validated program ends with a return, so a straight-line
       instruction always has one after it. */
    auto *steps = static_cast<uint32_t *>(malloc(size_t(count) * sizeof(uint32_t)));
    if (steps == nullptr) {
        free(ends);
        free(prog);
        return nullptr;
    }
    for (uint32_t i = count; i-- > 0;) {
        steps[i] = 1;
        if (!straight(i) || fuses_test(i))
            continue;
        steps[i] = 1 + steps[i + 1];
        if (paired(i) >= 0 && paired(i + 1) >= 0)
            steps[i] = std::min(steps[i], 1 + steps[i + 2]);
    }

    for (uint32_t i = 0; i < count; ++i) {
        const bpf_instruction &in = instructions[i];
        prepared_insn &p = out[i];
        int h = handler_of(in.code);
        p.k = in.k;
        p.k2 = 0;
        p.jt = p.jf = nullptr;
        if (h == H_JA) {
            /* The validator keeps i + 1 + k (modulo 2^32) inside. */
            p.jt = &out[uint32_t(i + 1 + in.k)];
            p.k2 = in.k >= 0x80000000u;
        } else if (BPF_CLASS(in.code) == BPF_JMP && h != H_BAD) {
            p.jt = &out[i + 1 + in.jt];
            p.jf = &out[i + 1 + in.jf];
            if (int e = end_of(i + 1 + in.jt, i + 1 + in.jf); e != END_BRANCH) {
                h = P_JUMP_END + (N_ENDS - 1) * (h - H_JEQ_K) + e - 1;
                ends[i] = uint8_t(e);
            }
        } else if (straight(i)) {
            p.jt = &out[i + 1];
            const bpf_instruction &next = instructions[i + 1];
            const int j = jump_on_constant(next.code);
            if (fuses_test(i)) {
                p.k2 = next.k;
                p.jt = &out[i + 2 + next.jt];
                p.jf = &out[i + 2 + next.jf];
                const int e = end_of(i + 2 + next.jt, i + 2 + next.jf);
                h = P_STRAIGHT_JUMP + 4 * N_TESTED_ENDS * tested(i) + N_TESTED_ENDS * j + e;
                ends[i] = uint8_t(e);
            } else if (paired(i) >= 0 && paired(i + 1) >= 0 && 1 + steps[i + 2] == steps[i]) {
                p.k2 = next.k;
                p.jt = &out[i + 2];
                h = P_PAIR + N_PAIRED * paired(i) + paired(i + 1);
            }
        }
        p.handler = labels[h];
        if (handler_of(in.code) == H_LD_MEM || handler_of(in.code) == H_LDX_MEM)
            prog->reads_scratch = true;
    }
    free(steps);
    /* A step with a TAIL end goes on to its tail's handler for that use;
       other steps, and other jumps landing on the tail, use its own. */
    for (uint32_t i = 0; i < count; ++i) {
        out[i].jt_handler = out[i].jt != nullptr ? out[i].jt->handler : nullptr;
        out[i].jf_handler = out[i].jf != nullptr ? out[i].jf->handler : nullptr;
        if (ends[i] == END_TRUE_TAIL)
            out[i].jf_handler = labels[tail_of(uint32_t(out[i].jf - out))];
        else if (ends[i] == END_FALSE_TAIL)
            out[i].jt_handler = labels[tail_of(uint32_t(out[i].jt - out))];
    }
    free(ends);
    return prog;
}

extern "C" uint32_t bpf_run_prepared(const bpf_prepared *program, const unsigned char *packet,
                                     uint32_t wire_length, uint32_t captured_length)
{
    if (program == nullptr)
        return 0xFFFFFFFFu;
    return execute(program->insns, program->reads_scratch, packet, wire_length, captured_length, nullptr);
}

extern "C" void bpf_prepared_free(bpf_prepared *program) { free(program); }
