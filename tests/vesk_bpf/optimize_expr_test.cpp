// The optimiser through the whole compiler: filter texts compiled with and
// without optimisation for Ethernet must give the same verdicts on a corpus
// of well-formed frames (IPv4 with and without options and fragments,
// IPv6, ARP, VLAN and others, TCP, UDP, ICMP), through bpf_filter and
// through the kernel's classic BPF; the optimised program is never longer.
// A table of expressions, and random ones from a small generator over the
// grammar. Expressions the compiler does not support yet are skipped.
//
// The frames are long enough for every load the expressions make: the
// optimiser may drop a load in a test whose outcome does not matter, and
// with it the reject of a frame too short for that load (see
// optimize_test.cpp).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "filter/emit.h"
#include "kernel_bpf.h"
#include "vesk.h"

namespace {

struct frame_maker {
    std::mt19937 rng;
    explicit frame_maker(uint32_t seed) : rng(seed) {}
    uint32_t below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng); }
    bool chance(uint32_t p) { return below(100) < p; }

    void put16(std::vector<uint8_t> &f, size_t at, uint32_t v)
    {
        f[at] = uint8_t(v >> 8);
        f[at + 1] = uint8_t(v);
    }
    void put32(std::vector<uint8_t> &f, size_t at, uint32_t v)
    {
        put16(f, at, v >> 16);
        put16(f, at + 2, v & 0xffff);
    }
    uint32_t v4_address()
    {
        static const uint32_t pool[] = {0x0a000001, 0x0a010203, 0xc0a80001, 0xc0a80101, 0xe0000001,
                                        0xffffffff, 0x7f000001, 0x0a0000ff};
        return chance(80) ? pool[below(8)] : uint32_t(rng());
    }
    uint32_t port()
    {
        static const uint32_t pool[] = {22, 53, 80, 443, 1000, 1500, 2000, 2001, 8080};
        return chance(70) ? pool[below(9)] : below(65536);
    }
    void transport(std::vector<uint8_t> &f, size_t at, int proto)
    {
        if (proto == 6 || proto == 17 || proto == 132) {
            put16(f, at, port());
            put16(f, at + 2, port());
            if (proto == 6) {
                f[at + 12] = uint8_t((5 + below(3)) << 4);
                f[at + 13] = uint8_t(chance(50) ? 0x02 | (chance(50) ? 0x10 : 0) : below(256));
            }
        } else if (proto == 1 || proto == 58) {
            static const uint8_t types[] = {0, 3, 8, 11, 128, 129, 135};
            f[at] = types[below(7)];
            f[at + 1] = uint8_t(below(4));
        }
    }
    std::vector<uint8_t> frame()
    {
        std::vector<uint8_t> f(14 + 60 + 40 + 60 + below(40));
        for (auto &b : f)
            b = uint8_t(rng());
        if (chance(20)) // broadcast or multicast destination
            memset(f.data(), 0xff, 6);
        // Zero bytes here and there, so that divisions by a packet byte
        // meet a divisor of 0.
        for (int i = int(below(4)); i > 0; --i)
            f[below(uint32_t(f.size()))] = 0;
        if (chance(15))
            memset(f.data(), 0, 12);
        size_t l3 = 14;
        if (chance(10)) { // one VLAN tag
            put16(f, 12, 0x8100);
            put16(f, 14, below(4096));
            l3 = 18;
        }
        static const int protos[] = {6, 17, 1, 132, 2, 47};
        switch (below(10)) {
        case 0: case 1: case 2: case 3: case 4: case 5: { // IPv4
            put16(f, l3 - 2, 0x0800);
            unsigned ihl = chance(80) ? 5 : 6 + below(10);
            f[l3] = uint8_t(0x40 | ihl);
            put16(f, l3 + 2, uint32_t(f.size() - l3));
            put16(f, l3 + 6, chance(85) ? 0x4000 : below(0x2000) | (chance(50) ? 0x2000 : 0));
            int proto = protos[below(6)];
            f[l3 + 9] = uint8_t(proto);
            put32(f, l3 + 12, v4_address());
            put32(f, l3 + 16, v4_address());
            transport(f, l3 + ihl * 4, proto);
            break;
        }
        case 6: case 7: { // IPv6
            put16(f, l3 - 2, 0x86dd);
            f[l3] = 0x60;
            static const int nexts[] = {6, 17, 58, 0, 44};
            int nh = nexts[below(5)];
            f[l3 + 6] = uint8_t(nh);
            for (int a = 0; a < 2; ++a) {
                size_t at = l3 + 8 + 16 * a;
                memset(&f[at], 0, 16);
                int kind = int(below(4));
                if (kind == 0)
                    f[at + 15] = 1; // ::1
                else if (kind == 1)
                    f[at] = 0xfe, f[at + 1] = 0x80, f[at + 15] = 1;
                else if (kind == 2)
                    f[at] = 0xff, f[at + 1] = 0x02, f[at + 15] = 1;
                else
                    for (int i = 0; i < 16; ++i)
                        f[at + i] = uint8_t(rng());
            }
            transport(f, l3 + 40, nh);
            break;
        }
        case 8: // ARP
            put16(f, l3 - 2, 0x0806);
            put16(f, l3, 1);
            put16(f, l3 + 2, 0x0800);
            put32(f, l3 + 14, v4_address());
            put32(f, l3 + 24, v4_address());
            break;
        default: {
            static const uint32_t types[] = {0x88cc, 0x8847, 0x8864, 0x86dd, 0x0800, 0x05dc, 0x0026};
            put16(f, l3 - 2, types[below(7)]);
        }
        }
        return f;
    }
};

