// Text forms of programs: exact bpf_image lines and bpf_dump output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter/bpf-int.h"
#include "filter/emit.h"

namespace {

struct image_row {
    bpf_instruction ins;
    int n;
    const char *text;
};

TEST(BpfText, ImageLines)
{
    const image_row rows[] = {
        {bpf_jump(0x15, 0x800, 0, 1), 1, "(001) jeq      #0x800           jt 2\tjf 3"},
        {bpf_stmt(0x05, 3), 5, "(005) ja       9"},
        {bpf_stmt(0x81, 0), 0, "(000) unimp    0x81"},
        {bpf_stmt(0x04, 0xfffffffe), 0, "(000) add      #-2"},
        {bpf_stmt(0x54, 0xfffffffe), 0, "(000) and      #0xfffffffe"},
        {bpf_stmt(0x06, 0), 7, "(007) ret      #0"},
        {bpf_stmt(0x06, 262144), 12, "(012) ret      #262144"},
        {bpf_stmt(0x16, 0), 3, "(003) ret      "},
        {bpf_stmt(0x28, 12), 0, "(000) ldh      [12]"},
        {bpf_stmt(0x50, 14), 4, "(004) ldb      [x + 14]"},
        {bpf_stmt(0xb1, 14), 4, "(004) ldxb     4*([14]&0xf)"},
        {bpf_stmt(0x80, 0), 1, "(001) ld       #pktlen"},
        {bpf_stmt(0x00, 255), 1, "(001) ld       #0xff"},
        {bpf_stmt(0x61, 3), 1, "(001) ldx      M[3]"},
        {bpf_stmt(0x02, 15), 1, "(001) st       M[15]"},
        {bpf_jump(0x4d, 0, 3, 0), 10, "(010) jset     x                jt 14\tjf 11"},
        {bpf_stmt(0x84, 0), 2, "(002) neg      "},
        {bpf_stmt(0x87, 0), 2, "(002) txa      "},
        {bpf_stmt(0x64, 33), 2, "(002) lsh      #33"},
        {bpf_stmt(0x1234, 0), 2, "(002) unimp    0x1234"},
        // An unknown jump code still prints its targets.
        {bpf_jump(0x55, 0, 1, 2), 0, "(000) unimp    0x55             jt 2\tjf 3"},
        {bpf_stmt(0x05, 0xfffffffd), 3, "(003) ja       1"},
    };
    for (const image_row &r : rows)
        EXPECT_STREQ(bpf_image(&r.ins, r.n), r.text);
}

std::string dump(const std::vector<bpf_instruction> &insns, int level)
{
    bpf_program prog{uint32_t(insns.size()), const_cast<bpf_instruction *>(insns.data())};
    testing::internal::CaptureStdout();
    bpf_dump(&prog, level);
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(BpfText, DumpLevels)
{
    const std::vector<bpf_instruction> prog = {bpf_stmt(0x28, 12), bpf_jump(0x15, 0x800, 0, 1),
                                               bpf_stmt(0x06, 262144), bpf_stmt(0x06, 0)};
    for (int &b : bids)
        b = 0;
    bids[1] = 3; // instruction 1 is the branch of block 2
    EXPECT_EQ(dump(prog, 1), " -- (000) ldh      [12]\n"
                             "[02](001) jeq      #0x800           jt 2\tjf 3\n"
                             " -- (002) ret      #262144\n"
                             " -- (003) ret      #0\n");
    EXPECT_EQ(dump(prog, 2), "{ 0x28, 0, 0, 0x0000000c },\n"
                             "{ 0x15, 0, 1, 0x00000800 },\n"
                             "{ 0x6, 0, 0, 0x00040000 },\n"
                             "{ 0x6, 0, 0, 0x00000000 },\n");
    EXPECT_EQ(dump(prog, 3), "4\n40 0 0 12\n21 0 1 2048\n6 0 0 262144\n6 0 0 0\n");
    EXPECT_EQ(dump(prog, 7), dump(prog, 3));
    EXPECT_EQ(dump(prog, 0), dump(prog, 1));
    bids[1] = 0;
}

TEST(BpfText, DumpPastTheBlockIdTable)
{
    // Instructions from index 10000 on have no block id.
    std::vector<bpf_instruction> prog(BIDS_SIZE + 2, bpf_stmt(0x06, 0));
    bids[BIDS_SIZE - 1] = 5;
    std::string out = dump(prog, 1);
    bids[BIDS_SIZE - 1] = 0;
    EXPECT_NE(out.find("[04](9999) ret      #0\n -- (10000) ret      #0\n -- (10001) ret      #0\n"),
              std::string::npos);
}

} // namespace
