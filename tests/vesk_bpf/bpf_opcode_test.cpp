// One walk over all 65,536 codes: the opcode table, the validator, the
// interpreter and bpf_image must tell the same story about each.
#include <gtest/gtest.h>

#include <string.h>

#include <set>
#include <string>

#include "filter/bpf-int.h"

namespace {

// Runs [ld #5, ldx #1, code k=1, ret #1, ret #1] over a 64-byte packet:
// every code the machine executes leaves a non-zero result (div x and mod x
// find X = 1, ja #1 lands on the second return, ret A returns 5), every
// other code rejects.
struct probe {
    bpf_instruction prog[5];
    explicit probe(uint16_t code)
        : prog{bpf_stmt(BPF_LD | BPF_IMM, 5), bpf_stmt(BPF_LDX | BPF_IMM, 1), bpf_jump(code, 1, 0, 0),
               bpf_stmt(BPF_RET | BPF_K, 1), bpf_stmt(BPF_RET | BPF_K, 1)}
    {
    }
};

TEST(BpfOpcodes, TableValidatorInterpreterAndImageAgree)
{
    static unsigned char packet[64];
    std::set<uint32_t> in_table;
    for (const bpf_opcode &op : BPF_OPCODES)
        EXPECT_TRUE(in_table.insert(op.code).second) << "duplicate code " << op.code;
    EXPECT_EQ(in_table.size(), 49u);

    int validator_only = 0;
    for (uint32_t code = 0; code < 0x10000; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        probe p{uint16_t(code)};
        bool listed = in_table.count(code) != 0;
        bool valid = bpf_validate(p.prog, 5) == 1;
        bool executes = bpf_filter(p.prog, packet, 64, 64) != 0;
        std::string image = bpf_image(&p.prog[2], 2);
        bool named = image.find("unimp") == std::string::npos;

        // The table is exactly what the machine executes.
        EXPECT_EQ(listed, executes);
        // The validator accepts everything the machine executes.
        if (executes) {
            EXPECT_TRUE(valid);
        }
        // bpf_image names every code the machine executes except 0x81
        // (X = wire length), which has no mnemonic.
        EXPECT_EQ(named, executes && code != (BPF_LDX | BPF_W | BPF_LEN)) << image;
        if (!named) {
            char expect[32];
            snprintf(expect, sizeof expect, "(002) unimp    0x%x", code);
            if (!(BPF_CLASS(code) == BPF_JMP && BPF_OP(code) != BPF_JA)) {
                EXPECT_EQ(image, expect);
            }
        }
        // Allowed difference: codes the validator accepts that the machine
        // does not execute. It only looks at class, mode and operation
        // bits, so they are: load sizes of 0x18 and X loads in other modes,
        // stores and ALU/jump codes with stray bits, returns with other
        // source bits, other transfers, and all of these with bits above
        // the low byte.
        if (valid && !executes)
            ++validator_only;
        // What the validator refuses for its own reasons.
        uint32_t cls = BPF_CLASS(code);
        if ((cls == BPF_LD || cls == BPF_LDX) && BPF_MODE(code) >= 0xc0) {
            EXPECT_FALSE(valid);
        }
        if (cls == BPF_ALU && BPF_OP(code) > BPF_XOR) {
            EXPECT_FALSE(valid);
        }
        if (cls == BPF_JMP && BPF_OP(code) > BPF_JSET) {
            EXPECT_FALSE(valid);
        }
    }
    EXPECT_GT(validator_only, 0);
}

} // namespace