struct compared {
    int skipped = 0, compiled = 0, rejecting = 0, kernel_runs = 0;
};

// Compiles `text` both ways and compares; false after a reported failure.
bool check_expression(vesk_t *h, const char *text, const std::vector<std::vector<uint8_t>> &corpus,
                      kernel_machine *km, compared &c)
{
    bpf_program plain{}, optimised{};
    if (vesk_compile(h, &plain, text, 0, 0xffffff00) != 0) {
        std::string err = vesk_geterr(h);
        // Only a constant divisor of 0 may fail: the generator refuses it
        // by itself. Every text of the table and of the random grammar is
        // valid, so any other error is a fault of the compiler.
        if (err != "division by zero" && err != "modulus by zero")
            ADD_FAILURE() << text << ": " << err;
        if (getenv("OPT_TEST_VERBOSE"))
            printf("skipped: %s: %s\n", text, err.c_str());
        ++c.skipped;
        return true;
    }
    ++c.compiled;
    bool ok = true;
    if (vesk_compile(h, &optimised, text, 1, 0xffffff00) != 0) {
        std::string err = vesk_geterr(h);
        if (err == "expression rejects all packets") {
            ++c.rejecting;
            for (const auto &p : corpus)
                if (bpf_filter(plain.instructions, p.data(), uint32_t(p.size()), uint32_t(p.size())) != 0) {
                    ADD_FAILURE() << text << ": rejected as matching nothing, but matches a frame";
                    ok = false;
                    break;
                }
        } else if (err != "division by zero" && err != "modulus by zero") {
            ADD_FAILURE() << text << ": optimised compile failed: " << err;
            ok = false;
        }
        vesk_freecode(&plain);
        return ok;
    }
    EXPECT_LE(optimised.length, plain.length) << text;
    EXPECT_EQ(bpf_validate(optimised.instructions, int(optimised.length)), 1) << text;
    for (const auto &p : corpus) {
        uint32_t a = bpf_filter(plain.instructions, p.data(), uint32_t(p.size()), uint32_t(p.size()));
        uint32_t b = bpf_filter(optimised.instructions, p.data(), uint32_t(p.size()), uint32_t(p.size()));
        if (a != b) {
            ADD_FAILURE() << text << ": unoptimised " << a << ", optimised " << b << " on a frame of " << p.size()
                          << " bytes";
            fflush(stdout);
            printf("unoptimised:\n");
            bpf_dump(&plain, 1);
            printf("optimised:\n");
            bpf_dump(&optimised, 1);
            fflush(stdout);
            ok = false;
            break;
        }
    }
    if (ok && km != nullptr && optimised.length <= 4096) {
        ++c.kernel_runs;
        for (bpf_program *prog : {&optimised, &plain}) {
            if (prog->length > 4096)
                continue;
            int err = km->attach(prog->instructions, prog->length);
            if (err != 0) {
                ADD_FAILURE() << text << ": the kernel refused the " << (prog == &plain ? "un" : "")
                              << "optimised program: " << strerror(err);
                ok = false;
                break;
            }
            for (const auto &p : corpus) {
                long k = km->run(p.data(), p.size());
                uint32_t r = bpf_filter(plain.instructions, p.data(), uint32_t(p.size()), uint32_t(p.size()));
                long ours = r == 0 ? -1 : long(std::min<size_t>(r, p.size()));
                if (k != ours) {
                    ADD_FAILURE() << text << ": kernel " << k << " with the " << (prog == &plain ? "un" : "")
                                  << "optimised program, ours " << ours;
                    ok = false;
                    break;
                }
            }
        }
    }
    vesk_freecode(&plain);
    vesk_freecode(&optimised);
    return ok;
}

