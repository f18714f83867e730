#include "bpf_gen.h"

#include <stdio.h>

namespace {

struct unit {
    std::vector<bpf_instruction> ins;
    bool jump = false; // a single jump whose targets are filled in at layout
    bool is_ja = false;
};

const uint16_t ALU_OPS[] = {BPF_ADD, BPF_SUB, BPF_MUL, BPF_DIV, BPF_OR, BPF_AND,
                            BPF_LSH, BPF_RSH, BPF_MOD, BPF_XOR};
const uint16_t JMP_OPS[] = {BPF_JEQ, BPF_JGT, BPF_JGE, BPF_JSET};

} // namespace

bpf_instruction bpf_gen::shared_straight(const std::vector<uint32_t> &stored)
{
    static const uint16_t sizes[] = {BPF_W, BPF_H, BPF_B};
    switch (below(12)) {
    case 0: return bpf_stmt(BPF_LD | BPF_IMM, constant());
    case 1: return bpf_stmt(BPF_LDX | BPF_IMM, chance(50) ? below(64) : constant());
    case 2:
    case 3: return bpf_stmt(BPF_LD | sizes[below(3)] | BPF_ABS, offset());
    case 4:
        if (!stored.empty())
            return bpf_stmt((chance(50) ? BPF_LD : BPF_LDX) | BPF_MEM, stored[below(uint32_t(stored.size()))]);
        [[fallthrough]];
    case 5: return bpf_stmt(chance(50) ? BPF_ST : BPF_STX, below(BPF_MEMWORDS));
    case 6: return bpf_stmt(chance(50) ? (BPF_LD | BPF_W | BPF_LEN) : (BPF_LDX | BPF_W | BPF_LEN), 0);
    case 7: return bpf_stmt(BPF_LDX | BPF_B | BPF_MSH, offset());
    case 8: return shared_alu_k();
    case 9: return bpf_stmt(BPF_ALU | ALU_OPS[below(10)] | BPF_X, 0);
    case 10: return bpf_stmt(BPF_ALU | BPF_NEG, 0);
    default: return bpf_stmt(chance(50) ? (BPF_MISC | BPF_TAX) : (BPF_MISC | BPF_TXA), 0);
    }
}

std::string bpf_listing(const std::vector<bpf_instruction> &prog)
{
    std::string out;
    char line[80];
    for (size_t i = 0; i < prog.size(); ++i) {
        snprintf(line, sizeof line, "%3zu: { 0x%02x, %u, %u, 0x%08x }\n", i, prog[i].code, prog[i].jt,
                 prog[i].jf, prog[i].k);
        out += line;
    }
    return out;
}

bpf_instruction bpf_gen::shared_alu_k()
{
    uint16_t op = ALU_OPS[below(10)];
    uint32_t k = constant();
    if (op == BPF_LSH || op == BPF_RSH)
        k &= 31;
    if ((op == BPF_DIV || op == BPF_MOD) && k == 0)
        k = 3;
    return bpf_stmt(BPF_ALU | op | BPF_K, k);
}

