/* Public interface of libvesk: the BPF machine: validation, interpretation and the text forms of programs. */
#ifndef VESK_BPF_H
#define VESK_BPF_H

#include "vesk/types.h"

VESK_BEGIN_DECLS

/* Runs the program whose first instruction is `instructions` over one
   packet: `packet` holds `captured_length` bytes (the bound of every packet
   load); `wire_length` is what "#pktlen" loads. Returns 0 to reject the
   packet, otherwise the number of bytes to keep. A null program accepts
   everything (0xFFFFFFFF). Total: a load outside the captured bytes, a
   division or modulus by 0, a scratch index above 15 and any code the
   machine does not execute all reject the packet. */
VESK_API uint32_t bpf_filter(const bpf_instruction *instructions, const unsigned char *packet,
                             uint32_t wire_length, uint32_t captured_length);

/* 1 when the `count` instructions form a program that may be run, 0
   otherwise. Reports nothing. */
VESK_API int bpf_validate(const bpf_instruction *instructions, int count);

/* One instruction, at index n of its program, as an assembler-like line.
   The text lives in one static buffer that the next call overwrites. */
VESK_API char *bpf_image(const bpf_instruction *instruction, int n);

/* Prints a program on standard output: level 1 the listing of bpf_image
   lines (each behind the id of its block, when known), level 2 C
   initialisers, level 3 and more the count and decimal fields. */
VESK_API void bpf_dump(const bpf_program *program, int level);

/* Releases a program's instructions: length 0, instructions NULL. Calling
   it again is harmless. */
VESK_API void vesk_freecode(bpf_program *program);

VESK_END_DECLS

#endif