std::vector<std::vector<uint8_t>> corpus(uint32_t seed, size_t n)
{
    frame_maker m(seed);
    std::vector<std::vector<uint8_t>> out;
    for (size_t i = 0; i < n; ++i)
        out.push_back(m.frame());
    return out;
}

const char *const EXPRESSIONS[] = {
    "ip", "ip and ip", "ip or ip6", "not ip and ip", "ip or not ip", "arp or ip6", "vlan", "vlan and ip",
    "tcp", "udp", "icmp", "tcp or udp", "ip and not tcp and not udp",
    "tcp port 80", "udp port 53 or tcp port 80", "port 80 or port 443 or port 22", "src port 22",
    "dst port 53 and udp", "portrange 1000-2000", "tcp portrange 1-100", "not port 80",
    "host 10.0.0.1", "host 10.0.0.1 and tcp port 80", "src host 10.1.2.3 or dst host 192.168.0.1",
    "net 10.0.0.0/8", "src net 192.168.0.0/16 and dst port 22", "net 10.0.0.0 mask 255.0.0.0",
    "ip6 host ::1", "ip6 net fe80::/10", "ip6 and tcp port 80", "ip proto 17", "ip6 proto 58",
    "ether broadcast", "ether multicast", "ip multicast", "ip broadcast", "ether host ff:ff:ff:ff:ff:ff",
    "ether proto 0x88cc", "less 100", "greater 200", "len > 100 and len < 200",
    "tcp[13] & 0x12 = 0x12", "tcp[tcpflags] & tcp-syn != 0", "tcp[tcpflags] & (tcp-syn|tcp-ack) = tcp-syn",
    "icmp[icmptype] = icmp-echo", "icmp[0] = 8 or icmp[0] = 0", "ip[0] & 0xf != 5", "ip[2:2] > 100",
    "ip[6:2] & 0x1fff = 0", "udp[8] = 0", "ether[0] & 1 != 0", "ether[12:2] / 256 = 8",
    "ether[0] / ether[1] = 2", "0 / ether[1] = 0", "ether[0] % 3 = 1", "ether[1] * 0 = 0",
    "(ether[0] / ether[1]) * 0 = 0", "ether[0] / (2 - 2) = 0", "ip[1] & 0xffffffff != 0",
    "ether[2] & 0xff = 0", "len - 14 > 20", "ether[0] << 33 = ether[0] << 1", "ether[3] >> ether[4] = 0",
    "ip[9] = 6 or ip[9] = 17", "(tcp or udp) and (port 53 or port 80)", "ip and (tcp[0:2] = 80 or tcp[2:2] = 80)",
    "not (tcp port 80 or udp port 53)", "ip6 or (ip and tcp port 22) or arp",
    "mpls", "pppoes", "ip and ip[8] > 64", "ether[6:4] = 0 and ether[10:2] = 0",
};

TEST(OptimizerExpressions, TableKeepsTheirVerdicts)
{
    auto frames = corpus(11, 160);
    kernel_machine km;
    kernel_machine *k = km.why_unavailable.empty() ? &km : nullptr;
    vesk_t *h = vesk_open_dead(1, 262144);
    ASSERT_NE(h, nullptr);
    compared c;
    for (const char *e : EXPRESSIONS)
        check_expression(h, e, frames, k, c);
    vesk_close(h);
    // Every text of the table compiles.
    EXPECT_EQ(c.skipped, 0);
    EXPECT_EQ(c.compiled, int(std::size(EXPRESSIONS)));
    EXPECT_GE(c.rejecting, 1) << "\"not ip and ip\" rejects everything";
    std::cout << c.compiled << " compiled, " << c.skipped << " skipped, " << c.kernel_runs << " through the kernel\n";
}

