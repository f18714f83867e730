// Filter graphs built the way the code generator builds them (loads,
// masks and comparisons; arithmetic through scratch words; header-length
// indexed loads; joined with and, or and not), for testing the optimiser
// directly on graphs. Header-only so the optimiser benchmark can use it.
#ifndef TESTS_VESK_BPF_GRAPH_GEN_H
#define TESTS_VESK_BPF_GRAPH_GEN_H

#include <stdlib.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "filter/bpf-int.h"
#include "filter/emit.h"
#include "filter/gencode.h"
#include "filter/optimize.h"

// One compilation's frame: a handle for the error text and compiler memory.
struct graph_frame {
    std::unique_ptr<vesk_t> handle{new vesk_t{}};
    compile_context cx{};
    graph_frame()
    {
        cx.handle = handle.get();
        init_compiler_memory(&cx);
        reset_scratch_registers(&cx);
        cx.snaplen = 262144;
    }
    ~graph_frame() { free_compiler_memory(&cx); }
    graph_frame(const graph_frame &) = delete;
    graph_frame &operator=(const graph_frame &) = delete;

    statement *stmt(int code, uint32_t k = 0)
    {
        statement *s = make_statement(&cx, code);
        s->k = k;
        return s;
    }
    static statement *chain(std::initializer_list<statement *> list)
    {
        statement *head = nullptr, *tail = nullptr;
        for (statement *s : list) {
            if (s == nullptr)
                continue;
            if (head == nullptr)
                head = s;
            else
                tail->next = s;
            tail = s;
            while (tail->next != nullptr)
                tail = tail->next;
        }
        return head;
    }
    code_block *block(statement *stmts, int branch_code, uint32_t k)
    {
        code_block *b = make_block(&cx, branch_code);
        b->stmts = stmts;
        b->branch.k = k;
        return b;
    }
    // size [off] (& mask) relop #k
    code_block *field(int size, uint32_t off, uint32_t mask, int relop, uint32_t k)
    {
        statement *s = stmt(BPF_LD | size | BPF_ABS, off);
        if (mask != 0xffffffffu)
            s->next = stmt(BPF_ALU | BPF_AND | BPF_K, mask);
        return block(s, BPF_JMP | relop | BPF_K, k);
    }
    code_block *ip() { return field(BPF_H, 12, 0xffffffffu, BPF_JEQ, 0x800); }
    code_block *join_and_(code_block *a, code_block *b)
    {
        join_and(a, b);
        return b;
    }
    code_block *join_or_(code_block *a, code_block *b)
    {
        join_or(a, b);
        return b;
    }
    code_block *not_(code_block *a)
    {
        invert_test(a);
        return a;
    }
    // Closes the test into a program: accept with the snapshot length
    // when true, reject otherwise.
    void finish(code_block *b)
    {
        patch_exits(b, gen_return_block(&cx, uint32_t(cx.snaplen)));
        invert_test(b);
        patch_exits(b, gen_return_block(&cx, 0));
        cx.root = b->head;
    }
    std::vector<bpf_instruction> emit()
    {
        uint32_t n = 0;
        bpf_instruction *insns = emit_program(&cx, cx.root, &n);
        std::vector<bpf_instruction> out(insns, insns + n);
        free(insns);
        return out;
    }
};

// Arithmetic values: statements that leave the value in a scratch word.
struct arith {
    statement *stmts;
    int reg;
};

struct graph_gen {
    graph_frame &f;
    std::mt19937 rng;
    graph_gen(graph_frame &frame, uint32_t seed) : f(frame), rng(seed) {}

