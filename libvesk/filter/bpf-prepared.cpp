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

#include "filter/bpf-int.h"

namespace {

constexpr uint32_t BACKWARD_JUMP_LIMIT = 1u << 20;

inline uint32_t load_be32(const unsigned char *p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return __builtin_bswap32(v);
}

inline uint32_t load_be16(const unsigned char *p)
{
    uint16_t v;
    memcpy(&v, p, 2);
    return __builtin_bswap16(v);
}

struct prepared_insn {
    const void *handler;
    uint32_t k;
    uint32_t k2;              /* a fused jump's constant; ja: 1 when backward */
    const prepared_insn *jt;  /* jumps: where to go when true (ja: always) */
    const prepared_insn *jf;  /* ... and when false */
};

/* Handlers, in the order of the label table in execute(). */
enum handler : uint8_t {
    P_BAD,
    P_LD_IMM, P_LD_W_ABS, P_LD_H_ABS, P_LD_B_ABS, P_LD_W_IND, P_LD_H_IND, P_LD_B_IND,
    P_LD_MEM, P_LD_LEN,
    P_LDX_IMM, P_LDX_MEM, P_LDX_LEN, P_LDX_MSH,
    P_ST, P_STX,
    P_ADD_K, P_SUB_K, P_MUL_K, P_DIV_K, P_MOD_K, P_OR_K, P_AND_K, P_XOR_K, P_LSH_K, P_RSH_K,
    P_ADD_X, P_SUB_X, P_MUL_X, P_DIV_X, P_MOD_X, P_OR_X, P_AND_X, P_XOR_X, P_LSH_X, P_RSH_X,
    P_NEG,
    P_JA, P_JEQ_K, P_JGT_K, P_JGE_K, P_JSET_K, P_JEQ_X, P_JGT_X, P_JGE_X, P_JSET_X,
    P_RET_K, P_RET_A,
    P_TAX, P_TXA,
    /* a packet load (six kinds) and a jump on a constant (four), in one */
    P_FUSED,
    /* the same, when both sides of the jump return a constant: the step
       returns one or the other (a select rather than a jump that must be
       predicted) */
    P_FUSED_RET = P_FUSED + 24,
    /* the eight conditional jumps, in the order above, between two returns
       of constants */
    P_JUMP_RET = P_FUSED_RET + 24,
    P_COUNT = P_JUMP_RET + 8
};

struct code_handler {
    uint16_t code;
    handler h;
};

constexpr code_handler CODE_HANDLERS[] = {
    {BPF_LD | BPF_IMM, P_LD_IMM},
    {BPF_LD | BPF_W | BPF_ABS, P_LD_W_ABS},
    {BPF_LD | BPF_H | BPF_ABS, P_LD_H_ABS},
    {BPF_LD | BPF_B | BPF_ABS, P_LD_B_ABS},
    {BPF_LD | BPF_W | BPF_IND, P_LD_W_IND},
    {BPF_LD | BPF_H | BPF_IND, P_LD_H_IND},
    {BPF_LD | BPF_B | BPF_IND, P_LD_B_IND},
    {BPF_LD | BPF_MEM, P_LD_MEM},
    {BPF_LD | BPF_W | BPF_LEN, P_LD_LEN},
    {BPF_LDX | BPF_IMM, P_LDX_IMM},
    {BPF_LDX | BPF_MEM, P_LDX_MEM},
    {BPF_LDX | BPF_W | BPF_LEN, P_LDX_LEN},
    {BPF_LDX | BPF_B | BPF_MSH, P_LDX_MSH},
    {BPF_ST, P_ST},
    {BPF_STX, P_STX},
    {BPF_ALU | BPF_ADD | BPF_K, P_ADD_K},
    {BPF_ALU | BPF_SUB | BPF_K, P_SUB_K},
    {BPF_ALU | BPF_MUL | BPF_K, P_MUL_K},
    {BPF_ALU | BPF_DIV | BPF_K, P_DIV_K},
    {BPF_ALU | BPF_MOD | BPF_K, P_MOD_K},
    {BPF_ALU | BPF_OR | BPF_K, P_OR_K},
    {BPF_ALU | BPF_AND | BPF_K, P_AND_K},
    {BPF_ALU | BPF_XOR | BPF_K, P_XOR_K},
    {BPF_ALU | BPF_LSH | BPF_K, P_LSH_K},
    {BPF_ALU | BPF_RSH | BPF_K, P_RSH_K},
    {BPF_ALU | BPF_ADD | BPF_X, P_ADD_X},
    {BPF_ALU | BPF_SUB | BPF_X, P_SUB_X},
    {BPF_ALU | BPF_MUL | BPF_X, P_MUL_X},
    {BPF_ALU | BPF_DIV | BPF_X, P_DIV_X},
    {BPF_ALU | BPF_MOD | BPF_X, P_MOD_X},
    {BPF_ALU | BPF_OR | BPF_X, P_OR_X},
    {BPF_ALU | BPF_AND | BPF_X, P_AND_X},
    {BPF_ALU | BPF_XOR | BPF_X, P_XOR_X},
    {BPF_ALU | BPF_LSH | BPF_X, P_LSH_X},
    {BPF_ALU | BPF_RSH | BPF_X, P_RSH_X},
    {BPF_ALU | BPF_NEG, P_NEG},
    {BPF_JMP | BPF_JA, P_JA},
    {BPF_JMP | BPF_JEQ | BPF_K, P_JEQ_K},
    {BPF_JMP | BPF_JGT | BPF_K, P_JGT_K},
    {BPF_JMP | BPF_JGE | BPF_K, P_JGE_K},
    {BPF_JMP | BPF_JSET | BPF_K, P_JSET_K},
    {BPF_JMP | BPF_JEQ | BPF_X, P_JEQ_X},
    {BPF_JMP | BPF_JGT | BPF_X, P_JGT_X},
    {BPF_JMP | BPF_JGE | BPF_X, P_JGE_X},
    {BPF_JMP | BPF_JSET | BPF_X, P_JSET_X},
    {BPF_RET | BPF_K, P_RET_K},
    {BPF_RET | BPF_A, P_RET_A},
    {BPF_MISC | BPF_TAX, P_TAX},
    {BPF_MISC | BPF_TXA, P_TXA},
};
static_assert(sizeof CODE_HANDLERS / sizeof CODE_HANDLERS[0] == sizeof BPF_OPCODES / sizeof BPF_OPCODES[0],
              "one handler per code the machine executes");

handler handler_of(uint16_t code)
{
    for (const code_handler &c : CODE_HANDLERS)
        if (c.code == code)
            return c.h;
    return P_BAD;
}

/* The fused handler of a load and the jump after it, or P_BAD. Loads in
   the order W, H, B absolute, then W, H, B indexed; jumps jeq, jgt, jge,
   jset. */
handler fused_of(uint16_t load, uint16_t jump)
{
    static const uint16_t loads[6] = {BPF_LD | BPF_W | BPF_ABS, BPF_LD | BPF_H | BPF_ABS, BPF_LD | BPF_B | BPF_ABS,
                                      BPF_LD | BPF_W | BPF_IND, BPF_LD | BPF_H | BPF_IND, BPF_LD | BPF_B | BPF_IND};
    static const uint16_t jumps[4] = {BPF_JMP | BPF_JEQ | BPF_K, BPF_JMP | BPF_JGT | BPF_K,
                                      BPF_JMP | BPF_JGE | BPF_K, BPF_JMP | BPF_JSET | BPF_K};
    for (int l = 0; l < 6; ++l)
        for (int j = 0; j < 4; ++j)
            if (loads[l] == load && jumps[j] == jump)
                return handler(P_FUSED + 4 * l + j);
    return P_BAD;
}

/* With table set, hands out the handler addresses and runs nothing. */
uint32_t execute(const prepared_insn *ins, bool reads_scratch, const unsigned char *p, uint32_t wirelen,
                 uint32_t buflen, const void *const **table)
{
    /* In the order of enum handler. */
    static const void *const labels[P_COUNT] = {
        &&bad,
        &&ld_imm, &&ld_w_abs, &&ld_h_abs, &&ld_b_abs, &&ld_w_ind, &&ld_h_ind, &&ld_b_ind,
        &&ld_mem, &&ld_len,
        &&ldx_imm, &&ldx_mem, &&ldx_len, &&ldx_msh,
        &&st, &&stx,
        &&add_k, &&sub_k, &&mul_k, &&div_k, &&mod_k, &&or_k, &&and_k, &&xor_k, &&lsh_k, &&rsh_k,
        &&add_x, &&sub_x, &&mul_x, &&div_x, &&mod_x, &&or_x, &&and_x, &&xor_x, &&lsh_x, &&rsh_x,
        &&neg,
        &&ja, &&jeq_k, &&jgt_k, &&jge_k, &&jset_k, &&jeq_x, &&jgt_x, &&jge_x, &&jset_x,
        &&ret_k, &&ret_a,
        &&tax, &&txa,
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
#define BRANCH(cond)                                                                               \
    do {                                                                                           \
        ins = (cond) ? ins->jt : ins->jf;                                                          \
        GO();                                                                                      \
    } while (0)
/* A conditional jump between two returns of constants. */
#define SELECT(cond) return (cond) ? ins->jt->k : ins->jf->k
#define k (ins->k)

    GO();

bad:
    return 0;

ld_imm: A = k; NEXT();
ld_w_abs:
    if (k + uint64_t(4) > len)
        return 0;
    A = load_be32(p + k);
    NEXT();
ld_h_abs:
    if (k + uint64_t(2) > len)
        return 0;
    A = load_be16(p + k);
    NEXT();
ld_b_abs:
    if (k + uint64_t(1) > len)
        return 0;
    A = p[k];
    NEXT();
ld_w_ind:
    if (uint64_t(X) + k + 4 > len)
        return 0;
    A = load_be32(p + (X + k));
    NEXT();
ld_h_ind:
    if (uint64_t(X) + k + 2 > len)
        return 0;
    A = load_be16(p + (X + k));
    NEXT();
ld_b_ind:
    if (uint64_t(X) + k + 1 > len)
        return 0;
    A = p[X + k];
    NEXT();
ld_mem:
    if (k >= BPF_MEMWORDS)
        return 0;
    A = mem[k];
    NEXT();
ld_len: A = wirelen; NEXT();

ldx_imm: X = k; NEXT();
ldx_mem:
    if (k >= BPF_MEMWORDS)
        return 0;
    X = mem[k];
    NEXT();
ldx_len: X = wirelen; NEXT();
ldx_msh:
    if (k + uint64_t(1) > len)
        return 0;
    X = (p[k] & 0x0f) << 2;
    NEXT();

st:
    if (k >= BPF_MEMWORDS)
        return 0;
    mem[k] = A;
    NEXT();
stx:
    if (k >= BPF_MEMWORDS)
        return 0;
    mem[k] = X;
    NEXT();

add_k: A += k; NEXT();
sub_k: A -= k; NEXT();
mul_k: A *= k; NEXT();
div_k:
    if (k == 0)
        return 0;
    A /= k;
    NEXT();
mod_k:
    if (k == 0)
        return 0;
    A %= k;
    NEXT();
or_k: A |= k; NEXT();
and_k: A &= k; NEXT();
xor_k: A ^= k; NEXT();
lsh_k: A <<= (k & 31); NEXT();
rsh_k: A >>= (k & 31); NEXT();

add_x: A += X; NEXT();
sub_x: A -= X; NEXT();
mul_x: A *= X; NEXT();
div_x:
    if (X == 0)
        return 0;
    A /= X;
    NEXT();
mod_x:
    if (X == 0)
        return 0;
    A %= X;
    NEXT();
or_x: A |= X; NEXT();
and_x: A &= X; NEXT();
xor_x: A ^= X; NEXT();
lsh_x: A <<= (X & 31); NEXT();
rsh_x: A >>= (X & 31); NEXT();
neg: A = 0u - A; NEXT();

ja:
    if (ins->k2 != 0 && ++backward_jumps > BACKWARD_JUMP_LIMIT)
        return 0;
    ins = ins->jt;
    GO();
jeq_k: BRANCH(A == k);
jgt_k: BRANCH(A > k);
jge_k: BRANCH(A >= k);
jset_k: BRANCH((A & k) != 0);
jeq_x: BRANCH(A == X);
jgt_x: BRANCH(A > X);
jge_x: BRANCH(A >= X);
jset_x: BRANCH((A & X) != 0);
jeq_k_ret: SELECT(A == k);
jgt_k_ret: SELECT(A > k);
jge_k_ret: SELECT(A >= k);
jset_k_ret: SELECT((A & k) != 0);
jeq_x_ret: SELECT(A == X);
jgt_x_ret: SELECT(A > X);
jge_x_ret: SELECT(A >= X);
jset_x_ret: SELECT((A & X) != 0);

ret_k: return k;
ret_a: return A;

tax: X = A; NEXT();
txa: A = X; NEXT();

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
        handler h = in.code > 0xff ? P_BAD : handler_of(in.code);
        p.k = in.k;
        p.k2 = 0;
        p.jt = p.jf = nullptr;
        if (h == P_JA) {
            /* The validator keeps i + 1 + k (modulo 2^32) inside. */
            p.jt = &out[uint32_t(i + 1 + in.k)];
            p.k2 = in.k >= 0x80000000u;
        } else if (BPF_CLASS(in.code) == BPF_JMP && h != P_BAD) {
            p.jt = &out[i + 1 + in.jt];
            p.jf = &out[i + 1 + in.jf];
        } else if (i + 1 < count && BPF_CLASS(in.code) == BPF_LD) {
            const bpf_instruction &next = instructions[i + 1];
            handler f = fused_of(in.code, next.code);
            if (f != P_BAD) {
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
                h = handler(h + (P_FUSED_RET - P_FUSED));
            else if (h >= P_JEQ_K && h <= P_JSET_X)
                h = handler(P_JUMP_RET + (h - P_JEQ_K));
        }
        p.handler = labels[h];
        if (h == P_LD_MEM || h == P_LDX_MEM)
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