std::vector<bpf_instruction> bpf_gen::random_shared_program(size_t max_units)
{
    std::vector<unit> units;
    // Scratch words stored up front; only those are ever loaded.
    std::vector<uint32_t> stored;
    for (uint32_t s = 0; s < BPF_MEMWORDS - 1; ++s)
        if (chance(30)) {
            stored.push_back(s);
            units.push_back({{bpf_stmt(BPF_LD | BPF_IMM, constant()), bpf_stmt(BPF_ST, s)}});
        }
    size_t n = 1 + below(uint32_t(max_units));
    for (size_t i = 0; i < n; ++i) {
        unit u;
        switch (below(23)) {
        case 0: u.ins = {bpf_stmt(BPF_LD | BPF_IMM, constant())}; break;
        case 1: u.ins = {bpf_stmt(BPF_LDX | BPF_IMM, chance(50) ? below(64) : constant())}; break;
        case 2:
        case 3: {
            static const uint16_t sizes[] = {BPF_W, BPF_H, BPF_B};
            u.ins = {bpf_stmt(BPF_LD | sizes[below(3)] | BPF_ABS, offset())};
            break;
        }
        case 4: {
            // Indexed load behind a guard that keeps X + k below 2^31.
            static const uint16_t sizes[] = {BPF_W, BPF_H, BPF_B};
            uint32_t k = below(80);
            u.ins = {bpf_stmt(BPF_ST, 15), bpf_stmt(BPF_MISC | BPF_TXA, 0),
                     bpf_jump(BPF_JMP | BPF_JGT | BPF_K, 0x7fffffffu - k - 4, 0, 1),
                     bpf_stmt(BPF_RET | BPF_K, 0), bpf_stmt(BPF_LD | BPF_MEM, 15),
                     bpf_stmt(BPF_LD | sizes[below(3)] | BPF_IND, k)};
            break;
        }
        case 5:
            if (!stored.empty()) {
                u.ins = {bpf_stmt((chance(50) ? BPF_LD : BPF_LDX) | BPF_MEM, stored[below(uint32_t(stored.size()))])};
                break;
            }
            [[fallthrough]];
        case 6: u.ins = {bpf_stmt(chance(50) ? BPF_ST : BPF_STX, below(BPF_MEMWORDS))}; break;
        case 7:
            u.ins = {bpf_stmt(chance(50) ? (BPF_LD | BPF_W | BPF_LEN) : (BPF_LDX | BPF_W | BPF_LEN), 0)};
            break;
        case 8: u.ins = {bpf_stmt(BPF_LDX | BPF_B | BPF_MSH, offset())}; break;
        case 9:
        case 10: u.ins = {shared_alu_k()}; break;
        case 11: u.ins = {bpf_stmt(BPF_ALU | ALU_OPS[below(10)] | BPF_X, 0)}; break;
        case 12: u.ins = {bpf_stmt(BPF_ALU | BPF_NEG, 0)}; break;
        case 13: u.ins = {bpf_stmt(chance(50) ? (BPF_MISC | BPF_TAX) : (BPF_MISC | BPF_TXA), 0)}; break;
        case 14:
        case 15:
        case 16:
            u.ins = {bpf_jump(BPF_JMP | JMP_OPS[below(4)] | (chance(70) ? BPF_K : BPF_X), constant(), 0, 0)};
            u.jump = true;
            break;
        case 17:
            u.ins = {bpf_stmt(BPF_JMP | BPF_JA, 0)};
            u.jump = u.is_ja = true;
            break;
        case 18: u.ins = {bpf_stmt(BPF_RET | BPF_K, chance(50) ? constant() : below(100))}; break;
        case 19:
        case 20: {
            // Straight-line instructions, then a test of A between two
            // returns (of constants, or of A), as filters end.
            for (uint32_t j = below(3); j-- > 0;)
                u.ins.push_back(shared_straight(stored));
            u.ins.push_back(bpf_jump(BPF_JMP | JMP_OPS[below(4)] | (chance(80) ? BPF_K : BPF_X), constant(), 0, 1));
            u.ins.push_back(bpf_stmt(BPF_RET | BPF_K, chance(50) ? constant() : below(100)));
            u.ins.push_back(chance(80) ? bpf_stmt(BPF_RET | BPF_K, below(100)) : bpf_stmt(BPF_RET | BPF_A, 0));
            break;
        }
        case 21: u.ins = {shared_straight(stored), shared_straight(stored), shared_straight(stored)}; break;
        default: u.ins = {bpf_stmt(BPF_RET | BPF_A, 0)}; break;
        }
        units.push_back(u);
    }
    units.push_back({{chance(50) ? bpf_stmt(BPF_RET | BPF_A, 0) : bpf_stmt(BPF_RET | BPF_K, constant())}});

    std::vector<size_t> start;
    size_t total = 0;
    for (const unit &u : units) {
        start.push_back(total);
        total += u.ins.size();
    }
    // Jump targets: the start of a later unit, within reach.
    auto pick = [&](size_t from, size_t reach) -> uint32_t {
        std::vector<size_t> ok;
        for (size_t t = from + 1; t < units.size(); ++t)
            if (start[t] - (start[from] + 1) <= reach)
                ok.push_back(start[t] - (start[from] + 1));
        return uint32_t(ok[below(uint32_t(ok.size()))]);
    };
    std::vector<bpf_instruction> prog;
    for (size_t i = 0; i < units.size(); ++i) {
        unit &u = units[i];
        if (u.jump && u.is_ja)
            u.ins[0].k = pick(i, 0xffffffff);
        else if (u.jump) {
            u.ins[0].jt = uint8_t(pick(i, 255));
            u.ins[0].jf = uint8_t(pick(i, 255));
        }
        prog.insert(prog.end(), u.ins.begin(), u.ins.end());
    }
    return prog;
}

std::vector<bpf_instruction> bpf_gen::random_loose_program(size_t max_length)
{
    static const uint16_t codes[] = {0x00, 0x20, 0x28, 0x30, 0x40, 0x48, 0x50, 0x60, 0x80, 0x01,
                                     0x61, 0x81, 0xb1, 0x02, 0x03, 0x04, 0x0c, 0x14, 0x1c, 0x24,
                                     0x2c, 0x34, 0x3c, 0x94, 0x9c, 0x44, 0x4c, 0x54, 0x5c, 0xa4,
                                     0xac, 0x64, 0x6c, 0x74, 0x7c, 0x84, 0x05, 0x15, 0x1d, 0x25,
                                     0x2d, 0x35, 0x3d, 0x45, 0x4d, 0x06, 0x16, 0x07, 0x87};
    size_t n = 1 + below(uint32_t(max_length));
    std::vector<bpf_instruction> prog;
    for (size_t i = 0; i < n; ++i) {
        bpf_instruction ins;
        if (chance(80))
            ins.code = codes[below(sizeof codes / sizeof codes[0])];
        else if (chance(95))
            ins.code = uint16_t(below(256));
        else
            ins.code = uint16_t(rng());
        ins.k = chance(50) ? below(40) : constant();
        ins.jt = uint8_t(chance(80) ? below(uint32_t(n)) : below(256));
        ins.jf = uint8_t(chance(80) ? below(uint32_t(n)) : below(256));
        prog.push_back(ins);
    }
    if (chance(80))
        prog.back() = bpf_stmt(chance(50) ? (BPF_RET | BPF_A) : (BPF_RET | BPF_K), constant());
    return prog;
}
