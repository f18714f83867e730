/* The BPF interpreter.
 *
 * input: a program (instructions, optionally their count) and one packet;
 * output: the verdict, 0 to reject or the number of bytes to keep;
 * entry points: bpf_filter (exported), bpf_filter_checked.
 *
 * One dispatch on the whole code per instruction. The machine is total
 * whatever the caller validated: packet loads outside the captured bytes,
 * division or modulus by 0 (constant or X), scratch indexes above 15 and
 * codes it does not execute end the run with 0. The scratch words start
 * at 0. A backward ja is allowed
 * (the compiler's protochain loop uses one), but a run may take at most
 * BACKWARD_JUMP_LIMIT of them, so that no program runs for ever. */
#include <string.h>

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

/* True when `size` bytes at `offset` (+ `index`) lie inside the capture;
   computed in 64 bits so that no sum wraps. */
inline bool fits(uint64_t offset, uint64_t size, uint32_t len)
{
    return offset + size <= len;
}

template <bool CHECKED>
uint32_t run(const bpf_instruction *pc_base, uint32_t count, const unsigned char *p,
             uint32_t wirelen, uint32_t buflen)
{
    uint32_t A = 0, X = 0;
    /* Cleared so that a program loading a word it never stored (which no
       validated compiler output does) still gives one defined answer. */
    uint32_t mem[BPF_MEMWORDS] = {};
    uint32_t backward_jumps = 0;
    uint32_t pc = 0;

    for (;;) {
        if (CHECKED && pc >= count)
            return 0;
        const bpf_instruction &ins = pc_base[pc];
        const uint32_t k = ins.k;
        ++pc;
        switch (ins.code) {
        /* ld #k; ld [k]; ldh [k]; ldb [k] */
        case BPF_LD | BPF_IMM:
            A = k;
            break;
        case BPF_LD | BPF_W | BPF_ABS:
            if (!fits(k, 4, buflen))
                return 0;
            A = load_be32(p + k);
            break;
        case BPF_LD | BPF_H | BPF_ABS:
            if (!fits(k, 2, buflen))
                return 0;
            A = load_be16(p + k);
            break;
        case BPF_LD | BPF_B | BPF_ABS:
            if (!fits(k, 1, buflen))
                return 0;
            A = p[k];
            break;
        /* ld [x + k]; ldh [x + k]; ldb [x + k] */
        case BPF_LD | BPF_W | BPF_IND:
            if (!fits(uint64_t(X) + k, 4, buflen))
                return 0;
            A = load_be32(p + (X + k));
            break;
        case BPF_LD | BPF_H | BPF_IND:
            if (!fits(uint64_t(X) + k, 2, buflen))
                return 0;
            A = load_be16(p + (X + k));
            break;
        case BPF_LD | BPF_B | BPF_IND:
            if (!fits(uint64_t(X) + k, 1, buflen))
                return 0;
            A = p[X + k];
            break;
        /* ld M[k]; ld #pktlen */
        case BPF_LD | BPF_MEM:
            if (k >= BPF_MEMWORDS)
                return 0;
            A = mem[k];
            break;
        case BPF_LD | BPF_W | BPF_LEN:
            A = wirelen;
            break;

        /* ldx #k; ldx M[k]; X = wire length; ldxb 4*([k]&0xf) */
        case BPF_LDX | BPF_IMM:
            X = k;
            break;
        case BPF_LDX | BPF_MEM:
            if (k >= BPF_MEMWORDS)
                return 0;
            X = mem[k];
            break;
        case BPF_LDX | BPF_W | BPF_LEN:
            X = wirelen;
            break;
        case BPF_LDX | BPF_B | BPF_MSH:
            if (!fits(k, 1, buflen))
                return 0;
            X = (p[k] & 0x0f) << 2;
            break;

        /* st M[k]; stx M[k] */
        case BPF_ST:
            if (k >= BPF_MEMWORDS)
                return 0;
            mem[k] = A;
            break;
        case BPF_STX:
            if (k >= BPF_MEMWORDS)
                return 0;
            mem[k] = X;
            break;

        /* Arithmetic, constant operand. */
        case BPF_ALU | BPF_ADD | BPF_K: A += k; break;
        case BPF_ALU | BPF_SUB | BPF_K: A -= k; break;
        case BPF_ALU | BPF_MUL | BPF_K: A *= k; break;
        case BPF_ALU | BPF_DIV | BPF_K:
            if (k == 0)
                return 0;
            A /= k;
            break;
        case BPF_ALU | BPF_MOD | BPF_K:
            if (k == 0)
                return 0;
            A %= k;
            break;
        case BPF_ALU | BPF_OR | BPF_K: A |= k; break;
        case BPF_ALU | BPF_AND | BPF_K: A &= k; break;
        case BPF_ALU | BPF_XOR | BPF_K: A ^= k; break;
        case BPF_ALU | BPF_LSH | BPF_K: A <<= (k & 31); break;
        case BPF_ALU | BPF_RSH | BPF_K: A >>= (k & 31); break;

        /* Arithmetic, X operand. */
        case BPF_ALU | BPF_ADD | BPF_X: A += X; break;
        case BPF_ALU | BPF_SUB | BPF_X: A -= X; break;
        case BPF_ALU | BPF_MUL | BPF_X: A *= X; break;
        case BPF_ALU | BPF_DIV | BPF_X:
            if (X == 0)
                return 0;
            A /= X;
            break;
        case BPF_ALU | BPF_MOD | BPF_X:
            if (X == 0)
                return 0;
            A %= X;
            break;
        case BPF_ALU | BPF_OR | BPF_X: A |= X; break;
        case BPF_ALU | BPF_AND | BPF_X: A &= X; break;
        case BPF_ALU | BPF_XOR | BPF_X: A ^= X; break;
        case BPF_ALU | BPF_LSH | BPF_X: A <<= (X & 31); break;
        case BPF_ALU | BPF_RSH | BPF_X: A >>= (X & 31); break;
        case BPF_ALU | BPF_NEG: A = 0u - A; break;

        /* ja: k counts from the next instruction, modulo 2^32. */
        case BPF_JMP | BPF_JA:
            if (k >= 0x80000000u && ++backward_jumps > BACKWARD_JUMP_LIMIT)
                return 0;
            pc += k;
            break;
        case BPF_JMP | BPF_JEQ | BPF_K: pc += (A == k) ? ins.jt : ins.jf; break;
        case BPF_JMP | BPF_JGT | BPF_K: pc += (A > k) ? ins.jt : ins.jf; break;
        case BPF_JMP | BPF_JGE | BPF_K: pc += (A >= k) ? ins.jt : ins.jf; break;
        case BPF_JMP | BPF_JSET | BPF_K: pc += (A & k) ? ins.jt : ins.jf; break;
        case BPF_JMP | BPF_JEQ | BPF_X: pc += (A == X) ? ins.jt : ins.jf; break;
        case BPF_JMP | BPF_JGT | BPF_X: pc += (A > X) ? ins.jt : ins.jf; break;
        case BPF_JMP | BPF_JGE | BPF_X: pc += (A >= X) ? ins.jt : ins.jf; break;
        case BPF_JMP | BPF_JSET | BPF_X: pc += (A & X) ? ins.jt : ins.jf; break;

        /* ret #k; ret (A) */
        case BPF_RET | BPF_K:
            return k;
        case BPF_RET | BPF_A:
            return A;

        /* tax; txa */
        case BPF_MISC | BPF_TAX:
            X = A;
            break;
        case BPF_MISC | BPF_TXA:
            A = X;
            break;

        default:
            /* Not an instruction of this machine: load sizes of 0x18,
               X loads in absolute or indexed mode, other return sources,
               other transfers, bits above the low byte. */
            return 0;
        }
    }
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
