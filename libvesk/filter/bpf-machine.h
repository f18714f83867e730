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

/* The bodies of the straight-line instructions (neither jumps nor
   returns), each a macro of its operand K. Loads outside the captured
   bytes, division or modulus by 0 and scratch indexes above 15 end the run
   with 0; shift counts are taken modulo 32. X + K in an indexed load cannot
   wrap once fits() holds, as the 64-bit sum lies within len. Such an end
   returns BPF_REJECT: 0, unless a file redefines it around the handlers
   that must give something else (bpf-prepared.cpp's tails). */
#define BPF_REJECT 0
#define BPF_PACKET_LOAD(R, OFFSET, SIZE, VALUE)                                                    \
    if (!bpf_machine::fits(OFFSET, SIZE, len))                                                     \
        return BPF_REJECT;                                                                         \
    R = VALUE;
#define BPF_SCRATCH(K)                                                                             \
    if ((K) >= BPF_MEMWORDS)                                                                       \
        return BPF_REJECT;
#define BPF_NONZERO(D)                                                                             \
    if ((D) == 0)                                                                                  \
        return BPF_REJECT;
#define BPF_DO_LD_IMM(K) A = (K);
#define BPF_DO_LD_W_ABS(K) BPF_PACKET_LOAD(A, uint64_t(K), 4, bpf_machine::load_be32(p + (K)))
#define BPF_DO_LD_H_ABS(K) BPF_PACKET_LOAD(A, uint64_t(K), 2, bpf_machine::load_be16(p + (K)))
#define BPF_DO_LD_B_ABS(K) BPF_PACKET_LOAD(A, uint64_t(K), 1, p[K])
#define BPF_DO_LD_W_IND(K) BPF_PACKET_LOAD(A, uint64_t(X) + (K), 4, bpf_machine::load_be32(p + (X + (K))))
#define BPF_DO_LD_H_IND(K) BPF_PACKET_LOAD(A, uint64_t(X) + (K), 2, bpf_machine::load_be16(p + (X + (K))))
#define BPF_DO_LD_B_IND(K) BPF_PACKET_LOAD(A, uint64_t(X) + (K), 1, p[X + (K)])
#define BPF_DO_LD_MEM(K) BPF_SCRATCH(K) A = mem[K];
#define BPF_DO_LD_LEN(K) A = wirelen;
#define BPF_DO_LDX_IMM(K) X = (K);
#define BPF_DO_LDX_MEM(K) BPF_SCRATCH(K) X = mem[K];
#define BPF_DO_LDX_LEN(K) X = wirelen;
#define BPF_DO_LDX_MSH(K) BPF_PACKET_LOAD(X, uint64_t(K), 1, uint32_t(p[K] & 0x0f) << 2)
#define BPF_DO_ST(K) BPF_SCRATCH(K) mem[K] = A;
#define BPF_DO_STX(K) BPF_SCRATCH(K) mem[K] = X;
#define BPF_DO_ADD_K(K) A += (K);
#define BPF_DO_SUB_K(K) A -= (K);
#define BPF_DO_MUL_K(K) A *= (K);
#define BPF_DO_DIV_K(K) BPF_NONZERO(K) A /= (K);
#define BPF_DO_MOD_K(K) BPF_NONZERO(K) A %= (K);
#define BPF_DO_OR_K(K) A |= (K);
#define BPF_DO_AND_K(K) A &= (K);
#define BPF_DO_XOR_K(K) A ^= (K);
#define BPF_DO_LSH_K(K) A <<= ((K) & 31);
#define BPF_DO_RSH_K(K) A >>= ((K) & 31);
#define BPF_DO_ADD_X(K) A += X;
#define BPF_DO_SUB_X(K) A -= X;
#define BPF_DO_MUL_X(K) A *= X;
#define BPF_DO_DIV_X(K) BPF_NONZERO(X) A /= X;
#define BPF_DO_MOD_X(K) BPF_NONZERO(X) A %= X;
#define BPF_DO_OR_X(K) A |= X;
#define BPF_DO_AND_X(K) A &= X;
#define BPF_DO_XOR_X(K) A ^= X;
#define BPF_DO_LSH_X(K) A <<= (X & 31);
#define BPF_DO_RSH_X(K) A >>= (X & 31);
#define BPF_DO_NEG(K) A = 0u - A;
#define BPF_DO_TAX(K) X = A;
#define BPF_DO_TXA(K) A = X;

/* Every straight-line instruction: X(handler number, label, body, how the
   interpreter goes on after it, ...) where ... is passed through. Packet
   loads into A go on with NEXT_AFTER_LOAD. */
