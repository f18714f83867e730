// Compiler memory, scratch registers, exit chains and the emitter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "filter/emit.h"
#include "filter/gencode.h"

namespace {

// A small reference machine for the instructions these tests emit (ld #k,
// ldb [k], jeq #k, ja, ret #k); anything else fails the test.
uint32_t run(const std::vector<bpf_instruction> &prog, const std::vector<uint8_t> &pkt)
{
    uint32_t a = 0;
    size_t pc = 0;
    for (int steps = 0; steps < 100000; ++steps) {
        EXPECT_LT(pc, prog.size());
        if (pc >= prog.size())
            return 0xdeadbeef;
        const bpf_instruction &i = prog[pc++];
        switch (i.code) {
        case 0x00: a = i.k; break;
        case 0x30:
            if (i.k >= pkt.size())
                return 0;
            a = pkt[i.k];
            break;
        case 0x15: pc += (a == i.k) ? i.jt : i.jf; break;
        case 0x05: pc += i.k; break;
        case 0x06: return i.k;
        default: ADD_FAILURE() << "unexpected code " << i.code; return 0xdeadbeef;
        }
    }
    ADD_FAILURE() << "no return";
    return 0xdeadbeef;
}

struct context_fixture : ::testing::Test {
    vesk_t handle{};
    compile_context cx{};

    void SetUp() override
    {
        cx.handle = &handle;
        init_compiler_memory(&cx);
        reset_scratch_registers(&cx);
    }
    void TearDown() override { free_compiler_memory(&cx); }

    // Test: byte at offset == value.
    code_block *byte_is(uint32_t offset, uint32_t value, int padding = 0)
    {
        statement *s = make_statement(&cx, 0x30);
        s->k = offset;
        for (int i = 0; i < padding; ++i) {
            statement *pad = make_statement(&cx, 0x00);
            pad->k = 0;
            append_statements(pad, s);
            s = pad;
        }
        code_block *b = make_block(&cx, 0x15);
        b->stmts = s;
        b->branch.k = value;
        return b;
    }

