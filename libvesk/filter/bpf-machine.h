/* What the two forms of the BPF machine share: the interpreter bpf_filter
 * (bpf-filter.cpp) and the prepared programs of handles (bpf-prepared.cpp).
 * Both run threaded code over the same handlers, numbered here, with the
 * same bodies, written out by BPF_MACHINE_HANDLERS.
 *
 * A file that expands BPF_MACHINE_HANDLERS defines, before it:
 *   A, X, mem, len (the captured length as 64 bits), p, wirelen;
 *   k           the current instruction's constant;
 *   NEXT()      on to the following instruction;
 *   NEXT_AFTER_LOAD()  the same after a packet load;
 *   BRANCH(c)   a conditional jump on c;
 * and its own ja: and bad: handlers (the ones that differ). */
#ifndef VESK_FILTER_BPF_MACHINE_H
#define VESK_FILTER_BPF_MACHINE_H

#include <string.h>

#include <array>

#include "filter/bpf-int.h"

namespace bpf_machine {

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

/* Enough for a protochain walk over the longest packet; a run past it is
   a loop that does not end and rejects the packet. */
constexpr uint32_t BACKWARD_JUMP_LIMIT = 1u << 20;

/* Handler numbers, in the order of BPF_MACHINE_LABELS. */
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

#define BPF_MACHINE_LABELS                                                                         \
    &&bad,                                                                                         \
    &&ld_imm, &&ld_w_abs, &&ld_h_abs, &&ld_b_abs, &&ld_w_ind, &&ld_h_ind, &&ld_b_ind,              \
    &&ld_mem, &&ld_len,                                                                            \
    &&ldx_imm, &&ldx_mem, &&ldx_len, &&ldx_msh,                                                    \
    &&st, &&stx,                                                                                   \
    &&add_k, &&sub_k, &&mul_k, &&div_k, &&mod_k, &&or_k, &&and_k, &&xor_k, &&lsh_k, &&rsh_k,       \
    &&add_x, &&sub_x, &&mul_x, &&div_x, &&mod_x, &&or_x, &&and_x, &&xor_x, &&lsh_x, &&rsh_x,       \
    &&neg,                                                                                         \
    &&ja, &&jeq_k, &&jgt_k, &&jge_k, &&jset_k, &&jeq_x, &&jgt_x, &&jge_x, &&jset_x,                \
    &&ret_k, &&ret_a,                                                                              \
    &&tax, &&txa

struct code_handler {
    uint16_t code;
    handler h;
};

inline constexpr code_handler CODE_HANDLERS[] = {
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

/* The handler of every code of the low byte: every slot starts at the
   refusal and the executed codes overwrite theirs, so that an unknown code
   can only reach the refusal. */
constexpr std::array<uint8_t, 256> make_dispatch()
{
    std::array<uint8_t, 256> d{};
    for (uint8_t &slot : d)
        slot = H_BAD;
    for (const code_handler &c : CODE_HANDLERS)
        d[c.code] = c.h;
    return d;
}

inline constexpr std::array<uint8_t, 256> DISPATCH = make_dispatch();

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

} // namespace bpf_machine

/* Every handler but bad: and ja:. Loads outside the captured bytes,
   division or modulus by 0 and scratch indexes above 15 end the run with
   0; shift counts are taken modulo 32. */
#define BPF_MACHINE_HANDLERS                                                                       \
    ld_imm:                                                                                        \
    A = k;                                                                                         \
    NEXT();                                                                                        \
    ld_w_abs:                                                                                      \
    if (!bpf_machine::fits(k, 4, len))                                                             \
        return 0;                                                                                  \
    A = bpf_machine::load_be32(p + k);                                                             \
    NEXT_AFTER_LOAD();                                                                             \
    ld_h_abs:                                                                                      \
    if (!bpf_machine::fits(k, 2, len))                                                             \
        return 0;                                                                                  \
    A = bpf_machine::load_be16(p + k);                                                             \
    NEXT_AFTER_LOAD();                                                                             \
    ld_b_abs:                                                                                      \
    if (!bpf_machine::fits(k, 1, len))                                                             \
        return 0;                                                                                  \
    A = p[k];                                                                                      \
    NEXT_AFTER_LOAD();                                                                             \
    ld_w_ind:                                                                                      \
    if (!bpf_machine::fits(uint64_t(X) + k, 4, len))                                               \
        return 0;                                                                                  \
    A = bpf_machine::load_be32(p + (X + k));                                                       \
    NEXT_AFTER_LOAD();                                                                             \
    ld_h_ind:                                                                                      \
    if (!bpf_machine::fits(uint64_t(X) + k, 2, len))                                               \
        return 0;                                                                                  \
    A = bpf_machine::load_be16(p + (X + k));                                                       \
    NEXT_AFTER_LOAD();                                                                             \
    ld_b_ind:                                                                                      \
    if (!bpf_machine::fits(uint64_t(X) + k, 1, len))                                               \
        return 0;                                                                                  \
    A = p[X + k];                                                                                  \
    NEXT_AFTER_LOAD();                                                                             \
    ld_mem:                                                                                        \
    if (k >= BPF_MEMWORDS)                                                                         \
        return 0;                                                                                  \
    A = mem[k];                                                                                    \
    NEXT();                                                                                        \
    ld_len:                                                                                        \
    A = wirelen;                                                                                   \
    NEXT();                                                                                        \
    ldx_imm:                                                                                       \
    X = k;                                                                                         \
    NEXT();                                                                                        \
    ldx_mem:                                                                                       \
    if (k >= BPF_MEMWORDS)                                                                         \
        return 0;                                                                                  \
    X = mem[k];                                                                                    \
    NEXT();                                                                                        \
    ldx_len:                                                                                       \
    X = wirelen;                                                                                   \
    NEXT();                                                                                        \
    ldx_msh:                                                                                       \
    if (!bpf_machine::fits(k, 1, len))                                                             \
        return 0;                                                                                  \
    X = (p[k] & 0x0f) << 2;                                                                        \
    NEXT();                                                                                        \
    st:                                                                                            \
    if (k >= BPF_MEMWORDS)                                                                         \
        return 0;                                                                                  \
    mem[k] = A;                                                                                    \
    NEXT();                                                                                        \
    stx:                                                                                           \
    if (k >= BPF_MEMWORDS)                                                                         \
        return 0;                                                                                  \
    mem[k] = X;                                                                                    \
    NEXT();                                                                                        \
    add_k: A += k; NEXT();                                                                         \
    sub_k: A -= k; NEXT();                                                                         \
    mul_k: A *= k; NEXT();                                                                         \
    div_k:                                                                                         \
    if (k == 0)                                                                                    \
        return 0;                                                                                  \
    A /= k;                                                                                        \
    NEXT();                                                                                        \
    mod_k:                                                                                         \
    if (k == 0)                                                                                    \
        return 0;                                                                                  \
    A %= k;                                                                                        \
    NEXT();                                                                                        \
    or_k: A |= k; NEXT();                                                                          \
    and_k: A &= k; NEXT();                                                                         \
    xor_k: A ^= k; NEXT();                                                                         \
    lsh_k: A <<= (k & 31); NEXT();                                                                 \
    rsh_k: A >>= (k & 31); NEXT();                                                                 \
    add_x: A += X; NEXT();                                                                         \
    sub_x: A -= X; NEXT();                                                                         \
    mul_x: A *= X; NEXT();                                                                         \
    div_x:                                                                                         \
    if (X == 0)                                                                                    \
        return 0;                                                                                  \
    A /= X;                                                                                        \
    NEXT();                                                                                        \
    mod_x:                                                                                         \
    if (X == 0)                                                                                    \
        return 0;                                                                                  \
    A %= X;                                                                                        \
    NEXT();                                                                                        \
    or_x: A |= X; NEXT();                                                                          \
    and_x: A &= X; NEXT();                                                                         \
    xor_x: A ^= X; NEXT();                                                                         \
    lsh_x: A <<= (X & 31); NEXT();                                                                 \
    rsh_x: A >>= (X & 31); NEXT();                                                                 \
    neg: A = 0u - A; NEXT();                                                                       \
    jeq_k: BRANCH(A == k);                                                                         \
    jgt_k: BRANCH(A > k);                                                                          \
    jge_k: BRANCH(A >= k);                                                                         \
    jset_k: BRANCH((A & k) != 0);                                                                  \
    jeq_x: BRANCH(A == X);                                                                         \
    jgt_x: BRANCH(A > X);                                                                          \
    jge_x: BRANCH(A >= X);                                                                         \
    jset_x: BRANCH((A & X) != 0);                                                                  \
    ret_k: return k;                                                                               \
    ret_a: return A;                                                                               \
    tax: X = A; NEXT();                                                                            \
    txa: A = X; NEXT();

#endif
