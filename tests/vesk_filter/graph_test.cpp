// The block graph the grammar builds, before optimisation and emission,
// through a test-only dump: each block once, in depth-first order, as
// "Bn: statements; branch -> true false".
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "filter/gencode-prims.h"
#include "filter/gencode.h"
#include "filter/grammar-int.h"
#include "grammar.h"

#define YYSTYPE VESK_STYPE
#include "scanner.h"

namespace {

std::string insn_text(int code, uint32_t k)
{
    char buf[64];
    switch (code) {
    case 0x28: snprintf(buf, sizeof buf, "ldh [%u]", k); break;
    case 0x30: snprintf(buf, sizeof buf, "ldb [%u]", k); break;
    case 0x20: snprintf(buf, sizeof buf, "ld [%u]", k); break;
    case 0x00: snprintf(buf, sizeof buf, "ld #%u", k); break;
    case 0x15: snprintf(buf, sizeof buf, "jeq #0x%x", k); break;
    case 0x25: snprintf(buf, sizeof buf, "jgt #0x%x", k); break;
    case 0x06: snprintf(buf, sizeof buf, "ret #%u", k); break;
    default: snprintf(buf, sizeof buf, "op%#x #%u", code, k);
    }
    return buf;
}

// Walks with an explicit stack; blocks are numbered when first reached.
std::string dump_graph(code_block *root)
{
    std::map<code_block *, int> number;
    std::vector<code_block *> order, stack{root};
    while (!stack.empty()) {
        code_block *b = stack.back();
        stack.pop_back();
        if (b == nullptr || number.count(b))
            continue;
        number[b] = int(order.size());
        order.push_back(b);
        stack.push_back(JF(b));
        stack.push_back(JT(b));
    }
    std::string out;
    for (code_block *b : order) {
        out += "B" + std::to_string(number[b]) + ":";
        for (statement *s = b->stmts; s != nullptr; s = s->next)
            out += " " + insn_text(s->code, s->k) + ";";
        out += " " + insn_text(b->branch.code, b->branch.k);
        if (JT(b) != nullptr)
            out += " -> B" + std::to_string(number[JT(b)]) + " B" + std::to_string(number[JF(b)]);
        out += "\n";
    }
    return out;
}

std::string graph_of(const char *text)
{
    vesk_t handle{};
    handle.linktype = 1;
    handle.snapshot = 100;
    compile_context cx{};
    cx.handle = &handle;
    cx.snaplen = 100;
    init_compiler_memory(&cx);
    reset_scratch_registers(&cx);
    yyscan_t scanner = nullptr;
    std::string out;
    try {
        vesk_lex_init_extra(&cx, &scanner);
        vesk__scan_string(text, scanner);
        init_link_offsets(&cx, &handle);
        parse_filter(scanner, &cx);
        out = dump_graph(cx.root);
    } catch (const compile_abort &) {
        out = std::string("error: ") + handle.errbuf;
    }
    if (scanner != nullptr)
        vesk_lex_destroy(scanner);
    free_compiler_memory(&cx);
    return out;
}

TEST(graph, joins_shape_the_graph)
{
    EXPECT_EQ(graph_of("ip"),
              "B0: ldh [12]; jeq #0x800 -> B1 B2\n"
              "B1: ret #100\n"
              "B2: ret #0\n");
    EXPECT_EQ(graph_of("not ip"),
              "B0: ldh [12]; jeq #0x800 -> B1 B2\n"
              "B1: ret #0\n"
              "B2: ret #100\n");
    // and: the first test's true side enters the second, both false sides
    // reject.
    EXPECT_EQ(graph_of("ip and arp"),
              "B0: ldh [12]; jeq #0x800 -> B1 B3\n"
              "B1: ldh [12]; jeq #0x806 -> B2 B3\n"
              "B2: ret #100\n"
              "B3: ret #0\n");
    // or: the first test's false side enters the second, both true sides
    // accept.
    EXPECT_EQ(graph_of("ip or arp"),
              "B0: ldh [12]; jeq #0x800 -> B1 B2\n"
              "B1: ret #100\n"
              "B2: ldh [12]; jeq #0x806 -> B1 B3\n"
              "B3: ret #0\n");
    // and/or share one level, left to right: (ip or arp) and rarp.
    EXPECT_EQ(graph_of("ip or arp and rarp"),
              "B0: ldh [12]; jeq #0x800 -> B1 B4\n"
              "B1: ldh [12]; jeq #0x8035 -> B2 B3\n"
              "B2: ret #100\n"
              "B3: ret #0\n"
              "B4: ldh [12]; jeq #0x806 -> B1 B3\n");
}

} // namespace
