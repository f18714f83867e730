/* The BPF interpreter.
 *
 * input: a program (instructions, optionally their count) and one packet;
 * output: the verdict, 0 to reject or the number of bytes to keep;
 * entry points: bpf_filter (exported), bpf_filter_checked.
 *
 * One dispatch on the whole code per instruction: codes above the low byte
 * are refused, the others index a 256-entry table in which every slot
 * starts at the refusal and the executed codes (the opcode list of
 * bpf-int.h) overwrite theirs, so that an unknown code can only reach the
 * refusal. Each handler ends with its own dispatch (threaded code), which
 * the branch predictor handles much better than one shared switch. A packet
 * load followed by jeq #k or jset #k (most of what filters do) runs the jump
 * in the load's handler, which saves one indirect jump per pair: those cost
 * several cycles each even when predicted.
 *
 * The machine is total whatever the caller validated: packet loads outside
 * the captured bytes, division or modulus by 0 (constant or X), scratch
 * indexes above 15 and codes it does not execute end the run with 0. The
 * scratch words start at 0. A backward ja is allowed (the compiler's
 * protochain loop uses one), but a run may take at most
 * BACKWARD_JUMP_LIMIT of them, so that no program runs for ever. */
#include <string.h>

#include <array>

#include "filter/bpf-int.h"

