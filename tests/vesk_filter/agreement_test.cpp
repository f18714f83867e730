// Agreement tests. The corpus (data/corpus.txt, made by data/make_corpus.py
// with scapy) holds Ethernet packets and, for each filter, the verdict an
// independent predicate over the scapy-decoded fields gives. Every filter
// is compiled (optimised and not) and run with bpf_filter; the same
// programs also run in the kernel's classic BPF (SO_ATTACH_FILTER on a
// datagram socket pair), which must deliver exactly what bpf_filter keeps.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <linux/filter.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "vesk-int.h"

namespace {

// One link type's packets and filters.
struct corpus {
    int linktype = 1;
    std::vector<std::vector<uint8_t>> packets;
    std::vector<std::pair<std::string, std::string>> filters; // text, verdicts
};

std::vector<corpus> load_corpora()
{
    std::vector<corpus> all;
    std::ifstream in(std::string(TEST_SOURCE_DIR) + "/vesk_filter/data/corpus.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("L ", 0) == 0) {
            all.emplace_back();
            all.back().linktype = std::stoi(line.substr(2));
            continue;
        }
        if (all.empty())
            all.emplace_back();
        corpus &c = all.back();
        if (line.rfind("P ", 0) == 0) {
            std::vector<uint8_t> bytes;
            for (size_t i = 2; i + 1 < line.size(); i += 2)
                bytes.push_back(uint8_t(std::stoi(line.substr(i, 2), nullptr, 16)));
            c.packets.push_back(bytes);
        } else if (line.rfind("F ", 0) == 0) {
            size_t space = line.find(' ', 2);
            c.filters.emplace_back(line.substr(space + 1), line.substr(2, space - 2));
        }
    }
    return all;
}

TEST(agreement, verdicts_match_the_decoded_fields)
{
    auto corpora = load_corpora();
    ASSERT_GE(corpora.size(), 5u);
    ASSERT_GE(corpora[0].packets.size(), 10u);
    ASSERT_GE(corpora[0].filters.size(), 30u);
    for (const corpus &c : corpora)
    for (const auto &[text, verdicts] : c.filters) {
        ASSERT_EQ(verdicts.size(), c.packets.size()) << text;
        for (int optimize : {0, 1}) {
            bpf_program prog{};
            ASSERT_EQ(vesk_compile_novesk(262144, c.linktype, &prog, text.c_str(), optimize, 0xffffff00), 0)
                << text << " (link type " << c.linktype << ")";
            for (size_t i = 0; i < c.packets.size(); ++i) {
                const auto &p = c.packets[i];
                uint32_t r = bpf_filter(prog.instructions, p.data(), uint32_t(p.size()), uint32_t(p.size()));
                EXPECT_EQ(r != 0, verdicts[i] == '1') << text << " on packet " << i + 1 << " of link type "
                                                      << c.linktype << " (optimize " << optimize << ")";
            }
            vesk_freecode(&prog);
        }
    }
}

// What the kernel delivers of one packet through the program: the received
// length, or -1 when it dropped the packet.
long kernel_verdict(const bpf_program &prog, const std::vector<uint8_t> &packet)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_DGRAM, 0, fds) != 0)
        return -2;
    sock_fprog fprog{};
    fprog.len = uint16_t(prog.length);
    fprog.filter = reinterpret_cast<sock_filter *>(prog.instructions);
    long result;
    if (setsockopt(fds[1], SOL_SOCKET, SO_ATTACH_FILTER, &fprog, sizeof fprog) != 0) {
        result = -3;
    } else {
        send(fds[0], packet.data(), packet.size(), 0);
        std::vector<uint8_t> buf(packet.size() + 16);
        ssize_t n = recv(fds[1], buf.data(), buf.size(), MSG_DONTWAIT);
        result = n >= 0 ? long(n) : (errno == EAGAIN ? -1 : -4);
    }
    close(fds[0]);
    close(fds[1]);
    return result;
}

// Known differences between the kernel and bpf_filter, all in one place:
// - the kernel refuses backward jumps (the loop of protochain), so those
//   programs are not run there.
bool kernel_can_run(const bpf_program &prog)
{
    for (uint32_t i = 0; i < prog.length; ++i)
        if (prog.instructions[i].code == 0x05 && prog.instructions[i].k >= 0x80000000u)
            return false;
    return true;
}

TEST(agreement, kernel_runs_the_programs_alike)
{
    for (const corpus &c : load_corpora())
    for (const auto &[text, verdicts] : c.filters) {
        for (int optimize : {0, 1}) {
            bpf_program prog{};
            ASSERT_EQ(vesk_compile_novesk(40, c.linktype, &prog, text.c_str(), optimize, 0xffffff00), 0) << text;
            if (!kernel_can_run(prog)) {
                vesk_freecode(&prog);
                continue;
            }
            for (size_t i = 0; i < c.packets.size(); ++i) {
                const auto &p = c.packets[i];
                uint32_t r = bpf_filter(prog.instructions, p.data(), uint32_t(p.size()), uint32_t(p.size()));
                long want = r == 0 ? -1 : long(std::min<size_t>(r, p.size()));
                EXPECT_EQ(kernel_verdict(prog, p), want)
                    << text << " on packet " << i + 1 << " (optimize " << optimize << ")";
            }
            vesk_freecode(&prog);
        }
    }
}

} // namespace