#define BPF_STRAIGHT_OPS(X, ...)                                                                   \
    X(H_LD_IMM, ld_imm, BPF_DO_LD_IMM, NEXT, __VA_ARGS__)                                          \
    X(H_LD_W_ABS, ld_w_abs, BPF_DO_LD_W_ABS, NEXT_AFTER_LOAD, __VA_ARGS__)                         \
    X(H_LD_H_ABS, ld_h_abs, BPF_DO_LD_H_ABS, NEXT_AFTER_LOAD, __VA_ARGS__)                         \
    X(H_LD_B_ABS, ld_b_abs, BPF_DO_LD_B_ABS, NEXT_AFTER_LOAD, __VA_ARGS__)                         \
    X(H_LD_W_IND, ld_w_ind, BPF_DO_LD_W_IND, NEXT_AFTER_LOAD, __VA_ARGS__)                         \
    X(H_LD_H_IND, ld_h_ind, BPF_DO_LD_H_IND, NEXT_AFTER_LOAD, __VA_ARGS__)                         \
    X(H_LD_B_IND, ld_b_ind, BPF_DO_LD_B_IND, NEXT_AFTER_LOAD, __VA_ARGS__)                         \
    X(H_LD_MEM, ld_mem, BPF_DO_LD_MEM, NEXT, __VA_ARGS__)                                          \
    X(H_LD_LEN, ld_len, BPF_DO_LD_LEN, NEXT, __VA_ARGS__)                                          \
    X(H_LDX_IMM, ldx_imm, BPF_DO_LDX_IMM, NEXT, __VA_ARGS__)                                       \
    X(H_LDX_MEM, ldx_mem, BPF_DO_LDX_MEM, NEXT, __VA_ARGS__)                                       \
    X(H_LDX_LEN, ldx_len, BPF_DO_LDX_LEN, NEXT, __VA_ARGS__)                                       \
    X(H_LDX_MSH, ldx_msh, BPF_DO_LDX_MSH, NEXT, __VA_ARGS__)                                       \
    X(H_ST, st, BPF_DO_ST, NEXT, __VA_ARGS__)                                                      \
    X(H_STX, stx, BPF_DO_STX, NEXT, __VA_ARGS__)                                                   \
    X(H_ADD_K, add_k, BPF_DO_ADD_K, NEXT, __VA_ARGS__)                                             \
    X(H_SUB_K, sub_k, BPF_DO_SUB_K, NEXT, __VA_ARGS__)                                             \
    X(H_MUL_K, mul_k, BPF_DO_MUL_K, NEXT, __VA_ARGS__)                                             \
    X(H_DIV_K, div_k, BPF_DO_DIV_K, NEXT, __VA_ARGS__)                                             \
    X(H_MOD_K, mod_k, BPF_DO_MOD_K, NEXT, __VA_ARGS__)                                             \
    X(H_OR_K, or_k, BPF_DO_OR_K, NEXT, __VA_ARGS__)                                                \
    X(H_AND_K, and_k, BPF_DO_AND_K, NEXT, __VA_ARGS__)                                             \
    X(H_XOR_K, xor_k, BPF_DO_XOR_K, NEXT, __VA_ARGS__)                                             \
    X(H_LSH_K, lsh_k, BPF_DO_LSH_K, NEXT, __VA_ARGS__)                                             \
    X(H_RSH_K, rsh_k, BPF_DO_RSH_K, NEXT, __VA_ARGS__)                                             \
    X(H_ADD_X, add_x, BPF_DO_ADD_X, NEXT, __VA_ARGS__)                                             \
    X(H_SUB_X, sub_x, BPF_DO_SUB_X, NEXT, __VA_ARGS__)                                             \
    X(H_MUL_X, mul_x, BPF_DO_MUL_X, NEXT, __VA_ARGS__)                                             \
    X(H_DIV_X, div_x, BPF_DO_DIV_X, NEXT, __VA_ARGS__)                                             \
    X(H_MOD_X, mod_x, BPF_DO_MOD_X, NEXT, __VA_ARGS__)                                             \
    X(H_OR_X, or_x, BPF_DO_OR_X, NEXT, __VA_ARGS__)                                                \
    X(H_AND_X, and_x, BPF_DO_AND_X, NEXT, __VA_ARGS__)                                             \
    X(H_XOR_X, xor_x, BPF_DO_XOR_X, NEXT, __VA_ARGS__)                                             \
    X(H_LSH_X, lsh_x, BPF_DO_LSH_X, NEXT, __VA_ARGS__)                                             \
    X(H_RSH_X, rsh_x, BPF_DO_RSH_X, NEXT, __VA_ARGS__)                                             \
    X(H_NEG, neg, BPF_DO_NEG, NEXT, __VA_ARGS__)                                                   \
    X(H_TAX, tax, BPF_DO_TAX, NEXT, __VA_ARGS__)                                                   \
    X(H_TXA, txa, BPF_DO_TXA, NEXT, __VA_ARGS__)

/* The conditions of the conditional jumps on A and an operand. */
#define BPF_COND_JEQ(A, B) ((A) == (B))
#define BPF_COND_JGT(A, B) ((A) > (B))
#define BPF_COND_JGE(A, B) ((A) >= (B))
#define BPF_COND_JSET(A, B) (((A) & (B)) != 0)

#define BPF_SINGLE_HANDLER(h, name, body, next, ...) name : body(k) next();

/* Every handler but bad: and ja:. */
#define BPF_MACHINE_HANDLERS                                                                       \
    BPF_STRAIGHT_OPS(BPF_SINGLE_HANDLER, )                                                         \
    jeq_k: BRANCH(BPF_COND_JEQ(A, k));                                                             \
    jgt_k: BRANCH(BPF_COND_JGT(A, k));                                                             \
    jge_k: BRANCH(BPF_COND_JGE(A, k));                                                             \
    jset_k: BRANCH(BPF_COND_JSET(A, k));                                                           \
    jeq_x: BRANCH(BPF_COND_JEQ(A, X));                                                             \
    jgt_x: BRANCH(BPF_COND_JGT(A, X));                                                             \
    jge_x: BRANCH(BPF_COND_JGE(A, X));                                                             \
    jset_x: BRANCH(BPF_COND_JSET(A, X));                                                           \
    ret_k: return k;                                                                               \
    ret_a: return A;

#endif
