// The optimiser's output over a corpus of expressions must not change when
// the optimiser is made faster: each expression is compiled with
// optimisation on several link types, and its listing (the `-d` form) is
// compared with the one stored in data/optimised-programs.txt, which was
// made by the optimiser before its data structures were reworked.
//
// To write the file anew (only when a change of the programs is meant):
//   VESK_WRITE_OPTIMISED_PROGRAMS=1 test_vesk_filter --gtest_filter='optimizer_corpus.*'
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "vesk.h"

namespace {

const char *const FIXED_EXPRESSIONS[] = {
    "", "ip", "ip6", "arp", "rarp", "tcp", "udp", "icmp", "icmp6", "igmp", "sctp",
    "not ip and not ip6", "ip and ip", "not ip and ip", "ip or not ip", "tcp or udp or icmp",
    "host 10.0.0.1", "src host 10.0.0.1", "dst host 10.0.0.2 and tcp", "net 192.168.0.0/16",
    "src net 10", "dst net 172.16.0.0 mask 255.240.0.0", "ip host 10.0.0.1", "ip6 host 2001:db8::1",
    "ip6 net 2001:db8::/32", "port 80", "tcp port 80", "udp port 53", "dst port 53",
    "src port 443 or dst port 22", "portrange 1000-1100", "tcp portrange 1023-1024",
    "tcp src portrange 1-1023 and udp", "tcp[13] & 2 != 0",
    "tcp[tcpflags] & (tcp-syn|tcp-ack) == tcp-syn", "tcp[13] & tcp-fin != 0 and tcp[13] & tcp-urg != 0",
    "ip[8] = 64", "ip[0] & 0xf > 5", "ip[6:2] & 0x1fff != 0", "ip6[6] = 17", "len > 80", "less 60",
    "greater 70 and udp", "ether broadcast", "ether multicast", "ip multicast", "ip6 multicast",
    "ip broadcast", "ether host 00:11:22:33:44:55", "ether dst 00:11:22:33:44:55",
    "ether src 00:11:22:33:44:55 or ether dst 66:77:88:99:aa:bb", "vlan", "vlan 100 and tcp port 80",
    "vlan and vlan 300 and udp", "mpls 99 and udp port 53", "mpls and mpls 5", "pppoes 5 and tcp port 80",
    "pppoed", "stp", "llc", "ipx", "netbeui", "decnet", "atalk", "ip protochain 6", "ip6 protochain 6",
    "protochain 17", "ether proto 0x86dd or arp", "(tcp or udp) and not port 53", "inbound", "outbound",
    "ip[9] = 17", "ip6 dst host ff02::1", "icmp[icmptype] = icmp-echo", "icmp6[0] = 128",
    "tcp[tcpflags] = tcp-push", "ip[2:2] > 576", "ip[0] >> 4 = 4", "ip[1] * 2 + 3 = 7",
    "ip[1] - ip[2] = 0", "ip[1] / 3 = 1", "ip[1] % 3 = 1", "ip[1] ^ 0xff = 0", "ip[1] | 1 = 1",
    "ip[1] << 2 = 8", "-ip[1] = 0", "1 / (2 - 2) > 0", "ip[1] / (2 - 2) > 0", "ip[1] / ip[2] = 0",
    "len - 14 > ip[2:2]", "tcp[0:2] = tcp[2:2]", "udp[0:2] > 1023 and udp[2:2] > 1023",
    "ip and (tcp[0:2] = 80 or tcp[2:2] = 80)", "tcp and tcp[20] = 0x16",
    "ip[12:4] = ip[16:4]", "ip[x] = 1", "ip[ip[0] & 0xf] = 2",
    "host 10.0.0.1 and not host 10.0.0.2", "(host 10.0.0.1 or host 10.0.0.2) and (port 80 or port 443)",
    "not (port 22 or port 23 or port 25)", "tcp and not (src net 10 or dst net 10)",
    "geneve", "geneve and ip", "vxlan", "ip proto 47", "ip6 proto 58", "proto \\tcp", "ip proto \\udp",
    "ether[0] & 1 = 0", "ether[12:2] = 0x0800 and ip[9] = 6",
    "icmp or icmp6 or (udp and (port 67 or port 68))",
    "udp and (port 5060 or portrange 10000-20000)", "tcp and (tcp[13] & 0x12 = 0x12)",
};

// The wireless primitives, on their link types only.
const char *const WLAN_EXPRESSIONS[] = {
    "type data", "type mgt subtype beacon", "subtype qos-data", "type ctl", "dir tods",
    "wlan src 20:21:22:23:24:25", "wlan dst 30:31:32:33:34:35", "wlan addr1 10:11:12:13:14:15",
    "wlan broadcast", "radio[2] = 9", "type data and not subtype null",
};

std::string host_list(int n, const char *keyword)
{
    std::string e;
    for (int i = 0; i < n; ++i) {
        if (i)
            e += " or ";
        e += std::string(keyword) + " 10." + std::to_string((i >> 16) & 0xff) + "." +
             std::to_string((i >> 8) & 0xff) + "." + std::to_string(i & 0xff);
    }
    return e;
}

std::string port_list(int n, const char *prefix)
{
    std::string e = std::string(prefix) + "(";
    for (int i = 0; i < n; ++i) {
        if (i)
            e += " or ";
        e += "port " + std::to_string(1000 + 7 * i);
    }
    return e + ")";
}

// "port 1 or port 2 or ... port n".
std::string ports_from_one(int n)
{
    std::string e;
    for (int i = 1; i <= n; ++i) {
        if (i > 1)
            e += " or ";
        e += "port " + std::to_string(i);
    }
    return e;
}

// "(host A and port P) or ...", n pairs over 1,000 hosts and 3,000 ports.
std::string host_port_pairs(int n)
{
    std::string e;
    for (int i = 0; i < n; ++i) {
        if (i)
            e += " or ";
        int h = (i * 37) % 1000;
        e += "(host 10.1." + std::to_string(h >> 8) + "." + std::to_string(h & 0xff) + " and port " +
             std::to_string(1 + (i * 13) % 3000) + ")";
    }
    return e;
}

// Lists of the sizes users paste (within what the old optimiser finished
// in reasonable time).
std::vector<std::string> list_expressions()
{
    std::vector<std::string> out;
    for (int n : {2, 3, 5, 17, 64, 150, 400})
        out.push_back(host_list(n, "host"));
    for (int n : {5, 40})
        out.push_back(host_list(n, "src host"));
    for (int n : {3, 33, 120, 300})
        out.push_back(port_list(n, ""));
    for (int n : {4, 50, 100})
        out.push_back(port_list(n, "tcp and "));
    out.push_back(port_list(30, "udp and not "));
    out.push_back("(" + host_list(20, "host") + ") and " + port_list(10, ""));
    out.push_back("not (" + host_list(25, "net") + ")");
    return out;
}

// Random expressions over a fixed set of primitives, joined by and, or
// and not, from a fixed seed (the draws use only the raw generator, whose
// sequence the standard fixes).
std::vector<std::string> random_expressions()
{
    static const char *const primitives[] = {
        "ip", "ip6", "arp", "tcp", "udp", "icmp", "host 10.0.0.1", "src host 10.0.0.2",
        "dst net 192.168.0.0/16", "port 80", "port 53", "src port 1024", "dst portrange 6000-6010",
        "tcp[13] & 2 != 0", "ip[8] > 1", "len < 100", "ether broadcast", "vlan", "ip multicast",
        "ip6 host ::1", "udp port 5353", "ip[1] + ip[2] = 3", "ether src 00:11:22:33:44:55",
        "tcp dst port 443", "ip proto 47", "mpls", "less 200", "ip[6:2] & 0x1fff = 0",
    };
    constexpr unsigned n_primitives = sizeof primitives / sizeof primitives[0];
    std::mt19937 rng(46);
    std::vector<std::string> out;
    auto pick = [&](unsigned n) { return unsigned(rng() % n); };
    std::function<std::string(int)> make = [&](int depth) -> std::string {
        unsigned what = depth == 0 ? 0 : pick(5);
        switch (what) {
        case 0:
        case 1:
            return primitives[pick(n_primitives)];
        case 2:
            return "not " + make(depth - 1);
        case 3:
            return "(" + make(depth - 1) + " and " + make(depth - 1) + ")";
        default:
            return "(" + make(depth - 1) + " or " + make(depth - 1) + ")";
        }
    };
    for (int i = 0; i < 250; ++i)
        out.push_back(make(1 + i % 5));
    return out;
}

struct link_kind {
    int linktype;
    bool wireless;
};
const link_kind LINK_TYPES[] = {{1, false}, {113, false}, {12, false}, {0, false}, {105, true}, {127, true}};

constexpr uint32_t LONGEST_STORED = 100;

std::string listing(int linktype, const std::string &text)
{
    std::string out = "# " + std::to_string(linktype) + " " + text + "\n";
    vesk_t *h = vesk_open_dead(linktype, 262144);
    if (h == nullptr)
        return out + "no handle\n";
    bpf_program p{};
    if (vesk_compile(h, &p, text.c_str(), 1, 0xffffff00u) != 0) {
        out += std::string("error: ") + vesk_geterr(h) + "\n";
    } else {
        std::string body;
        for (uint32_t i = 0; i < p.length; ++i)
            body += std::string(bpf_image(&p.instructions[i], int(i))) + "\n";
        // Long listings are stored as their length and a hash of the text.
        if (p.length > LONGEST_STORED) {
            uint64_t hash = 1469598103934665603ull;
            for (unsigned char c : body)
                hash = (hash ^ c) * 1099511628211ull;
            char line[80];
            snprintf(line, sizeof line, "%u instructions, listing hash %016llx\n", p.length,
                     (unsigned long long)hash);
            body = line;
        }
        out += body;
        vesk_freecode(&p);
    }
    vesk_close(h);
    return out;
}

std::vector<std::string> corpus_listings()
{
    std::vector<std::string> expressions(std::begin(FIXED_EXPRESSIONS), std::end(FIXED_EXPRESSIONS));
    for (const std::string &e : list_expressions())
        expressions.push_back(e);
    for (const std::string &e : random_expressions())
        expressions.push_back(e);
    std::vector<std::string> out;
    for (const link_kind &l : LINK_TYPES) {
        if (l.wireless) {
            for (const char *e : WLAN_EXPRESSIONS)
                out.push_back(listing(l.linktype, e));
            for (const char *e : {"ip", "tcp port 80", "host 10.0.0.1 or host 10.0.0.2", "not arp"})
                out.push_back(listing(l.linktype, e));
            continue;
        }
        for (const std::string &e : expressions)
            out.push_back(listing(l.linktype, e));
    }
    return out;
}

const std::string STORED = std::string(TEST_SOURCE_DIR) + "/vesk_filter/data/optimised-programs.txt";

// Splits the stored file into its entries (each starts with "# ").
std::vector<std::string> stored_listings()
{
    std::ifstream in(STORED);
    std::vector<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("# ", 0) == 0)
            out.emplace_back();
        if (!out.empty())
            out.back() += line + "\n";
    }
    return out;
}

} // namespace

