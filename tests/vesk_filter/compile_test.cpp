// The compile driver and the grammar: programs, error texts, clean-up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "vesk-int.h"

namespace {

// A handle that only compiles (what a dead handle is).
struct compile_handle {
    vesk_t h{};
    compile_handle(int linktype = 1, int snaplen = 262144)
    {
        h.adapter_handle = VESK_INVALID_HANDLE;
        h.linktype = linktype;
        h.snapshot = snaplen;
        h.activated = 1;
    }
    ~compile_handle() { vesk_freecode(&h.fcode); }
};

// Compiles text; "" on success (program freed), else the error text.
std::string compile_error_text(const char *text, int linktype = 1)
{
    compile_handle handle(linktype);
    bpf_program prog{};
    if (vesk_compile(&handle.h, &prog, text, 1, 0xffffffff) == 0) {
        vesk_freecode(&prog);
        return "";
    }
    return handle.h.errbuf;
}

TEST(compile, empty_filter_accepts_every_packet_whole)
{
    for (const char *text : std::vector<const char *>{"", nullptr, "   "}) {
        for (int optimize : {0, 1}) {
            compile_handle handle(1, 65535);
            bpf_program prog{};
            ASSERT_EQ(vesk_compile(&handle.h, &prog, text, optimize, 0xffffffff), 0) << handle.h.errbuf;
            ASSERT_EQ(prog.length, 1u);
            EXPECT_EQ(prog.instructions[0].code, 0x06);
            EXPECT_EQ(prog.instructions[0].k, 65535u);
            unsigned char packet[60] = {};
            EXPECT_EQ(bpf_filter(prog.instructions, packet, 60, 60), 65535u);
            EXPECT_EQ(bpf_filter(prog.instructions, packet, 1500, 0), 65535u);
            vesk_freecode(&prog);
        }
    }
}

TEST(compile, novesk_compiles_without_a_handle)
{
    bpf_program prog{};
    ASSERT_EQ(vesk_compile_novesk(96, 1, &prog, "", 0, 0xffffffff), 0);
    ASSERT_EQ(prog.length, 1u);
    EXPECT_EQ(prog.instructions[0].k, 96u);
    vesk_freecode(&prog);
    EXPECT_EQ(vesk_compile_novesk(96, 1, &prog, "(", 0, 0xffffffff), -1);
    EXPECT_EQ(prog.instructions, nullptr);
}

TEST(compile, refuses_unactivated_handles_and_zero_snaplen)
{
    compile_handle handle;
    handle.h.activated = 0;
    bpf_program prog{};
    EXPECT_EQ(vesk_compile(&handle.h, &prog, "", 0, 0), -1);
    EXPECT_STREQ(handle.h.errbuf, "not-yet-activated vesk_t passed to vesk_compile");

    compile_handle zero(1, 0);
    EXPECT_EQ(vesk_compile(&zero.h, &prog, "", 0, 0), -1);
    EXPECT_STREQ(zero.h.errbuf, "snaplen of 0 rejects all packets");
}

TEST(compile, syntax_errors)
{
    const char *syntax = "syntax error in filter expression: syntax error";
    struct row {
        const char *text;
        const char *error;
    } rows[] = {
        {"10", syntax},
        {"not 10", syntax},
        {"(10)", syntax},
        {"1 +", syntax},
        {"1 > ", syntax},
        // No qualifiers are in force after a relation or before a
        // parenthesis: a bare operand there is refused by its builder.
        {"tcp[0] > 1 and 80", "syntax error in filter expression"},
        {"(tcp port 21) or 80", "syntax error in filter expression"},
        {"src proto 6", syntax},
        {"(", syntax},
        {")", syntax},
        {"and", syntax},
        {"less (10)", syntax},
        {"host", syntax},
        {"src or", syntax},
        {"ip[", syntax},
        {"byte 1 + 2", syntax},
        {"tcp port", syntax},
        {"ether proto", syntax},
        {"type", syntax},
        {"vlan (", syntax},
        // Scanner errors end the compilation the same way.
        {"host 1:2:3:4:5", "bogus ethernet address 1:2:3:4:"},
        {"port 09", "number 09 is not a valid octal number"},
        {"_", "illegal char '_'"},
    };
    for (const row &r : rows)
        EXPECT_EQ(compile_error_text(r.text), r.error) << r.text;
}

TEST(compile, grammar_messages)
{
    struct row {
        const char *text;
        const char *error;
    } rows[] = {
        {"port 10.0.0.1", "'port' modifier applied to ip host"},
        {"tcp portrange 10.1", "'portrange' modifier applied to ip host"},
        {"ip proto 1.2.3", "'proto' modifier applied to ip host"},
        {"ip6 protochain 1.2", "'protochain' modifier applied to ip host"},
        {"type foo", "unknown 802.11 type name"},
        {"subtype foo", "unknown 802.11 type name"},
        {"type 12 subtype ack", "unknown 802.11 type"},
        {"type 8 subtype beacon", "unknown 802.11 subtype name"},
        {"type data subtype foo", "unknown 802.11 subtype name"},
        {"dir foo", "unknown 802.11 direction"},
        {"llc foo", "unknown LLC type name \"foo\""},
        {"ifname eth0", "libvesk was compiled without pf support"},
        {"on eth0", "libvesk was compiled without pf support"},
        {"rset foo", "libvesk was compiled on a machine without pf support"},
        {"rnr 1", "libvesk was compiled on a machine without pf support"},
        {"srnr 1", "libvesk was compiled on a machine without pf support"},
        {"reason 1", "libvesk was compiled on a machine without pf support"},
        {"reason foo", "libvesk was compiled on a machine without pf support"},
        {"action pass", "libvesk was compiled on a machine without pf support"},
    };
    for (const row &r : rows)
        EXPECT_EQ(compile_error_text(r.text), r.error) << r.text;
}

TEST(compile, deep_nesting_exhausts_the_parser_stack_cleanly)
{
    std::string deep(20000, '(');
    EXPECT_EQ(compile_error_text(deep.c_str()), "syntax error in filter expression: memory exhausted");
    std::string nots;
    for (int i = 0; i < 12000; ++i)
        nots += "not ";
    nots += "ip";
    EXPECT_EQ(compile_error_text(nots.c_str()), "syntax error in filter expression: memory exhausted");
}

TEST(compile, failure_leaves_the_program_and_the_handle_usable)
{
    compile_handle handle;
    bpf_instruction sentinel{};
    bpf_program prog{7, &sentinel};
    EXPECT_EQ(vesk_compile(&handle.h, &prog, "((", 0, 0), -1);
    EXPECT_EQ(prog.length, 7u);
    EXPECT_EQ(prog.instructions, &sentinel);
    EXPECT_STREQ(handle.h.errbuf, "syntax error in filter expression: syntax error");
    bpf_program again{};
    ASSERT_EQ(vesk_compile(&handle.h, &again, "", 0, 0), 0);
    vesk_freecode(&again);
}

TEST(compile, long_messages_are_cut_to_the_buffer)
{
    std::string token = "$" + std::string(400, '$');
    std::string error = compile_error_text(token.c_str());
    EXPECT_EQ(error.size(), size_t(VESK_ERRBUF_SIZE - 1));
    EXPECT_EQ(error.rfind("illegal token: $$$", 0), 0u);
}

TEST(compile, concurrent_compilations_do_not_interfere)
{
    auto worker = [](int id, int *failures) {
        for (int i = 0; i < 200; ++i) {
            compile_handle handle(1, 100 + id);
            bpf_program prog{};
            const char *text = (i % 2) ? "" : "((";
            int rc = vesk_compile(&handle.h, &prog, text, 0, 0);
            if (i % 2) {
                if (rc != 0 || prog.length != 1 || prog.instructions[0].k != uint32_t(100 + id))
                    ++*failures;
                vesk_freecode(&prog);
            } else if (rc != -1 ||
                       strcmp(handle.h.errbuf, "syntax error in filter expression: syntax error") != 0) {
                ++*failures;
            }
        }
    };
    int failures[4] = {};
    std::vector<std::thread> threads;
    for (int id = 0; id < 4; ++id)
        threads.emplace_back(worker, id, &failures[id]);
    for (auto &th : threads)
        th.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
}

} // namespace