// Random filter texts over the grammar.
struct expr_gen {
    std::mt19937 rng;
    explicit expr_gen(uint32_t seed) : rng(seed) {}
    uint32_t below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng); }
    std::string pick(std::initializer_list<const char *> list)
    {
        return *(list.begin() + below(uint32_t(list.size())));
    }
    std::string number() { return below(3) ? std::to_string(below(8)) : std::to_string(below(70000)); }
    std::string arith(int depth)
    {
        if (depth <= 0 || below(3) == 0) {
            switch (below(5)) {
            case 0: return number();
            case 1: return "len";
            case 2: return pick({"ether", "ip", "tcp", "udp"}) + "[" + std::to_string(below(20)) + "]";
            case 3: return pick({"ether", "ip"}) + "[" + std::to_string(below(20)) + ":" + pick({"1", "2", "4"}) + "]";
            default: return "ip[" + std::to_string(below(4)) + "] & 0x" + pick({"f", "ff", "1f", "80"});
            }
        }
        return "(" + arith(depth - 1) + " " + pick({"+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>"}) + " " +
               arith(depth - 1) + ")";
    }
    std::string primitive()
    {
        switch (below(8)) {
        case 0: return pick({"ip", "ip6", "arp", "tcp", "udp", "icmp", "vlan", "ether broadcast", "ip multicast"});
        case 1: return pick({"", "tcp ", "udp "}) + pick({"", "src ", "dst "}) + "port " +
                       pick({"22", "53", "80", "443", "1000", "8080"});
        case 2: return pick({"", "src ", "dst "}) + "host " + pick({"10.0.0.1", "10.1.2.3", "192.168.0.1", "224.0.0.1"});
        case 3: return pick({"", "src ", "dst "}) + "net " + pick({"10.0.0.0/8", "192.168.0.0/16", "10.0.0.0/24"});
        case 4: return "portrange " + pick({"1000-2000", "1-1024", "53-80"});
        case 5: return pick({"less ", "greater "}) + std::to_string(60 + below(150));
        case 6: return pick({"ip6 host ::1", "ip6 net ff02::/16", "ip proto 17", "ip6 proto 6"});
        default:
            return arith(2) + " " + pick({"=", "!=", "<", "<=", ">", ">="}) + " " + arith(1);
        }
    }
    std::string expr(int depth)
    {
        if (depth <= 0 || below(4) == 0)
            return primitive();
        switch (below(5)) {
        case 0: return "not (" + expr(depth - 1) + ")";
        case 1:
        case 2: return "(" + expr(depth - 1) + " and " + expr(depth - 1) + ")";
        default: return "(" + expr(depth - 1) + " or " + expr(depth - 1) + ")";
        }
    }
};

TEST(OptimizerExpressions, RandomExpressionsKeepTheirVerdicts)
{
    const uint32_t seed = getenv("OPT_TEST_SEED") ? uint32_t(strtoul(getenv("OPT_TEST_SEED"), nullptr, 0)) : 31;
    auto frames = corpus(seed, 128);
    kernel_machine km;
    kernel_machine *k = km.why_unavailable.empty() ? &km : nullptr;
    vesk_t *h = vesk_open_dead(1, 262144);
    ASSERT_NE(h, nullptr);
    expr_gen g(seed);
    compared c;
    int failures = 0;
    for (int i = 0; i < 600 && failures < 3; ++i) {
        std::string e = g.expr(1 + i % 4);
        if (!check_expression(h, e.c_str(), frames, i % 4 == 0 ? k : nullptr, c))
            ++failures;
    }
    vesk_close(h);
    EXPECT_GT(c.compiled, 500) << "most random texts compile";
    std::cout << "seed " << seed << ": " << c.compiled << " compiled, " << c.skipped << " skipped, "
              << c.kernel_runs << " through the kernel\n";
}

} // namespace

