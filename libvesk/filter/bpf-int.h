/* The BPF machine inside the library: the instruction fields and codes,
 * builders for hand-written programs, the length-checked interpreter and
 * installing a program on a handle.
 *
 * bpf_filter (exported) trusts its jump targets, since it is given no
 * length; bpf_filter_checked is given the length and so is total for any
 * sequence of instructions. */
#ifndef VESK_FILTER_BPF_INT_H
#define VESK_FILTER_BPF_INT_H

#include <stddef.h>
#include <stdint.h>

#include "vesk.h"

/* Instruction classes: code & 0x07. */
#define BPF_CLASS(code) ((code) & 0x07)
#define BPF_LD 0x00   /* load into A */
#define BPF_LDX 0x01  /* load into X */
#define BPF_ST 0x02   /* store A into a scratch word */
#define BPF_STX 0x03  /* store X into a scratch word */
#define BPF_ALU 0x04  /* arithmetic on A */
#define BPF_JMP 0x05  /* jumps */
#define BPF_RET 0x06  /* end of the run */
#define BPF_MISC 0x07 /* register transfer */

/* Load sizes: code & 0x18. */
#define BPF_SIZE(code) ((code) & 0x18)
#define BPF_W 0x00 /* word, 4 bytes */
#define BPF_H 0x08 /* half-word, 2 bytes */
#define BPF_B 0x10 /* byte */

/* Load modes: code & 0xe0. */
#define BPF_MODE(code) ((code) & 0xe0)
#define BPF_IMM 0x00 /* the constant k */
#define BPF_ABS 0x20 /* packet at offset k */
#define BPF_IND 0x40 /* packet at offset X + k */
#define BPF_MEM 0x60 /* scratch word k */
#define BPF_LEN 0x80 /* length on the wire */
#define BPF_MSH 0xa0 /* 4 * (packet byte at k & 0x0f) */

/* Arithmetic and jump operations: code & 0xf0. */
#define BPF_OP(code) ((code) & 0xf0)
#define BPF_ADD 0x00
#define BPF_SUB 0x10
#define BPF_MUL 0x20
#define BPF_DIV 0x30
#define BPF_OR 0x40
#define BPF_AND 0x50
#define BPF_LSH 0x60
#define BPF_RSH 0x70
#define BPF_NEG 0x80
#define BPF_MOD 0x90
#define BPF_XOR 0xa0
#define BPF_JA 0x00
#define BPF_JEQ 0x10
#define BPF_JGT 0x20
#define BPF_JGE 0x30
#define BPF_JSET 0x40

/* Operand source: code & 0x08. */
#define BPF_SRC(code) ((code) & 0x08)
#define BPF_K 0x00 /* the constant k */
#define BPF_X 0x08 /* the register X */

/* Return value: code & 0x18. */
#define BPF_RVAL(code) ((code) & 0x18)
#define BPF_A 0x10 /* the accumulator */

/* Register transfers: code & 0xf8. */
#define BPF_MISCOP(code) ((code) & 0xf8)
#define BPF_TAX 0x00
#define BPF_TXA 0x80

/* Scratch words of one run. */
#define BPF_MEMWORDS 16

#ifdef __cplusplus
/* Builders for programs written by hand. */
constexpr bpf_instruction bpf_stmt(uint16_t code, uint32_t k)
{
    return bpf_instruction{code, 0, 0, k};
}
constexpr bpf_instruction bpf_jump(uint16_t code, uint32_t k, uint8_t jt, uint8_t jf)
{
    return bpf_instruction{code, jt, jf, k};
}

/* Every code the machine executes: its mnemonic and operand format as the
   program listings print them. bpf_image reads it; the tests walk it. */
struct bpf_opcode {
    uint16_t code;
    const char *mnemonic;       /* "ld", "jeq", ...; NULL: no mnemonic */
    const char *operand_format; /* printf format of the operand value */
};