namespace {

/* Enough for a protochain walk over the longest packet; a run past it is
   a loop that does not end and rejects the packet. */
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

/* True when `size` bytes at `offset` lie inside the capture; the offset
   is 64 bits wide so that X + k never wraps. */
inline bool fits(uint64_t offset, uint64_t size, uint64_t len)
{
    return offset + size <= len;
}

/* Handler numbers, in the order of the label table in run(). */
enum handler : uint8_t {
    H_BAD,
    H_LD_IMM, H_LD_W_ABS, H_LD_H_ABS, H_LD_B_ABS, H_LD_W_IND, H_LD_H_IND, H_LD_B_IND,
    H_LD_MEM, H_LD_LEN,
    H_LDX_IMM, H_LDX_MEM, H_LDX_LEN, H_LDX_MSH,
    H_ST, H_STX,
    H_ADD_K, H_SUB_K, H_MUL_K, H_DIV_K, H_MOD_K, H_OR_K, H_AND_K, H_XOR_K, H_LSH_K, H_RSH_K,
    H_ADD_X, H_SUB_X, H_MUL_X, H_DIV_X, H_MOD_X, H_OR_X, H_AND_X, H_XOR_X, H_LSH_X, H_RSH_X,
    H_NEG,
    H_JA, H_JEQ_K, H_JGT_K, H_JGE_K, H_JSET_K, H_JEQ_X, H_JGT_X, H_JGE_X, H_JSET_X,
    H_RET_K, H_RET_A,
    H_TAX, H_TXA,
    H_COUNT
};

struct code_handler {
    uint16_t code;
    handler h;
};

constexpr code_handler CODE_HANDLERS[] = {
    {BPF_LD | BPF_IMM, H_LD_IMM},
    {BPF_LD | BPF_W | BPF_ABS, H_LD_W_ABS},
    {BPF_LD | BPF_H | BPF_ABS, H_LD_H_ABS},
    {BPF_LD | BPF_B | BPF_ABS, H_LD_B_ABS},
    {BPF_LD | BPF_W | BPF_IND, H_LD_W_IND},
    {BPF_LD | BPF_H | BPF_IND, H_LD_H_IND},
    {BPF_LD | BPF_B | BPF_IND, H_LD_B_IND},
    {BPF_LD | BPF_MEM, H_LD_MEM},
    {BPF_LD | BPF_W | BPF_LEN, H_LD_LEN},
    {BPF_LDX | BPF_IMM, H_LDX_IMM},
    {BPF_LDX | BPF_MEM, H_LDX_MEM},
    {BPF_LDX | BPF_W | BPF_LEN, H_LDX_LEN},
    {BPF_LDX | BPF_B | BPF_MSH, H_LDX_MSH},
    {BPF_ST, H_ST},
    {BPF_STX, H_STX},
    {BPF_ALU | BPF_ADD | BPF_K, H_ADD_K},
    {BPF_ALU | BPF_SUB | BPF_K, H_SUB_K},
    {BPF_ALU | BPF_MUL | BPF_K, H_MUL_K},
    {BPF_ALU | BPF_DIV | BPF_K, H_DIV_K},
    {BPF_ALU | BPF_MOD | BPF_K, H_MOD_K},
    {BPF_ALU | BPF_OR | BPF_K, H_OR_K},
    {BPF_ALU | BPF_AND | BPF_K, H_AND_K},
    {BPF_ALU | BPF_XOR | BPF_K, H_XOR_K},
    {BPF_ALU | BPF_LSH | BPF_K, H_LSH_K},
    {BPF_ALU | BPF_RSH | BPF_K, H_RSH_K},
    {BPF_ALU | BPF_ADD | BPF_X, H_ADD_X},
    {BPF_ALU | BPF_SUB | BPF_X, H_SUB_X},
    {BPF_ALU | BPF_MUL | BPF_X, H_MUL_X},
    {BPF_ALU | BPF_DIV | BPF_X, H_DIV_X},
    {BPF_ALU | BPF_MOD | BPF_X, H_MOD_X},
    {BPF_ALU | BPF_OR | BPF_X, H_OR_X},
    {BPF_ALU | BPF_AND | BPF_X, H_AND_X},
    {BPF_ALU | BPF_XOR | BPF_X, H_XOR_X},
    {BPF_ALU | BPF_LSH | BPF_X, H_LSH_X},
    {BPF_ALU | BPF_RSH | BPF_X, H_RSH_X},
    {BPF_ALU | BPF_NEG, H_NEG},
    {BPF_JMP | BPF_JA, H_JA},
    {BPF_JMP | BPF_JEQ | BPF_K, H_JEQ_K},
    {BPF_JMP | BPF_JGT | BPF_K, H_JGT_K},
    {BPF_JMP | BPF_JGE | BPF_K, H_JGE_K},
    {BPF_JMP | BPF_JSET | BPF_K, H_JSET_K},
    {BPF_JMP | BPF_JEQ | BPF_X, H_JEQ_X},
    {BPF_JMP | BPF_JGT | BPF_X, H_JGT_X},
    {BPF_JMP | BPF_JGE | BPF_X, H_JGE_X},
    {BPF_JMP | BPF_JSET | BPF_X, H_JSET_X},
    {BPF_RET | BPF_K, H_RET_K},
    {BPF_RET | BPF_A, H_RET_A},
    {BPF_MISC | BPF_TAX, H_TAX},
    {BPF_MISC | BPF_TXA, H_TXA},
};

constexpr std::array<uint8_t, 256> make_dispatch()
{
    std::array<uint8_t, 256> d{};
    for (uint8_t &slot : d)
        slot = H_BAD;
    for (const code_handler &c : CODE_HANDLERS)
        d[c.code] = c.h;
    return d;
}

constexpr std::array<uint8_t, 256> DISPATCH = make_dispatch();

/* The handlers and the opcode table of the listings name the same codes. */
constexpr bool handlers_match_opcodes()
{
    if (sizeof CODE_HANDLERS / sizeof CODE_HANDLERS[0] != sizeof BPF_OPCODES / sizeof BPF_OPCODES[0])
        return false;
    for (const bpf_opcode &op : BPF_OPCODES)
        if (op.code > 0xff || DISPATCH[op.code] == H_BAD)
            return false;
    return true;
}
static_assert(handlers_match_opcodes(), "every listed code has a handler, and no other");
static_assert(H_COUNT == sizeof CODE_HANDLERS / sizeof CODE_HANDLERS[0] + 1, "one handler per code");

template <bool CHECKED>
uint32_t run(const bpf_instruction *base, uint32_t count, const unsigned char *p, uint32_t wirelen,
             uint32_t buflen)
{
    /* In the order of enum handler. */
    static const void *const labels[H_COUNT] = {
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
    };

    uint32_t A = 0, X = 0;
    uint32_t mem[BPF_MEMWORDS] = {};
    uint32_t backward_jumps = 0;
    /* The instruction being run; CHECKED runs stop when it reaches end. */
    const bpf_instruction *ins = base;
    const bpf_instruction *const end = base + count;
    /* Captured length as a 64-bit bound, so that offset + size never wraps. */
    const uint64_t len = buflen;

/* Go to the handler of the instruction at ins. */
#define DISPATCH_INS()                                                                             \
    do {                                                                                           \
        if (CHECKED && ins >= end)                                                                 \
            return 0;                                                                              \
        uint16_t code = ins->code;                                                                 \
        if (__builtin_expect(code > 0xff, 0))                                                      \
            return 0;                                                                              \
        goto *labels[DISPATCH[code]];                                                              \
    } while (0)
/* On to the following instruction. */
#define NEXT()                                                                                     \
    do {                                                                                           \
        ins++;                                                                                     \
        DISPATCH_INS();                                                                            \
    } while (0)
/* A conditional jump: skip jt when cond holds, else jf. */
#define BRANCH(cond)                                                                               \
    do {                                                                                           \
        ins += 1 + ((cond) ? ins->jt : ins->jf);                                                   \
        DISPATCH_INS();                                                                            \
    } while (0)
/* After a packet load: a following jeq #k or jset #k, the usual next
   step, runs here without a dispatch of its own (one indirect jump for the
   pair instead of two). */
#define NEXT_AFTER_LOAD()                                                                          \
    do {                                                                                           \
        ins++;                                                                                     \
        if (CHECKED && ins >= end)                                                                 \
            return 0;                                                                              \
        if (ins->code == (BPF_JMP | BPF_JEQ | BPF_K))                                              \
            BRANCH(A == k);                                                                        \
        if (ins->code == (BPF_JMP | BPF_JSET | BPF_K))                                             \
            BRANCH((A & k) != 0);                                                                  \
        DISPATCH_INS();                                                                            \
    } while (0)
#define k (ins->k)

    DISPATCH_INS();

bad:
    /* Not an instruction of this machine: load sizes of 0x18, X loads in
       absolute or indexed mode, other return sources, other transfers. */
    return 0;

/* ld #k; ld [k]; ldh [k]; ldb [k] */
ld_imm:
    A = k;
    NEXT();
ld_w_abs:
    if (!fits(k, 4, len))
        return 0;
    A = load_be32(p + k);
    NEXT_AFTER_LOAD();
ld_h_abs:
    if (!fits(k, 2, len))
        return 0;
    A = load_be16(p + k);
    NEXT_AFTER_LOAD();
ld_b_abs:
    if (!fits(k, 1, len))
        return 0;
    A = p[k];
    NEXT_AFTER_LOAD();
/* ld [x + k]; ldh [x + k]; ldb [x + k] */
ld_w_ind:
    if (!fits(uint64_t(X) + k, 4, len))
        return 0;
    A = load_be32(p + (X + k));
    NEXT_AFTER_LOAD();
ld_h_ind:
    if (!fits(uint64_t(X) + k, 2, len))
        return 0;
    A = load_be16(p + (X + k));
    NEXT_AFTER_LOAD();
ld_b_ind:
    if (!fits(uint64_t(X) + k, 1, len))
        return 0;
    A = p[X + k];
    NEXT_AFTER_LOAD();
/* ld M[k]; ld #pktlen */
ld_mem:
    if (k >= BPF_MEMWORDS)
        return 0;
    A = mem[k];
    NEXT();
ld_len:
    A = wirelen;
    NEXT();

/* ldx #k; ldx M[k]; X = wire length; ldxb 4*([k]&0xf) */
ldx_imm:
    X = k;
    NEXT();
ldx_mem:
    if (k >= BPF_MEMWORDS)
        return 0;
    X = mem[k];
    NEXT();
ldx_len:
    X = wirelen;
    NEXT();
ldx_msh:
    if (!fits(k, 1, len))
        return 0;
    X = (p[k] & 0x0f) << 2;
    NEXT();

/* st M[k]; stx M[k] */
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

/* Arithmetic, constant operand; shift counts modulo 32. */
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

/* Arithmetic, X operand. */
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

/* ja: k counts from the next instruction, modulo 2^32. */
ja:
    if (k >= 0x80000000u && ++backward_jumps > BACKWARD_JUMP_LIMIT)
        return 0;
    {
        uint32_t to = uint32_t(ins - base) + 1 + k;
        if (CHECKED && to >= count)
            return 0;
        ins = base + to;
    }
    DISPATCH_INS();
jeq_k: BRANCH(A == k);
jgt_k: BRANCH(A > k);
jge_k: BRANCH(A >= k);
jset_k: BRANCH((A & k) != 0);
jeq_x: BRANCH(A == X);
jgt_x: BRANCH(A > X);
jge_x: BRANCH(A >= X);
jset_x: BRANCH((A & X) != 0);

/* ret #k; ret (A) */
ret_k:
    return k;
ret_a:
    return A;

/* tax; txa */
tax:
    X = A;
    NEXT();
txa:
    A = X;
    NEXT();

#undef k
#undef BRANCH
#undef NEXT
#undef DISPATCH_INS
#undef NEXT_AFTER_LOAD
}

} // namespace

extern "C" VESK_API uint32_t bpf_filter(const bpf_instruction *instructions, const unsigned char *packet,
                                        uint32_t wire_length, uint32_t captured_length)
{
    if (instructions == nullptr)
        return 0xFFFFFFFFu;
    return run<false>(instructions, 0, packet, wire_length, captured_length);
}

extern "C" uint32_t bpf_filter_checked(const bpf_instruction *instructions, uint32_t count,
                                       const unsigned char *packet, uint32_t wire_length,
                                       uint32_t captured_length)
{
    if (instructions == nullptr)
        return 0xFFFFFFFFu;
    return run<true>(instructions, count, packet, wire_length, captured_length);
}
