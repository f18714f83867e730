// IKEv2 messages after the ISAKMP header: the payload chain and the notify
// ranges. Fixtures from vectors/make_isakmp_vectors.py.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printers/security/isakmp.h"
#include "quillon_printers_security/vectors/isakmp_vectors.h"
#include "printer_support/secrets.h"
#include "quillon_printers_security/isakmp_support.h"

using namespace ikt;

TEST(Isakmp, Ikev2Messages)
{
    const std::string init_sa = "\n    (v2sa: len=40"
                                "\n        (p: #1 protoid=isakmp transform=4 len=40"
                                "\n            (t: #1 type=encr id=aes )"
                                "\n            (t: #2 type=prf id=hmac-sha )"
                                "\n            (t: #3 type=integ id=hmac-sha )"
                                "\n            (t: #4 type=dh id=modp2048 )))";
    struct {
        const char *vector;
        int v;
        const char *secrets;
        std::string expect;
    } cases[] = {
        {IKEV2_INIT, 0, nullptr, "IP 10.0.0.1.500 > 10.0.0.2.500: isakmp: parent_sa ikev2_init[I]\n"},
        {IKEV2_INIT, 1, nullptr,
         "10.0.0.1.500 > 10.0.0.2.500: isakmp 2.0 msgid 00000000: parent_sa ikev2_init[I]:" + init_sa +
             "\n    (v2ke: len=32 group=modp2048)"
             "\n    (nonce: len=32 data=(50515253545556575859...5c5d5e5f606162636465666768696a6b6c6d6e6f))"
             "\n    (n: prot_id=#0 type=16388(nat_detection_source_ip))"
             "\n    (v2vid: len=12 vid=quillon-test)\n"},
        {IKEV2_INIT, 4, nullptr,
         "10.0.0.1.500 > 10.0.0.2.500: [udp sum ok] isakmp 2.0 msgid 00000000 cookie "
         "0102030405060708->0000000000000000: parent_sa ikev2_init[I]:" + init_sa +
             "\n    (v2ke: len=32 group=modp2048 000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f)"
             "\n    (nonce: len=32 nonce=(505152535455565758595a5b5c5d5e5f606162636465666768696a6b6c6d6e6f) )"
             "\n    (n: prot_id=#0 type=16388(nat_detection_source_ip) data=(000102030405060708090a0b0c0d0e0f10111213))"
             "\n    (v2vid: len=12 vid=quillon-test 7175696c6c6f6e2d74657374)\n"},
        // A transform of type 7; the cookie's 32 bytes in part at -v, all
        // at -vvvv.
        {IKEV2_COOKIE, 1, nullptr,
         "10.0.0.2.500 > 10.0.0.1.500: isakmp 2.0 msgid 00000000: parent_sa ikev2_init[R]:"
         "\n    (v2sa: len=20"
         "\n        (p: #1 protoid=ipsec-esp transform=1 len=20 spi=c0ffee02"
         "\n            (t: #1 type=#7 id=99 )))"
         "\n    (n: prot_id=#0 type=16390(cookie) data=(a0a1a2a3a4a5a6a7a8a9...acadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf))\n"},
        {IKEV2_COOKIE, 4, nullptr,
         "10.0.0.2.500 > 10.0.0.1.500: [udp sum ok] isakmp 2.0 msgid 00000000 cookie "
         "0102030405060708->1112131415161718: parent_sa ikev2_init[R]:"
         "\n    (v2sa: len=20"
         "\n        (p: #1 protoid=ipsec-esp transform=1 len=20 spi=c0ffee02"
         "\n            (t: #1 type=#7 id=99 )))"
         "\n    (n: prot_id=#0 type=16390(cookie) data=(a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf))\n"},
        // The encrypted payload: its length only without a matching line.
        {IKEV2_AUTH, 0, nullptr, "IP 10.0.0.1.500 > 10.0.0.2.500: isakmp: child_sa  ikev2_auth[I]\n"},
        {IKEV2_AUTH, 1, nullptr,
         "10.0.0.1.500 > 10.0.0.2.500: isakmp 2.0 msgid 00000001: child_sa  ikev2_auth[I]:\n    (v2e: len=92)\n"},
        {IKEV2_AUTH, 1, "ikev2 R 0x0102030405060708 0x1112131415161718 sha1:s aes-128-cbc:0xd0d1d2d3d4d5d6d7d8d9dadbdcdddedf",
         "10.0.0.1.500 > 10.0.0.2.500: isakmp 2.0 msgid 00000001: child_sa  ikev2_auth[I]:\n    (v2e: len=92)\n"},
        {IKEV2_AUTH, 1, IKEV2_SECRET,
         "10.0.0.1.500 > 10.0.0.2.500: isakmp 2.0 msgid 00000001: child_sa  ikev2_auth[I]:"
         "\n    (v2e: len=92"
         "\n            (v2IDi: len=17 fqdn:alice.example)"
         "\n            (v2auth: len=24 method=shared-secret data=(00010203040506070809...0a0b0c0d0e0f10111213)))\n"},
        {IKEV2_AUTH, 2, IKEV2_SECRET,
         "10.0.0.1.500 > 10.0.0.2.500: [udp sum ok] isakmp 2.0 msgid 00000001 cookie "
         "0102030405060708->1112131415161718: child_sa  ikev2_auth[I]:"
         "\n    (v2e: len=92"
         "\n            (v2IDi: len=17 fqdn:alice.example)"
         "\n            (v2auth: len=24 method=shared-secret authdata=(000102030405060708090a0b0c0d0e0f10111213) ))\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(message(c.vector, c.v, c.secrets), c.expect) << c.vector << " -v" << c.v;
}

// IKEv2 notify types without a name, at each range's edge (16384 has a
// name); the data of a notify that shows it (cookie), whole up to 29
// bytes and in part from 30.
TEST(Isakmp, Ikev2NotifyRanges)
{
    auto notify = [](uint16_t type, size_t data, int v) {
        char body[32];
        snprintf(body, sizeof body, "00 00 %04x", type);
        std::vector<uint8_t> n = payload(0, body);
        n.insert(n.end(), data, 0xab);
        n[3] = (uint8_t)n.size();
        std::vector<uint8_t> f = ikev1_frame(41, n);
        f[20 + 8 + 17] = 0x20; // version 2.0
        f[20 + 8 + 18] = 34;   // IKE_SA_INIT
        isakmp_cookie_cache_reset();
        std::string s = print_packet(RAW, f, opts().v(v));
        size_t at = s.find("(n:");
        return at == std::string::npos ? s : s.substr(at, s.find(')', s.find("type=", at)) + 1 - at);
    };
    EXPECT_EQ(notify(8191, 0, 1), "(n: prot_id=#0 type=8191(error)");
    EXPECT_EQ(notify(8192, 0, 1), "(n: prot_id=#0 type=8192(private-error)");
    EXPECT_EQ(notify(16383, 0, 1), "(n: prot_id=#0 type=16383(private-error)");
    EXPECT_EQ(notify(40959, 0, 1), "(n: prot_id=#0 type=40959(status)");
    EXPECT_EQ(notify(40960, 0, 1), "(n: prot_id=#0 type=40960(private-status)");
    auto data = [&](size_t n) {
        std::vector<uint8_t> p = payload(0, "00 00 4006");
        p.insert(p.end(), n, 0xab);
        p[3] = (uint8_t)p.size();
        std::vector<uint8_t> f = ikev1_frame(41, p);
        f[20 + 8 + 17] = 0x20;
        f[20 + 8 + 18] = 34;
        isakmp_cookie_cache_reset();
        std::string s = print_packet(RAW, f, opts().v());
        return s.substr(s.find("data="));
    };
    std::string hex29;
    for (int i = 0; i < 29; i++)
        hex29 += "ab";
    EXPECT_EQ(data(29), "data=(" + hex29 + "))\n");
    EXPECT_EQ(data(30).substr(0, 29), "data=(abababababababababab...");
}