TEST(optimizer_corpus, programs_are_those_of_the_reference_optimiser)
{
    std::vector<std::string> now = corpus_listings();
    if (getenv("VESK_WRITE_OPTIMISED_PROGRAMS") != nullptr) {
        std::ofstream out(STORED);
        for (const std::string &l : now)
            out << l;
        GTEST_SKIP() << "wrote " << STORED;
    }
    std::vector<std::string> stored = stored_listings();
    ASSERT_EQ(stored.size(), now.size()) << "the corpus and " << STORED << " differ in their entries";
    int differences = 0;
    for (size_t i = 0; i < now.size(); ++i) {
        if (now[i] == stored[i])
            continue;
        if (++differences <= 5)
            ADD_FAILURE() << "was:\n" << stored[i] << "now:\n" << now[i];
    }
    EXPECT_EQ(differences, 0);
}

// Lists of thousands of terms, where the optimiser's passes sort long
// chains of tests: the length and listing hash of each program, as the
// reference optimiser made them (the corpus above keeps to smaller lists).
TEST(optimizer_corpus, long_lists_are_those_of_the_reference_optimiser)
{
    struct long_list {
        const char *what;
        int linktype;
        std::string text;
        const char *listing;
    };
    const long_list cases[] = {
        {"1000 hosts", 1, host_list(1000, "host"), "5759 instructions, listing hash e6e40ec983ef7d13"},
        {"2000 hosts", 1, host_list(2000, "host"), "11759 instructions, listing hash 4a9a7fc71f9cbd6c"},
        {"1000 hosts, Linux cooked", 113, host_list(1000, "host"),
         "5759 instructions, listing hash e86af3c13add0295"},
        {"1000 source hosts", 1, host_list(1000, "src host"), "1755 instructions, listing hash f8e56db9fcd81ae7"},
        {"500 networks, negated", 1, "not (" + host_list(500, "net") + ")",
         "2759 instructions, listing hash 2e417d2c0a0d0823"},
        {"2000 TCP ports", 1, port_list(2000, "tcp and "), "11768 instructions, listing hash a3f5949c7c880ff7"},
        {"ports 1 to 1000", 1, ports_from_one(1000), "5772 instructions, listing hash 35b6f9740afdafaf"},
        {"300 host-and-port pairs", 1, host_port_pairs(300), "5070 instructions, listing hash 267b2637c189bbbc"},
        {"500 hosts and 200 ports", 1, "(" + host_list(500, "host") + ") and " + port_list(200, ""),
         "2309 instructions, listing hash 3ab6ca9e7e727030"},
    };
    for (const long_list &c : cases) {
        std::string now = listing(c.linktype, c.text);
        now = now.substr(now.find('\n') + 1); // the expression's line is long
        EXPECT_EQ(now, std::string(c.listing) + "\n") << c.what;
    }
}