inline constexpr bpf_opcode BPF_OPCODES[] = {
    {BPF_RET | BPF_K, "ret", "#%d"},
    {BPF_RET | BPF_A, "ret", ""},
    {BPF_LD | BPF_W | BPF_ABS, "ld", "[%d]"},
    {BPF_LD | BPF_H | BPF_ABS, "ldh", "[%d]"},
    {BPF_LD | BPF_B | BPF_ABS, "ldb", "[%d]"},
    {BPF_LD | BPF_W | BPF_LEN, "ld", "#pktlen"},
    {BPF_LD | BPF_W | BPF_IND, "ld", "[x + %d]"},
    {BPF_LD | BPF_H | BPF_IND, "ldh", "[x + %d]"},
    {BPF_LD | BPF_B | BPF_IND, "ldb", "[x + %d]"},
    {BPF_LD | BPF_IMM, "ld", "#0x%x"},
    {BPF_LDX | BPF_IMM, "ldx", "#0x%x"},
    {BPF_LDX | BPF_B | BPF_MSH, "ldxb", "4*([%d]&0xf)"},
    {BPF_LD | BPF_MEM, "ld", "M[%d]"},
    {BPF_LDX | BPF_MEM, "ldx", "M[%d]"},
    {BPF_LDX | BPF_W | BPF_LEN, nullptr, nullptr}, /* X = wire length: no mnemonic */
    {BPF_ST, "st", "M[%d]"},
    {BPF_STX, "stx", "M[%d]"},
    {BPF_JMP | BPF_JA, "ja", "%d"},
    {BPF_JMP | BPF_JGT | BPF_K, "jgt", "#0x%x"},
    {BPF_JMP | BPF_JGE | BPF_K, "jge", "#0x%x"},
    {BPF_JMP | BPF_JEQ | BPF_K, "jeq", "#0x%x"},
    {BPF_JMP | BPF_JSET | BPF_K, "jset", "#0x%x"},
    {BPF_JMP | BPF_JGT | BPF_X, "jgt", "x"},
    {BPF_JMP | BPF_JGE | BPF_X, "jge", "x"},
    {BPF_JMP | BPF_JEQ | BPF_X, "jeq", "x"},
    {BPF_JMP | BPF_JSET | BPF_X, "jset", "x"},
    {BPF_ALU | BPF_ADD | BPF_X, "add", "x"},
    {BPF_ALU | BPF_SUB | BPF_X, "sub", "x"},
    {BPF_ALU | BPF_MUL | BPF_X, "mul", "x"},
    {BPF_ALU | BPF_DIV | BPF_X, "div", "x"},
    {BPF_ALU | BPF_MOD | BPF_X, "mod", "x"},
    {BPF_ALU | BPF_AND | BPF_X, "and", "x"},
    {BPF_ALU | BPF_OR | BPF_X, "or", "x"},
    {BPF_ALU | BPF_XOR | BPF_X, "xor", "x"},
    {BPF_ALU | BPF_LSH | BPF_X, "lsh", "x"},
    {BPF_ALU | BPF_RSH | BPF_X, "rsh", "x"},
    {BPF_ALU | BPF_ADD | BPF_K, "add", "#%d"},
    {BPF_ALU | BPF_SUB | BPF_K, "sub", "#%d"},
    {BPF_ALU | BPF_MUL | BPF_K, "mul", "#%d"},
    {BPF_ALU | BPF_DIV | BPF_K, "div", "#%d"},
    {BPF_ALU | BPF_MOD | BPF_K, "mod", "#%d"},
    {BPF_ALU | BPF_AND | BPF_K, "and", "#0x%x"},
    {BPF_ALU | BPF_OR | BPF_K, "or", "#0x%x"},
    {BPF_ALU | BPF_XOR | BPF_K, "xor", "#0x%x"},
    {BPF_ALU | BPF_LSH | BPF_K, "lsh", "#%d"},
    {BPF_ALU | BPF_RSH | BPF_K, "rsh", "#%d"},
    {BPF_ALU | BPF_NEG, "neg", ""},
    {BPF_MISC | BPF_TAX, "tax", ""},
    {BPF_MISC | BPF_TXA, "txa", ""},
};

/* The row of `code`, or NULL when the machine does not execute it. */
inline const bpf_opcode *bpf_find_opcode(uint32_t code)
{
    for (const bpf_opcode &op : BPF_OPCODES)
        if (op.code == code)
            return &op;
    return nullptr;
}

extern "C" {
#endif

/* bpf_filter over a program of `count` instructions: a jump or a fall past
   the last instruction rejects the packet as well. */
uint32_t bpf_filter_checked(const bpf_instruction *instructions, uint32_t count,
                            const unsigned char *packet, uint32_t wire_length,
                            uint32_t captured_length);

/* A validated program prepared once for many runs (handler addresses and
   jump targets resolved; two instructions in a row, or a load and the jump
   on a constant after it, made one step; an early return of a constant
   and the last test after it run without a jump on the first condition;
   see bpf-prepared.cpp);
   bpf_run_prepared gives what bpf_filter gives on the original.
   bpf_prepare: NULL for a program bpf_validate refuses, or out of memory.
   bpf_run_prepared of NULL accepts everything, as bpf_filter of NULL. */
typedef struct bpf_prepared bpf_prepared;
bpf_prepared *bpf_prepare(const bpf_instruction *instructions, uint32_t count);
uint32_t bpf_run_prepared(const bpf_prepared *program, const unsigned char *packet,
                          uint32_t wire_length, uint32_t captured_length);
void bpf_prepared_free(bpf_prepared *program);

/* Validates `program` and keeps a private copy in handle->fcode (the
   caller keeps its own). 0, or -1 with the text in handle->errbuf; on
   failure the handle keeps the program it had. Fits setfilter_op. */
int install_filter_program(vesk_t *handle, bpf_program *program);

/* The verdict of the handle's installed program on one packet (what
   bpf_filter gives; 0xFFFFFFFF without a program). */
uint32_t run_filter_program(const vesk_t *handle, const unsigned char *packet, uint32_t wire_length,
                            uint32_t captured_length);

/* Frees the handle's program and its prepared form. */
void release_filter_program(vesk_t *handle);

/* Allocator of install_filter_program's copies (malloc; tests replace it
   to make an allocation fail). */
extern void *(*bpf_copy_allocator)(size_t size);

#ifdef __cplusplus
}
#endif

#endif
