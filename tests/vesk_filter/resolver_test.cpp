// Host names resolved through a resolver of this test program: a few fixed
// names, numeric addresses, and nothing else (no query leaves the machine).
#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <netdb.h>
#include <string>
#include <vector>

#include "vesk-int.h"

namespace {

using real_getaddrinfo_fn = int (*)(const char *, const char *, const struct addrinfo *, struct addrinfo **);

real_getaddrinfo_fn real_getaddrinfo()
{
    static real_getaddrinfo_fn real = reinterpret_cast<real_getaddrinfo_fn>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real;
}

int numeric(const char *text, const struct addrinfo *hints, struct addrinfo **result)
{
    struct addrinfo h {};
    if (hints != nullptr)
        h = *hints;
    h.ai_flags |= AI_NUMERICHOST;
    return real_getaddrinfo()(text, nullptr, &h, result);
}

} // namespace

extern "C" int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints,
                           struct addrinfo **result)
{
    std::vector<const char *> addresses;
    if (node != nullptr && strcmp(node, "dual.test") == 0)
        addresses = {"10.0.0.1", "fe80::1"};
    else if (node != nullptr && strcmp(node, "v6only.test") == 0)
        addresses = {"fe80::1"};
    if (addresses.empty()) {
        struct addrinfo h {};
        if (hints != nullptr)
            h = *hints;
        h.ai_flags |= AI_NUMERICHOST;
        return real_getaddrinfo()(node, service, &h, result);
    }
    struct addrinfo *head = nullptr, **tail = &head;
    for (const char *a : addresses) {
        struct addrinfo *one = nullptr;
        if (numeric(a, hints, &one) != 0)
            continue;
        *tail = one;
        while (*tail != nullptr)
            tail = &(*tail)->ai_next;
    }
    *result = head;
    return head != nullptr ? 0 : EAI_NONAME;
}

namespace {

std::vector<uint8_t> eth_ipv4(uint32_t src)
{
    std::vector<uint8_t> b(14 + 20, 0);
    b[12] = 0x08;
    b[14] = 0x45;
    b[14 + 9] = 17;
    for (int i = 0; i < 4; ++i)
        b[26 + i] = uint8_t(src >> (24 - 8 * i));
    return b;
}

std::vector<uint8_t> eth_ipv6_from_fe80_1()
{
    std::vector<uint8_t> b(14 + 40, 0);
    b[12] = 0x86, b[13] = 0xdd;
    b[14] = 0x60;
    b[22] = 0xfe, b[23] = 0x80, b[37] = 1;
    return b;
}

std::string compile_and_run(int linktype, const char *filter, const std::vector<uint8_t> &pkt, bool *matched)
{
    vesk_t *h = vesk_open_dead(linktype, 65535);
    bpf_program prog{};
    std::string err;
    if (vesk_compile(h, &prog, filter, 1, 0xffffffff) != 0) {
        err = vesk_geterr(h);
    } else {
        *matched = bpf_filter(prog.instructions, pkt.data(), uint32_t(pkt.size()), uint32_t(pkt.size())) != 0;
        vesk_freecode(&prog);
    }
    vesk_close(h);
    return err;
}

TEST(resolver, names_with_both_families)
{
    auto v4 = eth_ipv4(0x0a000001), other4 = eth_ipv4(0x0a000009), v6 = eth_ipv6_from_fe80_1();
    struct row {
        const char *filter;
        bool on_v4, on_other, on_v6;
    } rows[] = {
        {"host dual.test", true, false, true},
        {"ip host dual.test", true, false, false},
        {"ip6 host dual.test", false, false, true},
        {"src host dual.test", true, false, true},
        {"host v6only.test", false, false, true},
    };
    for (const row &r : rows) {
        bool m = false;
        EXPECT_EQ(compile_and_run(1, r.filter, v4, &m), "") << r.filter;
        EXPECT_EQ(m, r.on_v4) << r.filter;
        compile_and_run(1, r.filter, other4, &m);
        EXPECT_EQ(m, r.on_other) << r.filter;
        compile_and_run(1, r.filter, v6, &m);
        EXPECT_EQ(m, r.on_v6) << r.filter;
    }
    // Raw IP has no type field: IPv4 addresses are tested as IP, IPv6 ones
    // as IPv6.
    std::vector<uint8_t> raw4(v4.begin() + 14, v4.end()), raw6(v6.begin() + 14, v6.end());
    bool m = false;
    EXPECT_EQ(compile_and_run(12, "host dual.test", raw4, &m), "");
    EXPECT_TRUE(m);
    compile_and_run(12, "host dual.test", raw6, &m);
    EXPECT_TRUE(m);
}

TEST(resolver, unknown_names)
{
    bool m;
    std::vector<uint8_t> pkt(60, 0);
    EXPECT_EQ(compile_and_run(1, "ip host v6only.test", pkt, &m),
              "unknown host 'v6only.test' for specified address family");
    EXPECT_EQ(compile_and_run(1, "host nosuch.test", pkt, &m), "unknown host 'nosuch.test'");
    EXPECT_EQ(compile_and_run(1, "tcp host dual.test", pkt, &m), "'tcp' modifier applied to host");
}

} // namespace
