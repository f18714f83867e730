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
#include "filter/bpf-machine.h"

namespace {

using namespace bpf_machine;

template <bool CHECKED>
uint32_t run(const bpf_instruction *base, uint32_t count, const unsigned char *p, uint32_t wirelen,
             uint32_t buflen)
{
    /* In the order of enum handler. */
    static const void *const labels[H_COUNT] = {BPF_MACHINE_LABELS};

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

    BPF_MACHINE_HANDLERS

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
