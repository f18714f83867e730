/* Text forms of BPF programs.
 *
 * input: instructions, and the emitter's block-id table (bids) for the
 * annotated listing; output: text (a static buffer, or standard output);
 * entry points: bpf_image, bpf_dump (both exported).
 *
 * Neither is safe to call from two threads at once, nor while another
 * thread compiles: the image lives in one static buffer and bids is
 * process-wide. */
#include <stdio.h>

#include "filter/bpf-int.h"
#include "filter/emit.h"

namespace {
char image_buffer[256];
}

extern "C" VESK_API char *bpf_image(const bpf_instruction *instruction, int n)
{
    const bpf_opcode *op = bpf_find_opcode(instruction->code);
    const char *mnemonic = op && op->mnemonic ? op->mnemonic : "unimp";
    const char *format = op && op->mnemonic ? op->operand_format : "0x%x";
    uint32_t value = instruction->k;
    if (!op || !op->mnemonic)
        value = instruction->code;
    else if (instruction->code == (BPF_JMP | BPF_JA))
        value = uint32_t(n) + 1 + instruction->k;

    char operand[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    snprintf(operand, sizeof operand, format, value);
#pragma GCC diagnostic pop

    if (BPF_CLASS(instruction->code) == BPF_JMP && BPF_OP(instruction->code) != BPF_JA)
        snprintf(image_buffer, sizeof image_buffer, "(%03d) %-8s %-16s jt %d\tjf %d", n, mnemonic,
                 operand, n + 1 + instruction->jt, n + 1 + instruction->jf);
    else
        snprintf(image_buffer, sizeof image_buffer, "(%03d) %-8s %s", n, mnemonic, operand);
    return image_buffer;
}

extern "C" VESK_API void bpf_dump(const bpf_program *program, int level)
{
    if (program == nullptr || (program->length > 0 && program->instructions == nullptr))
        return;
    const bpf_instruction *insn = program->instructions;
    const uint32_t n = program->length;
    if (level > 2) {
        printf("%d\n", int(n));
        for (uint32_t i = 0; i < n; ++i)
            printf("%u %u %u %u\n", insn[i].code, insn[i].jt, insn[i].jf, insn[i].k);
        return;
    }
    if (level > 1) {
        for (uint32_t i = 0; i < n; ++i)
            printf("{ 0x%x, %d, %d, 0x%08x },\n", insn[i].code, insn[i].jt, insn[i].jf, insn[i].k);
        return;
    }
    for (uint32_t i = 0; i < n; ++i) {
        if (i < uint32_t(BIDS_SIZE) && bids[i] > 0)
            printf("[%02d]", bids[i] - 1);
        else
            printf(" -- ");
        puts(bpf_image(&insn[i], int(i)));
    }
}
