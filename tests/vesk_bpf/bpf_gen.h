// Random BPF programs and packets for the differential tests.
//
// random_shared_program() generates only programs in the subset on which
// this library's machine and the Linux kernel's classic BPF are meant to
// agree. The known differences, which the generator steers around:
//  - the kernel refuses backward jumps (ours allows a backward ja);
//  - the kernel refuses shifts by a constant of 32 or more (ours takes the
//    count modulo 32);
//  - the kernel refuses a program in which some path loads a scratch word
//    before storing it (ours does not look);
//  - the kernel refuses more than 4096 instructions (ours has no limit);
//  - the kernel reads packet offsets of 2^31 and above as negative, some
//    of them naming ancillary data or other headers (ours rejects them as
//    out of the packet): absolute offsets stay below 2^31, and every
//    indexed load is guarded so that X + k stays below 2^31;
//  - the kernel adds X + k modulo 2^32, so an indexed load whose sum wraps
//    reads near the start of the packet (ours rejects it, as the sum lies
//    past the captured bytes): the guard above avoids that as well;
//  - the kernel refuses codes above the low byte and those outside its
//    list, which our validator accepts (our machine rejects them when run).
#ifndef TESTS_VESK_BPF_BPF_GEN_H
#define TESTS_VESK_BPF_BPF_GEN_H

#include <random>
#include <string>
#include <vector>

#include "filter/bpf-int.h"

// A program as { code, jt, jf, k } lines, for failure messages.
std::string bpf_listing(const std::vector<bpf_instruction> &prog);

struct bpf_gen {
    std::mt19937 rng;
    explicit bpf_gen(uint32_t seed) : rng(seed) {}

    uint32_t below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng); }
    bool chance(uint32_t percent) { return below(100) < percent; }

    // Constants that make comparisons and arithmetic interesting.
    uint32_t constant()
    {
        static const uint32_t interesting[] = {0,    1,      2,      3,          4,          7,
                                               8,    12,     14,     16,         20,         23,
                                               31,   0x7f,   0x80,   0xff,       0x100,      0x800,
                                               0x86dd, 0xffff, 0x10000, 0x7fffffff, 0x80000000,
                                               0xfffffffe, 0xffffffff};
        if (chance(25))
            return uint32_t(rng());
        if (chance(20))
            return below(256);
        return interesting[below(sizeof interesting / sizeof interesting[0])];
    }

    // Packet offsets: mostly inside short packets, often within a word of
    // the end of one of corpus()'s lengths, sometimes far out.
    uint32_t offset()
    {
        static const uint32_t ends[] = {4, 8, 14, 20, 34, 42, 54, 60, 64, 71};
        if (chance(15))
            return ends[below(sizeof ends / sizeof ends[0])] - below(5);
        if (chance(5))
            return 0x7ffffff0u + below(16);
        if (chance(10))
            return below(2000);
        return below(72);
    }

    std::vector<uint8_t> packet(size_t length)
    {
        static const uint8_t bytes[] = {0x00, 0x01, 0x80, 0xff, 0x45, 0x06, 0x11, 0x08};
        std::vector<uint8_t> p(length);
        for (auto &b : p)
            b = chance(50) ? bytes[below(sizeof bytes)] : uint8_t(rng());
        return p;
    }

    // Packets of many lengths, the short ones most often.
    std::vector<std::vector<uint8_t>> corpus(size_t count)
    {
        static const size_t lengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 20, 34, 42, 54, 60, 64, 71, 100, 1500};
        std::vector<std::vector<uint8_t>> c;
        for (size_t i = 0; i < count; ++i)
            c.push_back(packet(i < sizeof lengths / sizeof lengths[0] ? lengths[i] : below(80)));
        return c;
    }

    std::vector<bpf_instruction> random_shared_program(size_t max_units);

    // One straight-line instruction (neither a jump nor a return, no
    // indexed load) of the shared subset; scratch loads only of `stored`.
    bpf_instruction shared_straight(const std::vector<uint32_t> &stored);
    // An arithmetic instruction on a constant of the shared subset.
    bpf_instruction shared_alu_k();

    // A short program with codes drawn loosely (valid ones, noise in the
    // low byte, rarely above it), for validator agreement.
    std::vector<bpf_instruction> random_loose_program(size_t max_length);
};

#endif