namespace {

// Exact annotated listings (the -d form) of a few optimised programs.
std::string listing_of(const char *text, int optimize)
{
    for (int &b : bids) // the block ids of this program only
        b = 0;
    vesk_t *h = vesk_open_dead(1, 262144);
    bpf_program p{};
    int rc = vesk_compile(h, &p, text, optimize, 0xffffff00);
    std::string err = rc == 0 ? "" : vesk_geterr(h);
    vesk_close(h);
    if (rc != 0)
        return "error: " + err;
    testing::internal::CaptureStdout();
    bpf_dump(&p, 1);
    fflush(stdout);
    vesk_freecode(&p);
    return testing::internal::GetCapturedStdout();
}

TEST(OptimizerExpressions, Listings)
{
    EXPECT_EQ(listing_of("ip", 1), " -- (000) ldh      [12]\n"
                  "[00](001) jeq      #0x800           jt 2\tjf 3\n"
                  "[01](002) ret      #262144\n"
                  "[02](003) ret      #0\n");
    // The second test is decided by the first.
    EXPECT_EQ(listing_of("ip and ip", 1), " -- (000) ldh      [12]\n"
                                          "[00](001) jeq      #0x800           jt 2\tjf 3\n"
                                          "[02](002) ret      #262144\n"
                                          "[03](003) ret      #0\n");
    // Every path returns the same: one instruction.
    EXPECT_EQ(listing_of("ip or not ip", 1), "[01](000) ret      #262144\n");
    EXPECT_EQ(listing_of("not ip and ip", 1), "error: expression rejects all packets");
    EXPECT_EQ(listing_of("tcp port 80", 1), " -- (000) ldh      [12]\n"
                                            "[00](001) jeq      #0x86dd          jt 2\tjf 8\n"
                                            " -- (002) ldb      [20]\n"
                                            "[01](003) jeq      #0x6             jt 4\tjf 19\n"
                                            " -- (004) ldh      [54]\n"
                                            "[02](005) jeq      #0x50            jt 18\tjf 6\n"
                                            " -- (006) ldh      [56]\n"
                                            "[04](007) jeq      #0x50            jt 18\tjf 19\n"
                                            "[05](008) jeq      #0x800           jt 9\tjf 19\n"
                                            " -- (009) ldb      [23]\n"
                                            "[06](010) jeq      #0x6             jt 11\tjf 19\n"
                                            " -- (011) ldh      [20]\n"
                                            "[07](012) jset     #0x1fff          jt 19\tjf 13\n"
                                            " -- (013) ldxb     4*([14]&0xf)\n"
                                            " -- (014) ldh      [x + 14]\n"
                                            "[09](015) jeq      #0x50            jt 18\tjf 16\n"
                                            " -- (016) ldh      [x + 16]\n"
                                            "[10](017) jeq      #0x50            jt 18\tjf 19\n"
                                            "[03](018) ret      #262144\n"
                                            "[08](019) ret      #0\n");
}

} // namespace

namespace {

TEST(OptimizerExpressions, AFilterOfThousandsOfHostsIsOptimised)
{
    // 4,500 hosts (past the size at which bit sets of dominators took
    // 1 GiB): the optimiser's working data grows with the graph, not with
    // its square, so the list compiles optimised, and shorter.
    std::string text;
    for (int i = 0; i < 4500; ++i)
        text += (i ? " or host 10.0." : "host 10.0.") + std::to_string(i >> 8) + "." + std::to_string(i & 0xff);
    vesk_t *h = vesk_open_dead(1, 262144);
    bpf_program plain{}, optimised{};
    ASSERT_EQ(vesk_compile(h, &plain, text.c_str(), 0, 0xffffff00), 0) << vesk_geterr(h);
    ASSERT_EQ(vesk_compile(h, &optimised, text.c_str(), 1, 0xffffff00), 0) << vesk_geterr(h);
    EXPECT_GT(optimised.length, 4500u);
    EXPECT_LT(optimised.length, plain.length);
    // An IPv4 packet from the last host of the list passes, one from the
    // next address does not, under both programs.
    uint8_t frame[34] = {};
    frame[12] = 0x08;
    frame[14] = 0x45;
    for (int last : {4499, 4500}) {
        const uint8_t src[4] = {10, 0, uint8_t(last >> 8), uint8_t(last & 0xff)};
        memcpy(frame + 26, src, 4);
        uint32_t want = last < 4500 ? 262144 : 0;
        EXPECT_EQ(bpf_filter(plain.instructions, frame, sizeof frame, sizeof frame), want);
        EXPECT_EQ(bpf_filter(optimised.instructions, frame, sizeof frame, sizeof frame), want);
    }
    vesk_freecode(&plain);
    vesk_freecode(&optimised);
    vesk_close(h);
}

} // namespace