    uint32_t below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng); }
    bool chance(uint32_t percent) { return below(100) < percent; }

    uint32_t constant()
    {
        static const uint32_t c[] = {0, 1, 2, 3, 4, 5, 7, 8, 0x10, 0x40, 0x80, 0xff, 0x100, 0x800, 0xffff, 0xffffffff};
        return chance(20) ? uint32_t(rng()) : c[below(sizeof c / sizeof c[0])];
    }

    arith value(int depth)
    {
        int r = alloc_scratch_register(&f.cx);
        int kind = depth <= 0 ? int(below(3)) : int(below(5));
        if (kind <= 1 || kind == 2) {
            statement *s;
            if (kind == 0) {
                static const int sizes[] = {BPF_B, BPF_H, BPF_W};
                s = f.stmt(BPF_LD | sizes[below(3)] | BPF_ABS, below(36));
            } else if (kind == 1) {
                s = f.stmt(BPF_LD | BPF_IMM, chance(50) ? below(4) : constant());
            } else {
                s = f.stmt(BPF_LD | BPF_W | BPF_LEN);
            }
            return {graph_frame::chain({s, f.stmt(BPF_ST, uint32_t(r))}), r};
        }
        free_scratch_register(&f.cx, r);
        static const int ops[] = {BPF_ADD, BPF_SUB, BPF_MUL, BPF_DIV, BPF_MOD,
                                  BPF_AND, BPF_OR,  BPF_XOR, BPF_LSH, BPF_RSH};
        arith a0 = value(depth - 1);
        arith a1 = value(depth - 1);
        statement *s = graph_frame::chain({a0.stmts, a1.stmts, f.stmt(BPF_LDX | BPF_MEM, uint32_t(a1.reg)),
                                          f.stmt(BPF_LD | BPF_MEM, uint32_t(a0.reg)),
                                          f.stmt(BPF_ALU | ops[below(10)] | BPF_X),
                                          f.stmt(BPF_ST, uint32_t(a0.reg))});
        free_scratch_register(&f.cx, a1.reg);
        return {s, a0.reg};
    }

    // a0 relop a1, as the generator writes relations: equality through
    // sub x; jeq #0, the others as jgt x / jge x.
    code_block *relation(int relop, arith a0, arith a1)
    {
        statement *s = graph_frame::chain({a0.stmts, a1.stmts, f.stmt(BPF_LDX | BPF_MEM, uint32_t(a1.reg)),
                                          f.stmt(BPF_LD | BPF_MEM, uint32_t(a0.reg))});
        free_scratch_register(&f.cx, a0.reg);
        free_scratch_register(&f.cx, a1.reg);
        if (relop == BPF_JEQ)
            return f.block(graph_frame::chain({s, f.stmt(BPF_ALU | BPF_SUB | BPF_X)}), BPF_JMP | BPF_JEQ | BPF_K, 0);
        return f.block(s, BPF_JMP | relop | BPF_X, 0);
    }

    code_block *leaf()
    {
        switch (below(6)) {
        case 0:
        case 1: {
            // A small pool of field tests, so that tests repeat.
            static const struct {
                int size;
                uint32_t off, mask;
                int relop;
                uint32_t k;
            } pool[] = {{BPF_H, 12, 0xffffffff, BPF_JEQ, 0x800}, {BPF_B, 23, 0xffffffff, BPF_JEQ, 6},
                        {BPF_B, 23, 0xffffffff, BPF_JEQ, 17},    {BPF_H, 20, 0x1fff, BPF_JSET, 0x1fff},
                        {BPF_W, 26, 0xffffffff, BPF_JEQ, 0x0a000001}, {BPF_B, 0, 0xffffffff, BPF_JSET, 0xffffffff},
                        {BPF_B, 1, 0xffffffff, BPF_JGT, 0x80},   {BPF_H, 12, 0xffffffff, BPF_JEQ, 0x86dd}};
            auto &p = pool[below(sizeof pool / sizeof pool[0])];
            return f.field(p.size, p.off, p.mask, p.relop, p.k);
        }
        case 2: {
            static const int sizes[] = {BPF_B, BPF_H, BPF_W};
            static const int relops[] = {BPF_JEQ, BPF_JGT, BPF_JGE, BPF_JSET};
            return f.field(sizes[below(3)], below(36), chance(30) ? constant() : 0xffffffffu, relops[below(4)],
                           constant());
        }
        case 3: {
            // A port-like test behind the IP header length.
            statement *s = graph_frame::chain({f.stmt(BPF_LDX | BPF_B | BPF_MSH, 14),
                                              f.stmt(BPF_LD | BPF_H | BPF_IND, 14 + 2 * below(2))});
            return f.block(s, BPF_JMP | BPF_JEQ | BPF_K, chance(50) ? 80 : constant() & 0xffff);
        }
        default: {
            static const int relops[] = {BPF_JEQ, BPF_JGT, BPF_JGE};
            int relop = relops[below(3)];
            arith a0 = value(int(below(3)));
            arith a1 = value(int(below(2)));
            return relation(relop, a0, a1);
        }
        }
    }

    code_block *expr(int depth)
    {
        if (depth <= 0 || chance(25))
            return leaf();
        switch (below(5)) {
        case 0:
            return f.not_(expr(depth - 1));
        case 1:
        case 2: {
            code_block *a = expr(depth - 1);
            return f.join_and_(a, expr(depth - 1));
        }
        default: {
            code_block *a = expr(depth - 1);
            return f.join_or_(a, expr(depth - 1));
        }
        }
    }
};

#endif
