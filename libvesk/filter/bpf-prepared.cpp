/* BPF programs prepared for repeated runs.
 *
 * input: a validated program (once), then packets; output: the same
 * verdicts as bpf_filter gives for that program; entry points:
 * bpf_prepare, bpf_run_prepared, bpf_prepared_free.
 *
 * A program installed on a handle runs once per packet for as long as the
 * handle reads, so the work bpf_filter does on every instruction of every
 * run is done here once, when the program is installed: each instruction
 * holds the address of its handler (no table lookups at run time), jumps
 * hold their targets, and a packet load followed by a conditional jump on
 * a constant (most of what compiled filters do) becomes one step that
 * loads, compares and branches. The jump keeps its own place as well, so
 * that other jumps may still land on it.
 *
 * The run is the interpreter's, handler for handler: loads outside the
 * captured bytes, division or modulus by 0, scratch indexes above 15 and
 * codes the machine does not execute end it with 0, and at most
 * BACKWARD_JUMP_LIMIT backward jumps are taken. */
#include <stdlib.h>
#include <string.h>

#include "filter/bpf-machine.h"

namespace {

using namespace bpf_machine;

struct prepared_insn {
    const void *handler;
    uint32_t k;
    uint32_t k2;              /* a fused jump's constant; ja: 1 when backward */
    const prepared_insn *jt;  /* jumps: where to go when true (ja: always) */
    const prepared_insn *jf;  /* ... and when false */
};

/* Handlers beyond the interpreter's (enum handler). */
enum prepared_handler : uint8_t {
    /* a packet load (six kinds) and a jump on a constant (four), in one */
    P_FUSED = H_COUNT,
    /* the same, when both sides of the jump return a constant: the step
       returns one or the other (a select rather than a jump that must be
       predicted) */
    P_FUSED_RET = P_FUSED + 24,
    /* the eight conditional jumps, in the order of enum handler, between
       two returns of constants */
    P_JUMP_RET = P_FUSED_RET + 24,
    P_COUNT = P_JUMP_RET + 8
};

/* The fused handler of a load and the jump after it, or H_BAD. Loads in
   the order W, H, B absolute, then W, H, B indexed; jumps jeq, jgt, jge,
   jset. */
int fused_of(uint16_t load, uint16_t jump)
{
    static const uint16_t loads[6] = {BPF_LD | BPF_W | BPF_ABS, BPF_LD | BPF_H | BPF_ABS, BPF_LD | BPF_B | BPF_ABS,
                                      BPF_LD | BPF_W | BPF_IND, BPF_LD | BPF_H | BPF_IND, BPF_LD | BPF_B | BPF_IND};
    static const uint16_t jumps[4] = {BPF_JMP | BPF_JEQ | BPF_K, BPF_JMP | BPF_JGT | BPF_K,
                                      BPF_JMP | BPF_JGE | BPF_K, BPF_JMP | BPF_JSET | BPF_K};
    for (int l = 0; l < 6; ++l)
        for (int j = 0; j < 4; ++j)
            if (loads[l] == load && jumps[j] == jump)
                return P_FUSED + 4 * l + j;
    return H_BAD;
}

int handler_of(uint16_t code) { return code > 0xff ? int(H_BAD) : int(DISPATCH[code]); }

inline uint32_t constant_of(const prepared_insn *ret) { return ret->k; }

/* With table set, hands out the handler addresses and runs nothing. */
uint32_t execute(const prepared_insn *ins, bool reads_scratch, const unsigned char *p, uint32_t wirelen,
                 uint32_t buflen, const void *const **table)
{
    /* In the order of enum handler. */
    static const void *const labels[P_COUNT] = {
        BPF_MACHINE_LABELS,
        &&w_abs_jeq, &&w_abs_jgt, &&w_abs_jge, &&w_abs_jset,
        &&h_abs_jeq, &&h_abs_jgt, &&h_abs_jge, &&h_abs_jset,
        &&b_abs_jeq, &&b_abs_jgt, &&b_abs_jge, &&b_abs_jset,
        &&w_ind_jeq, &&w_ind_jgt, &&w_ind_jge, &&w_ind_jset,
        &&h_ind_jeq, &&h_ind_jgt, &&h_ind_jge, &&h_ind_jset,
        &&b_ind_jeq, &&b_ind_jgt, &&b_ind_jge, &&b_ind_jset,
        &&w_abs_jeq_ret, &&w_abs_jgt_ret, &&w_abs_jge_ret, &&w_abs_jset_ret,
        &&h_abs_jeq_ret, &&h_abs_jgt_ret, &&h_abs_jge_ret, &&h_abs_jset_ret,
        &&b_abs_jeq_ret, &&b_abs_jgt_ret, &&b_abs_jge_ret, &&b_abs_jset_ret,
        &&w_ind_jeq_ret, &&w_ind_jgt_ret, &&w_ind_jge_ret, &&w_ind_jset_ret,
        &&h_ind_jeq_ret, &&h_ind_jgt_ret, &&h_ind_jge_ret, &&h_ind_jset_ret,
        &&b_ind_jeq_ret, &&b_ind_jgt_ret, &&b_ind_jge_ret, &&b_ind_jset_ret,
        &&jeq_k_ret, &&jgt_k_ret, &&jge_k_ret, &&jset_k_ret, &&jeq_x_ret, &&jgt_x_ret, &&jge_x_ret, &&jset_x_ret,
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

#define GO() goto *ins->handler
#define NEXT()                                                                                     \
    do {                                                                                           \
        ins++;                                                                                     \
        GO();                                                                                      \
    } while (0)
#define NEXT_AFTER_LOAD() NEXT()
#define BRANCH(cond)                                                                               \
    do {                                                                                           \
        ins = (cond) ? ins->jt : ins->jf;                                                          \
        GO();                                                                                      \
    } while (0)
/* A conditional jump between two returns of constants. */
#define SELECT(cond) return (cond) ? constant_of(ins->jt) : constant_of(ins->jf)
#define k (ins->k)

    GO();

bad:
    return 0;

ja:
    if (ins->k2 != 0 && ++backward_jumps > BACKWARD_JUMP_LIMIT)
        return 0;
    ins = ins->jt;
    GO();

    BPF_MACHINE_HANDLERS

jeq_k_ret: SELECT(A == k);
jgt_k_ret: SELECT(A > k);
jge_k_ret: SELECT(A >= k);
jset_k_ret: SELECT((A & k) != 0);
jeq_x_ret: SELECT(A == X);
jgt_x_ret: SELECT(A > X);
jge_x_ret: SELECT(A >= X);
jset_x_ret: SELECT((A & X) != 0);

/* Fused: the load (rejecting as the load does), then the jump on k2. */
#define FUSED(name, size, offset, load)                                                            \
    name##_jeq:                                                                                    \
    if (uint64_t(offset) + size > len)                                                             \
        return 0;                                                                                  \
    A = load;                                                                                      \
    BRANCH(A == ins->k2);                                                                          \
    name##_jgt:                                                                                    \
    if (uint64_t(offset) + size > len)                                                             \
        return 0;                                                                                  \
    A = load;                                                                                      \
    BRANCH(A > ins->k2);                                                                           \
    name##_jge:                                                                                    \
    if (uint64_t(offset) + size > len)                                                             \
        return 0;                                                                                  \
    A = load;                                                                                      \
    BRANCH(A >= ins->k2);                                                                          \
    name##_jset:                                                                                   \
    if (uint64_t(offset) + size > len)                                                             \
        return 0;                                                                                  \
    A = load;                                                                                      \
    BRANCH((A & ins->k2) != 0);                                                                    \
    name##_jeq_ret:                                                                                \
    if (uint64_t(offset) + size > len)                                                             \
        return 0;                                                                                  \
    A = load;                                                                                      \
    SELECT(A == ins->k2);                                                                          \
    name##_jgt_ret:                                                                                \
    if (uint64_t(offset) + size > len)                                                             \
        return 0;                                                                                  \
    A = load;                                                                                      \
    SELECT(A > ins->k2);                                                                           \
    name##_jge_ret:                                                                                \
    if (uint64_t(offset) + size > len)                                                             \
        return 0;                                                                                  \
    A = load;                                                                                      \
    SELECT(A >= ins->k2);                                                                          \
    name##_jset_ret:                                                                               \
    if (uint64_t(offset) + size > len)                                                             \
        return 0;                                                                                  \
    A = load;                                                                                      \
    SELECT((A & ins->k2) != 0);

    FUSED(w_abs, 4, k, load_be32(p + k))
    FUSED(h_abs, 2, k, load_be16(p + k))
    FUSED(b_abs, 1, k, p[k])
    FUSED(w_ind, 4, uint64_t(X) + k, load_be32(p + (X + k)))
    FUSED(h_ind, 2, uint64_t(X) + k, load_be16(p + (X + k)))
    FUSED(b_ind, 1, uint64_t(X) + k, p[X + k])

#undef FUSED
#undef SELECT
#undef k
#undef BRANCH
#undef NEXT_AFTER_LOAD
#undef NEXT
#undef GO
}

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
        } else if (i + 1 < count && BPF_CLASS(in.code) == BPF_LD) {
            const bpf_instruction &next = instructions[i + 1];
            int f = fused_of(in.code, next.code);
            if (f != H_BAD) {
                h = f;
                p.k2 = next.k;
                p.jt = &out[i + 2 + next.jt];
                p.jf = &out[i + 2 + next.jf];
            }
        }
        /* Both sides returning a constant: the step returns one of them. */
        auto returns_constant = [&](const prepared_insn *t) {
            return instructions[t - out].code == (BPF_RET | BPF_K);
        };
        if (p.jf != nullptr && returns_constant(p.jt) && returns_constant(p.jf)) {
            if (h >= P_FUSED && h < P_FUSED_RET)
                h += P_FUSED_RET - P_FUSED;
            else if (h >= H_JEQ_K && h <= H_JSET_X)
                h = P_JUMP_RET + (h - H_JEQ_K);
        }
        p.handler = labels[h];
        if (h == H_LD_MEM || h == H_LDX_MEM)
            prog->reads_scratch = true;
    }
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