    // Closes a test into accept (1) / reject (0) returns.
    std::vector<bpf_instruction> finish(code_block *b)
    {
        patch_exits(b, gen_return_block(&cx, 1));
        invert_test(b);
        patch_exits(b, gen_return_block(&cx, 0));
        uint32_t n = 0;
        bpf_instruction *insns = emit_program(&cx, b->head, &n);
        std::vector<bpf_instruction> prog(insns, insns + n);
        free(insns);
        return prog;
    }
};

TEST_F(context_fixture, memory_chunks_double_and_skip_when_too_small)
{
    compiler_alloc(&cx, 16);
    EXPECT_EQ(cx.chunk_index, 1);
    free_compiler_memory(&cx);

    init_compiler_memory(&cx);
    compiler_alloc(&cx, 2048);
    EXPECT_EQ(cx.chunk_index, 1);
    EXPECT_EQ(cx.chunks[1].bytes_left, 0u);
    free_compiler_memory(&cx);

    init_compiler_memory(&cx);
    auto *p = static_cast<unsigned char *>(compiler_alloc(&cx, 2049));
    EXPECT_EQ(cx.chunk_index, 2);
    for (int i = 0; i < 2049; ++i)
        ASSERT_EQ(p[i], 0);
    EXPECT_EQ(cx.chunks[2].bytes_left, 4096u - ((2049u + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1)));
}

TEST_F(context_fixture, oversized_request_is_out_of_memory)
{
    EXPECT_THROW(compiler_alloc(&cx, size_t(1) << 30), compile_abort);
    EXPECT_STREQ(handle.errbuf, "out of memory");
}

TEST_F(context_fixture, scratch_registers_search_from_last_handed_out)
{
    EXPECT_EQ(alloc_scratch_register(&cx), 0);
    EXPECT_EQ(alloc_scratch_register(&cx), 1);
    EXPECT_EQ(alloc_scratch_register(&cx), 2);
    free_scratch_register(&cx, 1);
    EXPECT_EQ(alloc_scratch_register(&cx), 3);
    EXPECT_EQ(alloc_scratch_register(&cx), 4);
    for (int i = 5; i < 16; ++i)
        EXPECT_EQ(alloc_scratch_register(&cx), i);
    EXPECT_EQ(alloc_scratch_register(&cx), 1); // wrapped round
    EXPECT_THROW(alloc_scratch_register(&cx), compile_abort);
    EXPECT_STREQ(handle.errbuf, "too many registers needed to evaluate expression");
    free_scratch_register(&cx, 9);
    EXPECT_EQ(alloc_scratch_register(&cx), 9);
}

TEST_F(context_fixture, compile_error_cuts_long_messages)
{
    std::string long_text(400, 'x');
    EXPECT_THROW(compile_error(&cx, "%s", long_text.c_str()), compile_abort);
    EXPECT_EQ(strlen(handle.errbuf), size_t(VESK_ERRBUF_SIZE - 1));
}

// Truth tables of and/or/not built from byte tests over packets {b0, b1, b2}.
TEST_F(context_fixture, joins_follow_boolean_logic)
{
    struct row {
        const char *name;
        bool (*expect)(bool, bool, bool);
        code_block *(*build)(context_fixture &);
    };
    const row rows[] = {
        {"a and b", [](bool a, bool b, bool) { return a && b; },
         [](context_fixture &f) { auto *x = f.byte_is(0, 1); auto *y = f.byte_is(1, 1); join_and(x, y); return y; }},
        {"a or b", [](bool a, bool b, bool) { return a || b; },
         [](context_fixture &f) { auto *x = f.byte_is(0, 1); auto *y = f.byte_is(1, 1); join_or(x, y); return y; }},
        {"not a", [](bool a, bool, bool) { return !a; },
         [](context_fixture &f) { auto *x = f.byte_is(0, 1); invert_test(x); return x; }},
        {"(a or b) and c", [](bool a, bool b, bool c) { return (a || b) && c; },
         [](context_fixture &f) {
             auto *x = f.byte_is(0, 1); auto *y = f.byte_is(1, 1); auto *z = f.byte_is(2, 1);
             join_or(x, y); join_and(y, z); return z; }},
        {"a or not (b and c)", [](bool a, bool b, bool c) { return a || !(b && c); },
         [](context_fixture &f) {
             auto *x = f.byte_is(0, 1); auto *y = f.byte_is(1, 1); auto *z = f.byte_is(2, 1);
             join_and(y, z); invert_test(z); join_or(x, z); return z; }},
        {"not a and not b", [](bool a, bool b, bool) { return !a && !b; },
         [](context_fixture &f) {
             auto *x = f.byte_is(0, 1); auto *y = f.byte_is(1, 1);
             invert_test(x); invert_test(y); join_and(x, y); return y; }},
        {"always true", [](bool, bool, bool) { return true; },
         [](context_fixture &f) { return gen_always_true(&f.cx); }},
        {"not always true", [](bool, bool, bool) { return false; },
         [](context_fixture &f) { auto *t = gen_always_true(&f.cx); invert_test(t); return t; }},
        {"always false or a", [](bool a, bool, bool) { return a; },
         [](context_fixture &f) { auto *x = gen_always_false(&f.cx); auto *y = f.byte_is(0, 1); join_or(x, y); return y; }},
    };
    for (const row &r : rows) {
        auto prog = finish(r.build(*this));
        for (int bits = 0; bits < 8; ++bits) {
            bool a = bits & 1, b = bits & 2, c = bits & 4;
            std::vector<uint8_t> pkt{uint8_t(a), uint8_t(b), uint8_t(c)};
            EXPECT_EQ(run(prog, pkt), r.expect(a, b, c) ? 1u : 0u) << r.name << " bits " << bits;
        }
    }
}

TEST_F(context_fixture, and_with_always_false_never_runs_the_second_test)
{
    code_block *f = gen_always_false(&cx);
    code_block *t = byte_is(0, 1);
    join_and(f, t);
    EXPECT_EQ(t->head, f);
    auto prog = finish(t);
    // The byte load of the second test is never reached, even on an empty
    // packet (where it would reject): the program rejects through the
    // constant test.
    EXPECT_EQ(run(prog, {}), 0u);
    EXPECT_EQ(prog[0].code, 0x00);
}

TEST_F(context_fixture, emits_short_and_long_branches)
{
    // "a or b" where b carries `pad` statements: a's true exit jumps over b.
    struct row {
        int pad;
        bool long_jt;
    };
    // The distance from a's branch to the accept block is pad + 2 (b's load
    // and branch, then the reject return after it... laid out as
    // [a: ldb, jeq] [b: pads, ldb, jeq] [ret 1] [ret 0]).
    for (row r : {row{253, false}, row{254, true}, row{600, true}}) {
        init_compiler_memory(&cx);
        code_block *a = byte_is(0, 1);
        code_block *b = byte_is(1, 1, r.pad);
        join_or(a, b);
        auto prog = finish(b);
        free_compiler_memory(&cx);
        bool has_ja = false;
        for (auto &i : prog)
            if (i.code == 0x05)
                has_ja = true;
        EXPECT_EQ(has_ja, r.long_jt) << "pad " << r.pad;
        for (int bits = 0; bits < 4; ++bits) {
            std::vector<uint8_t> pkt{uint8_t(bits & 1), uint8_t((bits >> 1) & 1)};
            EXPECT_EQ(run(prog, pkt), bits ? 1u : 0u) << "pad " << r.pad << " bits " << bits;
        }
    }
}

TEST_F(context_fixture, both_sides_long_give_two_jumps)
{
    // One branch whose true and false targets both lie far ahead.
    code_block *t = byte_is(0, 1);
    code_block *far_true = gen_return_block(&cx, 7);
    code_block *far_false = gen_return_block(&cx, 9);
    // Filler blocks between the branch and its targets.
    code_block *filler_t = byte_is(1, 1, 300);
    code_block *filler_f = byte_is(1, 1, 300);
    JT(filler_t) = far_true;
    JF(filler_t) = far_true;
    JT(filler_f) = far_false;
    JF(filler_f) = far_false;
    code_block *top = byte_is(2, 0);
    JT(top) = filler_t;
    JF(top) = filler_f;
    code_block *mid = byte_is(3, 0);
    JT(mid) = t;
    JF(mid) = far_false;
    JT(t) = far_true;
    JF(t) = far_false;
    // Root: packet byte 4 chooses the path through the fillers (placed
    // between t and its targets) or straight to t.
    code_block *root = byte_is(4, 0);
    JT(root) = mid;
    JF(root) = top;
    uint32_t n = 0;
    bpf_instruction *insns = emit_program(&cx, root, &n);
    std::vector<bpf_instruction> prog(insns, insns + n);
    free(insns);
    ASSERT_EQ(t->long_jt + t->long_jf, 2);
    const bpf_instruction &br = prog[t->offset + 1];
    EXPECT_EQ(br.jt, 0);
    EXPECT_EQ(br.jf, 1);
    EXPECT_EQ(prog[t->offset + 2].code, 0x05);
    EXPECT_EQ(prog[t->offset + 3].code, 0x05);
    EXPECT_EQ(run(prog, {1, 0, 0, 0, 0}), 7u);
    EXPECT_EQ(run(prog, {0, 0, 0, 0, 0}), 9u);
}

TEST_F(context_fixture, in_list_jumps_resolve_to_distances)
{
    // ld #1; jeq #1 (in list) -> jt to s3, jf to s4; s3: ld #5; ja 1; s4: ld #6
    statement *s1 = make_statement(&cx, 0x00);
    s1->k = 1;
    statement *j = make_statement(&cx, 0x15);
    j->k = 1;
    statement *s3 = make_statement(&cx, 0x00);
    s3->k = 5;
    statement *ja = make_statement(&cx, 0x05);
    ja->k = 1;
    statement *s4 = make_statement(&cx, 0x00);
    s4->k = 6;
    j->jt = s3;
    j->jf = s4;
    s1->next = j;
    j->next = s3;
    s3->next = ja;
    ja->next = s4;
    code_block *b = make_block(&cx, 0x15);
    b->stmts = s1;
    b->branch.k = 5;
    auto prog = finish(b);
    ASSERT_GE(prog.size(), 6u);
    EXPECT_EQ(prog[1].jt, 0);
    EXPECT_EQ(prog[1].jf, 2);
    EXPECT_EQ(run(prog, {}), 1u);

    // A jump whose target is outside the list is an error.
    statement *lone = make_statement(&cx, 0x15);
    statement *elsewhere = make_statement(&cx, 0x00);
    lone->jt = elsewhere;
    lone->jf = elsewhere;
    code_block *bad = make_block(&cx, 0x15);
    bad->stmts = lone;
    EXPECT_THROW(finish(bad), compile_abort);
    EXPECT_STREQ(handle.errbuf, "no destination found for block-local relative jump: off=0");
}

TEST_F(context_fixture, deep_chains_do_not_exhaust_the_stack)
{
    code_block *acc = byte_is(0, 0);
    for (int i = 1; i < 20000; ++i) {
        code_block *next = byte_is(0, uint32_t(i % 250));
        join_or(acc, next);
        acc = next;
    }
    auto prog = finish(acc);
    EXPECT_EQ(run(prog, {249}), 1u);
    EXPECT_EQ(run(prog, {250}), 0u);
}

} // namespace
