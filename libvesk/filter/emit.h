/* Instruction emission: the block graph becomes a flat BPF program.
 *
 * input: the graph rooted at a block (compile_context memory);
 * output: a malloc'ed array of bpf_instructions (the caller owns it);
 * entry points: emit_program, count_instructions, and the block-id table
 *         bids that the annotated program listing reads. */
#ifndef VESK_FILTER_EMIT_H
#define VESK_FILTER_EMIT_H

#include "filter/gencode.h"

/* Entry i holds 1 + the id of the block whose branch is instruction i, or 0.
   Written by every emission; never cleared here. */
constexpr int BIDS_SIZE = 10000;
extern int bids[BIDS_SIZE];

/* Lays the graph out backwards from the end of the array, resolving every
   branch into 8-bit distances; a branch farther than 255 instructions gets
   an extra ja and the emission starts again. Failures end the compilation
   through compile_error. Returns the array and stores its length. */
bpf_instruction *emit_program(compile_context *cx, code_block *root, uint32_t *length);

/* Instructions the graph below b needs (each reachable block once). */
uint32_t count_instructions(compile_context *cx, code_block *b);

#endif
