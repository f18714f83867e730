/* The BPF validator.
 *
 * input: instructions and their count; output: 1 when the program may be
 * run, 0 otherwise (nothing is reported); entry point: bpf_validate.
 *
 * Three layers: the basics of the program, one rule per instruction class,
 * then the shape of the whole program. The rules are the machine's
 * published ones; the validator accepts some codes the interpreter does not
 * execute (they reject the packet when run). */
#include "filter/bpf-int.h"

namespace {

/* One instruction at index i of a program of n. */
bool instruction_ok(const bpf_instruction &ins, uint32_t i, uint32_t n)
{
    const uint32_t k = ins.k;
    switch (BPF_CLASS(ins.code)) {
    case BPF_LD:
    case BPF_LDX:
        switch (BPF_MODE(ins.code)) {
        case BPF_IMM:
        case BPF_ABS:
        case BPF_IND:
        case BPF_LEN:
        case BPF_MSH:
            return true;
        case BPF_MEM:
            /* A scratch load names one of the 16 words. */
            return k < BPF_MEMWORDS;
        default:
            /* Modes 0xc0 and 0xe0 do not exist. */
            return false;
        }
    case BPF_ST:
    case BPF_STX:
        /* A store names one of the 16 words. */
        return k < BPF_MEMWORDS;
    case BPF_ALU:
        /* add .. xor are the only operations. */
        if (BPF_OP(ins.code) > BPF_XOR)
            return false;
        /* A constant divisor is never 0. */
        if ((BPF_OP(ins.code) == BPF_DIV || BPF_OP(ins.code) == BPF_MOD) &&
            BPF_SRC(ins.code) == BPF_K && k == 0)
            return false;
        return true;
    case BPF_JMP:
        /* ja, jeq, jgt, jge and jset are the only operations. */
        if (BPF_OP(ins.code) > BPF_JSET)
            return false;
        /* Every target lies inside the program. ja's distance is added
           modulo 2^32, so a backward ja is allowed (protochain loops). */
        if (BPF_OP(ins.code) == BPF_JA)
            return i + 1 + k < n;
        return uint64_t(i) + 1 + ins.jt < n && uint64_t(i) + 1 + ins.jf < n;
    case BPF_RET:
    case BPF_MISC:
        return true;
    }
    return false;
}

} // namespace

extern "C" VESK_API int bpf_validate(const bpf_instruction *instructions, int count)
{
    /* Basics: at least one instruction, and some to look at. */
    if (count < 1 || instructions == nullptr)
        return 0;
    const uint32_t n = uint32_t(count);
    for (uint32_t i = 0; i < n; ++i)
        if (!instruction_ok(instructions[i], i, n))
            return 0;
    /* Whole program: the last instruction is a return. */
    return BPF_CLASS(instructions[n - 1].code) == BPF_RET ? 1 : 0;
}
