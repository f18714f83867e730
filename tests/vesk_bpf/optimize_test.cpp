// The optimiser: optimised and unoptimised programs of one filter must give
// the same verdict on every packet of a corpus, through bpf_filter and
// through the kernel's classic BPF, and the optimised one is never longer.
// Plus the rewrites the optimiser must not make, a few exact listings, and
// the debug output.
//
// Known difference, by design of the optimiser: it treats packet loads as
// free of effects, so when it drops a test whose outcome does not matter
// (an "or" with a test that is always true, say), a load in that test that
// would have rejected a packet too short for it goes too. The corpus
// therefore holds only packets long enough for every load the generated
// filters make.
#include <gtest/gtest.h>

#include <errno.h>
#include <string.h>

#include <string>
#include <vector>

#include "graph_gen.h"
#include "kernel_bpf.h"

namespace {

using program = std::vector<bpf_instruction>;

std::string listing(const program &p)
{
    std::string out;
    for (size_t i = 0; i < p.size(); ++i) {
        out += bpf_image(&p[i], int(i));
        out += '\n';
    }
    return out;
}

std::vector<std::vector<uint8_t>> full_length_corpus(uint32_t seed, size_t count)
{
    std::mt19937 rng(seed);
    static const uint8_t bytes[] = {0x00, 0x01, 0x02, 0x80, 0xff, 0x45, 0x06, 0x11, 0x08, 0x50};
    std::vector<std::vector<uint8_t>> out;
    for (size_t i = 0; i < count; ++i) {
        std::vector<uint8_t> p(80 + rng() % 60);
        for (auto &b : p)
            b = rng() % 2 ? bytes[rng() % sizeof bytes] : uint8_t(rng());
        if (rng() % 2) { // an IPv4 header now and then, so the pool's tests pass
            p[12] = 0x08;
            p[13] = 0x00;
            p[14] = uint8_t(0x45 + rng() % 3);
            p[23] = rng() % 2 ? 6 : 17;
            p[20] = rng() % 4 == 0 ? 0x20 : 0x40;
            p[21] = 0;
        }
        out.push_back(p);
    }
    return out;
}

uint32_t run(const program &p, const std::vector<uint8_t> &pkt)
{
    return bpf_filter(p.data(), pkt.data(), uint32_t(pkt.size()), uint32_t(pkt.size()));
}

// Outcome of optimising one generated graph.
struct compiled_pair {
    program plain, optimised;
    std::string error; // the optimiser's compile error, if any
    bool rejects_all = false;
};

compiled_pair compile_both(uint32_t seed, int depth)
{
    compiled_pair out;
    {
        graph_frame f;
        graph_gen g(f, seed);
        f.finish(g.expr(depth));
        out.plain = f.emit();
    }
    graph_frame f;
    graph_gen g(f, seed);
    f.finish(g.expr(depth));
    try {
        optimize_filter(&f.cx);
        out.rejects_all = f.cx.root->branch.code == (BPF_RET | BPF_K) && f.cx.root->branch.k == 0;
        out.optimised = f.emit();
    } catch (const compile_abort &) {
        out.error = f.handle->errbuf;
    }
    return out;
}

TEST(Optimizer, RandomGraphsKeepTheirVerdicts)
{
    const uint32_t base = getenv("OPT_TEST_SEED") ? uint32_t(strtoul(getenv("OPT_TEST_SEED"), nullptr, 0)) : 1000;
    auto corpus = full_length_corpus(base, 96);
    kernel_machine km;
    bool kernel = km.why_unavailable.empty();
    int compared = 0, shorter = 0, failures = 0, kernel_runs = 0;
    for (uint32_t seed = base; seed < base + 1500 && failures < 3; ++seed) {
        compiled_pair c = compile_both(seed, 1 + int(seed % 4));
        if (!c.error.empty()) {
            // Only a constant division by zero may stop the optimiser.
            EXPECT_TRUE(c.error == "division by zero" || c.error == "modulus by zero")
                << "seed " << seed << ": " << c.error;
            continue;
        }
        ASSERT_EQ(bpf_validate(c.plain.data(), int(c.plain.size())), 1) << listing(c.plain);
        ASSERT_EQ(bpf_validate(c.optimised.data(), int(c.optimised.size())), 1)
            << "seed " << seed << "\n" << listing(c.optimised);
        EXPECT_LE(c.optimised.size(), c.plain.size()) << "seed " << seed;
        shorter += c.optimised.size() < c.plain.size();
        bool differ = false;
        for (const auto &pkt : corpus) {
            uint32_t a = run(c.plain, pkt), b = run(c.optimised, pkt);
            if (a != b) {
                ADD_FAILURE() << "seed " << seed << ": unoptimised " << a << ", optimised " << b << "\n"
                              << "unoptimised:\n" << listing(c.plain) << "optimised:\n" << listing(c.optimised);
                differ = true;
                break;
            }
            if (c.rejects_all) {
                EXPECT_EQ(a, 0u) << "seed " << seed << ": a program found to reject everything accepted";
            }
        }
        if (differ) {
            ++failures;
            continue;
        }
        ++compared;
        // The kernel runs the optimised program; its verdicts must match ours.
        if (kernel && seed % 5 == 0) {
            ASSERT_EQ(km.attach(c.optimised.data(), c.optimised.size()), 0)
                << "seed " << seed << ": the kernel refused\n" << listing(c.optimised);
            for (const auto &pkt : corpus) {
                long k = km.run(pkt.data(), pkt.size());
                uint32_t r = run(c.plain, pkt);
                long ours = r == 0 ? -1 : long(std::min<size_t>(r, pkt.size()));
                if (k != ours) {
                    ADD_FAILURE() << "seed " << seed << ": kernel " << k << ", unoptimised " << ours << "\n"
                                  << listing(c.optimised);
                    ++failures;
                    break;
                }
            }
            ++kernel_runs;
        }
    }
    EXPECT_GT(compared, 1000);
    EXPECT_GT(shorter, compared / 2) << "the optimiser rarely shortens anything";
    if (!kernel)
        std::cout << "kernel comparison skipped: " << km.why_unavailable << "\n";
}

// Rewrites that would change a verdict: each row builds a test, and the
// optimised program must agree with the unoptimised one on the packets.
struct fault_row {
    const char *descr;
    code_block *(*build)(graph_frame &);
    std::vector<std::vector<uint8_t>> packets;
};

std::vector<uint8_t> bytes(std::initializer_list<uint8_t> head, size_t length = 64)
{
    std::vector<uint8_t> p(length, 0x11);
    std::copy(head.begin(), head.end(), p.begin());
    return p;
}

arith load_byte(graph_frame &f, uint32_t off)
{
    int r = alloc_scratch_register(&f.cx);
    return {graph_frame::chain({f.stmt(BPF_LD | BPF_B | BPF_ABS, off), f.stmt(BPF_ST, uint32_t(r))}), r};
}

arith constant(graph_frame &f, uint32_t k)
{
    int r = alloc_scratch_register(&f.cx);
    return {graph_frame::chain({f.stmt(BPF_LD | BPF_IMM, k), f.stmt(BPF_ST, uint32_t(r))}), r};
}

arith binary(graph_frame &f, int op, arith a0, arith a1)
{
    statement *s = graph_frame::chain({a0.stmts, a1.stmts, f.stmt(BPF_LDX | BPF_MEM, uint32_t(a1.reg)),
                                      f.stmt(BPF_LD | BPF_MEM, uint32_t(a0.reg)), f.stmt(BPF_ALU | op | BPF_X),
                                      f.stmt(BPF_ST, uint32_t(a0.reg))});
    free_scratch_register(&f.cx, a1.reg);
    return {s, a0.reg};
}

code_block *equals(graph_frame &f, arith a, uint32_t k)
{
    graph_gen g(f, 0);
    return g.relation(BPF_JEQ, a, constant(f, k));
}

const fault_row FAULT_ROWS[] = {
    {"jset against all ones is false for A = 0",
     [](graph_frame &f) { return f.field(BPF_B, 0, 0xffffffffu, BPF_JSET, 0xffffffffu); },
     {bytes({0x00}), bytes({0x01}), bytes({0x80})}},
    {"a division by an X known to be 0 stays a division by X",
     [](graph_frame &f) {
         return equals(f, binary(f, BPF_DIV, load_byte(f, 0), binary(f, BPF_SUB, constant(f, 2), constant(f, 2))), 0);
     },
     {bytes({0x00}), bytes({0x05})}},
    {"a modulus by an X known to be 0 stays a modulus by X",
     [](graph_frame &f) {
         return f.not_(equals(f, binary(f, BPF_MOD, load_byte(f, 0), constant(f, 0)), 1));
     },
     {bytes({0x00}), bytes({0x05})}},
    {"0 divided by X still rejects when X is 0",
     [](graph_frame &f) { return equals(f, binary(f, BPF_DIV, constant(f, 0), load_byte(f, 1)), 0); },
     {bytes({0x00, 0x00}), bytes({0x00, 0x03})}},
    {"0 modulo X still rejects when X is 0",
     [](graph_frame &f) { return equals(f, binary(f, BPF_MOD, binary(f, BPF_SUB, constant(f, 1), constant(f, 1)), load_byte(f, 1)), 0); },
     {bytes({0x00, 0x00}), bytes({0x00, 0x03})}},
    {"a division whose result is thrown away still rejects when X is 0",
     [](graph_frame &f) {
         return equals(f, binary(f, BPF_MUL, binary(f, BPF_DIV, load_byte(f, 0), load_byte(f, 1)), constant(f, 0)), 0);
     },
     {bytes({0x07, 0x00}), bytes({0x07, 0x02})}},
    {"an indexed load whose X + k wraps is not made absolute",
     [](graph_frame &f) {
         statement *s = graph_frame::chain({f.stmt(BPF_LDX | BPF_IMM, 0xffffffffu), f.stmt(BPF_LD | BPF_B | BPF_IND, 1)});
         return f.block(s, BPF_JMP | BPF_JEQ | BPF_K, 0x42);
     },
     {bytes({0x42}), bytes({0x41})}},
};

TEST(Optimizer, RewritesThatWouldChangeAVerdictAreNotMade)
{
    for (const fault_row &row : FAULT_ROWS) {
        SCOPED_TRACE(row.descr);
        program plain, optimised;
        {
            graph_frame f;
            f.finish(row.build(f));
            plain = f.emit();
        }
        graph_frame f;
        f.finish(row.build(f));
        try {
            optimize_filter(&f.cx);
        } catch (const compile_abort &) {
            FAIL() << f.handle->errbuf;
        }
        optimised = f.emit();
        EXPECT_EQ(bpf_validate(optimised.data(), int(optimised.size())), 1) << listing(optimised);
        for (const auto &pkt : row.packets)
            EXPECT_EQ(run(optimised, pkt), run(plain, pkt)) << "packet byte 0 = " << int(pkt[0]) << ", byte 1 = "
                                                            << int(pkt[1]) << "\nunoptimised:\n" << listing(plain)
                                                            << "optimised:\n" << listing(optimised);
    }
}

TEST(Optimizer, AnEdgeIsNotMovedPastTheBlockThatComputesWhatTheTargetTests)
{
    // root: ld [4]; jeq #7 -> S, else reject
    // S:    ld [0]; jgt #1 -> T either way
    // T:    jeq #5 on S's A -> accept, else reject
    // Moving root's edge from S straight to T would make T test root's A.
    auto build = [](graph_frame &f) {
        code_block *accept = gen_return_block(&f.cx, 262144), *reject = gen_return_block(&f.cx, 0);
        code_block *t = f.block(nullptr, BPF_JMP | BPF_JEQ | BPF_K, 5);
        JT(t) = accept;
        JF(t) = reject;
        code_block *s = f.block(f.stmt(BPF_LD | BPF_W | BPF_ABS, 0), BPF_JMP | BPF_JGT | BPF_K, 1);
        JT(s) = JF(s) = t;
        code_block *root = f.block(f.stmt(BPF_LD | BPF_W | BPF_ABS, 4), BPF_JMP | BPF_JEQ | BPF_K, 7);
        JT(root) = s;
        JF(root) = reject;
        f.cx.root = root;
    };
    graph_frame plain_frame, opt_frame;
    build(plain_frame);
    build(opt_frame);
    program plain = plain_frame.emit();
    optimize_filter(&opt_frame.cx);
    program optimised = opt_frame.emit();
    const std::vector<uint8_t> packets[] = {bytes({0, 0, 0, 5, 0, 0, 0, 7}), bytes({0, 0, 0, 7, 0, 0, 0, 7}),
                                            bytes({0, 0, 0, 5, 0, 0, 0, 5})};
    for (const auto &pkt : packets)
        EXPECT_EQ(run(optimised, pkt), run(plain, pkt)) << "unoptimised:\n" << listing(plain) << "optimised:\n"
                                                        << listing(optimised);
}

TEST(Optimizer, ConstantDivisionByZeroFailsTheCompilation)
{
    // 1 / (2 - 2) > 0
    struct {
        int op;
        const char *message;
    } rows[] = {{BPF_DIV, "division by zero"}, {BPF_MOD, "modulus by zero"}};
    for (auto &r : rows) {
        graph_frame f;
        graph_gen g(f, 0);
        arith q = binary(f, r.op, constant(f, 1), binary(f, BPF_SUB, constant(f, 2), constant(f, 2)));
        f.finish(g.relation(BPF_JGT, q, constant(f, 0)));
        try {
            optimize_filter(&f.cx);
            ADD_FAILURE() << "no error";
        } catch (const compile_abort &) {
            EXPECT_STREQ(f.handle->errbuf, r.message);
        }
    }
}

// Exact listings for a handful of graphs.
struct listing_row {
    const char *descr;
    code_block *(*build)(graph_frame &);
    const char *text;
};

const listing_row LISTINGS[] = {
    {"ip", [](graph_frame &f) { return f.ip(); },
     "(000) ldh      [12]\n"
     "(001) jeq      #0x800           jt 2\tjf 3\n"
     "(002) ret      #262144\n"
     "(003) ret      #0\n"},
    {"ip and ip: the second test is decided by the first", [](graph_frame &f) { return f.join_and_(f.ip(), f.ip()); },
     "(000) ldh      [12]\n"
     "(001) jeq      #0x800           jt 2\tjf 3\n"
     "(002) ret      #262144\n"
     "(003) ret      #0\n"},
    {"ip or not ip: every path returns the same", [](graph_frame &f) { return f.join_or_(f.ip(), f.not_(f.ip())); },
     "(000) ret      #262144\n"},
    {"ip and (ip[9] = 6 or ip[9] = 17)",
     [](graph_frame &f) {
         return f.join_and_(f.ip(), f.join_or_(f.field(BPF_B, 23, 0xffffffffu, BPF_JEQ, 6),
                                               f.field(BPF_B, 23, 0xffffffffu, BPF_JEQ, 17)));
     },
     "(000) ldh      [12]\n"
     "(001) jeq      #0x800           jt 2\tjf 6\n"
     "(002) ldb      [23]\n"
     "(003) jeq      #0x6             jt 5\tjf 4\n"
     "(004) jeq      #0x11            jt 5\tjf 6\n"
     "(005) ret      #262144\n"
     "(006) ret      #0\n"},
    {"byte 3 & 0x10 = 0 becomes a jset with its sides exchanged",
     [](graph_frame &f) { return f.field(BPF_B, 3, 0x10, BPF_JEQ, 0); },
     "(000) ldb      [3]\n"
     "(001) jset     #0x10            jt 2\tjf 3\n"
     "(002) ret      #0\n"
     "(003) ret      #262144\n"},
};

TEST(Optimizer, Listings)
{
    for (const listing_row &row : LISTINGS) {
        SCOPED_TRACE(row.descr);
        graph_frame f;
        f.finish(row.build(f));
        optimize_filter(&f.cx);
        EXPECT_EQ(listing(f.emit()), row.text);
    }
}

TEST(Optimizer, NotIpAndIpRejectsEverything)
{
    graph_frame f;
    f.finish(f.join_and_(f.not_(f.ip()), f.ip()));
    optimize_filter(&f.cx);
    EXPECT_EQ(f.cx.root->branch.code, BPF_RET | BPF_K);
    EXPECT_EQ(f.cx.root->branch.k, 0u);
}

std::string traced(int level)
{
    int saved = optimizer_debug_level;
    optimizer_debug_level = level;
    graph_frame f;
    f.finish(f.join_and_(f.ip(), f.ip()));
    testing::internal::CaptureStdout();
    optimize_filter(&f.cx);
    fflush(stdout);
    optimizer_debug_level = saved;
    return testing::internal::GetCapturedStdout();
}

TEST(Optimizer, DebugOutputAtLevelTwoOnly)
{
    std::string out = traced(2);
    // The annotated listing comes before each message.
    EXPECT_EQ(out.rfind(" -- (000) ldh      [12]\n[00](001) jeq      #0x800", 0), 0u) << out;
    for (const char *line : {"opt_loop(root, 0) begin\n", "opt_loop(root, 0) bottom, done=1\n",
                             "opt_loop(root, 1) begin\n", "opt_loop(root, 1) bottom, done=1\n",
                             "after intern_blocks()\n", "after opt_root()\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line;
    EXPECT_NE(out.find("(001) jeq      #0x800"), std::string::npos);
    EXPECT_EQ(traced(3), "");
    EXPECT_EQ(traced(1), "");
}

TEST(Emitter, InListJumpFartherThan255FailsTheCompilation)
{
    // An in-list conditional jump must fit its 8 bits; a longer one ends
    // the compilation instead of wrapping into a wrong jump.
    graph_frame f;
    statement *target = f.stmt(BPF_LD | BPF_IMM, 1);
    statement *jump = f.stmt(BPF_JMP | BPF_JEQ | BPF_K, 0);
    statement *list = jump;
    statement *tail = jump;
    for (int i = 0; i < 300; ++i) {
        tail->next = f.stmt(BPF_LD | BPF_IMM, 2);
        tail = tail->next;
    }
    tail->next = target;
    jump->jt = target;
    jump->jf = jump->next;
    f.finish(f.block(list, BPF_JMP | BPF_JEQ | BPF_K, 1));
    try {
        f.emit();
        ADD_FAILURE() << "emitted";
    } catch (const compile_abort &) {
        EXPECT_NE(std::string(f.handle->errbuf).find("block-local relative jump"), std::string::npos)
            << f.handle->errbuf;
    }
}

} // namespace
